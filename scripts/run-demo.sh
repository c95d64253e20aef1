#!/usr/bin/env bash
# Starts the builder on the demo project. The builder's working settings file lies
# beside the program; it is made from the demo project only when there is none yet, so
# a project the user has been working on is never overwritten. The demo project names
# its media by bare file names, which the program looks up in sample/ of the folder the
# registry gives (Software\Quillon\DorixSaver); that key is pointed at the build tree.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
if [ -z "${DISPLAY:-}" ]; then
  echo "make run needs a display (set DISPLAY, or run it under xvfb-run)" >&2
  exit 1
fi

# The working file is named after the program (dorixsaver.002); any spelling counts.
if [ -z "$(find "$build" -maxdepth 1 -iname dorixsaver.002 -print -quit)" ]; then
  cp "$build/demo-project.dor" "$build/dorixsaver.002"
  echo "Opened the demo project; your changes are kept in $build/dorixsaver.002"
fi

config="${XDG_CONFIG_HOME:-$HOME/.config}/dorixsaver"
registry="$config/registry.ini"
mkdir -p "$config"
touch "$registry"
chmod 600 "$registry"
# Set @ of [Software\Quillon\DorixSaver] (section names ignore case), keeping the rest.
tmp=$(mktemp "$config/.registry-XXXXXX")
awk -v value="$build/" '
  function header(line) { return line ~ /^[ \t]*\[/ }
  function ours(line) { l = tolower(line); gsub(/[ \t]/, "", l); return l == "[software\\quillon\\dorixsaver]" }
  function flush() { if (inside && !done) { print "@=" value; done = 1 } }
  header($0) { flush(); inside = ours($0); if (inside) seen = 1; print; next }
  inside && /^[ \t]*@[ \t]*=/ { if (!done) { print "@=" value; done = 1 } next }
  { print }
  END { flush(); if (!seen) { print "[Software\\Quillon\\DorixSaver]"; print "@=" value } }
' "$registry" > "$tmp"
chmod 600 "$tmp"
mv "$tmp" "$registry"

exec "$build/dorixsaver"
