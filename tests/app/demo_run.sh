#!/usr/bin/env bash
# Runs the program without its window (--headless) as the README does, in
# a fresh working folder (with a password key of its own): two demo
# accounts in one process, until each one's first welcome is judged
# perfect, then stops it as Ctrl+C does and checks that it ended cleanly
# and kept both logs. Before that, the command
# lines it must refuse. After it, the user's data through the build's data
# step and a second run, and a second program on the same folder refused.
# Arguments: the program's folder, the source folder, cmake.
set -euo pipefail
bin=$1
src=$2
cmake=$3
work=$(mktemp -d)
trap '[ -z "${pid:-}" ] || kill -9 "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
# What the build puts beside the program (the world's files come with it).
install_data() {
  "$cmake" -DDATA="$src/data" -DDEST="$1" -P "$src/cmake/CopyData.cmake"
  cp "$bin/world.json" "$bin/accounts.json" "$1"
}
install_data "$work"
cd "$work"
export XDG_CONFIG_HOME="$work/config-home"

# The texts are taken whole first: grep -q would end the pipe before the
# program has written the rest.
help_headless=$("$bin/vendra" --headless --help) && help=$("$bin/vendra" --help) &&
  grep -q -- "--uin N" <<< "$help_headless" && grep -q -- "--save-password" <<< "$help" ||
  { echo "--help does not explain --uin and --save-password"; exit 1; }
for args in "--uin 10000" "--uin 4294967296" "--uin 12x45" "--speed 0.5" "--speed 1001" "--bogus"; do
  status=0
  "$bin/vendra" --headless $args < /dev/null > refused.txt 2>&1 || status=$?
  [ "$status" -eq 2 ] && grep -q "vendra: " refused.txt || { echo "not refused: $args"; cat refused.txt; exit 1; }
done
[ ! -e logs ] || { echo "a refused command line wrote logs"; exit 1; }
mkdir broken broken/config.xml
cp -r xml world.json accounts.json broken/
status=0
(cd broken && "$bin/vendra" --headless < /dev/null > ../broken.txt 2>&1) || status=$?
[ "$status" -eq 1 ] && grep -q "config.xml: Is a directory" broken.txt || { echo "config.xml as a folder:"; cat broken.txt; exit 1; }

# Started in the C locale, as on a bare machine: the logs, config.xml and the
# password typed in Chinese below stay UTF-8 all the same.
env -u LC_ALL -u LC_CTYPE -u LANGUAGE LANG=C \
  "$bin/vendra" --headless --uin 20260001 --uin 20260002 --save-password --speed 20 <<< $'demo0001\ndemo0002' > out.txt 2>&1 &
pid=$!
perfect() { grep -c "^$1 .*【迎宾】完成！完美迎宾！" out.txt || true; }
for _ in $(seq 600); do
  [ "$(perfect 20260001)" -ge 1 ] && [ "$(perfect 20260002)" -ge 1 ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -INT "$pid" 2>/dev/null || true
status=0
wait "$pid" || status=$?
cat out.txt
for uin in 20260001 20260002; do
  for line in "获取登录信息成功" "连接服务器成功！" "开始迎客！" "【迎宾】完成！完美迎宾！" "金币："; do
    grep -q "^$uin .*$line" out.txt || { echo "missing for $uin: $line"; exit 1; }
  done
  grep -q "【迎宾】完成！完美迎宾！" logs/$uin/*.txt || { echo "no activity log file for $uin"; exit 1; }
done
[ "$status" -eq 0 ] || { echo "the program ended with $status"; exit 1; }

# --save-password saved both accounts, private to the user, as are the logs.
mode() { stat -c %a "$1"; }
grep -q '<user id="20260001"' config.xml && grep -q '<user id="20260002"' config.xml ||
  { echo "the logins saved no accounts:"; cat config.xml; exit 1; }
[ "$(mode config.xml)" = 600 ] || { echo "config.xml is $(mode config.xml)"; exit 1; }
for path in logs logs/*; do [ "$(mode "$path")" = 700 ] || { echo "$path is $(mode "$path")"; exit 1; }; done
for path in logs/*/*.txt; do [ "$(mode "$path")" = 600 ] || { echo "$path is $(mode "$path")"; exit 1; }; done

# A setting the user changed survives what a rebuild does to the folder.
sed -i 's/\(<item uin="20260001"[^>]*\) rescan_interval="[0-9]*"/\1 rescan_interval="7"/' config.xml
grep -q 'uin="20260001".* rescan_interval="7"' config.xml || { echo "the test's edit failed"; exit 1; }
cp config.xml saved.xml
install_data "$work"
cmp -s config.xml saved.xml || { echo "the build's data step replaced the saved config.xml"; exit 1; }

# A second run keeps the first run's accounts and settings, byte for byte:
# one account logs in with its saved password, one with a typed password
# that it was not asked to save. Meanwhile a second program on the same
# folder is refused and writes nothing.
env -u LC_ALL -u LC_CTYPE -u LANGUAGE LANG=C \
  "$bin/vendra" --headless --uin 20260001 --uin 20260003 --speed 20 <<< "超市2026" > again.txt 2>&1 &
pid=$!
for _ in $(seq 600); do
  grep -q "^20260001 .*连接服务器成功！" again.txt && grep -q "^20260003 .*连接服务器成功！" again.txt && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
grep -q "^20260001 .*连接服务器成功！" again.txt && grep -q "^20260003 .*连接服务器成功！" again.txt ||
  { echo "the second run did not connect:"; cat again.txt; exit 1; }
cp config.xml running.xml
status=0
timeout 20 "$bin/vendra" --headless --uin 20260005 <<< "demo0005" > refused.txt 2>&1 || status=$?
[ "$status" -eq 1 ] && grep -q "vendra: 程序已在运行，请勿重复启动" refused.txt ||
  { echo "a second program was not refused ($status):"; cat refused.txt; exit 1; }
cmp -s config.xml running.xml && [ ! -e logs/20260005 ] && [ ! -e captcha.bmp ] ||
  { echo "the refused program wrote"; exit 1; }
kill -INT "$pid"
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || { echo "the second run ended with $status"; cat again.txt; exit 1; }
cmp -s config.xml saved.xml || { echo "the second run changed config.xml:"; diff saved.xml config.xml; exit 1; }
echo "demo run: ok"
