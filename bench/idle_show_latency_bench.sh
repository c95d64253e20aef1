#!/usr/bin/env bash
# From the end of the idle time to the first picture on screen, at 1920x1080 on X11
# (Xvfb): the user's last key, the watcher's timeout (5 s), the watcher noticing, the
# saver starting and drawing the first frame of its first slide (a 1920x1080 photo).
# Goal: at most 1 s. Times are CLOCK_BOOTTIME, read by the watcher's --verbose stamps,
# the show's DORIX_TRACE marks and /proc/uptime (10 ms steps) for the key.
# Usage: bench/idle_show_latency_bench.sh [build folder] [runs]   (default 3)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
runs=${2:-3}
timeout=5
data="$build/bench-data"
work=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"' EXIT

mkdir -p "$data"
photo="$data/photo1080.jpg"
[ -f "$photo" ] || convert -seed 7 -size 960x540 plasma:fractal -blur 0x1 -resize 1920x1080! -quality 90 "$photo"

exec 3< <(Xvfb -displayfd 1 -screen 0 1920x1080x24 -nolisten tcp 2>/dev/null & echo "pid $!")
read -r _ xvfb <&3
read -r display <&3
pids+=("$xvfb")
export DISPLAY=":$display" SDL_AUDIODRIVER=dummy DORIX_TRACE=1
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
mkdir -p "$HOME" "$XDG_CONFIG_HOME/dorixsaver" "$XDG_RUNTIME_DIR" "$work/lib"
chmod 700 "$XDG_RUNTIME_DIR"
cp "$build/dorixsaver" "$work/lib/BenchIdle.scr"
printf '[Set]\nImageInterval=30\nEffectSpeed=3\nPlayMusic=0\n[Pictures]\n%s=1\n' "$photo" > "$work/lib/BenchIdle.002"
printf '[boot]\nSCRNSAVE.EXE=%s\n' "$work/lib/BenchIdle.scr" > "$XDG_CONFIG_HOME/dorixsaver/system.INI"
printf '[Control Panel\\desktop]\nScreenSaveTimeOut=%d\n' "$timeout" > "$XDG_CONFIG_HOME/dorixsaver/registry.ini"
cat "$photo" "$work/lib/BenchIdle.scr" > /dev/null  # warm the page cache

log="$work/watcher.log"
"$build/dorixidle" --verbose > "$log" 2>&1 &
pids+=($!)
until grep -q "state counting" "$log"; do sleep 0.1; done

lines() { wc -l < "$log"; }
wait_line() {  # wait_line FROM TEXT: the first line after line FROM holding TEXT
  for _ in $(seq 300); do
    local l
    l=$(tail -n +"$(($1 + 1))" "$log" | grep -m1 -F "$2" || true)
    [ -n "$l" ] && { echo "$l"; return 0; }
    sleep 0.05
  done
  echo "timed out waiting for '$2'" >&2
  return 1
}
stamp() { sed -n 's/.*\[\([0-9.]*\)\].*/\1/p' <<< "$1"; }

printf '%-4s %14s %16s %20s\n' run "noticed (ms)" "start to picture" "idle end to picture"
total=0
worst=0
for run in $(seq "$runs"); do
  from=$(lines)
  xdotool key shift
  pressed=$(awk '{ print $1 }' /proc/uptime)
  idle=$(stamp "$(wait_line "$from" "] idle")")
  started=$(stamp "$(wait_line "$from" "saver pid")")
  frame=$(wait_line "$from" "dorix-trace slide-frame" | awk '{ print $3 }')
  read -r noticed picture whole < <(awk -v p="$pressed" -v t="$timeout" -v i="$idle" -v s="$started" -v f="$frame" \
    'BEGIN { printf "%.0f %.0f %.0f\n", (i - p - t) * 1000, (s - i) * 1000 + f, (s - p - t) * 1000 + f }')
  printf '%-4s %14s %13s ms %17s ms\n' "$run" "$noticed" "$picture" "$whole"
  total=$((total + whole))
  [ "$whole" -gt "$worst" ] && worst=$whole
  # Shows that end within 2 s three times running would rest the watcher.
  sleep 2.5
  window=$(xdotool search --onlyvisible --name "Screen Show" | head -1)
  xdotool windowfocus --sync "$window" key space
  wait_line "$from" "saver ended" > /dev/null
done
echo "idle end to first picture: mean $((total / runs)) ms, worst $worst ms (goal 1000 ms)"
echo "load average while measuring: $(cut -d' ' -f1-3 /proc/loadavg)"
