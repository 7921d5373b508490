#!/usr/bin/env bash
# The Debian packages that the tests, the benchmark and CI need beyond what
# a fresh machine ships (cmake, make, g++, clang), and the one place that
# installs them. `make test`, `make bench` and .ci/run call it.
#
# Usage: tools/packages.sh GROUP...
#   test   GoogleTest, libvterm and nlohmann-json, for `make test`; the
#          league's signatures (libsodium) and binkd for its end-to-end test;
#          chromium and libpng for the web bulletin's, rendered headless
#   bench  Google Benchmark and strace, for `make bench` (and the
#          league's libraries, for its sync figures)
#   tidy   clang-tidy, for -DPELKORN_CLANG_TIDY=ON
#   deb    debhelper, lintian and debootstrap, for `make deb` and its test
#   ci     what CI adds: clang's fuzzing runtime, clang-format, clang-tidy
#          and man-db (so the manual page test runs)
#
# Installs what is missing when run as root (apt-get update once, then a
# non-interactive install), saying which packages it installs. Run as any
# other user it installs nothing: it prints the command to run as root
# (through sudo where there is one, else su, as on a fresh Debian) and
# exits with 1. Without dpkg (not Debian) it checks nothing.
set -euo pipefail

declare -A group=(
  [test]="libgtest-dev libgmock-dev libvterm-dev nlohmann-json3-dev libsodium-dev binkd chromium libpng-dev"
  [bench]="libbenchmark-dev strace nlohmann-json3-dev libsodium-dev"
  [tidy]="clang-tidy"
  [deb]="debhelper dpkg-dev lintian debootstrap"
  [ci]="clang libclang-rt-14-dev clang-format clang-tidy man-db"
)

wanted=()
for name in "$@"; do
  if [ -z "${group[$name]+set}" ]; then
    echo "tools/packages.sh: no package group '$name' (test, bench, tidy, deb, ci)" >&2
    exit 2
  fi
  read -r -a packages <<<"${group[$name]}"
  wanted+=("${packages[@]}")
done

command -v dpkg-query >/dev/null 2>&1 || exit 0

missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$p")
done
[ "${#missing[@]}" -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  install="apt-get install -y ${missing[*]}"
  if command -v sudo >/dev/null 2>&1; then
    echo "missing Debian packages; run: sudo $install" >&2
  else
    echo "missing Debian packages; run as root: su -c '$install'" >&2
  fi
  exit 1
fi
echo "installing Debian packages: ${missing[*]}"
apt-get update -qq
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
