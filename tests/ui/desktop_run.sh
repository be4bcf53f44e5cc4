#!/usr/bin/env bash
# The real program as a desktop user meets it: under a window manager
# (openbox) on a virtual X server, against the embedded world on a fast
# clock. The demo account logs in from the command line and scans; the main
# window, the log's find bar, the About box and the exit's question are
# saved as PNGs.
# Arguments: the program's folder, the source folder, cmake, the screen
# grabber, the folder for the screenshots.
set -euo pipefail
if [ -z "${KESTRUNE_UNDER_XVFB:-}" ]; then
  export KESTRUNE_UNDER_XVFB=1
  exec xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" bash "$0" "$@"
fi
bin=$1
src=$2
cmake=$3
grab=$4
artefacts=$5
trap '[ -z "${pid:-}" ] || kill -9 "$pid" 2>/dev/null || true; [ -z "${wm:-}" ] || kill "$wm" 2>/dev/null || true; rm -rf "${work:-}"' EXIT
source "$src/tests/ui/xdo.sh"
program_folder
openbox > openbox.txt 2>&1 &
wm=$!
sleep 1

"$bin/vendra" --uin 20260001 --speed 20 <<< "demo0001" > out.txt 2>&1 &
pid=$!
log() { cat logs/20260001/*.txt 2>/dev/null || true; }
mkdir -p "$artefacts"
shot() {
  sleep 0.5
  "$grab" "$artefacts/$1"
  [ "$(stat -c %s "$artefacts/$1")" -gt 10000 ] || { echo "the screenshot $1 is empty"; exit 1; }
}
settings=$(find_window "^20260001 - 设置$")
[ -n "$settings" ] || { echo "the first scan asked for no settings:"; cat out.txt; exit 1; }
press "$settings" Return
main=$(find_window "^20260001 - Kestrune")
[ -n "$main" ] || { echo "no main window titled for the account"; exit 1; }
for _ in $(seq 600); do log | grep -q "【迎宾】完成！" && break; sleep 0.1; done
shot desktop-window.png

press "$main" ctrl+f
xdotool type --delay 50 "迎宾"
shot desktop-find.png
press "$main" Escape

press "$main" alt+a
about=$(find_window "^关于 Vendra$")
[ -n "$about" ] || { echo "no About box"; exit 1; }
shot desktop-about.png
press "$about" Return

press "$main" Escape
question=$(find_window "^温馨提示$")
[ -n "$question" ] || { echo "no exit question"; exit 1; }
shot desktop-question.png
press "$question" Return
status=0
for _ in $(seq 200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
wait "$pid" || status=$?
[ "$status" -eq 0 ] || { echo "the program ended with $status:"; cat out.txt; exit 1; }
[ "$(wc -l < out.txt)" -le 4 ] || { echo "the program's standard error is noisy:"; cat out.txt; exit 1; }
echo "desktop run: ok, screenshots in $artefacts: desktop-window.png desktop-find.png desktop-about.png desktop-question.png"
