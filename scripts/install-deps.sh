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
    # The Windows build and its tests: MinGW-w64 (posix threads), zlib for MinGW, the source
    # packages of libpng and libjpeg-turbo (built for MinGW by scripts/windows-deps.sh), wine and
    # a virtual display for the editor.
    if [ "${ROZ_WINDOWS:-1}" = "1" ]; then
        packages+=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev binutils-mingw-w64-x86-64
                   wine64 xauth dpkg-dev)
    fi
fi
sudo_cmd=""
[ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"

# apt-get source needs source lists: ours mirror the machine's own binary lists as deb-src, in a
# file of their own.
deb_src_sources=/etc/apt/sources.list.d/roz-deb-src.sources
deb_src_list=/etc/apt/sources.list.d/roz-deb-src.list
need_update=0
if [[ " ${packages[*]} " == *" dpkg-dev "* ]] && [ ! -f "$deb_src_sources" ] && [ ! -f "$deb_src_list" ]; then
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        # The main suites only: the security archive's source packages are not always served.
        awk -v RS= -v ORS='\n\n' '!/security/' /etc/apt/sources.list.d/debian.sources |
            sed 's/^Types: deb$/Types: deb-src/' | $sudo_cmd tee "$deb_src_sources" >/dev/null
    elif [ -f /etc/apt/sources.list ]; then
        grep -E '^deb ' /etc/apt/sources.list | grep -v security | sed 's/^deb /deb-src /' |
            $sudo_cmd tee "$deb_src_list" >/dev/null
    fi
    need_update=1
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ] || [ "$need_update" = 1 ]; then
    $sudo_cmd apt-get update
fi
if [ ${#missing[@]} -gt 0 ]; then
    $sudo_cmd apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "${missing[@]}"
fi
