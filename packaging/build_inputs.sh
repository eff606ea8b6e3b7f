#!/usr/bin/env bash
# What a build of the Debian packages is made from, so that a build that the
# package_deb test made can serve the reproducibility test as one of its two:
# - build_inputs.sh stamp: the tracked files as scripts/package copies them (each
#   one's name, mode and contents), the installed packages and their versions (the
#   compiler, Qt, debhelper and the rest of the build's tools), and the variables
#   that dpkg-buildflags reads;
# - build_inputs.sh keep DIR OUT ZONE: keeps the packages in OUT, built in time zone
#   ZONE, in DIR with that stamp and when and where they were built.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)

stamp() {
  (
    cd "$source_dir"
    git ls-files -z | while IFS= read -r -d '' file; do
      [ -e "$file" ] && printf '%s %s %s\n' "$(stat -c %a "$file")" "$(sha256sum <"$file" | cut -d' ' -f1)" "$file"
    done
  )
  # Installed ones only, and not the packages built here, which the package_deb test
  # installs and removes again on CI.
  dpkg-query -W -f='${db:Status-Abbrev} ${Package}:${Architecture} ${Version}\n' |
    awk '$1 == "ii" && $2 !~ /^corvale-demo/ { print $2, $3 }' | sort
  env | grep -E '^(DEB_[A-Z_]*|CFLAGS|CXXFLAGS|CPPFLAGS|LDFLAGS)=' | sort || true
}

case "${1:-}" in
  stamp) stamp ;;
  keep)
    [ $# -eq 4 ] || { echo "usage: build_inputs.sh keep DIR OUT ZONE" >&2; exit 2; }
    dir=$2 out=$3 zone=$4
    rm -rf "$dir"
    mkdir -p "$dir"
    cp "$out"/*.deb "$dir/"
    echo "$zone" >"$dir/zone"
    echo "at $(date -u +%H:%M:%S) UTC, TZ=$zone, in ${TMPDIR:-/tmp}/corvale-package.*" >"$dir/made"
    stamp >"$dir/inputs"
    ;;
  *) echo "usage: build_inputs.sh stamp | keep DIR OUT ZONE" >&2; exit 2 ;;
esac
