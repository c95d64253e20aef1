#!/bin/sh
# Packs the shipped files of a build tree into BUILD/dorixsaver_<version>_<arch>.deb with
# debhelper, working in BUILD/packaging/deb so that the checkout stays as it is. The
# package's times are those of the commit (SOURCE_DATE_EPOCH, unless given), so that
# one commit packs to the same bytes whenever and wherever it is built; without git,
# the changelog's date.
set -eu
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
work="$build/packaging/deb"
rm -rf "$work"
mkdir -p "$work"
cp -R "$source/packaging/debian" "$work/debian"
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$source" log -1 --format=%ct 2>/dev/null) ||
    SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$source/packaging/debian/changelog" -STimestamp)
fi
export SOURCE_DATE_EPOCH
# The same bytes whatever the caller's locale and file-creation mask.
export LC_ALL=C.UTF-8
umask 022
cd "$work"
DORIX_BUILD_DIR="$build" debian/rules binary
rm -rf "$work"
