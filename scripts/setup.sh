#!/usr/bin/env bash
# Installs the Debian packages that are missing, through apt-get as root or
# with sudo: those that build, run and package the program, and with "test"
# also those only the tests need (clang and libFuzzer for the fuzz targets, a
# private D-Bus for the Bluetooth tests, lintian and man for the package test).
# Usage: setup.sh [test]
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-connectivity-dev libgl-dev
  qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
  libserialport-dev libqcustomplot-dev
  fonts-noto-cjk fonts-material-design-icons-iconfont
  xvfb xauth
  # cpack -G DEB: dpkg-shlibdeps, and file, by which CPack finds what to strip.
  dpkg-dev file
)
case "${1:-}" in
  "") ;;
  test) packages+=(clang libclang-rt-dev dbus appstream lintian man-db) ;;
  *) echo "usage: $0 [test]" >&2; exit 2 ;;
esac

missing=()
for pkg in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
