#!/usr/bin/env bash
# The real program with its window, under a virtual X server of its own
# (xvfb-run, no TCP listener), against the embedded world on a fast clock:
# the demo account logs in from the command line (its login saved), its first scan asks for
# its settings (saved as shown) and it scans. As a person would (xdotool's
# clicks and keys): the pause between rounds changed in the settings dialog
# during the scan, which the round follows; after the first perfect welcome
# the game window opened from the menu and closed, "注销号码" answered Yes, the login
# dialog that opens after it with the saved login, Esc answered Yes; the
# program must end every scan and exit cleanly. Each window is saved as a PNG.
# Arguments: the program's folder, the source folder, cmake, the screen
# grabber, the folder for the screenshot.
set -euo pipefail
source "$(dirname "$0")/xdo.sh"
under_xvfb bash "$0" "$@"
bin=$1
src=$2
cmake=$3
grab=$4
artefacts=$5
trap '[ -z "${pid:-}" ] || kill -9 "$pid" 2>/dev/null || true; rm -rf "${work:-}"' EXIT
program_folder
in_c_locale "$bin/vendra" --uin 20260001 --save-password --speed 20 <<< "demo0001" > out.txt 2>&1 &
pid=$!
log() { cat logs/20260001/*.txt 2>/dev/null || true; }
mkdir -p "$artefacts"
settings=$(find_window "^20260001 - 设置$")
[ -n "$settings" ] || { echo "the first scan asked for no settings:"; cat out.txt; exit 1; }
sleep 0.5
shot settings.png
press "$settings" Return

# The person's part. Without a window manager the windows sit where Qt puts
# them: the main window at the origin, the settings dialog's pause box and
# the logout button where the layouts put them (see the screenshots).
main=$(find_window "^20260001 - Kestrune")
[ -n "$main" ] || { echo "no main window titled for the account"; exit 1; }
# While the scan runs, the pause between rounds goes from 20 to 3 minutes
# in the settings dialog; the round that ends next follows it.
for _ in $(seq 100); do log | grep -q "欢迎使用" && break; sleep 0.1; done
press "$main" alt+s
settings=$(find_window "^20260001 - 设置$")
[ -n "$settings" ] || { echo "the settings dialog did not open during the scan"; exit 1; }
sleep 0.5
xdotool mousemove --window "$settings" 620 65 click 1
xdotool key ctrl+a && xdotool type 3 && xdotool key Return
for _ in $(seq 900); do
  log | grep -q "【迎宾】完成！完美迎宾！" && log | grep -q "访问好友" && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
log | grep -q "【迎宾】完成！完美迎宾！" || { echo "no finished welcome:"; cat out.txt; log; exit 1; }
for _ in $(seq 600); do log | grep -q "一轮扫描结束。 3 分钟后重新扫描！" && break; sleep 0.1; done
log | grep -q "一轮扫描结束。 3 分钟后重新扫描！" || { echo "the round did not follow the changed pause:"; log; exit 1; }
# What the window shows a moment later: the list, the statistics and the pages.
sleep 1
shot window.png

# The game window, from the menu, once the question is answered Yes.
press "$main" alt+o
xdotool key Return
press "$(find_window "^提示$")" Return
game=$(find_window "^QQ超市$")
[ -n "$game" ] || { echo "no game window"; log; exit 1; }
sleep 3
shot game.png
press "$game" Escape
log | grep -q "扫描结束!" || { echo "the game window did not stop the scan first"; log; exit 1; }
xdotool mousemove --window "$main" 138 392 click 1
press "$(find_window "^温馨提示$")" Return
login=$(find_window "^Kestrune - 登录$")
[ -n "$login" ] || { echo "no login after the last account logged out"; log; exit 1; }
sleep 1
shot login.png
# The login saved with --save-password is filled in: "登录" is all it takes.
xdotool windowfocus --sync "$login" && xdotool key Return
# The dialog starts the scan after the login ("登录后直接开始扫描" is checked).
for _ in $(seq 200); do
  [ "$(log | grep -c "欢迎使用")" -ge 2 ] && break
  sleep 0.1
done
[ "$(log | grep -c "欢迎使用")" -ge 2 ] || {
  "$grab" "$artefacts/failed.png"
  echo "the login after the logout failed (see failed.png):"
  log
  exit 1
}
press "$main" Escape
press "$(find_window "^温馨提示$")" Return
status=0
wait_gone "$pid"
wait "$pid" || status=$?
[ "$status" -eq 0 ] || { echo "the program ended with $status:"; cat out.txt; exit 1; }
# The first scan ended before the game window opened.
[ "$(log | grep -c "扫描结束!")" -ge 1 ] || { echo "the logout did not end the scan"; log; exit 1; }
grep -q "<user id=\"20260001\"" config.xml || { echo "the login saved no account"; exit 1; }
echo "window run: ok, screenshots in $artefacts: settings.png window.png game.png login.png"
