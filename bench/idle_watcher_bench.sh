#!/usr/bin/env bash
# The idle watcher at rest: its resident memory and the CPU time it spends while the
# user stays away, on each desktop this machine runs: X11 (Xvfb), sway (org_kde_kwin_idle)
# and Mutter (its IdleMonitor), side by side. The timeout lies beyond the measured
# time, so the watcher only waits, as it does for most of a session.
# Goals: at most 8 MB resident, at most 0.1 s of CPU per 10 minutes.
# Usage: bench/idle_watcher_bench.sh [build folder] [seconds]   (default 600)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
seconds=${2:-600}
work=$(mktemp -d)
chmod 755 "$work"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  sleep 1
  rm -rf "$work"
}
trap cleanup EXIT

# sway and Mutter refuse root: they run, with their watchers, as nobody.
as_user=()
if [ "$(id -u)" -eq 0 ]; then as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups --); fi

session() {  # session NAME: a home and runtime folder, and the record the watcher reads
  local d="$work/$1"
  mkdir -p "$d/home/.config/dorixsaver" "$d/run"
  printf '[boot]\nSCRNSAVE.EXE=%s\n' "$build/DorixSaver.scr" > "$d/home/.config/dorixsaver/system.INI"
  printf '[Control Panel\\desktop]\nScreenSaveTimeOut=%d\n' $((seconds + 600)) > "$d/home/.config/dorixsaver/registry.ini"
  chmod 700 "$d/run"
  [ "$(id -u)" -eq 0 ] && chown -R 65534:65534 "$d"
  echo "$d"
}
user_env() {  # the plain session's variables
  echo HOME="$1/home" XDG_RUNTIME_DIR="$1/run" XDG_CONFIG_HOME="$1/home/.config"
}
wait_for() {  # wait_for FILE: until the watcher says it watches
  for _ in $(seq 100); do grep -q "state counting" "$1" 2>/dev/null && return 0; sleep 0.1; done
  echo "no watcher: $(cat "$1")" >&2
  return 1
}

# X11
x11=$(session x11)
exec 3< <(Xvfb -displayfd 1 -screen 0 1280x720x24 -nolisten tcp 2>/dev/null & echo "pid $!")
read -r _ xvfb <&3
read -r display <&3
pids+=("$xvfb")
env -i PATH="$PATH" DISPLAY=":$display" $(user_env "$x11") "${as_user[@]}" "$build/dorixidle" --verbose \
  > "$x11/watcher.log" 2>&1 &
pids+=($!)
x11_watcher=$!

# sway
sway=$(session sway)
printf 'output HEADLESS-1 resolution 1280x720\n' > "$sway/sway.cfg"
env -i PATH="$PATH" $(user_env "$sway") WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
  "${as_user[@]}" sway -c "$sway/sway.cfg" > "$sway/sway.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do ls "$sway/run" | grep -q '^wayland-[0-9]*$' && break; sleep 0.1; done
socket=$(ls "$sway/run" | grep '^wayland-[0-9]*$' | head -1)
env -i PATH="$PATH" WAYLAND_DISPLAY="$socket" $(user_env "$sway") "${as_user[@]}" "$build/dorixidle" --verbose \
  > "$sway/watcher.log" 2>&1 &
pids+=($!)
sway_watcher=$!

# Mutter, in a session bus of its own; the watcher joins that bus.
mutter=$(session mutter)
env -i PATH="$PATH" $(user_env "$mutter") "${as_user[@]}" dbus-run-session -- sh -c \
  'echo "$DBUS_SESSION_BUS_ADDRESS" > "$HOME/bus"; exec mutter --headless --wayland --no-x11 --virtual-monitor 1280x720' \
  > "$mutter/mutter.log" 2>&1 &
pids+=($!)
for _ in $(seq 150); do [ -s "$mutter/home/bus" ] && [ -e "$mutter/run/wayland-0" ] && break; sleep 0.1; done
sleep 2  # its services reach the bus a moment after the socket
env -i PATH="$PATH" WAYLAND_DISPLAY=wayland-0 DBUS_SESSION_BUS_ADDRESS="$(cat "$mutter/home/bus")" \
  $(user_env "$mutter") "${as_user[@]}" "$build/dorixidle" --verbose > "$mutter/watcher.log" 2>&1 &
pids+=($!)
mutter_watcher=$!

# The watchers run as setpriv's children's pid (setpriv execs): the pids are theirs.
wait_for "$x11/watcher.log"
wait_for "$sway/watcher.log"
wait_for "$mutter/watcher.log"

ticks=$(getconf CLK_TCK)
cpu() { awk -v t="$ticks" '{ print ($14 + $15) / t }' "/proc/$1/stat"; }
field() { awk -v f="$2:" '$1 == f { print $2 }' "/proc/$1/status"; }
declare -A start_cpu start_wakes
for name in x11 sway mutter; do
  pid_var="${name}_watcher"
  pid=${!pid_var}
  start_cpu[$name]=$(cpu "$pid")
  start_wakes[$name]=$(( $(field "$pid" voluntary_ctxt_switches) + $(field "$pid" nonvoluntary_ctxt_switches) ))
done
echo "measuring ${seconds} s of idleness..." >&2
sleep "$seconds"
printf '%-8s %-18s %12s %12s %14s %10s\n' desktop "idle source" "resident" "peak" "CPU time" "wake-ups"
for name in x11 sway mutter; do
  pid_var="${name}_watcher"
  pid=${!pid_var}
  log="$work/$name/watcher.log"
  source=$(sed -n 's/.* with \([a-z0-9-]*\).*/\1/p' "$log" | head -1)
  used=$(awk -v a="$(cpu "$pid")" -v b="${start_cpu[$name]}" 'BEGIN { printf "%.3f s", a - b }')
  wakes=$(( $(field "$pid" voluntary_ctxt_switches) + $(field "$pid" nonvoluntary_ctxt_switches) - ${start_wakes[$name]} ))
  printf '%-8s %-18s %9s kB %9s kB %14s %10d\n' "$name" "$source" "$(field "$pid" VmRSS)" "$(field "$pid" VmHWM)" \
    "$used" "$wakes"
done
