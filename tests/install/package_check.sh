#!/usr/bin/env bash
# The Debian package as `cpack -G DEB` makes it from this build: Debian's
# lintian finds no error in it (its warnings are printed), its dependencies
# come from the programs' shared libraries plus the Chinese fonts, and it
# holds the files a menu, a manual and the package manager look for.
# Arguments: the build folder.
set -euo pipefail
build=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

(cd "$build" && cpack -G DEB -B "$out" > "$out/cpack.txt" 2>&1) || { cat "$out/cpack.txt"; fail "cpack -G DEB"; }
deb=$(ls "$out"/kestrune_*.deb)
lintian "$deb" > "$out/lintian.txt" 2>&1 || true
grep -v "running with root privileges" "$out/lintian.txt" || true
! grep -q "^E: " "$out/lintian.txt" || fail "lintian reports errors"
depends=$(dpkg-deb -f "$deb" Depends)
for needed in fonts-noto-cjk libqt6widgets6 libqt6webenginewidgets6 libsodium23 libcurl4 libprotobuf; do
  [[ "$depends" == *"$needed"* ]] || fail "Depends lacks $needed: $depends"
done
dpkg-deb -c "$deb" | awk '{print $6}' > "$out/files.txt"
for file in ./usr/bin/vendra ./usr/bin/vendra-world ./usr/share/applications/net.kestrune.Kestrune.desktop \
            ./usr/share/metainfo/net.kestrune.Kestrune.metainfo.xml ./usr/share/man/man1/vendra.1.gz \
            ./usr/share/kestrune/config.xml; do
  grep -qxF "$file" "$out/files.txt" || fail "not in the package: $file"
done
echo "package: ok ($(basename "$deb"))"
