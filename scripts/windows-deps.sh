#!/usr/bin/env bash
# Builds libpng and libjpeg-turbo as static MinGW-w64 libraries from Debian's own source packages
# (Debian's JUCE leaves its bundled copies out; zlib comes from libz-mingw-w64-dev).
#
#   scripts/windows-deps.sh PREFIX
#
# Installs into PREFIX (include/, lib/) and skips the work when PREFIX already holds both.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
prefix="$(mkdir -p "$1" && cd "$1" && pwd)"
stamp="$prefix/.roz-windows-deps"
if [ -f "$stamp" ] && [ -f "$prefix/lib/libpng.a" ] && [ -f "$prefix/lib/libjpeg.a" ]; then
    exit 0
fi

work="$prefix/src"
rm -rf "$work"
mkdir -p "$work"
cd "$work"
# apt-get source fetches and unpacks the source with Debian's patches applied.
apt-get source -q libpng1.6 libjpeg-turbo >/dev/null 2>apt-source.log || { cat apt-source.log; exit 1; }
png_src="$(find "$work" -maxdepth 1 -type d -name 'libpng1.6-*' | head -1)"
jpeg_src="$(find "$work" -maxdepth 1 -type d -name 'libjpeg-turbo-*' | head -1)"

toolchain="$here/cmake/MinGW-w64-x86_64.cmake"
jobs="$(nproc)"
common=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_POSITION_INDEPENDENT_CODE=OFF -Wno-dev)

cmake -S "$png_src" -B "$work/png-build" "${common[@]}" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DPNG_HARDWARE_OPTIMIZATIONS=OFF -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_FILES=ON >png.log
cmake --build "$work/png-build" --parallel "$jobs" >>png.log
cmake --install "$work/png-build" >>png.log

# No SIMD: the assembler parts need nasm, and the images are decoded once per window.
cmake -S "$jpeg_src" -B "$work/jpeg-build" "${common[@]}" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF \
    -DWITH_JPEG8=ON >jpeg.log
cmake --build "$work/jpeg-build" --parallel "$jobs" --target jpeg-static >>jpeg.log
mkdir -p "$prefix/lib" "$prefix/include"
cp "$work/jpeg-build/libjpeg.a" "$prefix/lib/libjpeg.a"
# JUCE's JPEG loader defines JPEG_INTERNALS, so it reads the internal header too.
cp "$jpeg_src/jpeglib.h" "$jpeg_src/jmorecfg.h" "$jpeg_src/jerror.h" "$jpeg_src/jpegint.h" \
    "$work/jpeg-build/jconfig.h" "$prefix/include/"
# JUCE includes jpeglib.h inside a namespace after <windows.h> and then names that namespace's
# `boolean`; the header's guard against rpcndr.h would leave the namespace without one.
sed -i 's|^#ifndef __RPCNDR_H__.*|#if 1 /* boolean always declared in the including scope */|' \
    "$prefix/include/jconfig.h"
grep -q '^#if 1 /\* boolean' "$prefix/include/jconfig.h"

rm -rf "$work"
touch "$stamp"
