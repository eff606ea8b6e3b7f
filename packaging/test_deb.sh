#!/usr/bin/env bash
# Builds the Debian package from the build, checks it with lintian, proves that
# apt can resolve its dependencies on this machine, and starts the packaged
# program on a private X server to see its window. On CI (a fresh machine that
# is thrown away, as root) it also installs the package with apt for real and
# starts the installed program, then removes the package again.
# Usage: test_deb.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
fail() { echo "FAIL: $*"; exit 1; }
for tool in cpack dpkg-deb dpkg-shlibdeps lintian apt-get Xvfb xdotool xprop import convert; do
  command -v "$tool" >/dev/null || fail "$tool is missing (install it with: scripts/deps test)"
done

work=$(mktemp -d)
xvfb_pid=
cleanup() {
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# --- build -------------------------------------------------------------------
(cd "$build" && cpack -G DEB -B "$work/out") >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack -G DEB"; }
debs=("$work"/out/corvale-demo_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single .deb: ${debs[*]}"
deb=${debs[0]}
echo "built $(basename "$deb") ($(stat -c %s "$deb") bytes)"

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

# --- lintian: no error and no warning (each remaining info tag is explained in
# the README) --------------------------------------------------------------------
lintian --fail-on error,warning --info "$deb" 2>/dev/null || fail "lintian"
echo "ok: lintian reports no error and no warning"

# --- apt can resolve the dependencies here ---------------------------------------
apt-get install --simulate --no-install-recommends "$deb" >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log"; fail "apt-get install --simulate"; }
grep -q '^Inst corvale-demo ' "$work/apt.log" || { cat "$work/apt.log"; fail "apt would not install it"; }
echo "ok: apt-get install --simulate resolves every dependency"

# --- the packaged program opens its window ---------------------------------------
start_display() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || { cat "$work/xvfb.log"; fail "Xvfb did not start"; }
  export DISPLAY=":$(head -n1 "$work/display")"
}

# Starts the program, waits for its window and checks what a user and the
# desktop see: the title, the class that matches the launcher's
# StartupWMClass, and the page's blue top bar.
see_window() {
  local binary=$1 what=$2 app wid
  env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$work/runtime" "$binary" \
    >"$work/app.log" 2>&1 &
  app=$!
  wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^Corvale Demo$') ||
    { kill "$app" 2>/dev/null; cat "$work/app.log"; fail "$what: no window within 20 s"; }
  wid=${wid%%$'\n'*}
  local class
  class=$(xprop -id "$wid" WM_CLASS)
  [[ $class == *'"corvale-demo"'* ]] || { kill "$app"; fail "$what: WM_CLASS is not corvale-demo: $class"; }
  # The top bar and the action button are the theme's primary blue (#1976D2);
  # a window that is mapped may not be painted yet, so look again for a while.
  # (Outputs are read whole before grep: `producer | grep -q` can fail under
  # pipefail when grep stops reading early.)
  local painted= colours
  for _ in $(seq 40); do
    if import -window "$wid" "$work/window.png" 2>/dev/null &&
      colours=$(convert "$work/window.png" -format %c histogram:info:-) &&
      grep -qi '#1976D2' <<<"$colours"; then
      painted=1
      break
    fi
    sleep 0.25
  done
  kill "$app"
  wait "$app" 2>/dev/null || true
  [ -n "$painted" ] || fail "$what: the window shows no primary blue within 10 s: not the page"
  echo "ok: $what opens its window"
}

mkdir -m 700 "$work/runtime"
start_display
dpkg-deb -x "$deb" "$work/root"
see_window "$work/root/usr/bin/corvale-demo" "the unpacked package's program"

# --- on CI: install with apt for real ------------------------------------------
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
  installed=$(command -v corvale-demo) || fail "corvale-demo is not on PATH after installing"
  see_window "$installed" "the installed program ($installed)"
  if [ -z "$was_installed" ]; then
    apt-get purge -y corvale-demo >/dev/null 2>&1 || fail "apt-get purge"
  fi
  echo "ok: installed with apt and started"
else
  echo "note: not on CI as root, so the real apt install was not done (CI=true as root does it)"
fi
