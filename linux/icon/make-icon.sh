#!/usr/bin/env bash
# Renders the icons' PNG sizes from quorvelle.svg and quorvelle-locked.svg
# (ImageMagick): 8-bit RGBA whatever colours the picture holds, so every size
# keeps its alpha channel. The PNGs are committed, so the build itself needs
# no SVG renderer.
set -euo pipefail
cd "$(dirname "$0")"
for name in quorvelle quorvelle-locked; do
  for size in 16 22 24 32 48 256; do
    convert -background none -density $((96 * size / 32)) "$name.svg" -resize ${size}x${size} \
      -define png:exclude-chunks=date,time -strip "PNG32:$name-${size}.png"
  done
done
