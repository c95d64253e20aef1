#!/usr/bin/env bash
# Writes BUILD/tidy/compile_commands.json: the build's compile commands without the
# precompiled Qt header (cmake/DorixQt.cmake), for clang-tidy and clangd, which cannot
# read GCC's precompiled headers. Use it as `clang-tidy -p BUILD/tidy FILE`.
set -euo pipefail
build=${1:-build}
mkdir -p "$build/tidy"
sed -E 's# -Winvalid-pch##g; s# -include [^ ]*/cmake_pch\.hxx##g' "$build/compile_commands.json" \
  >"$build/tidy/compile_commands.json"
