#!/usr/bin/env bash
# Installs the build dependencies, builds the product and installs the plug-in.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh"
build="${ROZ_BUILD_DIR:-$here/build}"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release ${ROZ_CMAKE_ARGS:-}
cmake --build "$build" --parallel "$(nproc)"
if cmake --build "$build" --target help | grep -q '^install'; then
    cmake --install "$build"
fi
