#!/usr/bin/env bash
# The notifications as a desktop user meets them: the real program under a
# window manager (openbox) on a virtual X server, with a session bus and the
# desktop's notification server (notification-daemon) but no tray, against
# the embedded world. The "通知" dialog opens from the menu; its
# "发送测试通知" shows a desktop notification through the bus. Then again
# with a tray (trayer) instead of the server: the tray's balloon. All are
# saved as PNGs.
# Arguments: the program's folder, the source folder, cmake, the screen
# grabber, the folder for the screenshots.
set -euo pipefail
source "$(dirname "$0")/xdo.sh"
under_xvfb dbus-run-session -- bash "$0" "$@"
bin=$1
src=$2
cmake=$3
grab=$4
artefacts=$5
trap '[ -z "${pid:-}" ] || kill -9 "$pid" 2>/dev/null || true; [ -z "${daemon:-}" ] || kill "$daemon" 2>/dev/null || true; [ -z "${tray:-}" ] || kill "$tray" 2>/dev/null || true; [ -z "${wm:-}" ] || kill "$wm" 2>/dev/null || true; rm -rf "${work:-}"' EXIT
program_folder
start_openbox
/usr/lib/notification-daemon/notification-daemon > daemon.txt 2>&1 &
daemon=$!
sleep 1

mkdir -p "$artefacts"
# Ends the program as a person does: Esc in the main window, Yes to the
# question, and waits for it to go.
quit_program() {
  press "$main" Escape
  question=$(find_window "^温馨提示$")
  [ -n "$question" ] && press "$question" Return
  wait_gone "$pid"
  wait "$pid" || true
  pid=
}

# One run of the program: the dialog from the menu, its test notice sent,
# the screen saved as $1 (and the dialog alone as $2, when given).
notify_once() {
  "$bin/vendra" --uin 20260001 --speed 20 <<< "demo0001" > out.txt 2>&1 &
  pid=$!
  local main dialog question
  main=$(find_window "^20260001 - Kestrune")
  [ -n "$main" ] || { echo "no main window titled for the account:"; cat out.txt; exit 1; }
  press "$main" alt+n
  dialog=$(find_window "^通知$")
  [ -n "$dialog" ] || { echo "no 通知 dialog"; exit 1; }
  [ -z "${2:-}" ] || shot "$2"
  # "发送测试通知" sits at the dialog's lower left, above 保存 and 取消.
  eval "$(xdotool getwindowgeometry --shell "$dialog")"
  xdotool mousemove --window "$dialog" 70 $((HEIGHT - 62)) click 1
  sleep 1
  shot "$1"
  press "$dialog" Escape
  quit_program
}

# The first scan asks for the account's settings once; saved, later runs
# ask nothing.
"$bin/vendra" --uin 20260001 --speed 20 <<< "demo0001" > out.txt 2>&1 &
pid=$!
settings=$(find_window "^20260001 - 设置$")
[ -n "$settings" ] || { echo "the first scan asked for no settings:"; cat out.txt; exit 1; }
press "$settings" Return
main=$(find_window "^20260001 - Kestrune")
[ -n "$main" ] || { echo "no main window titled for the account"; exit 1; }
quit_program

notify_once notify-desktop.png notify-dialog.png
kill "$daemon" 2>/dev/null || true
wait "$daemon" 2>/dev/null || true
daemon=
trayer --edge bottom --align right --widthtype pixel --width 120 --height 32 > trayer.txt 2>&1 &
tray=$!
sleep 1
notify_once notify-tray.png
echo "notify run: ok, screenshots in $artefacts: notify-dialog.png notify-desktop.png notify-tray.png"
