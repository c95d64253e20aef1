#!/usr/bin/env bash
# What a cold build costs: the normal build (every target, as `make build` runs it) and
# the sanitizer pass's build (target sanitize_tests, as scripts/run-tests.sh runs it),
# each in a fresh build folder with ccache out of the way.
#
#   bench/build_time_bench.sh [source dir] [work dir] [jobs] [normal|sanitize ...]
#
# Prints, for each build, the ninja steps, the wall time and the CPU time (user + sys
# of every compiler and linker, from /usr/bin/time), and the load average before and
# after. CPU time is the figure to compare: on a shared machine the wall time follows
# whatever else runs, the CPU time much less.
set -euo pipefail
src=$(cd "${1:-$(dirname "$0")/..}" && pwd)
work=${2:-/tmp/dorix-build-time}
jobs=${3:-$(nproc)}
shift $(($# < 3 ? $# : 3))
builds=("${@:-normal sanitize}")
export CCACHE_DISABLE=1

mkdir -p "$work"
report="$work/report.txt"
: >"$report"

# measure NAME TARGET CMAKE-OPTIONS...
measure() {
  local name=$1 target=$2
  shift 2
  local dir="$work/$name"
  rm -rf "$dir"
  local t0 t1
  t0=$(date +%s.%N)
  cmake -S "$src" -B "$dir" -G Ninja "$@" >"$dir.configure.log" 2>&1
  t1=$(date +%s.%N)
  local steps
  steps=$(ninja -C "$dir" -n "$target" | tail -n 1 | sed -n 's/^\[[0-9]*\/\([0-9]*\)\].*/\1/p')
  local load_before load_after
  load_before=$(cut -d' ' -f1-3 /proc/loadavg)
  /usr/bin/time -f '%e %U %S' -o "$dir.time" ninja -C "$dir" -j "$jobs" "$target" >"$dir.build.log" 2>&1
  load_after=$(cut -d' ' -f1-3 /proc/loadavg)
  local wall user sys
  read -r wall user sys <"$dir.time"
  awk -v name="$name" -v steps="$steps" -v wall="$wall" -v user="$user" -v sys="$sys" -v t0="$t0" -v t1="$t1" \
    -v lb="$load_before" -v la="$load_after" 'BEGIN {
      printf "%-10s steps %4s  cpu %6.0f s (user %.0f + sys %.0f)  wall %6.0f s  configure %3.0f s  load %s -> %s\n",
        name, steps, user + sys, user, sys, wall, t1 - t0, lb, la }' | tee -a "$report"
}

echo "source $src ($(git -C "$src" rev-parse --short HEAD 2>/dev/null || echo '?')), $jobs jobs, $(nproc) cores" | tee -a "$report"
for build in ${builds[*]}; do
  case $build in
    normal) measure normal all -DCMAKE_BUILD_TYPE=RelWithDebInfo ;;
    sanitize) measure sanitize sanitize_tests -DCMAKE_BUILD_TYPE=Debug -DDORIX_SANITIZE=ON -DDORIX_BENCH=OFF ;;
    *) echo "unknown build: $build (normal or sanitize)" >&2; exit 2 ;;
  esac
done
