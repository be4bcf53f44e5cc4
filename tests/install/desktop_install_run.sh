#!/usr/bin/env bash
# The installed program as a desktop user meets it: staged with
# `cmake --install`, started under a window manager (openbox) on a virtual X
# server with XDG folders of its own. Its window carries the menu entry's
# class; minimised, it comes back to the front when the program is started a
# second time, and that second program ends at once. The window and the
# About box (which names the XDG folders) are saved as PNGs.
# Arguments: the build folder, the source folder, cmake, the screen grabber,
# the folder for the screenshots.
set -euo pipefail
source "$(dirname "$0")/../ui/xdo.sh"
under_xvfb bash "$0" "$@"
build=$1
src=$2
cmake=$3
grab=$4
artefacts=$5
stage=$(mktemp -d)
trap '[ -z "${pid:-}" ] || kill -9 "$pid" 2>/dev/null || true; [ -z "${wm:-}" ] || kill "$wm" 2>/dev/null || true; rm -rf "$stage"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
source "$src/tests/install/stage.sh"
stage_install "$stage" "$build" "$cmake"
vendra="$stage/root/usr/bin/vendra"
home="$stage/home"
mkdir -p "$home"
cd "$home"
export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data"
openbox > "$stage/openbox.txt" 2>&1 &
wm=$!
sleep 1

in_c_locale "$vendra" --uin 20260001 --speed 20 <<< "demo0001" > "$stage/out.txt" 2>&1 &
pid=$!
mkdir -p "$artefacts"
settings=$(find_window "^20260001 - 设置$")
[ -n "$settings" ] || { cat "$stage/out.txt"; fail "the first scan asked for no settings"; }
press "$settings" Return
main=$(find_window "^20260001 - Kestrune")
[ -n "$main" ] || fail "no main window"
xprop -id "$main" WM_CLASS | grep -q '"vendra", "kestrune"' || fail "WM_CLASS: $(xprop -id "$main" WM_CLASS)"
grep -q "^StartupWMClass=kestrune$" "$stage/root/usr/share/applications/net.kestrune.Kestrune.desktop" ||
  fail "the menu entry names another class"
for _ in $(seq 600); do grep -qs "【迎宾】完成！" "$home"/data/kestrune/logs/20260001/*.txt && break; sleep 0.1; done
grep -qs "【迎宾】完成！" "$home"/data/kestrune/logs/20260001/*.txt || fail "no log in \$XDG_DATA_HOME"

# Minimised, then started again as from the menu: the window comes back.
xdotool windowminimize --sync "$main"
second=0
timeout 20 env -u LC_ALL "$vendra" > "$stage/second.txt" 2>&1 || second=$?
[ "$second" -eq 0 ] || { cat "$stage/second.txt"; fail "the second start ended with $second"; }
visible() { xdotool search --onlyvisible --name "^20260001 - Kestrune" 2>/dev/null | grep -qx "$main"; }
for _ in $(seq 50); do visible && break; sleep 0.1; done
visible || fail "the second start left the window minimised"
[ "$(xdotool getactivewindow)" = "$main" ] || echo "note: the window is shown but the window manager gave it no focus"
shot install-raised.png

press "$main" alt+a
about=$(find_window "^关于 Vendra$")
[ -n "$about" ] || fail "no About box"
shot install-about.png
press "$about" Return

press "$main" Escape
question=$(find_window "^温馨提示$")
[ -n "$question" ] || fail "no exit question"
press "$question" Return
status=0
wait_gone "$pid"
wait "$pid" || status=$?
pid=""
[ "$status" -eq 0 ] || { cat "$stage/out.txt"; fail "the program ended with $status"; }
echo "installed desktop run: ok, screenshots in $artefacts: install-raised.png install-about.png"
