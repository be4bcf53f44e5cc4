#!/usr/bin/env bash
# Runs the program as the README does, in a fresh working folder (with a
# password key of its own): two demo accounts in one process, until each
# one's first welcome is judged perfect, then stops it as Ctrl+C does and
# checks that it ended cleanly and kept both logs. Before that, the command
# lines it must refuse.
set -euo pipefail
bin=$1
work=$(mktemp -d)
trap 'kill -9 "${pid:-0}" 2>/dev/null || true; rm -rf "$work"' EXIT
cp -r "$bin/xml" "$bin/config.xml" "$bin/world.json" "$bin/accounts.json" "$work"
cd "$work"
export XDG_CONFIG_HOME="$work/config-home"

"$bin/vendra" --help | grep -q -- "--uin N" || { echo "--help does not explain --uin"; exit 1; }
for args in "--uin 10000" "--uin 4294967296" "--uin 12x45" "--speed 0.5" "--speed 1001" "--bogus"; do
  status=0
  "$bin/vendra" $args < /dev/null > refused.txt 2>&1 || status=$?
  [ "$status" -eq 2 ] && grep -q "vendra: " refused.txt || { echo "not refused: $args"; cat refused.txt; exit 1; }
done
[ ! -e logs ] || { echo "a refused command line wrote logs"; exit 1; }
mkdir broken broken/config.xml
cp -r xml world.json accounts.json broken/
status=0
(cd broken && "$bin/vendra" < /dev/null > ../broken.txt 2>&1) || status=$?
[ "$status" -eq 1 ] && grep -q "config.xml: Is a directory" broken.txt || { echo "config.xml as a folder:"; cat broken.txt; exit 1; }

"$bin/vendra" --uin 20260001 --uin 20260002 --speed 20 <<< $'demo0001\ndemo0002' > out.txt 2>&1 &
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
echo "demo run: ok"
