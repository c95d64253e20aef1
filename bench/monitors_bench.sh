#!/usr/bin/env bash
# The show with 24-megapixel photos on one 1920x1080 monitor, one 3840x2160 monitor and
# two 3840x2160 monitors ([Set] EveryMonitor, RandR monitors on one wide virtual
# screen), side by side in one run: the whole process's peak memory, each transition's
# length (its first frame to its end, per monitor), and the interval held between a
# transition's end and the next slide. The pace goal: on two 4K monitors every
# transition within 10 % of its length on one 1080p monitor.
# Usage: bench/monitors_bench.sh [build folder] [seconds per configuration] [speed]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
seconds=${2:-25}
speed=${3:-3}
data="$build/bench-data"
split="$build/tests/test_split_monitors"
work=$(mktemp -d)
xvfb=""
trap '[ -n "$xvfb" ] && kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT

[ -x "$split" ] || { echo "build test_split_monitors first" >&2; exit 1; }
mkdir -p "$data"
for i in 1 2 3 4; do
  f="$data/photo$i.jpg"
  [ -f "$f" ] && continue
  echo "making $f (6000x4000)" >&2
  convert -seed "$i" -size 1500x1000 plasma:fractal -blur 0x1 -resize 6000x4000! -quality 90 "$f"
done
cat "$data"/photo*.jpg "$build/dorixsaver" > /dev/null  # warm the page cache

# name, screen size, monitors, monitor width
configs=(
  "1x1080p 1920x1080 1 1920"
  "1x4K 3840x2160 1 3840"
  "2x4K 7680x2160 2 3840"
)

printf '%-8s %8s %6s %9s %9s %9s %10s %6s\n' config peak_MB slides trans_ms worst_ms vs_1080p interval_ms cpu_%
base=""
for config in "${configs[@]}"; do
  read -r name size monitors width <<< "$config"
  exec 3< <(Xvfb -displayfd 1 -screen 0 "${size}x24" -noreset -nolisten tcp 2>/dev/null & echo "pid $!")
  read -r _ xvfb <&3
  read -r display <&3
  export DISPLAY=":$display" SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME="$work/config" DORIX_TRACE=1 QT_QPA_PLATFORM=xcb
  "$split" "$monitors" "$width" > /dev/null

  cp "$build/dorixsaver" "$work/BenchShow"
  {
    printf '[Set]\nImageInterval=1\nEffectSpeed=%s\nRandomImage=0\nPlayMusic=0\nEveryMonitor=1\n[Pictures]\n' "$speed"
    for i in 1 2 3 4; do echo "$data/photo$i.jpg=1"; done
  } > "$work/BenchShow.002"
  /usr/bin/time -v -o "$work/time.txt" timeout -s TERM "$seconds" "$work/BenchShow" /s 2> "$work/trace.txt" || true
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  xvfb=""

  peak=$(awk '/Maximum resident/ { printf "%.0f", $NF / 1024 }' "$work/time.txt")
  cpu=$(awk -F': ' '/Percent of CPU/ { sub("%", "", $2); print $2 }' "$work/time.txt")
  # Per monitor (the #k of each mark): the first frame to the transition's end, and the
  # end to the next slide's timer. The first slide of each monitor warms up and is left out.
  read -r slides mean worst interval < <(awk '
    $1 == "dorix-trace" {
      split($2, m, "#"); what = m[1]; k = m[2]; t = $3
      if (what == "slide-timer") { if (done[k] != "") { gaps++; gap += t - done[k] } ; frame[k] = "" }
      if (what == "slide-frame") frame[k] = t
      if (what == "slide-done" && frame[k] != "") {
        if (seen[k]++) { d = t - frame[k]; n++; sum += d; if (d > max) max = d }
        done[k] = t
      }
    }
    END { printf "%d %.0f %.0f %.0f\n", n, (n ? sum / n : 0), max, (gaps ? gap / gaps : 0) }' "$work/trace.txt")
  [ -z "$base" ] && base=$mean
  ratio=$(awk -v a="$mean" -v b="$base" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
  printf '%-8s %8s %6s %9s %9s %9s %10s %6s\n' "$name" "$peak" "$slides" "$mean" "$worst" "$ratio" "$interval" "$cpu"
done
