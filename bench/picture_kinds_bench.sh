#!/usr/bin/env bash
# Today's picture kinds fitted to 1920x1080, side by side with vipsthumbnail of the same
# file: the whole process's wall and CPU time (best of RUNS) and its peak memory.
# Inputs are photo-like pictures made once into <build>/bench-data: a 24-megapixel
# WebP and PNG, a 24-megapixel WebP of fine detail throughout (quality 85, about
# 2.2 MB), the PNG interlaced with 16-bit samples and alpha (of which a quarter waits
# for the passes that complete it), a 12-megapixel and a 48-megapixel HEIC with sensor
# noise, and a 48-megapixel HEIC without it, as a phone's own noise reduction leaves
# its photos (10 MB against 35 MB: libheif holds the coded data more than once).
#
# Both tools write an uncompressed picture (ours a BMP, vipsthumbnail its own .v
# format), so that neither pays for compressing its output.
# Goals: WebP and PNG at most 1.0x vipsthumbnail's time, HEIC at most 1.2x; peak memory
# at most 150 MB for the WebP and PNG, 300 MB for the 48-megapixel HEIC.
# Usage: bench/picture_kinds_bench.sh [build folder] [runs]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
runs=${2:-3}
data="$build/bench-data"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$data"

# Smooth light, texture and (unless told "clean") sensor noise, as a camera sees a scene.
photo() {  # name width height [clean]
  local f="$data/$1.png" noise=(-attenuate 0.3 +noise Gaussian)
  [ -f "$f" ] && return
  [ "${4:-}" = clean ] && noise=()
  echo "making $f ($2x$3)" >&2
  convert -seed 7 -size 1500x1000 plasma:fractal -blur 0x1 -resize "$2x$3!" "${noise[@]}" -depth 8 "$f"
}
photo photo24 6000 4000
photo photo12 4032 3024
photo photo48 8064 6048
photo phone48 8064 6048 clean
[ -f "$data/photo24.webp" ] || cwebp -quiet -q 90 "$data/photo24.png" -o "$data/photo24.webp"
if [ ! -f "$data/detail24.webp" ]; then
  echo "making $data/detail24.webp" >&2
  convert -seed 3 -size 6000x4000 plasma:fractal -depth 8 "$work/detail24.png"
  cwebp -quiet -q 85 "$work/detail24.png" -o "$data/detail24.webp"
fi
[ -f "$data/photo24-interlaced16.png" ] || convert "$data/photo24.png" -alpha set -interlace PNG \
  "PNG64:$data/photo24-interlaced16.png"
for n in photo12 photo48 phone48; do
  [ -f "$data/$n.heic" ] || { echo "making $n.heic" >&2; heif-enc -q 80 "$data/$n.png" -o "$data/$n.heic"; }
done

# best wall, best CPU (user + system), worst peak KB of RUNS runs of a command
measure() {
  local best_wall=999999 best_cpu=999999 peak=0
  for _ in $(seq "$runs"); do
    /usr/bin/time -f "%e %U %S %M" -o "$work/t" "$@" > /dev/null 2>&1
    read -r wall user sys kb < "$work/t"
    best_wall=$(echo "$wall $best_wall" | awk '{print ($1 < $2) ? $1 : $2}')
    best_cpu=$(echo "$user $sys $best_cpu" | awk '{c = $1 + $2; print (c < $3) ? c : $3}')
    [ "$kb" -gt "$peak" ] && peak=$kb
  done
  echo "$best_wall $best_cpu $peak"
}

cat "$data"/*.{webp,png,heic} > /dev/null  # warm the page cache
printf '%-24s %10s %10s %10s | %10s %10s %10s | %s\n' picture "ours s" "CPU s" "peak MB" "vips s" "CPU s" \
  "peak MB" "time ratio"
for f in photo24.webp detail24.webp photo24.png photo24-interlaced16.png photo12.heic photo48.heic phone48.heic; do
  read -r ow oc om < <(measure "$build/dorixtool" picture "$data/$f" "$work/out.bmp" --size 1920x1080)
  read -r vw vc vm < <(measure vipsthumbnail "$data/$f" --size 1920x1080 -o "$work/out.v")
  awk -v f="$f" -v ow="$ow" -v oc="$oc" -v om="$om" -v vw="$vw" -v vc="$vc" -v vm="$vm" 'BEGIN {
    printf "%-24s %10.2f %10.2f %10.0f | %10.2f %10.2f %10.0f | %.2f (CPU %.2f)\n",
      f, ow, oc, om / 1024, vw, vc, vm / 1024, ow / vw, oc / vc }'
done
