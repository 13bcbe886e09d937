#!/usr/bin/env bash
# Installs what the build needs, builds both deliverables in Release and installs them where
# hosts look for plug-ins: ~/.vst/Cantiflora.so and ~/.clap/Cantiflora.clap. It also builds the
# standalone application, for trying the instrument without a host; that one is not installed.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${CANTIFLORA_BUILD_DIR:-$root/build/release}"

"$root/tools/install-deps.sh"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCANTIFLORA_TESTS=OFF -DCANTIFLORA_BENCH=OFF
cmake --build "$build" --target cantiflora-vst2 cantiflora-clap cantiflora-standalone

mkdir -p "$HOME/.vst" "$HOME/.clap"
install -m 755 "$build/deliverables/Cantiflora.so" "$HOME/.vst/Cantiflora.so"
install -m 755 "$build/deliverables/Cantiflora.clap" "$HOME/.clap/Cantiflora.clap"

echo "Installed the VST2 plug-in:  $HOME/.vst/Cantiflora.so"
echo "Installed the CLAP plug-in:  $HOME/.clap/Cantiflora.clap"
echo "Standalone application (not installed): $build/standalone/Cantiflora"
