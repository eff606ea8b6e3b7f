#!/usr/bin/env bash
# Builds the Debian packages as Debian builds them (scripts/package:
# dpkg-buildpackage with debian/, from the sources beside this script) and checks
# them: the files and dependencies users have, the release's hardening in the
# program, the debugging symbols beside it, lintian, and that apt can resolve
# the dependencies on this machine. Then it starts the packaged program on a
# private X server with the package's own test (debian/tests), as an
# autopkgtest does. On CI (a fresh machine that is thrown away, as root) it also
# installs the package with apt for real, runs that test on the installed
# program, and removes the package again.
# Usage: test_deb.sh [KEEP_DIR]
#   KEEP_DIR: where the packages built here are kept, with what they were built from,
#   for the reproducibility test (test_reproducible.sh) to compare with a build of
#   its own.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
keep=${1:-}
fail() { echo "FAIL: $*"; exit 1; }
for tool in dpkg-buildpackage dh dpkg-deb readelf hardening-check lintian apt-get Xvfb xdotool \
            xprop import convert; do
  command -v "$tool" >/dev/null || fail "$tool is missing (install it with: scripts/deps test)"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A home of the test's own and none of the desktop session of whoever runs it:
# what dpkg, lintian, the validators and the desktop keep there changes nothing.
eval "$(/usr/bin/python3 "$source_dir/tests/session_home.py" "$work/session")"
version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)
arch=$(dpkg-architecture -qDEB_HOST_ARCH)

# --- build -------------------------------------------------------------------
"$source_dir/scripts/package" --into "$work/out" --quiet >"$work/package.log" 2>&1 ||
  { cat "$work/package.log"; fail "scripts/package"; }
deb=$work/out/corvale-demo_${version}_$arch.deb
dbgsym=$work/out/corvale-demo-dbgsym_${version}_$arch.deb
[ -f "$deb" ] || fail "no $(basename "$deb"): $(ls "$work/out")"
[ -f "$dbgsym" ] || fail "no debugging symbols package $(basename "$dbgsym"): $(ls "$work/out")"
echo "built $(basename "$deb") ($(stat -c %s "$deb") bytes) and $(basename "$dbgsym")"
if [ -n "$keep" ]; then
  "$source_dir/packaging/build_inputs.sh" keep "$keep" "$work/out" "${TZ:-UTC}"
fi

# --- what is inside ----------------------------------------------------------
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
# Qt's runtime packages by the names that this distribution gives them (Debian 13
# calls the core library's libqt6core6t64 since its 64-bit time_t transition).
qt_runtime=()
for library in libQt6Widgets.so.6 libQt6Gui.so.6 libQt6Core.so.6; do
  owner=$(dpkg-query -S "*/$library" 2>/dev/null | head -n1 | cut -d: -f1)
  [ -n "$owner" ] || fail "no installed package holds $library"
  qt_runtime+=("$owner")
done
for needed in "${qt_runtime[@]}" libstdc++6 libc6 qt6-qpa-plugins fonts-dejavu-core; do
  [[ ", $depends," == *", $needed"[\ ,]* ]] || fail "Depends lacks $needed"
done
[ "$(dpkg-deb -f "$deb" Recommends)" = qt6-wayland ] || fail "Recommends is not qt6-wayland"
contents=$(dpkg-deb -c "$deb")
for path in ./usr/bin/corvale-demo ./usr/share/applications/org.corvale.Demo.desktop \
            ./usr/share/metainfo/org.corvale.Demo.metainfo.xml \
            ./usr/share/icons/hicolor/scalable/apps/org.corvale.Demo.svg \
            ./usr/share/icons/hicolor/16x16/apps/org.corvale.Demo.png \
            ./usr/share/icons/hicolor/256x256/apps/org.corvale.Demo.png \
            ./usr/share/man/man1/corvale-demo.1.gz ./usr/share/doc/corvale-demo/copyright \
            ./usr/share/doc/corvale-demo/changelog.gz; do
  grep -q " $path\$" <<<"$contents" || fail "the package lacks $path"
done
dpkg-deb -x "$deb" "$work/root"
program=$work/root/usr/bin/corvale-demo

# --- hardening: what this release's dpkg-buildflags asks for with hardening=+all
# is in the program ---------------------------------------------------------------
flags=$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CXXFLAGS)
dynamic=$(readelf -dW "$program")
grep -q 'FLAGS_1.*PIE' <<<"$dynamic" || fail "the program is not a position-independent executable"
grep -q 'FLAGS_1.*NOW' <<<"$dynamic" || fail "the program is not bound at once (-z now)"
grep -q 'GNU_RELRO' <<<"$(readelf -lW "$program")" || fail "the program has no read-only relocations (-z relro)"
grep -q ' __stack_chk_fail' <<<"$(readelf --dyn-syms -W "$program")" ||
  fail "the program has no stack protector (no __stack_chk_fail)"
! grep -qE '\((RPATH|RUNPATH)\)' <<<"$dynamic" || fail "the program has a run path: $(grep PATH <<<"$dynamic")"
unchecked=()
# The linker marks a program as protected only when every object in it is, the C
# library's start files included; where they are not (Debian 13's glibc), no program
# of the release can carry the mark. So the mark is asked of ours exactly when a
# one-line program built with the same flags gets it.
if [[ $flags == *-fcf-protection* ]]; then
  echo 'int main() { return 0; }' >"$work/control.cpp"
  # shellcheck disable=SC2046 # the release's flags, split as dpkg-buildflags gives them
  g++ $(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CXXFLAGS) \
    $(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get LDFLAGS) \
    "$work/control.cpp" -o "$work/control" || fail "cannot build a program with this release's flags"
  if grep -q 'x86 feature: IBT, SHSTK' <<<"$(readelf -nW "$work/control")"; then
    grep -q 'x86 feature: IBT, SHSTK' <<<"$(readelf -nW "$program")" ||
      fail "the program lacks control-flow protection (IBT, SHSTK) although $flags asks for it"
  else
    echo "control-flow protection: not checked; a program built with this release's flags gets no mark either (its C library's start files carry none)"
    unchecked+=(--nocfprotection)
  fi
else
  unchecked+=(--nocfprotection)
fi
# Newer hardening-check reports branch protection as well, which on amd64 is the same
# mark as control-flow protection.
usage=$(hardening-check --help 2>&1 || true)
if [[ " ${unchecked[*]} " == *" --nocfprotection "* && $usage == *--nobranchprotection* ]]; then
  unchecked+=(--nobranchprotection)
fi
# (Stack clash protection, which Debian 12's flags do not ask for, is reported as
# "unknown" there, which hardening-check does not count as a failure.)
echo "hardening-check ${unchecked[*]} (this release's flags: $flags):"
report=$(hardening-check "${unchecked[@]}" "$program") || { echo "$report"; fail "hardening-check"; }
printf '  %s\n' "${report//$'\n'/$'\n'  }"

# --- debugging symbols: the dbgsym package holds the program's by its build id ---
build_id=$(readelf -nW "$program" | sed -n 's/.*Build ID: \([0-9a-f]*\).*/\1/p')
[ -n "$build_id" ] || fail "the program has no build id"
grep -q " ./usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug\$" <<<"$(dpkg-deb -c "$dbgsym")" ||
  fail "$(basename "$dbgsym") lacks the symbols of build id $build_id"
echo "ok: hardened as this release's dpkg-buildflags asks; symbols in $(basename "$dbgsym")"

# --- lintian: no error and no warning (each remaining info tag is explained in
# the README) --------------------------------------------------------------------
lintian --fail-on error,warning --info "$deb" "$dbgsym" 2>/dev/null || fail "lintian"
echo "ok: lintian reports no error and no warning"

# --- apt can resolve the dependencies here ---------------------------------------
apt-get install --simulate --no-install-recommends "$deb" >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log"; fail "apt-get install --simulate"; }
grep -q '^Inst corvale-demo ' "$work/apt.log" || { cat "$work/apt.log"; fail "apt would not install it"; }
echo "ok: apt-get install --simulate resolves every dependency"

# --- the packaged program opens its window: the package's own test on a private
# X server -------------------------------------------------------------------------
page_test=$source_dir/debian/tests/window-shows-page
PATH="$work/root/usr/bin:$PATH" /usr/bin/python3 "$source_dir/tests/xserver.py" -- "$page_test" ||
  fail "the unpacked package's program (debian/tests/window-shows-page)"

# --- on CI: install with apt for real, and run the package's test as an
# autopkgtest would on the installed program --------------------------------------
if [ "${CI:-}" = true ] && [ "$(id -u)" -eq 0 ]; then
  # A package that someone installed by hand is reinstalled from this build and
  # left in place; otherwise the machine is left as it was found.
  was_installed=
  if [ "$(dpkg-query -W -f='${Status}' corvale-demo 2>/dev/null)" = "install ok installed" ]; then
    was_installed=1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y --reinstall --no-install-recommends "$deb" >"$work/apt-install.log" 2>&1 ||
    { cat "$work/apt-install.log"; fail "apt-get install"; }
  [ "$(command -v corvale-demo)" = /usr/bin/corvale-demo ] || fail "corvale-demo is not on PATH after installing"
  /usr/bin/python3 "$source_dir/tests/xserver.py" -- "$page_test" || fail "the installed program"
  if [ -z "$was_installed" ]; then
    apt-get purge -y corvale-demo >/dev/null 2>&1 || fail "apt-get purge"
  fi
  echo "ok: installed with apt and started"
else
  echo "note: not on CI as root, so the real apt install was not done (CI=true as root does it)"
fi
