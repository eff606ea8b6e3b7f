#!/usr/bin/env bash
# Two builds of the Debian packages from the same sources (scripts/package), in
# build directories of different names and lengths, at different times and in
# different time zones, give the same files byte for byte. dpkg-buildpackage
# takes the files' dates from debian/changelog (SOURCE_DATE_EPOCH) and maps the
# build path out of the compiled code (dpkg-buildflags' fixfilepath).
# Usage: test_reproducible.sh [KEPT_DIR]
#   KEPT_DIR: where the package_deb test keeps the packages it built. When they were
#   built from the same files with the same packages installed (build_inputs.sh),
#   they are the first of the two builds, and only the second is made here.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
kept=${1:-}
fail() { echo "FAIL: $*"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A home of the test's own and none of the desktop session of whoever runs it:
# what dpkg, lintian, the validators and the desktop keep there changes nothing.
eval "$(/usr/bin/python3 "$source_dir/tests/session_home.py" "$work/session")"

build() {
  local name=$1 zone=$2
  mkdir -p "$work/$name/tmp"
  TMPDIR=$work/$name/tmp TZ=$zone "$source_dir/scripts/package" --into "$work/$name/out" --quiet \
    >"$work/$name.log" 2>&1 || { cat "$work/$name.log"; fail "scripts/package ($name)"; }
  (cd "$work/$name/out" && ls ./*.deb) >"$work/$name.list"
  echo "built in $work/$name/tmp at $(date -u +%H:%M:%S) UTC, TZ=$zone: $(tr '\n' ' ' <"$work/$name.list")"
}
first_zone=UTC
if [ -n "$kept" ] && [ -f "$kept/inputs" ] &&
   cmp -s "$kept/inputs" <("$source_dir/packaging/build_inputs.sh" stamp); then
  mkdir -p "$work/first/out"
  cp "$kept"/*.deb "$work/first/out/"
  (cd "$work/first/out" && ls ./*.deb) >"$work/first.list"
  first_zone=$(cat "$kept/zone")
  echo "built by the package_deb test from the same files with the same packages installed, $(cat "$kept/made"): $(tr '\n' ' ' <"$work/first.list")"
else
  build first "$first_zone"
fi
second_zone=America/Los_Angeles
[ "$first_zone" != "$second_zone" ] || second_zone=Asia/Tokyo
build second-with-a-longer-path "$second_zone"

cmp -s "$work/first.list" "$work/second-with-a-longer-path.list" ||
  fail "the builds made different packages: $(cat "$work"/*.list)"
[ -s "$work/first.list" ] || fail "no packages were built"
while read -r deb; do
  a=$work/first/out/$deb b=$work/second-with-a-longer-path/out/$deb
  if ! cmp -s "$a" "$b"; then
    echo "$deb differs; diffoscope $a $b shows where. File lists:"
    diff <(dpkg-deb -c "$a") <(dpkg-deb -c "$b") || true
    fail "$deb is not reproducible"
  fi
  echo "ok: $deb is the same in both builds ($(sha256sum <"$a" | cut -c1-16)...)"
done <"$work/first.list"
