#!/usr/bin/env bash
# Builds everything (Release, warnings as errors) and runs every test under a virtual X display.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${CANTIFLORA_TEST_BUILD_DIR:-$root/build/test}"
jobs="$(nproc)"

"$root/tools/install-deps.sh"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCANTIFLORA_WERROR=ON
cmake --build "$build" -j "$jobs"

cd "$build"
xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure -j "$jobs" --timeout 600
