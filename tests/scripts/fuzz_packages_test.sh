#!/usr/bin/env bash
# scripts/fuzz run by a user who is not root, on a machine without clang and
# without sudo: it prints the apt-get command to run as root and ends with
# code 1, having installed and built nothing. Runs a copy of the script with
# a PATH that holds only stubs and the few tools it needs.
set -euo pipefail
source_dir="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/scripts" "$work/bin"
cp "$source_dir/scripts/fuzz" "$work/scripts/fuzz"
for tool in dirname ls cat; do ln -s "$(command -v "$tool")" "$work/bin/$tool"; done
# Not root; apt-get and cmake only record that they were called.
printf '#!/bin/sh\necho 1000\n' > "$work/bin/id"
printf '#!/bin/sh\necho "$0 $*" >> "%s/calls"\n' "$work" > "$work/bin/apt-get"
cp "$work/bin/apt-get" "$work/bin/cmake"
chmod +x "$work/bin/id" "$work/bin/apt-get" "$work/bin/cmake"

fail() { echo "FAILED: $*" >&2; exit 1; }

code=0
PATH="$work/bin" "$BASH" "$work/scripts/fuzz" weather_pages > "$work/out" 2> "$work/err" || code=$?
[ "$code" -eq 1 ] || fail "ended with code $code: $(cat "$work/err")"
grep -qF "  apt-get update && apt-get install -y --no-install-recommends clang libclang-rt-dev" \
  "$work/err" || fail "no apt-get line to run as root: $(cat "$work/err")"
grep -qi "as root" "$work/err" || fail "does not say it needs root: $(cat "$work/err")"
grep -q "command not found" "$work/err" && fail "a command was missing: $(cat "$work/err")"
[ ! -e "$work/calls" ] || fail "it went on: $(cat "$work/calls")"
[ ! -e "$work/build-fuzz" ] || fail "it made build-fuzz/"
echo "scripts/fuzz without sudo prints the apt-get line to run as root"
