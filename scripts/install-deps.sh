#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Idempotent: only missing packages are installed, so a second run is quick.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config python3 ccache
  juce-modules-source libboost-dev
  libjack-jackd2-dev jackd2
  xvfb xauth x11-utils xserver-xephyr xsettingsd
  libgtest-dev libgmock-dev libbenchmark-dev
  zip unzip
  libssl-dev openssl
  ardour liblo-tools  # a real DAW for the relay's system test, and oscsend to drive it
  # The Windows stage: MinGW-w64 (posix threads) and its zlib, GoogleTest's
  # sources, apt's source fetching (dpkg-dev) for libpng and libjpeg, Wine,
  # and osslsigncode for the Authenticode test's signed files.
  g++-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev
  googletest dpkg-dev
  wine wine64 osslsigncode
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo_cmd apt-get update -q
  $sudo_cmd apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
