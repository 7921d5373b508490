#!/usr/bin/env bash
# The folder rule of ARCHITECTURE.md, checked on the tree: a source file
# includes its own folder and the folders below it, never one above or
# beside it. Every #include "folder/..." of the source folders and of the
# files at the top (main.cc) is read; each one against the order fails,
# with its file and line. Within a folder no two files may include each
# other either. An include of a folder the order does not name fails too,
# so a new folder is placed in the order before anything uses it.
#
# Usage: tools/check-layers.sh [TREE]   (default: the tree this script is in)
# Exits 0 when the tree keeps the rule, 1 with the breaches listed.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

# The order, bottom first: a folder may include the folders of the lines
# above its own. Folders on one line are peers and include nothing of each
# other. The files at the top of the tree (main.cc) stand above them all.
# codecs/ holds the pure codecs (code page 437, the keys, telnet) that
# every layer may use; platform/ is the operating system alone.
layers=(
  "codecs"
  "platform screen"
  "door"
  "scores"
  "game"
  "help"
  "league"
  "visit"
)

# Folders kept apart from a folder below them, as "folder below": the
# game never calls the operating system itself (it goes through the Door).
apart=(
  "game platform"
)

declare -A level=()
for i in "${!layers[@]}"; do
  for folder in ${layers[$i]}; do
    level[$folder]=$i
  done
done

declare -A is_apart=()
for pair in "${apart[@]}"; do
  is_apart[$pair]=1
done
declare -A includes=()  # "file included" of the includes within a folder
breaches=0

breach() {
  echo "$1" >&2
  breaches=$((breaches + 1))
}

# Prints "file:line:included" for every quoted include of a folder's path.
quoted_includes() {
  grep -HnoE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+/[^"]+"' "$@" |
    sed -E 's/^([^:]+):([0-9]+):.*"([^"]+)"$/\1:\2:\3/' || true
}

sources=()
read -r -a folders <<<"${layers[*]}"
for folder in "${folders[@]}"; do
  if [ -d "$folder" ]; then
    while IFS= read -r f; do
      sources+=("$f")
    done < <(find "$folder" -type f \( -name '*.cc' -o -name '*.h' \) | sort)
  fi
done
for f in *.cc *.h; do
  if [ -f "$f" ]; then
    sources+=("$f")
  fi
done
if [ "${#sources[@]}" -eq 0 ]; then
  echo "tools/check-layers.sh: no source folder in $(pwd)" >&2
  exit 2
fi

while IFS=: read -r file line included; do
  from=${file%%/*}
  [ "$from" = "$file" ] && from=""  # a file at the top of the tree
  to=${included%%/*}
  if [ -z "${level[$to]+set}" ]; then
    breach "$file:$line: includes $included: $to/ is not in the order of tools/check-layers.sh"
    continue
  fi
  if [ "$from" = "$to" ]; then
    includes["$file $included"]=$line
    continue
  fi
  [ -z "$from" ] && continue  # the top includes any folder
  if [ "${level[$to]}" -lt "${level[$from]}" ] && [ -z "${is_apart["$from $to"]+set}" ]; then
    continue
  fi
  if [ -n "${is_apart["$from $to"]+set}" ]; then
    breach "$file:$line: includes $included: $from/ stays apart from $to/"
  elif [ "${level[$to]}" -eq "${level[$from]}" ]; then
    breach "$file:$line: includes $included: $from/ and $to/ include nothing of each other"
  else
    breach "$file:$line: includes $included: $to/ is above $from/"
  fi
done < <(quoted_includes "${sources[@]}")

for pair in "${!includes[@]}"; do
  read -r file included <<<"$pair"
  if [ -n "${includes["$included $file"]+set}" ] && [[ "$file" < "$included" ]]; then
    breach "$file:${includes[$pair]}: includes $included, which includes it"
  fi
done

if [ "$breaches" -gt 0 ]; then
  echo "tools/check-layers.sh: $breaches include(s) against the folder rule" >&2
  exit 1
fi
echo "folder rule kept: ${#sources[@]} files"
