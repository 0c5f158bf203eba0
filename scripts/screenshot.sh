#!/usr/bin/env bash
# Takes docs/screenshot.png: the real program's window (600x360) showing
# today's breakfast, lunch and dinner from a small record file, under a
# virtual X display.
#
# Uses build/bin/pomari at the repository root (configures and builds it
# when missing) and the catalog that ships with it: the program starts in
# an empty temporary folder with a temporary HOME and XDG folders, so no
# catalog or settings of the user are read and none are written.
#
# Usage: bash scripts/screenshot.sh [OUTPUT.png]   (default docs/screenshot.png)
#
# QT_FONT_DPI, when set, is passed on, to look at the windows with a larger
# font (QT_FONT_DPI=144 bash scripts/screenshot.sh /tmp/large.png); the
# main window is then taken at whatever size it opens with.
#
# The other windows, each in a block of its own below:
#   bash scripts/screenshot.sh --overview|--foods|--input|--quick-add [OUTPUT.png]
#   (default docs/overview.png, docs/foods.png, docs/input.png, docs/quickadd.png)
set -euo pipefail

shot=main
case ${1:-} in
  --overview | --foods | --input | --quick-add) shot=${1#--} shot=${shot/-/}; shift ;;
esac

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [ "$shot" = main ]; then output=${1:-$root/docs/screenshot.png}; else output=${1:-$root/docs/$shot.png}; fi
case $output in /*) ;; *) output=$PWD/$output ;; esac
program=$root/build/bin/pomari
width=600
height=360
font_dpi=${QT_FONT_DPI:-}
[ -z "$font_dpi" ] || width='' height=''

# --- what it needs -----------------------------------------------------------
# xvfb-run and xauth for the display, xwininfo to find the window, and
# ImageMagick's import and identify to capture and check it.
need=()
command -v xvfb-run >/dev/null || need+=(xvfb)
command -v xauth >/dev/null || need+=(xauth)
command -v xwininfo >/dev/null || need+=(x11-utils)
{ command -v import && command -v identify; } >/dev/null || need+=(imagemagick)
grep -q IPAPGothic <<<"$(fc-list :lang=ja family 2>/dev/null)" || need+=(fonts-ipafont-gothic)
# The other windows are opened by keys sent from outside.
[ "$shot" = main ] || command -v xdotool >/dev/null || need+=(xdotool)
if [ ${#need[@]} -gt 0 ]; then
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  echo "Installing: ${need[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${need[@]}"
fi

if [ ! -x "$program" ]; then
  echo "Building $program"
  cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$root/build" --target pomari
fi

# --- a clean start -------------------------------------------------------------
work=$(mktemp -d "${TMPDIR:-/tmp}/pomari-screenshot.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/config" "$work/data" "$work/cache" "$work/runtime" "$work/cwd"
chmod 700 "$work/runtime"
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
export XDG_CACHE_HOME=$work/cache XDG_RUNTIME_DIR=$work/runtime
unset QT_QPA_PLATFORM WAYLAND_DISPLAY QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_FONT_DPI \
  QT_STYLE_OVERRIDE
export LANG=C.UTF-8 LC_ALL=C.UTF-8
[ -z "$font_dpi" ] || export QT_FONT_DPI=$font_dpi

# Today's meals, every name a line of the shipped catalog (data/catalog).
today=$(date +%Y%m%d)
cat >"$work/today.json" <<EOF
{
  "breakfast": {"$today": ["ごはん（茶碗1杯）", "納豆（1パック）", "卵焼き（2切れ）", "わかめの味噌汁"]},
  "lunch": {"$today": ["きつねうどん", "いなり寿司（2個）"]},
  "dinner": {"$today": ["ごはん（茶碗1杯）", "さばの味噌煮", "ひじきの煮物", "豚汁"]}
}
EOF
record=$work/cwd/today.pmr
"$program" --import-json "$work/today.json" "$record"
# The file must read back as written; this also shows what the window
# should hold.
(cd "$work/cwd" && "$program" --day today "$record")

# --- the window ----------------------------------------------------------------
# Runs inside the virtual display: starts the program, waits until its
# window is mapped and painted, captures only that window, ends the program.
capture() {
  cd "$work/cwd"
  "$program" "$record" >"$work/program.log" 2>&1 &
  local pid=$! window='' _
  for _ in $(seq 1 200); do
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "screenshot.sh: the program ended before its window showed:" >&2
      cat "$work/program.log" >&2
      return 1
    fi
    # The top-level window of the program's class, at the window's size.
    window=$(xwininfo -root -tree 2>/dev/null \
      | awk -v size="${width}x${height}+" '/"pomari" "Pomari"\)/ && (size == "x+" || index($0, size)) && !found { print $1; found = 1 }')
    if [ -n "$window" ] && grep -q 'Map State: IsViewable' <<<"$(xwininfo -id "$window")"; then
      break
    fi
    window=
    sleep 0.1
  done
  if [ -z "$window" ]; then
    echo "screenshot.sh: no ${width:-main}x${height:-window} window appeared" >&2
    kill "$pid" 2>/dev/null || true
    return 1
  fi
  # Mapped; give the first paint a moment, and take the picture again
  # while it is still a blank (few-colour) window.
  sleep 1.5
  for _ in $(seq 1 10); do
    import -window "$window" "png:$output.tmp"
    [ "$(identify -format '%k' "$output.tmp")" -ge 64 ] && break
    sleep 1
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

# --- --overview: the overview window (集計) instead ----------------------------
# bash scripts/screenshot.sh --overview [OUTPUT.png]   (default docs/overview.png)
# This month's meals up to today (one name the catalog does not know), the
# window opened with Ctrl+M and captured at its first size.
if [ "$shot" = overview ]; then
  month=$(date +%Y%m) day=$(date +%-d)
  meals=("ごはん（茶碗1杯）" "納豆（1パック）" "わかめの味噌汁" "鮭の塩焼き（1切れ）" "ほうれん草のおひたし"
         "グリーンサラダ" "きつねうどん" "さばの味噌煮" "ひじきの煮物" "豚汁" "トースト（6枚切り1枚）"
         "カレーライス")
  complete='"ごはん（茶碗1杯）","鮭の塩焼き（1切れ）","ほうれん草のおひたし","グリーンサラダ","豚汁"'
  partial='"ごはん（茶碗1杯）","さばの味噌煮","ひじきの煮物"'
  lists() { # lists MEAL OFFSET: one list a day but every ninth, one in four ◎, one ○
    local first=1 d i items
    printf '"%s": {' "$1"
    for d in $(seq 1 "$day"); do
      [ $((d % 9)) -eq 4 ] && continue
      items=()
      case $(((d + $2) % 4)) in
        0) items=("$complete") ;;
        1) items=("$partial") ;;
        *) for i in $(seq 0 $(((d + $2) % 3 + 1))); do
             items+=("\"${meals[$(((d * 5 + $2 + i * 3) % ${#meals[@]}))]}\"")
           done ;;
      esac
      [ $first = 1 ] || printf ','
      first=0
      printf '"%s%02d": [%s]' "$month" "$d" "$(IFS=,; echo "${items[*]}")"
    done
    printf '}'
  }
  { echo '{'; lists breakfast 0; echo ','; lists lunch 7; echo ','; lists dinner 2; echo '}'; } >"$work/month.json"
  rm -f "$record"
  "$program" --import-json "$work/month.json" "$record"
  [ -n "$font_dpi" ] || width=780 height=640
  capture() {
    local pid main='' window='' _
    cd "$work/cwd"
    "$program" "$record" >"$work/program.log" 2>&1 &
    pid=$!
    for _ in $(seq 1 200); do
      main=$(xdotool search --onlyvisible --class Pomari 2>/dev/null | head -n 1) && break
      sleep 0.1
    done
    sleep 1
    xdotool windowfocus --sync "$main" key ctrl+m
    for _ in $(seq 1 100); do
      window=$(xdotool search --onlyvisible --class Pomari 2>/dev/null | grep -vx "$main" | head -n 1) \
        && [ -n "$window" ] && break
      sleep 0.1
    done
    if [ -z "$window" ]; then
      echo "screenshot.sh: the overview window did not open" >&2
      kill "$pid" 2>/dev/null || true
      return 1
    fi
    sleep 2
    import -window "$window" "png:$output.tmp"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  }
fi

# --- --foods, --input, --quick-add: a dialog instead ---------------------------
# The food editor and the meal entry dialog opened from 操作 by keyboard, the
# quick add dialog by the option the menu entry's action uses; each captured
# at the size it opens with.
case $shot in
  foods) title='^食品の登録と編集$' keys='alt+m f' options=() ;;
  input) title='^Dialog$' keys='alt+m i' options=() ;;
  quickadd) title='クイック入力$' keys='' options=(--quick-add) ;;
esac
if [ -n "${title:-}" ]; then
  width='' height=''
  capture() {
    cd "$work/cwd"
    "$program" "${options[@]}" "$record" >"$work/program.log" 2>&1 &
    local pid=$! frame dialog
    frame=$(timeout 20 xdotool search --sync --onlyvisible --classname pomari | head -1)
    sleep 1
    [ -z "$keys" ] || xdotool windowfocus --sync "$frame" key $keys
    dialog=$(timeout 20 xdotool search --sync --onlyvisible --name "$title" | head -1)
    sleep 1.5
    import -window "$dialog" "png:$output.tmp"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  }
fi

mkdir -p "$(dirname "$output")"
# xvfb-run is a POSIX sh script, which drops exported bash functions: hand
# the function over as a script of its own.
{
  echo 'set -euo pipefail'
  declare -p work program record output width height
  [ -z "${title:-}" ] || declare -p title keys options
  declare -f capture
  echo capture
} >"$work/capture.sh"
xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96 -nolisten tcp" bash "$work/capture.sh"

size=$(identify -format '%wx%h' "$output.tmp")
# A dialog has the size it opens with; a window must have its fixed size.
if [ -n "$width" ] && [ "$size" != "${width}x${height}" ]; then
  rm -f "$output.tmp"
  echo "screenshot.sh: captured $size, not ${width}x${height}" >&2
  exit 1
fi
mv "$output.tmp" "$output"
echo "Wrote $output ($size)"
