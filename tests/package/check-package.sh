#!/usr/bin/env bash
# Builds the Debian package, checks its menu entry and metainfo, unpacks it into a scratch root
# and starts the program from there as an ordinary user with a fresh home folder: the library
# must appear in that user's data folder, with the templates, and nothing beside the program.
# Usage: check-package.sh <build folder>
set -euo pipefail
build=$(cd "$1" && pwd)
scratch=$(mktemp -d)
program_pid=
cleanup() {
  if [ -n "$program_pid" ]; then kill "$program_pid" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT
chmod 755 "$scratch"
fail() { echo "FAILED: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$scratch/out" >/dev/null) || fail "cpack could not build the package"
deb=$(ls "$scratch"/out/taloran_*.deb)
dpkg-deb -f "$deb" Depends | grep -q libqt6webenginewidgets6 || fail "the package does not declare its libraries"

root="$scratch/root"
dpkg-deb -x "$deb" "$root"
for file in usr/lib/taloran/taloran usr/lib/taloran/Model/article.htm usr/lib/taloran/Model/booklist.htm \
    usr/share/applications/io.github.taloran.Taloran.desktop \
    usr/share/icons/hicolor/scalable/apps/io.github.taloran.Taloran.svg \
    usr/share/metainfo/io.github.taloran.Taloran.metainfo.xml; do
  [ -s "$root/$file" ] || fail "$file is missing from the package"
done
[ "$(readlink "$root/usr/bin/taloran")" = ../lib/taloran/taloran ] || fail "usr/bin/taloran does not lead to the program"
[ -e "$root/usr/taloran" ] && fail "the private install's files are in the package"

desktop-file-validate "$root/usr/share/applications/io.github.taloran.Taloran.desktop" || fail "menu entry"
appstreamcli validate --no-net "$root/usr/share/metainfo/io.github.taloran.Taloran.metainfo.xml" >/dev/null \
  || fail "metainfo"

# The program as an ordinary user, who cannot write into the installed folder.
home="$scratch/home"
mkdir -p "$home"
chown nobody "$home"
(cd "$home" && exec setpriv --reuid=nobody --regid=nogroup --clear-groups \
  env -i HOME="$home" PATH=/usr/bin:/bin QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 \
  QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --no-sandbox --disable-background-networking" \
  "$root/usr/bin/taloran" >"$scratch/program.log" 2>&1) &
program_pid=$!
library="$home/.local/share/taloran"
for _ in $(seq 1 120); do
  if [ -s "$library/data.mdb" ] && [ -s "$library/Model/article.htm" ]; then break; fi
  kill -0 "$program_pid" 2>/dev/null || { cat "$scratch/program.log"; fail "the program ended at start"; }
  sleep 0.5
done
[ -s "$library/data.mdb" ] || { cat "$scratch/program.log"; fail "no library in $library"; }
cmp -s "$library/Model/txtmodel/精简排版.txt" "$root/usr/lib/taloran/Model/txtmodel/精简排版.txt" \
  || fail "the templates were not copied into the library"
[ -e "$root/usr/lib/taloran/data.mdb" ] && fail "the program wrote beside itself"
echo "package: built, validated, unpacked and started with its library in the user's data folder"
