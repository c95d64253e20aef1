#!/usr/bin/env bash
# Runs every test of the build through ctest, then the parser and store tests once
# more under the sanitizers.
set -euo pipefail
build=${1:-build}
asan=${2:-build-asan}
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
(cd "$build" && ctest --output-on-failure -j "$jobs")

# Sanitizer pass: everything that parses files, built with ASan and UBSan.
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDORIX_SANITIZE=ON -DDORIX_BENCH=OFF "${launcher[@]}" >/dev/null
cmake --build "$asan" -j "$jobs" --target sanitize_tests
(cd "$asan" && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j "$jobs" -L sanitize)
