#!/usr/bin/env bash
# Takes the pictures of docs/inkscape.md: Inkscape, in a virtual display, with the
# extension's dialog open over tests/data/three-meshes.svg, the middle mesh selected, a
# preset chosen and the live preview on. Needs a built quibmesh (default: build/default)
# and the packages of scripts/setup.sh (inkscape, xvfb, x11-apps, netpbm, xdotool).
#   scripts/inkscape-screenshot.sh [QUIBMESH] [OUTDIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
quibmesh=$(realpath "${1:-$root/build/default/tool/quibmesh}")
outdir=$(realpath "${2:-$root/docs/images}")

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1500x760x24" "$0" "$quibmesh" "$outdir"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$XDG_CONFIG_HOME/inkscape"
"$quibmesh" inkscape install >/dev/null
# The dialog remembers its values in Inkscape's preferences: start it on "Color grid".
cat >"$XDG_CONFIG_HOME/inkscape/preferences.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8" standalone="no"?>
<inkscape xmlns:sodipodi="http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd"
          xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" version="1">
  <group id="extensions" org.quibmesh.mesh.preset="7" org.quibmesh.mesh.seed="3" />
</inkscape>
XML
cp "$root/tests/data/three-meshes.svg" "$work/drawing.svg"

inkscape --with-gui --actions="select-by-id:shape2;org.quibmesh.mesh" "$work/drawing.svg" \
  >"$work/inkscape.log" 2>&1 &
inkscape_pid=$!
window=""
for _ in $(seq 1 60); do
  window=$(xdotool search --name '^Mesh' 2>/dev/null | head -1 || true)
  [ -n "$window" ] && break
  sleep 1
done
if [ -z "$window" ]; then
  kill "$inkscape_pid"
  echo "inkscape-screenshot: the extension's dialog did not open; see $work/inkscape.log" >&2
  exit 1
fi
sleep 2
# Tick "Live preview" (the dialog's bottom-left check box) and let the preview run.
height=$(xdotool getwindowgeometry "$window" | awk '/Geometry/ {split($2, s, "x"); print s[2]}')
width=$(xdotool getwindowgeometry "$window" | awk '/Geometry/ {split($2, s, "x"); print s[1]}')
xdotool mousemove --window "$window" 24 $((height - 58)) click 1
sleep 8
xwd -id "$window" -silent | xwdtopnm 2>/dev/null | pnmtopng >"$outdir/inkscape-dialog.png"
# The canvas beside the dialog, with the previewed mesh in the middle.
xwd -root -silent | xwdtopnm 2>/dev/null | pamcut -left "$width" -top 90 -width 1000 -height 580 |
  pnmtopng >"$outdir/inkscape-preview.png"
kill "$inkscape_pid"
wait "$inkscape_pid" 2>/dev/null || true
echo "wrote $outdir/inkscape-dialog.png and $outdir/inkscape-preview.png"
