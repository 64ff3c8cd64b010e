#!/usr/bin/env bash
# Renders the icon's PNG sizes from quorvelle.svg (ImageMagick). The PNGs are
# committed, so the build itself needs no SVG renderer.
set -euo pipefail
cd "$(dirname "$0")"
for size in 32 48 256; do
  convert -background none -density $((96 * size / 32)) quorvelle.svg -resize ${size}x${size} \
    -define png:exclude-chunks=date,time -strip "quorvelle-${size}.png"
done
