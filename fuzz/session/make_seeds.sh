#!/usr/bin/env bash
# Writes the seeds of fuzz_rules from the handler test fixtures: one seed per
# fixture (the message, then ticks), one whole round (the initial
# information, the store, then each answer the round waits for, with ticks
# and clock moves between), a welcome and a tycoon's welcome. Run from
# anywhere; needs protoc.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
fixtures=$root/tests/handlers/fixtures
out=$root/fuzz/corpus/rules
mkdir -p "$out"
mapfile -t servers < <(grep -o '"Mse[A-Za-z]*"' "$root/net/CommandTable.cpp" | tr -d '"')

byte() { printf "\\x$(printf %02x "$1")"; }

# message FIXTURE: operation 0 with the fixture's encoded body.
message() {
  local file=$fixtures/$1.txtpb name=${1%%.*} index=-1 body
  for i in "${!servers[@]}"; do [ "${servers[$i]}" = "$name" ] && index=$i; done
  [ "$index" -ge 0 ] || { echo "no command for $name" >&2; exit 1; }
  body=$(mktemp)
  protoc --encode="$name" --proto_path="$root/proto" MsePacket.proto <"$file" >"$body"
  local length; length=$(stat -c %s "$body")
  byte 0; byte "$index"; byte $((length & 255)); byte $((length >> 8))
  cat "$body"; rm -f "$body"
}
ticks() { byte 7; byte $(($1 - 1)); }
seconds() { byte 2; byte "$1"; }
step() { byte 4; byte "$1"; }
# setting FIELD VALUE (a small value, little-endian).
setting() { byte 5; byte "$1"; byte "$2"; byte 0; byte 0; byte 0; }
minutes() { byte 3; byte "$1"; }

for file in "$fixtures"/*.txtpb; do
  fixture=$(basename "$file" .txtpb)
  { message "$fixture"; ticks 4; } >"$out/$fixture"
done

{
  message MsePlayerInfo; message MseBagInfo.first; message MseMapInfo.store2
  message MsePriceList; message MseUnLockInfo; ticks 3
  message MseMapDetail; ticks 3
  message MseBuyGood.ok; ticks 2
  message MseSetGood.ok; message MseSetGood.failed; ticks 3
  message MseActivetyGuest; ticks 2
  message MseStartGroupBuying.ok; ticks 2
  message MseAddGuests; ticks 2; seconds 200
  message MseEndGroupBuying.unhappy; ticks 4; seconds 13; ticks 2
  message MseShelfLevelUpList; message MseShelfLevelUp.ok; ticks 2
  message MseFriendList.first; message MseFriendList.second; ticks 4
  message MseVisit; message MseHelpFriendFake.full; ticks 4
  minutes 3; ticks 2; minutes 30; ticks 4
} >"$out/round"

# A welcome: a store with apples on a shelf beside the guests' route, guests
# that want fruit, the round put at its welcome step.
{
  message MseMapInfo.store2; message MsePathFind; message MseAddGuests
  seconds 10; step 19; ticks 1
  message MseEndGroupBuying.unhappy; ticks 3
} >"$out/welcome"

# A tycoon's welcome: tycoons on, in the store shown, the round at its
# tycoon step.
{
  setting 5 1; setting 15 2
  message MsePlayerInfo; message MseMapInfo.store2; message MsePathFind
  message MseActivetyGuest; message MseIdleBossOnMapInfo
  step 13; ticks 2
  message MseEndGroupBuying.tycoon; ticks 4
} >"$out/tycoon"
