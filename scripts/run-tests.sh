#!/usr/bin/env bash
# Runs one part of the tests:
#   everyday  (make test)           every test of the build through ctest but those labelled slow
#   slow      (make test-slow)      those labelled slow: the package's second tree, its install
#                                   with apt, the receivers' Debian roots
#   sanitize  (make test-sanitize)  the parser and store tests (label sanitize) once more,
#                                   built with AddressSanitizer and UndefinedBehaviorSanitizer
# .ci/run runs all three.
set -euo pipefail
build=${1:-build}
asan=${2:-build-asan}
part=${3:-everyday}
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

# ctest in the build: one test per processor, and beside them up to three per processor of
# those labelled waits (cmake/DorixTesting.cmake), which take none.
run_ctest() {
  mkdir -p "$build/Testing"
  local slots
  slots=$(cd "$build/Testing" && pwd)/processors.json
  printf '{"version": {"major": 1, "minor": 0}, "local": [{"processors": [{"id": "all", "slots": %d}]}]}\n' \
    "$jobs" >"$slots"
  (cd "$build" && ctest --output-on-failure -j $((jobs * 4)) --resource-spec-file "$slots" "$@")
}

case $part in
  everyday)
    run_ctest -LE slow
    ;;
  slow)
    run_ctest -L slow
    ;;
  sanitize)
    launcher=()
    if command -v ccache >/dev/null; then
      launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
    cmake -S . -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDORIX_SANITIZE=ON -DDORIX_BENCH=OFF "${launcher[@]}" >/dev/null
    cmake --build "$asan" -j "$jobs" --target sanitize_tests
    (cd "$asan" && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j "$jobs" -L sanitize)
    ;;
  *)
    echo "run-tests.sh: no part '$part' (everyday, slow, sanitize)" >&2
    exit 2
    ;;
esac
