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
