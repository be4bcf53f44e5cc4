#!/usr/bin/env bash
# The real program as a desktop user meets it: under a window manager
# (openbox, with trayer as the notification area) on a virtual X server,
# against the embedded world on a fast clock. Three demo accounts log in
# from the command line and scan, one of them failing; the first settings
# dialog, the main window, the tray's menu, the log's find bar, the About
# box, the login dialog, the main window at its least size and the exit's
# question are saved as PNGs. The dialogs open centred on the main window and cannot be
# maximised.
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
trap '[ -z "${pid:-}" ] || kill -9 "$pid" 2>/dev/null || true; [ -z "${tray:-}" ] || kill "$tray" 2>/dev/null || true; [ -z "${wm:-}" ] || kill "$wm" 2>/dev/null || true; rm -rf "${work:-}"' EXIT
program_folder
start_openbox
# A notification area in the top right corner, a few icons wide.
trayer --edge top --align right --widthtype pixel --width 72 --height 24 --transparent false > trayer.txt 2>&1 &
tray=$!
sleep 1

# The game server has never heard of the third account: it logs in on the
# web, but its scan fails, which the account list marks in red.
sed -i '/"uin": 20260003,/d' world.json
printf 'demo0001\ndemo0002\n超市2026\n' | "$bin/vendra" --uin 20260001 --uin 20260002 --uin 20260003 --speed 20 > out.txt 2>&1 &
pid=$!
log() { cat logs/20260001/*.txt 2>/dev/null || true; }
mkdir -p "$artefacts"
first_settings=$(find_window " - 设置$")
[ -n "$first_settings" ] || { echo "no first scan asked for its settings:"; cat out.txt; exit 1; }
main=$(find_window " - Kestrune")
[ -n "$main" ] || { echo "no main window titled for an account"; exit 1; }
# The first one as it is offered: six stores in its grid, on the main window.
sleep 1
framed_on "$first_settings" "$main"
shot desktop-settings.png
# Each first scan asks for its settings, taken as they are offered, one
# account after another; done once no settings dialog came for 3 s.
answered=0
for _ in $(seq 10); do
  settings=""
  for _ in $(seq 30); do
    settings=$(titled " - 设置$" | head -1) || true
    [ -n "$settings" ] && break
    sleep 0.1
  done
  [ -n "$settings" ] || break
  press "$settings" Return || true
  answered=$((answered + 1))
  sleep 1
done
[ "$answered" -gt 0 ] || { echo "no first scan's settings were answered:"; cat out.txt; exit 1; }
for _ in $(seq 600); do log | grep -q "【迎宾】完成！" && break; sleep 0.1; done
# The first account chosen in the list, with the mouse, as the one shown.
xdotool mousemove --window "$main" 46 64 click 1
shot desktop-window.png

# The tray icon's menu, opened as a person would, with the right button.
xdotool mousemove 1268 12 click 3
shot desktop-tray.png
xdotool key Escape

press "$main" ctrl+f
xdotool type --delay 50 "迎宾"
shot desktop-find.png
press "$main" Escape

press "$main" alt+a
about=$(find_window "^关于 Vendra$")
[ -n "$about" ] || { echo "no About box"; exit 1; }
shot desktop-about.png
framed_on "$about" "$main"
press "$about" Return

# "号码登录" with the mouse: the login dialog is framed as the others.
xdotool mousemove --window "$main" 49 392 click 1
login=$(find_window "^Kestrune - 登录$")
[ -n "$login" ] || { echo "no login dialog"; exit 1; }
sleep 1
framed_on "$login" "$main"
shot desktop-login.png
press "$login" Escape

# As small as it goes: the window manager keeps it at its least size.
xdotool windowsize --sync "$main" 200 200 || true
shot desktop-minimum.png

press "$main" Escape
question=$(find_window "^温馨提示$")
[ -n "$question" ] || { echo "no exit question"; exit 1; }
framed_on "$question" "$main"
shot desktop-question.png
press "$question" Return
status=0
wait_gone "$pid"
wait "$pid" || status=$?
[ "$status" -eq 0 ] || { echo "the program ended with $status:"; cat out.txt; exit 1; }
# Our own line on the sandbox, when run as root, at most.
[ "$(wc -l < out.txt)" -le 1 ] || { echo "the program's standard error is noisy:"; cat out.txt; exit 1; }
echo "desktop run: ok, screenshots in $artefacts: desktop-settings.png desktop-window.png desktop-tray.png desktop-find.png desktop-about.png desktop-login.png desktop-minimum.png desktop-question.png"
