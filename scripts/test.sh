#!/usr/bin/env bash
# Installs the dependencies, builds everything and runs every test.
# ROZ_SANITIZE=address,undefined or ROZ_SANITIZE=thread runs the tests under those sanitizers
# in a build folder of their own.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
ROZ_TEST_DEPS=1 "$here/scripts/install-deps.sh"
sanitize="${ROZ_SANITIZE:-}"
build="${ROZ_BUILD_DIR:-$here/build${sanitize:+-${sanitize//,/-}}}"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DROZ_SANITIZE="$sanitize" ${ROZ_CMAKE_ARGS:-}
cmake --build "$build" --parallel "$(nproc)"
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" ${ROZ_CTEST_ARGS:-}

# The saved-state fuzz target (libFuzzer) in a clang build of its own, with AddressSanitizer and
# UndefinedBehaviorSanitizer: its seed inputs, then a minute of fuzzing, each input with a time-out
# that turns a hang into a failure. The same build runs our VST host's checks, the one run in which
# clang's check of function types (GCC has none) sees every call between host, layer and JUCE.
# ROZ_FUZZ=0 skips it.
if [ -z "$sanitize" ] && [ "${ROZ_FUZZ:-1}" = "1" ]; then
    fuzz_build="${ROZ_FUZZ_BUILD_DIR:-$here/build-fuzz}"
    CC=clang CXX=clang++ cmake -S "$here" -B "$fuzz_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DROZ_SANITIZE=address,undefined,fuzzer-no-link -DROZ_FUZZ=ON -DROZ_BUILD_BENCHMARKS=OFF \
        ${ROZ_FUZZ_CMAKE_ARGS:-}
    cmake --build "$fuzz_build" --parallel "$(nproc)" \
        --target state_fuzzer RozBassOverdrive_VST vst_host_test vst_reference_render
    ctest --test-dir "$fuzz_build" --output-on-failure -R '^(state_fuzzer|vst_reference_render|vst_host)$'
fi

# The Windows x64 DLL from the same sources, tested under wine against this build's reference
# render (ROZ_WINDOWS=0 skips it; not with sanitizers).
if [ "${ROZ_WINDOWS:-1}" = "1" ] && [ -z "$sanitize" ]; then
    "$here/scripts/windows-build.sh" "$build/test-output/vst_reference.raw"
fi
