#!/usr/bin/env bash
# Run by hand, as root (it downloads a Debian 12 base system, a few hundred
# MB with the package's dependencies): installs the package with apt-get into
# a fresh root made by debootstrap and there, as an ordinary user, runs
# `vendra --help`, a headless round of the demo account against the embedded
# world, and the window under Xvfb from the installed files (its screenshot
# is saved as debian-window.png in the output folder); then removes the
# package and checks that the user's folders stay and nothing else does.
#
#   bash scripts/debian-install-check.sh [kestrune_*.deb] [output folder]
#
# Without arguments: the newest package in build/ and build/artefacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
deb=${1:-$(ls -t build/kestrune_*.deb 2>/dev/null | head -1)}
out=${2:-build/artefacts}
mirror=http://deb.debian.org/debian
[ "$(id -u)" -eq 0 ] || { echo "run as root: debootstrap and chroot need it"; exit 1; }
[ -f "$deb" ] || { echo "no package: build one with (cd build && cpack -G DEB)"; exit 1; }
for tool in debootstrap curl; do
  command -v "$tool" > /dev/null || { echo "missing: $tool"; exit 1; }
done
curl -fsSI "$mirror/dists/bookworm/Release" > /dev/null || { echo "$mirror is not reachable"; exit 1; }
mkdir -p "$out"
out=$(cd "$out" && pwd)

root=$(mktemp -d)
chmod 0755 "$root" # the system's root folder, which every user enters
# The new root never shares this machine's /dev: debootstrap made device
# nodes of its own, and only a fresh proc and a fresh tmpfs are mounted in
# it. The root is removed only when nothing is mounted there any more, and
# never across into another file system.
cleanup() {
  for m in dev/shm proc; do umount -l "$root/$m" 2>/dev/null || true; done
  if grep -q " $root/" /proc/mounts; then
    echo "still mounted under $root, left in place:"; grep " $root/" /proc/mounts
    return
  fi
  rm -rf --one-file-system "$root"
}
trap cleanup EXIT
step() { echo "== $*"; }
fail() { echo "FAIL: $*"; exit 1; }

step "debootstrap bookworm (minbase) from $mirror"
debootstrap --variant=minbase bookworm "$root" "$mirror" > "$out/debootstrap.log" 2>&1 ||
  { tail -20 "$out/debootstrap.log"; fail "debootstrap"; }
mount -t proc proc "$root/proc"
mkdir -p "$root/dev/shm"
mount -t tmpfs -o mode=1777,size=512m tmpfs "$root/dev/shm"
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive LANG=C.UTF-8 "$@"; }

step "apt-get install $(basename "$deb")"
cp "$deb" "$root/tmp/kestrune.deb"
in_root apt-get update -qq
# Beside the package: the X server for the window, and netpbm to turn its
# screen into a PNG.
in_root apt-get install -y -qq --no-install-recommends /tmp/kestrune.deb xvfb xauth netpbm > "$out/apt-install.log" 2>&1 ||
  { tail -30 "$out/apt-install.log"; fail "apt-get install"; }
in_root dpkg -L kestrune > "$root/tmp/package-files.txt"

step "an ordinary user"
in_root useradd -m -s /bin/sh player
player=(chroot --userspec=player:player "$root" env -i HOME=/home/player PATH=/usr/bin:/bin LANG=C.UTF-8)
as_player() { "${player[@]}" "$@"; }

step "vendra --help"
as_player sh -c 'cd ~ && vendra --help' | tee "$out/debian-help.txt" | sed -n '/^Folders in use/,$p'
grep -q "^Folders in use: installed" "$out/debian-help.txt" || fail "--help names no installed mode"

step "a headless round of 20260001"
# chroot, env and sh all exec what follows: $! is the program, which Ctrl+C's
# SIGINT ends cleanly.
"${player[@]}" sh -c 'cd ~ && echo demo0001 > password.txt && exec vendra --headless --uin 20260001 --speed 20 < password.txt' \
  > "$out/debian-round.txt" 2>&1 &
round=$!
for _ in $(seq 600); do grep -q "【迎宾】完成！完美迎宾！" "$out/debian-round.txt" && break; sleep 0.1; done
kill -INT "$round" 2>/dev/null || true
status=0
wait "$round" || status=$?
rm -f "$root/home/player/password.txt"
[ "$status" -eq 0 ] || { tail -20 "$out/debian-round.txt"; fail "the round ended with $status"; }
grep -m3 "20260001 .*\(连接服务器成功！\|完美迎宾\)" "$out/debian-round.txt" || true
grep -q "【迎宾】完成！完美迎宾！" "$out/debian-round.txt" || { tail -20 "$out/debian-round.txt"; fail "no welcome"; }
grep -q "【迎宾】完成！完美迎宾！" "$root"/home/player/.local/share/kestrune/logs/20260001/*.txt ||
  fail "no log in ~/.local/share/kestrune"
[ -f "$root/home/player/.config/kestrune/config.xml" ] || fail "no config.xml in ~/.config/kestrune"
ls -la "$root/home/player/.config/kestrune" "$root/home/player/.local/share/kestrune"

step "the window under Xvfb"
mkdir -p -m 1777 "$root/tmp/.X11-unix"
as_player sh -c 'cd ~ && mkdir -p fb && (Xvfb :5 -screen 0 1280x800x24 -fbdir ~/fb -nolisten tcp > xvfb.txt 2>&1 &
  echo $! > xvfb.pid) && sleep 2 && (DISPLAY=:5 vendra > window.txt 2>&1 & echo $! > vendra.pid) && sleep 25 &&
  xwdtopnm fb/Xvfb_screen0 2> xwd.txt | pnmtopng > screen.png 2>> xwd.txt;
  kill "$(cat vendra.pid)" "$(cat xvfb.pid)" 2>/dev/null; true'
cp "$root/home/player/screen.png" "$out/debian-window.png"
for log in window xvfb xwd; do cp "$root/home/player/$log.txt" "$out/debian-$log.txt" 2>/dev/null || true; done
[ "$(stat -c %s "$out/debian-window.png")" -gt 10000 ] ||
  { tail -n 20 "$out"/debian-{xvfb,xwd,window}.txt; fail "the screenshot is empty"; }
echo "screenshot: $out/debian-window.png"
sed -n 1,10p "$out/debian-window.txt"
rm -rf "$root/home/player/fb" "$root/home/player/screen.png" "$root"/home/player/*.pid "$root"/home/player/*.txt

step "apt-get remove kestrune"
in_root apt-get remove -y -qq kestrune > "$out/apt-remove.log" 2>&1 || { cat "$out/apt-remove.log"; fail "remove"; }
left=()
while read -r path; do
  [ -d "$root$path" ] && continue # folders shared with other packages
  [ -e "$root$path" ] && left+=("$path")
done < "$root/tmp/package-files.txt"
[ ${#left[@]} -eq 0 ] || fail "left behind: ${left[*]}"
[ ! -e "$root/usr/share/kestrune" ] || fail "/usr/share/kestrune stays"
[ -f "$root/home/player/.config/kestrune/config.xml" ] && [ -d "$root/home/player/.local/share/kestrune/logs" ] ||
  fail "the user's folders went with the package"
echo "the package is gone; the user's folders stay:"
(cd "$root/home/player" && find .config/kestrune .local/share/kestrune -maxdepth 2 | sort)
echo "debian-install-check: ok"
