#!/usr/bin/env bash
# stage-sync.sh <pristine installation> <stage> <manifest>
# Brings a stage up to date with the pristine installation the build lays
# down: programs and "shipped" files are refreshed, "settings" files are only
# laid down when missing, and the contents of the folders (DATA/, TEMP/, ...)
# are never touched. Files are copied, never linked.
set -euo pipefail
src=$1 dst=$2 manifest=$3
mkdir -p "$dst"
# Builtins only where a file is skipped: a stage of a thousand files must not
# start thousands of processes on every `make run`.
declare -A made
ensure_dir() { [ -n "${made[$1]:-}" ] || { mkdir -p "$1"; made[$1]=1; }; }
while read -r class rel; do
  [ -n "$class" ] || continue
  case $class in
    folder) ensure_dir "$dst/$rel" ;;
    shipped|settings)
      [ -e "$src/$rel" ] || { echo "stage-sync: $rel is missing from $src" >&2; exit 1; }
      out="$dst/$rel"
      dir=.; [[ $out == */* ]] && dir=${out%/*}
      ensure_dir "$dir"
      if [ "$class" = settings ] && [ -e "$out" ]; then continue; fi
      # Copies keep their time, so equal times mean the copy is current.
      if [ -f "$out" ] && ! [ "$src/$rel" -nt "$out" ] && ! [ "$out" -nt "$src/$rel" ]; then continue; fi
      tmp="$dir/.${out##*/}.stage.$$"
      cp -p "$src/$rel" "$tmp" && mv -f "$tmp" "$out" ;;
    *) echo "stage-sync: unknown class $class for $rel" >&2; exit 1 ;;
  esac
done < "$manifest"
