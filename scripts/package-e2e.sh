#!/usr/bin/env bash
# The Debian package end to end, on this machine, as root:
#   apt installs DEB (build/dorixsaver_<version>_<arch>.deb, from `make package`);
#   a plain user (nobody, with a fresh home) starts the builder under Xvfb with the
#   command of its menu entry (gio launch), loads the demo project, saves it, builds a
#   saver, installs it into their home from the builder's question, and runs it;
#   nothing is written under /usr meanwhile;
#   the package's idle watcher dorixidle, laid beside the saver and started by its
#   installation, starts that saver after the idle time;
#   apt removes the package, and nothing of it is left under /usr.
# The package must not be installed before; a failed run removes what it installed.
# Exit status 0 when all holds, 1 when something does not, 77 when it cannot run here
# (not root, or dorixsaver installed already).
set -euo pipefail

deb=$(realpath "${1:?usage: scripts/package-e2e.sh build/dorixsaver_<version>_<arch>.deb}")
say() { echo "package-e2e: $*"; }
fail() {
  echo "package-e2e: FAIL: $*" >&2
  exit 1
}
if [ "$(id -u)" -ne 0 ]; then
  say "needs root, for apt" >&2
  exit 77
fi

# The package is the machine's: one run at a time, and never over an installation.
# The lock lies where only root writes (not /tmp nor /run/lock, where any user could
# plant the file first and hold it); a container may lack /run, so it is made.
lockdir=/run/dorixsaver-package-e2e
(umask 022 && mkdir -p "$lockdir")
if [ -L "$lockdir" ] || [ "$(stat -c %u:%a "$lockdir")" != 0:755 ]; then
  fail "$lockdir is not root's own folder"
fi
exec 9>"$lockdir/lock"
flock 9
if dpkg-query -W -f='${db:Status-Abbrev}' dorixsaver 2>/dev/null | grep -q '^.i'; then
  say "dorixsaver is installed on this machine already; leaving it alone" >&2
  exit 77
fi

uid=65534 # nobody: exists everywhere and owns nothing
work=$(mktemp -d /tmp/dorix-package-e2e-XXXXXX)
chmod 755 "$work"
home="$work/home"
run="$work/run"
mkdir -p "$home" "$run" "$home/out" "$work/shots"
chmod 700 "$home" "$run"
chown -R "$uid:$uid" "$home" "$run" "$work/shots"

installed=0
pids=()
cleanup() {
  local status=$?
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  if [ "$installed" = 1 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 -y -qq remove dorixsaver >/dev/null || true
  fi
  if [ "$status" -ne 0 ]; then say "screens and logs of the failed run: $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT

apt_get() {
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 -y -q --no-install-recommends "$@"
}

# Runs a command as the plain user with a session of its own: only these variables,
# and not the lock. Started in the background, the command keeps the pid of $!.
as_user() {
  exec 9>&-
  exec setpriv --reuid="$uid" --regid="$uid" --clear-groups -- env -i \
    HOME="$home" USER=nobody LOGNAME=nobody PATH=/usr/bin:/bin LANG=C.UTF-8 \
    XDG_RUNTIME_DIR="$run" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" \
    XDG_DATA_HOME="$home/.local/share" DISPLAY="${display:-}" SDL_AUDIODRIVER=dummy "$@"
}

# waits SECONDS COMMAND...: until the command succeeds.
waits() {
  local seconds=$1
  shift
  for ((i = 0; i < seconds * 5; i++)); do
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.2
  done
  return 1
}

as_user_sees_pid() { [ -n "$( (as_user xdotool search --onlyvisible --pid "$1") 2>/dev/null)" ]; }
window() { (as_user xdotool search --onlyvisible --name "$1") 2>/dev/null | head -1; }
has_window() { [ -n "$(window "$1")" ]; }
no_window() { [ -z "$(window "$1")" ]; }
# keys WINDOW-NAME KEY...: focus the window (there is no window manager) and press keys.
keys() {
  local w
  w=$(window "$1")
  [ -n "$w" ] || fail "no window \"$1\""
  shift
  (as_user xdotool windowfocus --sync "$w" key --delay 50 "$@")
}
typed() {
  local w
  w=$(window "$1")
  [ -n "$w" ] || fail "no window \"$1\""
  (as_user xdotool windowfocus --sync "$w" type --delay 30 "$2")
}
shot() {
  (as_user import -window root "$work/shots/$1.png") 2>/dev/null || true
}

# What lies in the package's own folders, to see that nobody wrote there.
own_folders() {
  find /usr/lib/dorixsaver /usr/share/dorixsaver -printf '%p %y %s %T@\n' 2>/dev/null | sort
}

say "installing $deb with apt"
installed=1
apt_get install "$deb" >"$work/apt-install.log" 2>&1 || {
  cat "$work/apt-install.log" >&2
  fail "apt could not install the package"
}
dpkg -L dorixsaver | sort >"$work/files"
before=$(own_folders)
for entry in /usr/share/applications/example.mavro_saver.DorixSaver*.desktop; do
  desktop-file-validate "$entry" || fail "$entry does not validate"
done
for page in dorixsaver dorixtool dorixidle; do
  man -w "$page" >/dev/null || fail "no man page $page"
done

say "starting Xvfb and the builder from its menu entry, as uid $uid"
(as_user Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1) &
pids+=($!)
waits 20 test -s "$work/display" || fail "Xvfb did not start"
display=":$(head -1 "$work/display")"
entry=/usr/share/applications/example.mavro_saver.DorixSaver.desktop
(as_user gio launch "$entry") >"$work/launch.log" 2>&1 || fail "gio launch $entry: $(cat "$work/launch.log")"
builder="Mavro Screen Saver Builder"
waits 60 has_window "^$builder\$" || fail "the builder's window did not appear"
pid=$(pgrep -u "$uid" -x dorixsaver | head -1)
[ -n "$pid" ] || fail "no dorixsaver process of uid $uid"
pids+=("$pid")
[ "$(readlink "/proc/$pid/exe")" = /usr/lib/dorixsaver/dorixsaver ] || fail "the entry started $(readlink "/proc/$pid/exe")"

say "loading the demo project and saving it"
keys "^$builder\$" F3
waits 20 has_window "^Open\$" || { shot load; fail "no Open dialog after F3"; }
typed "^Open\$" /usr/share/dorixsaver/demo-project.dor
keys "^Open\$" Return
waits 20 no_window "^Open\$" || { shot load; fail "the Open dialog stayed"; }
# The file name's completion list can outlive the dialog and hold the keyboard; a click
# beside the builder's window closes it.
(as_user xdotool mousemove --sync 2 2 click 1)
keys "^$builder\$" F4
project="$home/.config/dorixsaver/dorixsaver.002"
waits 20 grep -q '^Sunset.jpg=1' "$project" || { shot save; fail "the project was not saved to $project"; }

say "building a saver and installing it from the builder's question"
keys "^$builder\$" F9
sleep 1
shot build-page
typed "^$builder\$" "Demo Show"
shot named
keys "^$builder\$" Return
save="^Save screen saver installation as...\$"
waits 20 has_window "$save" || { shot build; fail "no output dialog after Build"; }
typed "$save" "$home/out/demo"
keys "$save" Return
waits 180 has_window "^Confirm\$" || { shot build; fail "the build asked nothing"; }
shot built
keys "^Confirm\$" Return # Yes: test the installation now
saver="$home/.local/lib/dorixsaver/Demo Show.scr"
app="$home/.local/share/dorixsaver/apps/Demo Show"
waits 120 test -x "$saver" -a -f "$app/unins000.exe" || { shot install; fail "the saver was not installed into $home"; }
[ -f "$home/out/demo.exe" ] || fail "no installer at $home/out/demo.exe"
for media in Sunset.jpg Lagoon.jpg Meadow.gif Dusk.bmp Tune.mid; do
  waits 30 test -f "$app/sample/$media" || fail "the saver lacks $media (the demo's media were not found in the installed folder)"
done
waits 60 grep -q '^SCRNSAVE.EXE=' "$home/.config/dorixsaver/system.INI" || fail "the installation made no saver active"
active=$(sed -n 's/^SCRNSAVE.EXE=//p' "$home/.config/dorixsaver/system.INI")
[ "$(readlink -f "$active")" = "$saver" ] || fail "the active saver is \"$active\", not the new one"
[ -d "$home/.cache/dorixsaver/Compile" ] || fail "the build's work files were not in the user's cache"
[ ! -e "$home/.cache/dorixsaver/Compile/temp.iss" ] || fail "the build's work files were not cleaned up"

say "running the installed saver"
(as_user "$saver" /s >"$work/saver.log" 2>&1) &
saver_pid=$!
pids+=("$saver_pid")
waits 30 as_user_sees_pid "$saver_pid" || { shot saver; fail "the saver's show did not appear: $(cat "$work/saver.log")"; }
sleep 4
shot show
# A picture, not the black of a show that found none.
brightness=$(convert "$work/shots/show.png" -colorspace Gray -format '%[fx:int(mean*100)]' info:)
[ "$brightness" -ge 10 ] || fail "the saver's show is dark ($brightness%)"
kill -0 "$saver_pid" 2>/dev/null || fail "the saver ended by itself: $(cat "$work/saver.log")"
! grep -q "stays black" "$work/saver.log" || fail "the saver's show stays black: $(cat "$work/saver.log")"
kill "$saver_pid"
wait "$saver_pid" 2>/dev/null || true

say "closing the builder"
keys "^$builder\$" alt+x
waits 30 test ! -e "/proc/$pid" || fail "the builder did not end on Save and Exit"

say "the idle watcher the installation started, starting the saver after the idle time"
# The installer laid the watcher the package carries beside the saver, made to travel and
# bound to the runtime it laid there, and started it for this session and for every login.
[ "$(command -v dorixidle)" = /usr/bin/dorixidle ] || fail "dorixidle is not on the PATH"
readelf -l "$home/.local/lib/dorixsaver/dorixidle" |
  grep -q "interpreter: $home/.local/lib/dorixsaver/runtime/[^/]*/lib/ld-linux-x86-64.so.2]" ||
  fail "the saver's folder has not the watcher the package carries, bound to its runtime"
grep -q "^Exec=.*/.local/lib/dorixsaver/dorixidle" "$home/.config/autostart/dorixidle.desktop" ||
  fail "no autostart entry for the saver's watcher"
watcher=$( (as_user dorixidle --status) || true)
[ -n "$watcher" ] || fail "no watcher runs after the installation"
pids+=("$watcher")
[ "$(readlink "/proc/$watcher/exe")" = "$home/.local/lib/dorixsaver/dorixidle" ] ||
  fail "the watcher is $(readlink "/proc/$watcher/exe")"
# Five seconds of idle time, kept with whatever else the installation wrote there.
registry="$home/.config/dorixsaver/registry.ini"
[ -f "$registry" ] || fail "no $registry"
# shellcheck disable=SC2016 # awk's own program
(as_user awk -v key=ScreenSaveTimeOut -v value=5 '
  { line = $0; eol = ""; if (sub(/\r$/, "", line)) eol = "\r" }
  index(line, key "=") == 1 { next }
  { print }
  line == "[Control Panel\\desktop]" { print key "=" value eol; done = 1 }
  END { if (!done) printf "[Control Panel\\desktop]\n%s=%s\n", key, value }
' "$registry") >"$work/registry.ini"
# The idle time counts from this move; the watcher reads the record's change at once.
(as_user xdotool mousemove --sync 600 400)
started=$(date +%s)
(as_user cp "$work/registry.ini" "$registry")
# The active saver as the installation recorded it (a short name, as Windows keeps), run
# by the watcher itself with /s.
saver_by_watcher() {
  local child
  for child in $(pgrep -u "$uid" -P "$watcher" || true); do
    if [ "$(tr '\0' '\n' <"/proc/$child/cmdline" 2>/dev/null | head -2 | paste -sd ' ')" = "$active /s" ]; then
      echo "$child"
    fi
  done
}
has_saver_by_watcher() { [ -n "$(saver_by_watcher)" ]; }
waits 40 has_saver_by_watcher || true
saver_pid=$(saver_by_watcher)
[ -n "$saver_pid" ] || { shot idle; fail "the watcher started no saver"; }
[ $(($(date +%s) - started)) -ge 4 ] || fail "the saver came before the idle time"
waits 30 as_user_sees_pid "$saver_pid" || { shot idle; fail "the show of the saver the watcher started did not appear"; }
sleep 3
shot idle-show
brightness=$(convert "$work/shots/idle-show.png" -colorspace Gray -format '%[fx:int(mean*100)]' info:)
[ "$brightness" -ge 10 ] || fail "the show the watcher started is dark ($brightness%)"
# A key ends it: the window focused by one call, the key typed by another, so that the
# key's release is not lost when the show closes on its press.
w=$( (as_user xdotool search --onlyvisible --pid "$saver_pid") | head -1)
(as_user xdotool windowfocus --sync "$w") || true
(as_user xdotool key space)
waits 20 test ! -e "/proc/$saver_pid" || fail "a key did not end the show the watcher started"
(as_user dorixidle --status) >/dev/null || fail "the watcher ended with the show"
kill "$watcher"
waits 20 test ! -e "/proc/$watcher" || fail "the watcher did not end on SIGTERM"

say "checking that nothing was written under /usr"
[ "$(own_folders)" = "$before" ] || fail "the package's folders changed: $(diff <(echo "$before") <(own_folders))"
written=$(find /usr -xdev -uid "$uid" -print -quit)
[ -z "$written" ] || fail "uid $uid wrote $written"

say "removing the package with apt"
apt_get remove dorixsaver >"$work/apt-remove.log" 2>&1 || fail "apt could not remove the package: $(cat "$work/apt-remove.log")"
installed=0
status=$(dpkg-query -W -f='${db:Status-Abbrev}' dorixsaver 2>/dev/null || true)
[ -z "$status" ] || [ "${status:1:1}" = n ] || fail "dpkg still knows dorixsaver as \"$status\""
while read -r path; do
  if [ "$path" = /. ]; then
    continue
  elif [ -d "$path" ] && [ ! -L "$path" ]; then
    # A folder may stay when other packages have files there.
    dpkg -S "$path" >/dev/null 2>&1 || fail "the folder $path is left"
  elif [ -e "$path" ] || [ -L "$path" ]; then
    fail "$path is left"
  fi
done <"$work/files"
say "passed"
