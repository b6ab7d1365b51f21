#!/usr/bin/env bash
# scripts/build keeps what a build/ was set up with: it passes CMake only the
# settings it is given. Runs a copy of the script with cmake and the package
# check replaced by stubs that record their calls.
set -euo pipefail
source_dir="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/scripts" "$work/bin" "$work/build"
cp "$source_dir/scripts/build" "$work/scripts/build"
printf '#!/bin/sh\nexit 0\n' > "$work/scripts/install-deps"
printf '#!/bin/sh\necho "$*" >> "%s/cmake.calls"\n' "$work" > "$work/bin/cmake"
chmod +x "$work/scripts/install-deps" "$work/bin/cmake"

fail() { echo "FAILED: $*" >&2; cat "$work/cmake.calls" >&2 || true; exit 1; }

# A build/ set up by hand as a Debug build with Ninja.
printf 'CMAKE_GENERATOR:INTERNAL=Ninja\nCMAKE_BUILD_TYPE:STRING=Debug\n' > "$work/build/CMakeCache.txt"
PATH="$work/bin:$PATH" "$work/scripts/build" -DQUORVANE_MAKER_SITE=https://www.example.org
configure="$(head -n 1 "$work/cmake.calls")"
case "$configure" in *CMAKE_BUILD_TYPE*) fail "the build type was set: $configure" ;; esac
case "$configure" in *-DQUORVANE_MAKER_SITE=https://www.example.org*) ;; *) fail "a setting was lost: $configure" ;; esac
grep -q -- '--build build' "$work/cmake.calls" || fail "nothing was built"

# A build type asked for is passed on.
rm "$work/cmake.calls"
PATH="$work/bin:$PATH" "$work/scripts/build" -DCMAKE_BUILD_TYPE=Release
head -n 1 "$work/cmake.calls" | grep -q -- '-DCMAKE_BUILD_TYPE=Release' || fail "the build type asked for was lost"
# A new build/ is set up with Ninja, and with the compiler cache where the
# machine has one.
rm -rf "$work/build" "$work/cmake.calls"
printf '#!/bin/sh\nexit 0\n' > "$work/bin/ccache"
chmod +x "$work/bin/ccache"
PATH="$work/bin:$PATH" "$work/scripts/build"
configure="$(head -n 1 "$work/cmake.calls")"
case "$configure" in *"-G Ninja"*) ;; *) fail "a new build/ is not set up with Ninja: $configure" ;; esac
case "$configure" in *-DCMAKE_CXX_COMPILER_LAUNCHER=ccache*) ;; *) fail "the compiler cache is not used: $configure" ;; esac
echo "scripts/build passes only the settings it is given"
