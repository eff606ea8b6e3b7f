#!/usr/bin/env bash
# Without a display the application stops at once with one clear line that says
# how to run it anyway (the command as it was typed), and a non-zero exit:
# never a core dump.
set -u
binary=$1
fail() { echo "FAIL: $*"; exit 1; }

# check WHAT CAUSE ENV...: the program under ENV fails with one line that names
# CAUSE (what Qt said first) and says how to run it under a virtual display.
check() {
  local what=$1 cause=$2; shift 2
  local err status
  err=$(env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY "$@" "$binary" 2>&1 >/dev/null)
  status=$?
  [ "$status" -ne 0 ] || fail "$what: exit status 0"
  [ "$status" -lt 128 ] || fail "$what: killed by a signal ($status)"
  [ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || fail "$what: not one line: $err"
  case "$err" in
    *"cannot open a window ("*"$cause"*"xvfb-run $binary") echo "ok: $what: $err" ;;
    *) fail "$what: unclear message: $err" ;;
  esac
}

check "no DISPLAY" "neither DISPLAY nor WAYLAND_DISPLAY" env -u DISPLAY
check "unreachable DISPLAY" ":4711" env DISPLAY=:4711
# Qt's debug lines, held with its warnings, do not pass for the cause.
check "unreachable DISPLAY, every debug line on" ":4711" env DISPLAY=:4711 QT_LOGGING_RULES='*.debug=true'

