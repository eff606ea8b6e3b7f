#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks the desktop integration with
# the validators that distributions and software centres run.
# Usage: test_install.sh BUILD_DIR
set -euo pipefail
build=$1
source_dir=$(cd "$(dirname "$0")/.." && pwd)
id=org.corvale.Demo
fail() { echo "FAIL: $*"; exit 1; }
for tool in desktop-file-validate appstreamcli file readelf; do
  command -v "$tool" >/dev/null || fail "$tool is missing (install it with: scripts/deps test)"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
# A home of the test's own and none of the desktop session of whoever runs it:
# what dpkg, lintian, the validators and the desktop keep there changes nothing.
eval "$(/usr/bin/python3 "$source_dir/tests/session_home.py" "$work/session")"
cmake --install "$build" --prefix "$prefix" >/dev/null

for path in bin/corvale-demo \
            "share/applications/$id.desktop" \
            "share/metainfo/$id.metainfo.xml" \
            "share/icons/hicolor/scalable/apps/$id.svg" \
            share/man/man1/corvale-demo.1.gz \
            share/doc/corvale-demo/copyright; do
  [ -f "$prefix/$path" ] || fail "not installed: $path"
done
[ -x "$prefix/bin/corvale-demo" ] || fail "bin/corvale-demo is not executable"
# The program finds every library in the system's directories: no run path, in
# the build tree or installed (an empty entry would mean the working directory).
for binary in "$build/host/corvale-demo" "$prefix/bin/corvale-demo"; do
  runpath=$(readelf -dW "$binary" | grep -E '\((RPATH|RUNPATH)\)' || true)
  [ -z "$runpath" ] || fail "$binary has a run path: $runpath"
done
[[ $(file -b "$prefix/share/icons/hicolor/scalable/apps/$id.svg") == *SVG* ]] ||
  fail "the icon is not an SVG image"
for size in 16 24 32 48 64 128 256; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
  [[ $(file -b "$png" 2>/dev/null) == "PNG image data, $size x $size,"* ]] ||
    fail "no ${size}x$size PNG icon in hicolor"
done

desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net --explain "$prefix/share/metainfo/$id.metainfo.xml" ||
  fail "appstreamcli validate"
# The tree as a software centre sees it: the metainfo's launchable must name an
# installed desktop entry, whose icon and program must be installed too.
appstreamcli validate-tree --no-net --explain "$prefix" || fail "appstreamcli validate-tree"

# The names that tie the pieces together: launcher -> program, launcher -> icon,
# and the window's class (Qt takes it from the application name) -> launcher.
desktop=$prefix/share/applications/$id.desktop
grep -qx 'Exec=corvale-demo' "$desktop" || fail "Exec does not start corvale-demo"
grep -qx "Icon=$id" "$desktop" || fail "Icon is not $id"
grep -qx 'StartupWMClass=corvale-demo' "$desktop" || fail "StartupWMClass is not corvale-demo"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" \
  "$prefix/share/metainfo/$id.metainfo.xml" || fail "metainfo does not launch $id.desktop"
grep -q '<screenshot type="default">' "$prefix/share/metainfo/$id.metainfo.xml" ||
  fail "metainfo has no default screenshot"
echo "ok: install into $prefix validates"
