#!/usr/bin/env bash
# tools/check-layers.sh on small trees made here: each case adds a few
# includes to a tree that keeps the rule and says what the check answers.
set -euo pipefail
check="$(cd "$(dirname "$0")/../.." && pwd)/tools/check-layers.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

# A tree that keeps the rule: the codecs below every folder, the game beside
# the operating system but through the door.
base_tree() {
  rm -rf "$scratch/tree"
  mkdir -p "$scratch/tree"/{codecs,platform,screen,door,scores,game,help,visit}
  cd "$scratch/tree"
  printf '#include "platform/line.h"\n' >door/door.h
  printf '#include "door/door.h"\n#include "screen/ansi.h"\n' >game/drilling.cc
  printf '#include "codecs/cp437.h"\n' >screen/score_bulletin.cc
  printf '#include "codecs/key_decoder.h"\n' >game/command_loop.cc
  printf '#include "codecs/telnet.h"\n' >platform/posix_line.h
  printf '#include "visit/visit.h"\n#include "platform/posix.h"\n' >main.cc
  printf '#include <vector>\n#include "door/door.h"\n' >door/door.cc
}

# case_of NAME EXPECTED-STATUS EXPECTED-TEXT [FILE LINE]...: adds each LINE
# to FILE (an empty LINE empties FILE), runs the check and compares its
# status and a part of its output.
case_of() {
  local name=$1 status=$2 text=$3
  shift 3
  base_tree
  while [ $# -gt 0 ]; do
    mkdir -p "$(dirname "$1")"
    if [ -z "$2" ]; then
      : >"$1"
    else
      printf '%s\n' "$2" >>"$1"
    fi
    shift 2
  done
  local out got=0
  out=$("$check" "$scratch/tree" 2>&1) || got=$?
  if [ "$got" -ne "$status" ] || [[ "$out" != *"$text"* ]]; then
    echo "FAILED: $name: status $got (wanted $status), output:" >&2
    echo "$out" >&2
    failures=$((failures + 1))
  fi
}

case_of "a tree that keeps the rule" 0 "folder rule kept: 7 files"
case_of "a folder above" 1 "door/ending.cc:1: includes visit/visit.h: visit/ is above door/" \
  door/ending.cc '#include "visit/visit.h"'
case_of "the game above the help" 1 "game/board.h:2: includes help/levels.h: help/ is above game/" \
  game/board.h '#include "scores/score_file.h"' game/board.h '#  include "help/levels.h"'
case_of "peers at the bottom" 1 "platform/telnet.cc:1: includes screen/ansi.h: platform/ and screen/ include nothing of each other" \
  platform/telnet.cc '#include "screen/ansi.h"'
case_of "the screen and the operating system" 1 "screen/cell_texts.cc:1: includes platform/posix_line.h: screen/ and platform/ include nothing of each other" \
  screen/cell_texts.cc '#include "platform/posix_line.h"'
case_of "the game and the operating system" 1 "game/pumping.cc:1: includes platform/line.h: game/ stays apart from platform/" \
  game/pumping.cc '#include "platform/line.h"'
case_of "a folder not in the order" 1 "arcade/packet.h: arcade/ is not in the order" \
  visit/start_up.cc '#include "arcade/packet.h"'
case_of "two files including each other" 1 "door/a.h:1: includes door/b.h, which includes it" \
  door/a.h '#include "door/b.h"' door/b.h '#include "door/a.h"'
case_of "a codec above the operating system" 1 "codecs/telnet.cc:1: includes platform/posix_line.h: platform/ is above codecs/" \
  codecs/telnet.cc '#include "platform/posix_line.h"'

if [ "$failures" -gt 0 ]; then
  exit 1
fi
echo "check-layers: every case answered as expected"
