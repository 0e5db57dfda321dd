#!/usr/bin/env bash
# Builds the Release program and its Debian package, build-package/veldor_<version>_<arch>.deb, and
# checks the package with lintian. scripts/package-check.sh installs and removes it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/install-deps.sh lintian librsvg2-bin dpkg-dev

# Debian's hardening flags; no debug information, the package ships stripped programs.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
export DEB_CFLAGS_MAINT_STRIP=-g DEB_CXXFLAGS_MAINT_STRIP=-g
cflags="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)

build=build-package
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DVELDOR_PACKAGE=ON -DVELDOR_TESTS=OFF \
  -DCMAKE_C_FLAGS="$cflags" -DCMAKE_CXX_FLAGS="$cxxflags" \
  -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$build" -j "$(nproc)"
rm -f "$build"/veldor_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/veldor_*.deb)

# Errors fail the script; warnings and notes are shown.
lintian --fail-on error --info "$deb"
echo "package: $deb"
