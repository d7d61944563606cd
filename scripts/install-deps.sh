#!/usr/bin/env bash
# Installs everything the build and the tests need, from Debian's archive only.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
packages=(
    g++ cmake ninja-build pkg-config
    juce-modules-source fst-dev libconcurrentqueue-dev
    libgtest-dev libgmock-dev libbenchmark-dev
)
if [ "${ROZ_TEST_DEPS:-0}" = "1" ]; then
    packages+=(clang libclang-rt-14-dev python3 xvfb twm imagemagick)
    # A third-party VST 2.4 host for the Ardour test: its headless Lua interpreter, ardour7-lua.
    packages+=(ardour)
fi
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo_cmd=""
    [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
    $sudo_cmd apt-get update
    $sudo_cmd apt-get install -y --no-install-recommends "${missing[@]}"
fi
