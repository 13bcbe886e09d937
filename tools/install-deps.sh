#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need; quick when all are present.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config git
    juce-modules-source juce-tools fst-dev
    libfreetype-dev libfontconfig-dev libasound2-dev libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev
    libgl-dev libcurl4-openssl-dev libjack-jackd2-dev
    libpng-dev libjpeg-dev libflac-dev libogg-dev libvorbis-dev zlib1g-dev
    fonts-open-sans vorbis-tools
    googletest libgtest-dev libbenchmark-dev libzita-convolver-dev
    xvfb xauth xdotool clang-format fonts-dejavu-core fonts-wqy-microhei
)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

if ((${#missing[@]} > 0)); then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
