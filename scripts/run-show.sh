#!/usr/bin/env bash
# Starts the program as a finished saver on the demo show: a saver named DorixDemo beside its settings,
# showing the demo pictures with captions and music. A key or the mouse ends it.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
demo="$build/demo"
if [ -z "${DISPLAY:-}" ]; then
  echo "make run needs a display (set DISPLAY, or run it under xvfb-run)" >&2
  exit 1
fi
# The saver is the program under another name; a hard link keeps that name.
ln -f "$build/dorixsaver" "$demo/DorixDemo" 2>/dev/null || cp -f "$build/dorixsaver" "$demo/DorixDemo"
for module in mpegdll.dll PASSWORD.CPL MPR.DLL t1.jpg t2.jpg; do
  [ -e "$build/$module" ] && ln -sf "$build/$module" "$demo/$module"
done
{
  echo "[Set]"
  echo "ImageInterval=3"
  echo "RandomImage=0"
  echo "EffectSpeed=3"
  echo "AllowReverseTransition=1"
  echo "StetchImage=0"
  echo "[Caption]"
  echo "Position=3"
  echo "IncludeAdditionalText=1"
  echo "AddtionalText=\"Demo show: \""
  echo "FontName=DejaVu Sans"
  echo "FontSize=18"
  echo "FontBold=1"
  echo "[Pictures]"
  for p in Sunset.jpg Lagoon.jpg Meadow.gif Dusk.bmp; do echo "$demo/$p=1"; done
  echo "[Music]"
  echo "$demo/Tune.mid=1"
} > "$demo/DorixDemo.002"
exec "$demo/DorixDemo" /s
