#!/usr/bin/env bash
# Runs the program in a fresh working folder (with a password key of its
# own) until the demo account's first welcome is judged perfect, then
# stops it as Ctrl+C does and checks that it ended cleanly and kept its log.
set -euo pipefail
bin=$1
work=$(mktemp -d)
trap 'kill -9 "${pid:-0}" 2>/dev/null || true; rm -rf "$work"' EXIT
cp -r "$bin/xml" "$bin/config.xml" "$bin/world.json" "$bin/accounts.json" "$work"
cd "$work"
export XDG_CONFIG_HOME="$work/config-home"

"$bin/vendra" --uin 20260001 --speed 20 <<< "demo0001" > out.txt 2>&1 &
pid=$!
for _ in $(seq 600); do
  grep -q "【迎宾】完成！完美迎宾！" out.txt && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -INT "$pid" 2>/dev/null || true
status=0
wait "$pid" || status=$?
cat out.txt
for line in "获取登录信息成功" "连接服务器成功！" "开始迎客！" "【迎宾】完成！完美迎宾！"; do
  grep -q "$line" out.txt || { echo "missing: $line"; exit 1; }
done
[ "$status" -eq 0 ] || { echo "the program ended with $status"; exit 1; }
grep -q "【迎宾】完成！完美迎宾！" logs/20260001/*.txt || { echo "no activity log file"; exit 1; }
echo "demo run: ok"
