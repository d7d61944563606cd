#!/usr/bin/env bash
# Builds the plug-in as a 64-bit Windows VST 2.4 DLL with MinGW-w64 and, unless
# ROZ_WINDOWS_TESTS=0, tests it under wine the way a Windows host uses it.
#
#   scripts/windows-build.sh [REFERENCE]
#
# REFERENCE is the Linux build's test-output/vst_reference.raw (written by its vst_reference_render
# test): the DLL's audio must equal it. Without it the audio checks are left out.
# The DLL lands in $ROZ_WINDOWS_BUILD_DIR (default build-windows) under
# plugin/RozBassOverdrive_artefacts/Release/VST/DEZ_ROZ_v2.dll.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${ROZ_WINDOWS_BUILD_DIR:-$here/build-windows}"
reference="${1:-}"
if [ -n "$reference" ]; then
    reference="$(cd "$(dirname "$reference")" && pwd)/$(basename "$reference")"
    [ -f "$reference" ] || { echo "no reference render at $reference" >&2; exit 1; }
fi

# libpng and libjpeg-turbo for MinGW, kept in the build folder: later runs skip them.
deps="$build/mingw-deps"
"$here/scripts/windows-deps.sh" "$deps"

cmake -S "$here" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$here/cmake/MinGW-w64-x86_64.cmake" \
    -DROZ_MINGW_PREFIX="$deps" \
    -DCMAKE_BUILD_TYPE=Release \
    -DROZ_BUILD_TESTS=ON -DROZ_BUILD_BENCHMARKS=OFF \
    -DROZ_VST_REFERENCE="$reference" >/dev/null
cmake --build "$build" --parallel "$(nproc)"

if [ "${ROZ_WINDOWS_TESTS:-1}" = "1" ]; then
    ctest --test-dir "$build" --output-on-failure
fi
