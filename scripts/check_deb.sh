#!/usr/bin/env bash
# Builds the Debian package from a build folder and checks that it carries the
# program, its desktop entry, its icons and its AppStream metadata, and that
# its dependencies were found. Usage: check_deb.sh BUILD_DIR
set -euo pipefail
build=$(realpath "$1")
source_dir=$(realpath "$(dirname "$0")/..")

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
deb=$(ls "$out"/quorvix_*.deb)
contents=$(dpkg-deb -c "$deb")

status=0
for path in ./usr/bin/quorvix \
            ./usr/share/applications/quorvix.desktop \
            ./usr/share/icons/hicolor/scalable/apps/quorvix.svg \
            ./usr/share/icons/hicolor/48x48/apps/quorvix.png \
            ./usr/share/icons/hicolor/256x256/apps/quorvix.png \
            ./usr/share/metainfo/org.example.quorvix.metainfo.xml; do
  grep -q " $path\$" <<<"$contents" || { echo "missing from $deb: $path"; status=1; }
done

depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6widgets6 libqt6network6 libserialport0 fonts-material-design-icons-iconfont; do
  grep -q "$library" <<<"$depends" || { echo "Depends lacks $library: $depends"; status=1; }
done

if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$source_dir/assets/org.example.quorvix.metainfo.xml" || status=1
fi
[ $status -eq 0 ] && echo "$(basename "$deb"): $(wc -l <<<"$contents") entries; Depends: $depends"
exit $status
