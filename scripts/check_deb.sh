#!/usr/bin/env bash
# Builds the Debian package from a build folder, unpacks it into a scratch
# root and checks what a Debian system expects of it: the program (stripped),
# its desktop entry, icons, AppStream metadata, manual page, copyright and
# changelog; its section and its dependencies; and, when lintian is there, no
# error or warning from it. Usage: check_deb.sh BUILD_DIR
set -euo pipefail
build=$(realpath "$1")

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
deb=$(ls "$out"/quorvix_*.deb)
root="$out/root"
dpkg-deb -x "$deb" "$root"

status=0
fail() { echo "$(basename "$deb"): $*"; status=1; }

for path in usr/bin/quorvix \
            usr/share/applications/quorvix.desktop \
            usr/share/icons/hicolor/scalable/apps/quorvix.svg \
            usr/share/icons/hicolor/48x48/apps/quorvix.png \
            usr/share/icons/hicolor/256x256/apps/quorvix.png \
            usr/share/metainfo/org.example.quorvix.metainfo.xml \
            usr/share/man/man1/quorvix.1.gz \
            usr/share/doc/quorvix/copyright \
            usr/share/doc/quorvix/changelog.Debian.gz; do
  [ -f "$root/$path" ] || fail "missing /$path"
done

binary=$(file -b "$root/usr/bin/quorvix")
[[ $binary == *ELF*", stripped"* ]] || fail "the program is not stripped: $binary"

grep -q '^Files: \*$' "$root/usr/share/doc/quorvix/copyright" && grep -q '^License: ' "$root/usr/share/doc/quorvix/copyright" \
  || fail "the copyright file lacks its Files or License field"
zcat "$root/usr/share/doc/quorvix/changelog.Debian.gz" | head -n 1 | grep -q "^quorvix ($(dpkg-deb -f "$deb" Version)) " \
  || fail "the changelog does not start with this version"

# The manual page renders without a warning and covers the options, files and examples.
if command -v man >/dev/null; then
  page=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/quorvix.1.gz" 2>"$out/man.err")
  [ ! -s "$out/man.err" ] || fail "the manual page has errors: $(cat "$out/man.err")"
  for text in SYNOPSIS OPTIONS FILES EXAMPLES --tcp-server --log-file --list; do
    grep -q -- "$text" <<<"$page" || fail "the manual page lacks $text"
  done
fi

[ "$(dpkg-deb -f "$deb" Section)" = comm ] || fail "section is $(dpkg-deb -f "$deb" Section), not comm"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6widgets6 libqt6network6 libserialport0 fonts-material-design-icons-iconfont; do
  grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done
grep -q qt6-qpa-plugins <<<"$depends" && fail "Depends names qt6-qpa-plugins, which the program does not use"

if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$root/usr/share/metainfo/org.example.quorvix.metainfo.xml" || status=1
fi
if command -v lintian >/dev/null; then
  lintian --fail-on error,warning "$deb" || fail "lintian reports an error or a warning"
fi
[ $status -eq 0 ] && echo "$(basename "$deb"): $(dpkg-deb -c "$deb" | wc -l) entries; Depends: $depends"
exit $status
