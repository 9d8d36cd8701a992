#!/usr/bin/env bash
# Draws the window's skin picture, payload/skin.jpg: a flat-coloured landscape under a blue sky,
# 1920x1080, baseline JFIF JPEG, 4:2:0 sampling, no metadata. The picture is committed; run this
# only to redraw it.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-payload/skin.jpg}

convert -size 1920x1080 gradient:'#1c5cc4'-'#a9d8f6' \
  -fill '#fff1b0' -draw 'circle 1490,230 1490,335' \
  -fill '#ffe070' -draw 'circle 1490,230 1490,310' \
  -fill '#ffffff' \
    -draw 'ellipse 330,190 170,42 0,360' -draw 'ellipse 430,165 120,50 0,360' \
    -draw 'ellipse 1020,120 140,34 0,360' -draw 'ellipse 1100,100 90,40 0,360' \
  -fill '#8a6a43' -draw 'polygon 0,700 260,520 520,640 760,470 1010,650 1260,520 1560,690 1920,540 1920,1080 0,1080' \
  -fill '#6f9f3c' -draw 'ellipse 360,1130 980,430 0,360' \
  -fill '#5a8c2e' -draw 'ellipse 1560,1160 940,450 0,360' \
  -fill '#447524' -draw 'ellipse 900,1260 1150,420 0,360' \
  -fill '#2f5a1a' \
    -draw 'polygon 200,900 240,780 280,900' -draw 'polygon 300,920 345,790 390,920' \
    -draw 'polygon 1620,880 1665,750 1710,880' -draw 'polygon 1720,900 1760,790 1800,900' \
  -strip -interlace none -sampling-factor 2x2,1x1,1x1 -quality 96 \
  "jpeg:$out"
