#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need, skipping those already present.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkg-config make time
  qt6-base-dev libqt6opengl6-dev
  libjpeg62-turbo-dev libgif-dev libpng-dev libwebp-dev libheif-dev libde265-dev liblcms2-dev
  libmpg123-dev libsdl2-dev libsndfile1-dev libfluidsynth-dev timgm6mb-soundfont
  libx11-dev libxcb1-dev libxrandr-dev libcrypt-dev
  libgtest-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format clang-tidy
  xvfb xdotool x11-utils imagemagick xauth
  makeself pigz sox lame patchelf binutils xz-utils liblzma-dev mmdebstrap
  xscreensaver zenity xdg-user-dirs
  webp libheif-examples libvips-tools
  libavcodec-dev libavformat-dev libavutil-dev libswscale-dev libswresample-dev
  fonts-dejavu-core
  debhelper dpkg-dev librsvg2-bin lintian desktop-file-utils appstream bash-completion libglib2.0-bin
  libsystemd-dev libwayland-dev libwayland-bin wayland-protocols plasma-wayland-protocols
  libxcb-screensaver0-dev qt6-wayland
  dbus sway wtype grim mutter libglib2.0-bin dunst
  at-spi2-core python3-pyatspi
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

# A machine whose last dpkg run was cut short refuses every install until it is finished,
# and a package left waiting for its triggers does not count as installed below.
if [ -n "$(dpkg --audit 2>/dev/null)" ]; then
  $SUDO dpkg --configure -a || true
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq || true
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
