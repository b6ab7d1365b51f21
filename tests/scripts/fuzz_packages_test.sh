#!/usr/bin/env bash
# scripts/fuzz on a fresh machine names or installs every Debian package that
# the fuzz build needs (clang and its fuzzer runtime, the symbolizer, cmake,
# ninja and the libraries), not clang alone. Runs copies of the scripts with
# a PATH that holds only stubs and the few tools they need; dpkg-query
# answers from a list of installed packages, apt-get records its calls.
set -euo pipefail
source_dir="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

all="clang libclang-rt-dev llvm cmake ninja-build pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev libsqlite3-dev libcurl4-openssl-dev libjpeg62-turbo-dev libnetcdf-dev"

mkdir -p "$work/scripts" "$work/bin"
cp "$source_dir/scripts/fuzz" "$source_dir/scripts/install-deps" "$work/scripts/"
for tool in bash dirname ls cat grep; do ln -s "$(command -v "$tool")" "$work/bin/$tool"; done
# The user's id comes from $work/uid.
printf '#!/bin/sh\ncat "%s/uid"\n' "$work" > "$work/bin/id"
# A package is installed when $work/installed names it.
printf '#!/bin/sh\nfor p; do :; done\ngrep -qx "$p" "%s/installed" && echo "install ok installed"\nexit 0\n' \
  "$work" > "$work/bin/dpkg-query"
# apt-get records its calls; an install brings cmake, which records its own.
cat > "$work/bin/apt-get" <<STUB
#!/bin/sh
echo "apt-get \$*" >> "$work/calls"
case "\$*" in *install*)
  printf '#!/bin/sh\necho "cmake \$*" >> "$work/calls"\n' > "$work/bin/cmake"
  $(command -v chmod) +x "$work/bin/cmake" ;;
esac
STUB
chmod +x "$work/bin/id" "$work/bin/dpkg-query" "$work/bin/apt-get"

fail() { echo "FAILED ($case): $*" >&2; exit 1; }

# Runs scripts/fuzz as user $1 with the packages $2 installed; sets code.
run() {
  echo "$1" > "$work/uid"
  printf '%s\n' $2 > "$work/installed"
  rm -f "$work/calls" "$work/bin/cmake"
  code=0
  PATH="$work/bin" "$BASH" "$work/scripts/fuzz" weather_pages > "$work/out" 2> "$work/err" || code=$?
  if grep -q "command not found" "$work/err"; then fail "a command was missing: $(cat "$work/err")"; fi
}

case="a fresh machine without sudo"
run 1000 ""
[ "$code" -eq 1 ] || fail "ended with code $code: $(cat "$work/err")"
grep -qxF "  apt-get update && apt-get install -y --no-install-recommends $all" "$work/err" ||
  fail "not every package is named: $(cat "$work/err")"
grep -qi "as root" "$work/err" || fail "does not say it needs root: $(cat "$work/err")"
[ ! -e "$work/calls" ] || fail "it went on: $(cat "$work/calls")"
[ ! -e "$work/build-fuzz" ] || fail "it made build-fuzz/"

case="clang there, cmake missing from the machine and the PATH"
printf '#!/bin/sh\nexit 0\n' > "$work/bin/clang++"
chmod +x "$work/bin/clang++"
run 1000 "$(echo "$all" | tr ' ' '\n' | grep -vx cmake)"
[ "$code" -eq 1 ] || fail "ended with code $code: $(cat "$work/err")"
grep -qxF "  apt-get update && apt-get install -y --no-install-recommends cmake" "$work/err" ||
  fail "cmake is not named: $(cat "$work/err")"

case="a fresh machine as root"
run 0 ""
grep -qxF "apt-get install -y -q --no-install-recommends $all" "$work/calls" ||
  fail "not every package is installed: $(cat "$work/calls" 2>/dev/null)"
grep -q "^cmake -S" "$work/calls" || fail "the fuzz build was not configured after the install"
echo "scripts/fuzz names or installs every package the fuzz build needs"
