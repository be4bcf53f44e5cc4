#!/usr/bin/env bash
# systemd's own check of the service units, with ExecStart pointed at the
# program just built (verify wants the binary to exist) and the template
# instantiated as one shard. Arguments: the units' folder, the program.
set -euo pipefail
units=$1
program=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for unit in kestrune.service kestrune@.service; do
  sed "s|/usr/bin/vendra|$program|" "$units/$unit" > "$work/$unit"
done
cp "$work/kestrune@.service" "$work/kestrune@shard1.service"
cd "$work"
out=$(systemd-analyze verify ./kestrune.service ./kestrune@shard1.service 2>&1) || { echo "$out"; exit 1; }
# verify also prints its warnings without failing: none is expected.
[ -z "$out" ] || { echo "$out"; exit 1; }
grep -q '^Type=notify$' kestrune.service
grep -q '^StartLimitBurst=' kestrune.service
