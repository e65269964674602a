#!/usr/bin/env bash
# Renders telmony's HTML report of the example data in a real browser (Debian's chromium, headless)
# and takes a screenshot of it. Ends with status 1 when the page logs anything to the browser's
# console (a script error, or a fetch that the page's content security policy refuses) or when the
# picture is blank.
#
#   scripts/html_screenshot.sh TELMONY PICTURE.png [ARGUMENT]...
#
# TELMONY is the program, PICTURE.png where the screenshot goes, and the ARGUMENTs are telmony's
# (--format=html is added), run on a copy of examples/, or of the directory DATA names. A run that
# ends with status 1 (a host not reported, which the page says) is rendered as well. The picture of
# the README is made with:
#
#   scripts/html_screenshot.sh build/telmony docs/html-report.png '*' 4.98 --daily --rate-as=campus
#
# WIDTH and HEIGHT set the browser's window (default 1000 x 1400); the page keeps the file
# PICTURE.html beside the picture when KEEP_PAGE=1.
set -euo pipefail

if (($# < 2)); then
  echo "usage: html_screenshot.sh TELMONY PICTURE.png [ARGUMENT]..." >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
telmony=$(realpath "$1")
picture=$(realpath -m "$2")
shift 2
width=${WIDTH:-1000}
height=${HEIGHT:-1400}

browser=$(command -v chromium || true)
python=/usr/bin/python3
if [[ -z $browser ]] || ! "$python" -c 'import PIL' 2>/dev/null; then
  echo "html_screenshot.sh needs the Debian packages chromium and python3-pil:" \
    "scripts/install_deps.sh test installs them" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/data"
cp "${DATA:-$root/examples}"/* "$work/data/"
status=0
(cd "$work/data" && "$telmony" "$@" --format=html >"$work/page.html" 2>"$work/telmony.err") || status=$?
if ((status != 0 && status != 1)); then
  echo "telmony $* --format=html ended with status $status:" >&2
  cat "$work/telmony.err" >&2
  exit 1
fi

# A profile of its own, so that nothing of another run's browser is used or changed; the log of
# the page's console goes to the error stream.
status=0
timeout 120 "$browser" --headless --no-sandbox --disable-gpu --hide-scrollbars --no-first-run \
  --no-default-browser-check --disable-extensions --user-data-dir="$work/profile" \
  --enable-logging=stderr --v=0 --window-size="$width,$height" --screenshot="$work/picture.png" \
  "file://$work/page.html" >"$work/browser.out" 2>"$work/browser.err" </dev/null || status=$?
if ((status != 0)) || [[ ! -s $work/picture.png ]]; then
  echo "chromium ended with status $status and no screenshot; its error stream:" >&2
  tail -20 "$work/browser.err" >&2
  exit 1
fi
if grep -F ':CONSOLE' "$work/browser.err" >"$work/console"; then
  echo "the page logged to the browser's console:" >&2
  cat "$work/console" >&2
  exit 1
fi

# A rendered report has text, tables and bars: many colours, and a good part of the picture is not
# the white of the page.
"$python" - "$work/picture.png" <<'PY'
import sys
from PIL import Image

image = Image.open(sys.argv[1]).convert("RGB")
colours = image.getcolors(maxcolors=1 << 24)
pixels = image.width * image.height
white = sum(count for count, colour in colours if colour == (255, 255, 255))
inked = 1 - white / pixels
if len(colours) < 16 or inked < 0.02:
    sys.exit(f"the screenshot looks blank: {len(colours)} colours, {inked:.1%} of it not white")
print(f"screenshot {image.width}x{image.height}: {len(colours)} colours, {inked:.1%} of it not white")
PY
cp "$work/picture.png" "$picture"
if [[ ${KEEP_PAGE:-0} == 1 ]]; then cp "$work/page.html" "${picture%.png}.html"; fi
