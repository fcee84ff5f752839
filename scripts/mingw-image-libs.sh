#!/usr/bin/env bash
# Builds libpng and libjpeg for MinGW-w64 into PREFIX (static libraries).
# Debian's JUCE is patched to use the system's PNG and JPEG libraries instead
# of the copies JUCE bundles (and Debian strips those copies), but Debian has
# no MinGW build of either. Their sources come from Debian's own source
# packages through apt, which checks them against the signed archive indices;
# nothing is downloaded from elsewhere and no source is kept in this repository.
#
# Usage: scripts/mingw-image-libs.sh WORK_FOLDER  (the prefix is WORK_FOLDER/prefix)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mkdir -p "$1" && cd "$1" && pwd)
prefix="$work/prefix"
toolchain="$root/cmake/WindowsMinGW.toolchain.cmake"

if [ -f "$prefix/lib/libpng.a" ] && [ -f "$prefix/lib/libjpeg.a" ]; then
  exit 0
fi

# A private apt state, so that the machine's own sources and lists stay as
# they are: the machine's Debian sources, as deb-src. Where the security
# archive carries no sources, the release's own versions are taken.
state="$work/apt"
src="$work/src"
apt_private=(-o "Dir::Etc::SourceList=$state/sources.list" -o "Dir::Etc::SourceParts=$state/sources.list.d"
             -o "Dir::State::Lists=$state/lists" -o "Dir::Cache=$state/cache" -o "APT::Sandbox::User=root")

fetch_sources() {  # with_security: yes or no
  rm -rf "$state" "$src"
  mkdir -p "$state/lists/partial" "$state/cache/archives/partial" "$state/sources.list.d" "$src"
  : > "$state/sources.list"
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    awk -v keep="$1" 'BEGIN { RS = ""; ORS = "\n\n" }
                      keep == "yes" || ! /Suites:[^\n]*-security/ { gsub(/Types:[^\n]*/, "Types: deb-src"); print }' \
        "$f" > "$state/sources.list.d/$(basename "$f")"
  done
  if [ -f /etc/apt/sources.list ]; then
    sed -nE 's/^deb[[:space:]]/deb-src /p' /etc/apt/sources.list \
      | { [ "$1" = yes ] && cat || grep -v -- '-security'; } > "$state/sources.list" || true
  fi
  apt-get "${apt_private[@]}" update -q > "$work/apt-update.log" &&
    (cd "$src" && apt-get "${apt_private[@]}" source -q --only-source libpng1.6 libjpeg-turbo > "$work/apt-source.log" 2>&1)
}

fetch_sources yes || fetch_sources no

# Only the static libraries are built (not the tools and tests the packages
# also carry), and installed by hand: headers into include/, archives into lib/.
build_static() {  # name, source folder, target, cmake options...
  local name=$1 source=$2 target=$3
  shift 3
  cmake -S "$source" -B "$work/build-$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$work/unused" "$@" > "$work/build-$name.log"
  cmake --build "$work/build-$name" --target "$target" >> "$work/build-$name.log"
}

png_source=$(find "$src" -maxdepth 1 -type d -name 'libpng1.6-*' | head -n 1)
jpeg_source=$(find "$src" -maxdepth 1 -type d -name 'libjpeg-turbo-*' | head -n 1)

build_static png "$png_source" png_static -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF
build_static jpeg "$jpeg_source" jpeg-static -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF

rm -rf "$prefix"
mkdir -p "$prefix/include" "$prefix/lib"
cp "$png_source/png.h" "$png_source/pngconf.h" "$work/build-png/pnglibconf.h" "$prefix/include/"
cp "$(find "$work/build-png" -maxdepth 1 -name 'libpng*.a' | head -n 1)" "$prefix/lib/libpng.a"
# JUCE's JPEG reader asks for the library's internals (JPEG_INTERNALS): jpegint.h.
cp "$jpeg_source/jpeglib.h" "$jpeg_source/jerror.h" "$jpeg_source/jmorecfg.h" "$jpeg_source/jpegint.h" \
   "$work/build-jpeg/jconfig.h" "$prefix/include/"
cp "$work/build-jpeg/libjpeg.a" "$prefix/lib/libjpeg.a"
# JUCE reads jpeglib.h inside a namespace of its own, after <windows.h> has
# declared a global "boolean": the library's own typedef (the same type,
# unsigned char) must then still be made inside that namespace.
sed -i 's|^#ifndef __RPCNDR_H__.*|#if 1|' "$prefix/include/jconfig.h"
rm -rf "$src" "$state"
