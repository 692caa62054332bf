#!/usr/bin/env bash
# stage-sync.sh <pristine installation> <stage> <manifest>
# Brings a stage up to date with the pristine installation the build lays
# down: programs and "shipped" files are refreshed, "settings" files are only
# laid down when missing, and the contents of the folders (DATA/, TEMP/, ...)
# are never touched. Files are copied, never linked.
set -euo pipefail
src=$1 dst=$2 manifest=$3
mkdir -p "$dst"
while read -r class rel; do
  [ -n "$class" ] || continue
  case $class in
    folder) mkdir -p "$dst/$rel" ;;
    shipped|settings)
      [ -e "$src/$rel" ] || { echo "stage-sync: $rel is missing from $src" >&2; exit 1; }
      mkdir -p "$(dirname "$dst/$rel")"
      if [ "$class" = settings ] && [ -e "$dst/$rel" ]; then continue; fi
      tmp="$(dirname "$dst/$rel")/.$(basename "$rel").stage.$$"
      cp -p "$src/$rel" "$tmp" && mv -f "$tmp" "$dst/$rel" ;;
    *) echo "stage-sync: unknown class $class for $rel" >&2; exit 1 ;;
  esac
done < "$manifest"
