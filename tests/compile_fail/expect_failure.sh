#!/bin/sh
# Builds one target that must not compile, and passes only when the build fails
# with every expected pattern in the compiler's output.
# Usage: expect_failure.sh BUILD_DIR TARGET PATTERN...
build=$1 target=$2
shift 2
output=$(cmake --build "$build" --target "$target" 2>&1)
status=$?
echo "$output"
if [ "$status" -eq 0 ]; then
  echo "FAIL: $target compiled, and it must not"
  exit 1
fi
for pattern in "$@"; do
  if ! printf '%s\n' "$output" | grep -q -- "$pattern"; then
    echo "FAIL: $target did not compile, but the compiler never said: $pattern"
    exit 1
  fi
done
echo "OK: $target does not compile, and says why"
