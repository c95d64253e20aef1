#!/usr/bin/env bash
# Starts the program on the demo project.
set -euo pipefail
build=${1:-build}
exec "$build/dorixsaver"
