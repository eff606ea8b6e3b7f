#!/usr/bin/env bash
# Renders the application's SVG icon at hicolor's usual sizes into packaging/icons/,
# after a change to the SVG. Needs rsvg-convert (Debian package librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")"
command -v rsvg-convert >/dev/null || { echo "render_icons.sh: needs rsvg-convert (apt install librsvg2-bin)" >&2; exit 1; }
for size in 16 24 32 48 64 128 256; do
  rsvg-convert --width "$size" --height "$size" org.corvale.Demo.svg --output "icons/$size.png"
done
