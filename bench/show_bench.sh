#!/usr/bin/env bash
# The show with 24-megapixel JPEG photos (or 12-megapixel HEIC photos, as phones take
# them) on a 1920x1080 screen: time from start to the first picture on screen, time
# from each slide's timer to its first frame, and peak memory. With "carried", the
# saver runs as installers give it away: the copy made to travel, bound to the runtime
# it carries, instead of the build's program on this machine's libraries.
# Usage: bench/show_bench.sh [build folder] [seconds] [jpg|heic] [system|carried]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
seconds=${2:-20}
kind=${3:-jpg}
libraries=${4:-system}
data="$build/bench-data"
work=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT

mkdir -p "$data"
for i in 1 2 3; do
  f="$data/photo$i.$kind"
  [ -f "$f" ] && continue
  if [ "$kind" = heic ]; then
    echo "making $f (4032x3024)" >&2
    convert -seed "$i" -size 1500x1000 plasma:fractal -blur 0x1 -resize 4032x3024! -depth 8 "$data/phone$i.png"
    heif-enc -q 80 "$data/phone$i.png" -o "$f"
  else
    echo "making $f (6000x4000)" >&2
    convert -seed "$i" -size 1500x1000 plasma:fractal -blur 0x1 -resize 6000x4000! -quality 90 "$f"
  fi
done

exec 3< <(Xvfb -displayfd 1 -screen 0 1920x1080x24 -nolisten tcp 2>/dev/null & echo "pid $!")
read -r _ xvfb <&3
read -r display <&3
export DISPLAY=":$display" SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME="$work/config" DORIX_TRACE=1

if [ "$libraries" = carried ]; then
  carried="$build/Compile/carried"
  archive=$(ls "$carried"/runtime/*.tar.xz | grep -v -- -soundfont)
  version=$(basename "$archive" .tar.xz)
  (cd "$work" && "$build/Compile/dorixunxz" < "$archive" | tar -xf -)
  cp "$carried/programs/DorixSaver.scr" "$work/BenchShow"
  chmod 755 "$work/BenchShow"
  "$build/src/app/dorixcarry" --bind "$work/BenchShow" "$work/runtime/$version/lib"
else
  cp "$build/dorixsaver" "$work/BenchShow"
fi
{
  printf '[Set]\nImageInterval=1\nEffectSpeed=1\nRandomImage=0\nPlayMusic=0\n[Pictures]\n'
  for i in 1 2 3; do echo "$data/photo$i.$kind=1"; done
} > "$work/BenchShow.002"

# Warm the page cache, then measure.
cat "$data"/photo*."$kind" "$work/BenchShow" > /dev/null
/usr/bin/time -v -o "$work/time.txt" timeout -s TERM "$seconds" "$work/BenchShow" /s 2> "$work/trace.txt" || true

awk '
  /dorix-trace slide-timer/ { t = $3 }
  /dorix-trace slide-frame/ { if (!first) { first = $3 } ; if (t != "") { n++; d = $3 - t; sum += d; if (d > max) max = d; t = "" } }
  END {
    printf "first picture on screen: %.0f ms after start\n", first
    printf "slides: %d, timer to first frame: mean %.1f ms, worst %.1f ms\n", n, (n ? sum / n : 0), max
  }' "$work/trace.txt"
grep -E 'Maximum resident' "$work/time.txt" | sed 's/^\s*/peak memory: /'
