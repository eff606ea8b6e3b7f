#!/usr/bin/env bash
# Without a display the application stops at once with one clear line that says
# how to run it anyway (the command as it was typed), and a non-zero exit:
# never a core dump.
set -u
binary=$1
fail() { echo "FAIL: $*"; exit 1; }

check() {
  local what=$1; shift
  local err status
  err=$(env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY "$@" "$binary" 2>&1 >/dev/null)
  status=$?
  [ "$status" -ne 0 ] || fail "$what: exit status 0"
  [ "$status" -lt 128 ] || fail "$what: killed by a signal ($status)"
  [ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || fail "$what: not one line: $err"
  case "$err" in
    *"cannot open a window"*"xvfb-run $binary") echo "ok: $what: $err" ;;
    *) fail "$what: unclear message: $err" ;;
  esac
}

check "no DISPLAY" env -u DISPLAY
check "unreachable DISPLAY" env DISPLAY=:4711
