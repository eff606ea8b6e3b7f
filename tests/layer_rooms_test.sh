#!/bin/sh
# The Qt half of the layer keeps its uses one way: the controls build on the
# tree's realiser interface and on the accessibility services; the tree, the
# desktop and accessibility know no control and none of each other; the host
# (ui/qt/host.*) joins them. Lists every include and every CMake link that goes
# the wrong way, and every room that includes a room it does not link, or links
# one it does not include: each room links exactly the rooms it uses.
# Usage: layer_rooms_test.sh SOURCE_DIR LINKS_FILE
# LINKS_FILE has a line "room: linked-room ..." for each room, as CMake has them.
set -eu
cd "$1/ui/qt"
links_file=$2
rooms="tree accessibility desktop controls host"
# room: the rooms (besides itself and the Qt-free core) it may use
allowed() {
  case "$1" in
    tree | accessibility | desktop) echo "" ;;
    controls) echo "tree accessibility" ;;
    host) echo "tree accessibility controls desktop" ;;
  esac
}
is_allowed() {
  for other in $(allowed "$1"); do
    [ "$2" = "$other" ] && return 0
  done
  return 1
}
# room: its files
files_of() {
  if [ "$1" = host ]; then
    echo host.h host.cpp
  else
    echo "$1"/*.h "$1"/*.cpp
  fi
}
# file: the rooms its includes of ui/qt name, one a line, with the include's line
includes_of() {
  grep -n '^#include "ui/qt/' "$1" | while IFS= read -r line; do
    target=$(printf '%s\n' "$line" | sed 's/.*#include "ui\/qt\/\([^/"]*\).*/\1/')
    case "$target" in host.h) target=host ;; esac
    printf '%s %s\n' "$target" "$line"
  done
}
# room: the rooms it links, from LINKS_FILE
links_of() {
  sed -n "s/^$1: *//p" "$links_file"
}

status=0
for room in $rooms; do
  [ "$room" = host ] || [ -d "$room" ] || { echo "ui/qt/$room is missing"; status=1; continue; }
  grep -q "^$room:" "$links_file" || { echo "CMake gives no links for the room $room"; status=1; }
done
[ "$status" -eq 0 ] || exit 1

for room in $rooms; do
  included=
  for file in $(files_of "$room"); do
    [ -f "$file" ] || continue
    includes=$(includes_of "$file")
    [ -n "$includes" ] || continue
    while IFS=' ' read -r target line; do
      [ "$target" = "$room" ] && continue
      case " $included " in
        *" $target "*) ;;
        *) included="$included $target" ;;
      esac
      is_allowed "$room" "$target" ||
        echo "ui/qt/$file:${line%%:*}: $room must not include ui/qt/$target: ${line#*:}"
    done <<EOF
$includes
EOF
  done
  linked=$(links_of "$room")
  for target in $linked; do
    is_allowed "$room" "$target" || echo "ui/qt/$room links the room $target, and must not use it"
    case " $included " in
      *" $target "*) ;;
      *) echo "ui/qt/$room links the room $target, which none of its files include" ;;
    esac
  done
  for target in $included; do
    case " $linked " in
      *" $target "*) ;;
      *) is_allowed "$room" "$target" &&
           echo "ui/qt/$room includes the room $target, and does not link it" ;;
    esac
  done
done | tee /dev/stderr | { ! grep -q .; } || status=1
[ "$status" -eq 0 ] && echo "ui/qt: every include and every link goes the rooms' way"
exit "$status"
