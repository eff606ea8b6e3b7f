#!/bin/sh
# The Qt half of the layer keeps its includes one way: the controls build on the
# tree's realiser interface and on the accessibility services; the tree, the
# desktop and accessibility know no control and none of each other. Lists every
# include that goes the wrong way.
# Usage: layer_rooms_test.sh SOURCE_DIR
set -eu
cd "$1/ui/qt"
# room: the rooms (besides itself and the Qt-free core) it may include from
allowed() {
  case "$1" in
    tree | accessibility | desktop) echo "" ;;
    controls) echo "tree accessibility" ;;
  esac
}
status=0
for room in tree accessibility desktop controls; do
  [ -d "$room" ] || { echo "ui/qt/$room is missing"; status=1; continue; }
  for file in "$room"/*.h "$room"/*.cpp; do
    [ -f "$file" ] || continue
    grep -n '^#include "ui/qt/' "$file" | while IFS= read -r line; do
      target=$(printf '%s\n' "$line" | sed 's/.*#include "ui\/qt\/\([^/"]*\).*/\1/')
      [ "$target" = "$room" ] && continue
      ok=
      for other in $(allowed "$room"); do
        [ "$target" = "$other" ] && ok=1
      done
      [ -n "$ok" ] || echo "ui/qt/$file:${line%%:*}: $room must not include ui/qt/$target: ${line#*:}"
    done
  done
done | tee /dev/stderr | { ! grep -q .; } || status=1
[ "$status" -eq 0 ] && echo "ui/qt: every include goes the rooms' way"
exit "$status"
