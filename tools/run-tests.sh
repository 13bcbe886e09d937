#!/usr/bin/env bash
# Builds everything (Release, warnings as errors) and runs every test under a virtual X display,
# then runs the host-surface, state and concurrency suites again under the sanitizers.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
builds="${CANTIFLORA_TEST_BUILD_DIR:-$root/build}"
jobs="$(nproc)"

"$root/tools/install-deps.sh"

run_ctest() {
    (cd "$1" && xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure -j "$jobs" --timeout 900 "${@:2}")
}

echo "== Release build: every test"
cmake -S "$root" -B "$builds/test" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCANTIFLORA_WERROR=ON
cmake --build "$builds/test" -j "$jobs"
run_ctest "$builds/test"

# Sanitizer builds compile only what their suites need, at -O1 without debug information.
sanitizer_flags=(-DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELEASE=-O1 -DNDEBUG"
                 -DCANTIFLORA_BENCH=OFF -DCANTIFLORA_WERROR=ON)

echo "== AddressSanitizer and UndefinedBehaviorSanitizer: host surface and state"
cmake -S "$root" -B "$builds/asan" -G Ninja "${sanitizer_flags[@]}" -DCANTIFLORA_SANITIZE=address,undefined
cmake --build "$builds/asan" -j "$jobs" --target cantiflora-tests-host cantiflora-tests-core
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 run_ctest "$builds/asan" -L "host|core"
