#!/usr/bin/env bash
# The programs as an installation has them: `cmake --install` into a staging
# folder (DESTDIR), its menu entry and metadata checked by Debian's tools,
# then run from there as an ordinary user with XDG folders of their own:
# --help names those folders, a headless round of a demo account against the
# embedded world keeps its files there (and writes nothing into the
# installation or the working folder), and a portable copy beside it keeps
# its files in its own folder.
# Arguments: the build folder, cmake.
set -euo pipefail
build=$1
cmake=$2
stage=$(mktemp -d)
user=""
pid=""
cleanup() {
  [ -z "$pid" ] || kill -9 "$pid" 2>/dev/null || true
  [ -z "$user" ] || userdel "$user" 2>/dev/null || true
  rm -rf "$stage"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

source "$(dirname "$0")/stage.sh"
stage_install "$stage" "$build" "$cmake"
usr="$stage/root/usr"
for file in bin/vendra bin/vendra-world share/kestrune/config.xml share/kestrune/xml/items.xml \
            share/kestrune/world.json share/kestrune/accounts.json \
            share/applications/net.kestrune.Kestrune.desktop share/metainfo/net.kestrune.Kestrune.metainfo.xml \
            share/icons/hicolor/scalable/apps/net.kestrune.Kestrune.svg \
            share/icons/hicolor/48x48/apps/net.kestrune.Kestrune.png \
            share/icons/hicolor/256x256/apps/net.kestrune.Kestrune.png \
            share/man/man1/vendra.1.gz share/doc/kestrune/copyright share/doc/kestrune/changelog.gz; do
  [ -f "$usr/$file" ] || fail "not installed: /usr/$file"
done
# Nothing of the build's own comes along: an installation is no build folder.
[ ! -e "$usr/bin/kestrune-build-folder" ] || fail "the build's marker was installed"
desktop-file-validate "$usr/share/applications/net.kestrune.Kestrune.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$usr/share/metainfo/net.kestrune.Kestrune.metainfo.xml" > "$stage/appstream.txt" ||
  { cat "$stage/appstream.txt"; fail "appstreamcli validate"; }
grep -q "^Exec=vendra$" "$usr/share/applications/net.kestrune.Kestrune.desktop" || fail "the menu entry starts no vendra"

# The ordinary user: a new one when this runs as root, else the caller.
chmod 0755 "$stage"
home="$stage/home"
mkdir -p "$home"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  user="kestrune-t$$"
  useradd --no-create-home --home-dir "$home" --shell /usr/sbin/nologin "$user"
  chown "$user:" "$home"
  as_user=(setpriv --reuid="$user" --regid="$user" --init-groups)
fi
# setpriv and env exec what follows, so that a background run's $! is the program itself.
launch=("${as_user[@]}" env -i -C "$home" HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8
        XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data")
run() { "${launch[@]}" "$@"; }

run "$usr/bin/vendra" --help > "$stage/help.txt" || fail "vendra --help"
grep -q "^Folders in use: installed" "$stage/help.txt" || { cat "$stage/help.txt"; fail "--help names no installed mode"; }
for line in "config.xml    $home/config/kestrune/config.xml" "logs          $home/data/kestrune/logs" \
            "history       $home/data/kestrune/history.db" "game data     $usr/share/kestrune"; do
  grep -qF "  $line" "$stage/help.txt" || { cat "$stage/help.txt"; fail "--help does not say: $line"; }
done

# One headless round of the demo account; Ctrl+C once its first welcome is done.
round() {
  local out=$1; shift
  "${launch[@]}" "$@" --headless --uin 20260001 --speed 20 <<< "demo0001" > "$out" 2>&1 &
  pid=$!
  for _ in $(seq 600); do
    grep -q "【迎宾】完成！完美迎宾！" "$out" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -INT "$pid" 2>/dev/null || true
  local status=0
  wait "$pid" || status=$?
  pid=""
  grep -q "【迎宾】完成！完美迎宾！" "$out" || { cat "$out"; fail "no welcome in the round"; }
  [ "$status" -eq 0 ] || { cat "$out"; fail "the round ended with $status"; }
}
touch "$stage/before"
round "$stage/installed.txt" "$usr/bin/vendra"
mode() { stat -c %a "$1"; }
[ "$(mode "$home/config/kestrune/config.xml")" = 600 ] || fail "config.xml is not private"
[ "$(mode "$home/config/kestrune")" = 700 ] && [ "$(mode "$home/data/kestrune")" = 700 ] || fail "folders not private"
grep -q "【迎宾】完成！完美迎宾！" "$home"/data/kestrune/logs/20260001/*.txt || fail "no log in \$XDG_DATA_HOME"
cmp -s "$home/config/kestrune/config.xml" "$usr/share/kestrune/config.xml" || fail "config.xml is not the shipped one"
written=$(find "$stage/root" -newer "$stage/before" | head -5)
[ -z "$written" ] || fail "the installed program wrote into the installation: $written"
[ "$(ls "$home")" = "$(printf 'config\ndata')" ] || fail "the working folder got files: $(ls "$home")"

# A portable copy: the program with its data beside it and a file named
# "portable"; started from elsewhere, it keeps its files in its own folder.
portable="$stage/portable"
mkdir "$portable"
cp "$usr/bin/vendra" "$portable/"
cp -r "$usr/share/kestrune/." "$portable/"
touch "$portable/portable"
[ -z "$user" ] || chown -R "$user:" "$portable"
rm -rf "$home/data/kestrune/logs"
round "$stage/portable.txt" "$portable/vendra"
grep -q "【迎宾】完成！完美迎宾！" "$portable"/logs/20260001/*.txt || fail "no log beside the portable program"
[ ! -e "$home/data/kestrune/logs" ] || fail "the portable program wrote logs into \$XDG_DATA_HOME"
grep -q "^Folders in use: portable" <(run "$portable/vendra" --help) || fail "--help of the portable copy"
echo "installed and portable runs: ok"
