#!/usr/bin/env bash
# The real program's update under a virtual X server of its own: a maker's
# site on loopback (Python's http.server) offers version 20 with an archive
# made by Python's zipfile and signed by the minisign tool on a throwaway
# key, which config.xml names as the verification key. The update dialog
# opens over the login; "立即更新" (Enter, the default button) downloads,
# verifies and unpacks; the success box is answered and the program ends.
# Screenshots of the dialog and of the success box are saved.
# Run under xvfb-run. Arguments: the program's folder, the source folder,
# cmake, the screen grabber, the folder for the screenshots.
set -euo pipefail
read -r bin src cmake grab artefacts <<< "$*"
work=$(mktemp -d)
trap 'for p in ${pid:-} ${site:-}; do kill -9 "$p" 2>/dev/null || true; done; rm -rf "$work"' EXIT
"$cmake" -DDATA="$src/data" -DDEST="$work/program" -P "$src/cmake/CopyData.cmake"
mkdir -p "$work/site/vendra"
python3 "$src/tests/update/make_zip.py" "$work/site/vendra/update.zip" \
  "file:xml/release.txt=version 20" "file:README.update=new notes" "file:config.xml=not the user's" "file:../escaped=x"
minisign -G -W -p "$work/pub" -s "$work/sec" >/dev/null 2>&1
minisign -S -s "$work/sec" -m "$work/site/vendra/update.zip" >/dev/null 2>&1
page() { printf '<!DOCTYPE html><html><head><meta charset="utf-8"></head><body>%s</body></html>' "$1"; }
page '<h3>新版本更新说明</h3><ul><li>版本 20</li></ul>' > "$work/site/vendra/versiom.html"
page '<h3>公告</h3><p>有新版本可以更新。</p>' > "$work/site/vendra/noticef08.html"

cd "$work/site"
python3 -u -m http.server 0 --bind 127.0.0.1 > "$work/site.log" 2>&1 &
site=$!
for _ in $(seq 100); do grep -q "port" "$work/site.log" && break; sleep 0.1; done
port=$(sed -nE 's/.*port ([0-9]+).*/\1/p' "$work/site.log" | head -1)
[ -n "$port" ] || { echo "the maker's site did not start"; cat "$work/site.log"; exit 1; }
size=$(stat -c %s "$work/site/vendra/update.zip")
printf '{"version":20,"update_url":"http://127.0.0.1:%s/vendra/update.zip","force":0,"update_size":%s}' \
  "$port" "$size" > "$work/site/vendra/versiom.js"

cd "$work/program"
key=$(sed -n 2p "$work/pub")
sed -i -e 's/world="embedded"/world="real"/' \
  -e "s|<maker_web>.*</maker_web>|<maker_web>http://127.0.0.1:$port</maker_web>|" \
  -e "s|<update_key>.*</update_key>|<update_key>$key</update_key>|" config.xml
cp config.xml config.before
export XDG_CONFIG_HOME="$work/config-home"
source "$src/tests/ui/xdo.sh"
in_c_locale "$bin/vendra" > out.txt 2>&1 &
pid=$!

dialog=$(find_window "^自动更新$")
[ -n "$dialog" ] || { echo "no update dialog"; cat out.txt; exit 1; }
sleep 2 # the notes page
# The login beneath asks the real login servers for a captcha, which fail
# here: their message box goes first, as a person would close it.
for box in $(titled "^温馨提示$" || true); do
  press "$box" Return
done
sleep 0.5
mkdir -p "$artefacts"
"$grab" "$artefacts/update.png"
press "$dialog" Return
done_box=$(find_window "^更新成功！$")
[ -n "$done_box" ] || { echo "no success box"; cat out.txt; exit 1; }
"$grab" "$artefacts/update_done.png"
press "$done_box" Return
status=0
wait_gone "$pid"
wait "$pid" || status=$?
[ "$status" -eq 0 ] || { echo "the program ended with $status:"; cat out.txt; exit 1; }
[ "$(cat xml/release.txt)" = "version 20" ] || { echo "the update was not unpacked"; exit 1; }
[ "$(cat README.update)" = "new notes" ] || { echo "the update was not unpacked"; exit 1; }
cmp -s config.xml config.before || { echo "the update replaced the user's config.xml"; exit 1; }
[ ! -e "$work/escaped" ] || { echo "an entry escaped the program's folder"; exit 1; }
ls -a | grep -q '^.vendra-update-' && { echo "a staging folder was left"; exit 1; }
echo "update run: ok, screenshots in $artefacts/update.png and update_done.png"
