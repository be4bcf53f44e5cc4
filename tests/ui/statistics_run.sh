#!/usr/bin/env bash
# The statistics window as a user meets it after a few game days: the real
# program under a window manager on a virtual X server, the demo account
# playing against the embedded world on the fastest clock, then "收益统计"
# opened from the menu and saved as a PNG. The same history is then read
# without the window, as `vendra history` prints it.
# Arguments: the program's folder, the source folder, cmake, the screen
# grabber, the folder for the screenshots.
set -euo pipefail
source "$(dirname "$0")/xdo.sh"
under_xvfb bash "$0" "$@"
bin=$1
src=$2
cmake=$3
grab=$4
artefacts=$5
trap '[ -z "${pid:-}" ] || kill -9 "$pid" 2>/dev/null || true; [ -z "${wm:-}" ] || kill "$wm" 2>/dev/null || true; rm -rf "${work:-}"' EXIT
program_folder
start_openbox

# A game day is 86.4 s of real time at this speed.
speed=1000
game_days=${KESTRUNE_GAME_DAYS:-3}
"$bin/vendra" --uin 20260001 --speed "$speed" <<< "demo0001" > out.txt 2>&1 &
pid=$!
mkdir -p "$artefacts"
settings=$(find_window "^20260001 - 设置$")
[ -n "$settings" ] || { echo "the first scan asked for no settings:"; cat out.txt; exit 1; }
press "$settings" Return
main=$(find_window "^20260001 - Kestrune")
[ -n "$main" ] || { echo "no main window titled for the account"; exit 1; }
# The days in the history, read beside the running program as a user may.
days() { in_c_locale "$bin/vendra" history --per day --format csv 2>/dev/null | tail -n +2 | wc -l; }
for _ in $(seq 300); do [ "$(days)" -ge "$game_days" ] && break; sleep 2; done
[ "$(days)" -ge "$game_days" ] || { echo "only $(days) game days were played"; exit 1; }

press "$main" alt+t
stats=$(find_window "^收益统计$")
[ -n "$stats" ] || { echo "no statistics window"; exit 1; }
xdotool windowsize "$stats" 1200 760 windowmove "$stats" 20 10
sleep 1.5
shot statistics-window.png
xdotool windowclose "$stats" 2>/dev/null || press "$stats" Escape

press "$main" Escape
question=$(find_window "^温馨提示$")
[ -n "$question" ] || { echo "no exit question"; exit 1; }
press "$question" Return
status=0
wait_gone "$pid"
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || { echo "the program ended with $status:"; cat out.txt; exit 1; }

# Every game day played has its sums once the program has ended.
in_c_locale "$bin/vendra" history --per day --format csv > days.csv
rows=$(($(wc -l < days.csv) - 1))
[ "$rows" -ge "$game_days" ] || { echo "history has $rows days:"; cat days.csv; exit 1; }
echo "statistics run: ok, $rows days in the history, screenshot in $artefacts/statistics-window.png"
