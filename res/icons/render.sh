#!/usr/bin/env bash
# Regenerates the shipped PNG renders of the Pomari icons and tool bar images
# from their SVG sources. Needs rsvg-convert (Debian: librsvg2-bin).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
icons="$here"
toolbar="$here/../toolbar"

command -v rsvg-convert >/dev/null 2>&1 || {
    echo "render.sh: rsvg-convert not found (install librsvg2-bin)" >&2
    exit 1
}

render() { # render SRC SIZE DEST
    mkdir -p "$(dirname "$3")"
    rsvg-convert --format=png --width="$2" --height="$2" --output="$3" "$1"
}

for n in 16 22 24 32 48 64 128 256; do
    render "$icons/pomari.svg" "$n" "$icons/hicolor/${n}x${n}/apps/pomari.png"
    render "$icons/pomari-document.svg" "$n" \
        "$icons/hicolor/${n}x${n}/mimetypes/application-x-pomari.png"
done

for name in open save input prev next overview; do
    render "$toolbar/$name.svg" 24 "$toolbar/$name.png"
    render "$toolbar/$name.svg" 48 "$toolbar/$name@2x.png"
done
