#!/usr/bin/env bash
# Installation and desktop integration tests.
#
#   install_test.sh files    BUILD_DIR PROGRAM   cmake --install into a DESTDIR
#   install_test.sh register BUILD_DIR PROGRAM   pomari --register/--unregister
#   install_test.sh deb      BUILD_DIR PROGRAM   cpack -G DEB
#   install_test.sh manpage  BUILD_DIR PROGRAM   the manual page against --help
#
# Everything happens in a temporary folder with its own HOME and XDG
# folders: no file of the user's is read or written.
set -euo pipefail

mode=$1
build=$(cd "$2" && pwd)
program=$3
cmake=${CMAKE_COMMAND:-cmake}
cpack=${CPACK_COMMAND:-cpack}

work=$(mktemp -d "${TMPDIR:-/tmp}/pomari-install-test.XXXXXX")
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
expect_eq() { # WHAT EXPECTED ACTUAL
  [ "$2" = "$3" ] || fail "$1: expected [$2], got [$3]"
}
finish() {
  if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
  fi
  echo "all checks passed"
}

# A clean environment for the program and for xdg-mime: no desktop is
# detected (so xdg-mime takes its generic path unless a case asks for one),
# no display, and every XDG folder inside the work folder.
mkdir -p "$work/home" "$work/data" "$work/config" "$work/state" "$work/cache" \
  "$work/runtime" "$work/system/share"
chmod 700 "$work/runtime"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP \
  DESKTOP_SESSION DESKTOP KDE_FULL_SESSION KDE_SESSION_VERSION GNOME_DESKTOP_SESSION_ID \
  MATE_DESKTOP_SESSION_ID LXQT_SESSION_CONFIG DBUS_SESSION_BUS_ADDRESS XDG_MENU_PREFIX
export HOME=$work/home XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config \
  XDG_STATE_HOME=$work/state XDG_CACHE_HOME=$work/cache XDG_RUNTIME_DIR=$work/runtime \
  XDG_CONFIG_DIRS=$work/system/xdg XDG_DATA_DIRS=$work/system/share:/usr/share
export LC_ALL=C.UTF-8

# What an installation holds below share/, apart from the catalog.
icon_sizes=(16 22 24 32 48 64 128 256)
desktop_files=(
  applications/pomari.desktop
  mime/packages/pomari.xml
  icons/hicolor/scalable/apps/pomari.svg
  icons/hicolor/scalable/mimetypes/application-x-pomari.svg
)
for n in "${icon_sizes[@]}"; do
  desktop_files+=("icons/hicolor/${n}x${n}/apps/pomari.png"
                  "icons/hicolor/${n}x${n}/mimetypes/application-x-pomari.png")
done
catalog_files=(syupomari.txt syusai.txt hukusai.txt sirumono.txt)
# The package's documentation and the software centre's listing.
metainfo=metainfo/org.example.pomari.metainfo.xml
package_files=(doc/pomari/copyright doc/pomari/changelog.gz doc/pomari/catalog-sources.md
               man/man1/pomari.1.gz "$metainfo")

# A real record file: breakfast on 2024-01-05 is パン.
make_record() { # PATH
  printf '{"breakfast": {"20240105": ["パン"]}, "lunch": {}, "dinner": {}}' >"$work/log.json"
  "$program" --import-json "$work/log.json" "$1"
}

# The type xdg-mime finds for a file and the default application it names
# for the record type, as "TYPE DEFAULT".
xdg_answers() { # FILE [XDG_CURRENT_DESKTOP]
  local type default
  type=$(XDG_CURRENT_DESKTOP=${2:-} xdg-mime query filetype "$1" 2>/dev/null || true)
  default=$(XDG_CURRENT_DESKTOP=${2:-} xdg-mime query default application/x-pomari 2>/dev/null \
    || true)
  echo "${type:-none} ${default:-none}"
}

# The desktops whose way of finding a file's type is checked: xdg-mime's
# generic one (File::MimeInfo's mimetype) and, where gio is installed,
# GNOME's.
desktops=("")
command -v gio >/dev/null && desktops+=(GNOME)

# True when a gzip file was made with -9n: best compression, and neither
# a file name nor a time stamp (so the same text always gives the same bytes).
gzip_9n() { # FILE
  local header
  header=$(od -An -tx1 -N10 "$1" | tr -d ' \n')
  # ID 1f8b, deflate 08, flags 00, time 00000000, extra flags 02 (best)
  [[ $header == 1f8b0800000000000203 ]] && gzip -t "$1"
}

# The copyright file, the changelog, the manual page and the listing below
# an installed share/ folder.
check_package_files() { # SHARE
  local share=$1 text report

  # The copyright file: machine-readable, MIT (Expat) for everything, with
  # the licence's text as in LICENSE.
  local copyright=$share/doc/pomari/copyright
  expect_eq "the copyright file's format" \
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" \
    "$(head -n1 "$copyright")"
  for text in 'Upstream-Name: Pomari' 'Files: *' 'License: Expat'; do
    grep -qxF "$text" "$copyright" || fail "the copyright file lacks the line $text"
  done
  grep -qE '^(Upstream-Contact|Source): .+' "$copyright" \
    || fail "the copyright file has no contact or source"
  expect_eq "the copyright file's licence text (against LICENSE)" \
    "$(sed -n '/^Permission is hereby granted/,$p' "$source/LICENSE")" \
    "$(awk '/^License: Expat$/ { text = ""; next } /^ / { text = text $0 "\n" }
            END { printf "%s", text }' "$copyright" | sed -e 's/^ //' -e 's/^\.$//')"
  # The catalog's figures name their source, and the list of sources is there.
  grep -qF '日本食品標準成分表2020年版（八訂）' "$copyright" \
    || fail "the copyright file does not name the food composition tables"
  cmp -s "$source/data/catalog/README.md" "$share/doc/pomari/catalog-sources.md" \
    || fail "doc/pomari/catalog-sources.md is not data/catalog/README.md"

  # The changelog: gzip -9n, a Debian changelog whose newest entry is this
  # version.
  local changelog=$share/doc/pomari/changelog.gz
  gzip_9n "$changelog" || fail "changelog.gz is not compressed with gzip -9n"
  zcat "$changelog" >"$work/changelog"
  expect_eq "the changelog's newest version" "$POMARI_VERSION" \
    "$(dpkg-parsechangelog -l "$work/changelog" -S Version 2>&1)"

  # The manual page: gzip -9n, the one in the source, formatted without a
  # warning.
  local manpage=$share/man/man1/pomari.1.gz
  gzip_9n "$manpage" || fail "pomari.1.gz is not compressed with gzip -9n"
  zcat "$manpage" >"$work/pomari.1"
  cmp -s "$work/pomari.1" "$source/docs/pomari.1" || fail "the installed manual page differs from docs/pomari.1"
  report=$(MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$manpage" 2>&1 >/dev/null) \
    || fail "man could not format pomari.1"
  expect_eq "man's warnings on pomari.1" "" "$report"

  # The listing: valid (without fetching anything), for this version, with
  # the record type.
  local listing=$share/$metainfo
  report=$(appstreamcli validate --no-net "$listing" 2>&1) \
    || fail "appstreamcli validate rejected the listing: $report"
  grep -qF "<release version=\"$POMARI_VERSION\"" "$listing" \
    || fail "the listing has no release entry for $POMARI_VERSION"
  grep -qxF '    <mediatype>application/x-pomari</mediatype>' "$listing" \
    || fail "the listing does not provide the record type"
  grep -qxF '  <launchable type="desktop-id">pomari.desktop</launchable>' "$listing" \
    || fail "the listing does not name the desktop entry"
}

# ---------------------------------------------------------------------------
test_files() {
  local dest=$work/dest share
  DESTDIR=$dest "$cmake" --install "$build" --prefix /usr >"$work/install.log" \
    || { cat "$work/install.log" >&2; fail "cmake --install failed"; finish; }
  share=$dest/usr/share

  # Every file in place, and nothing of ours missing from the list.
  [ -x "$dest/usr/bin/pomari" ] || fail "usr/bin/pomari is missing or not executable"
  [ -f "$dest/usr/$POMARI_WINDOW_MODULE" ] || fail "usr/$POMARI_WINDOW_MODULE is missing"
  local file
  for file in "${desktop_files[@]}"; do
    [ -s "$share/$file" ] || fail "usr/share/$file is missing"
  done
  for file in "${catalog_files[@]}"; do
    [ -s "$share/pomari/catalog/$file" ] || fail "usr/share/pomari/catalog/$file is missing"
  done
  local unexpected
  for file in "${package_files[@]}"; do
    [ -s "$share/$file" ] || fail "usr/share/$file is missing"
  done
  unexpected=$(cd "$dest/usr" && find . -type f | sed 's|^\./||' | sort \
    | grep -vxF -f <(echo bin/pomari; echo "$POMARI_WINDOW_MODULE"; printf 'share/%s\n' "${desktop_files[@]}";
                     printf 'share/%s\n' "${package_files[@]}";
                     printf 'share/pomari/catalog/%s\n' "${catalog_files[@]}") || true)
  expect_eq "files installed beyond the expected ones" "" "$unexpected"

  # Each PNG is an image of the size its folder names, the app icon and the
  # document icon differ, and the SVGs are SVG.
  local n kind
  for n in "${icon_sizes[@]}"; do
    for kind in apps/pomari mimetypes/application-x-pomari; do
      grep -q "^PNG image data, $n x $n," <<<"$(file -b "$share/icons/hicolor/${n}x${n}/$kind.png")" \
        || fail "icons/hicolor/${n}x${n}/$kind.png is not a ${n}x${n} PNG"
    done
    cmp -s "$share/icons/hicolor/${n}x${n}/apps/pomari.png" \
      "$share/icons/hicolor/${n}x${n}/mimetypes/application-x-pomari.png" \
      && fail "the ${n}x${n} app icon and document icon are the same image"
  done
  for file in apps/pomari mimetypes/application-x-pomari; do
    grep -q '<svg' "$share/icons/hicolor/scalable/$file.svg" \
      || fail "icons/hicolor/scalable/$file.svg is not an SVG"
  done

  # The desktop entry: valid, and starting the installed program by name.
  local entry=$share/applications/pomari.desktop report
  report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate failed"
  expect_eq "desktop-file-validate output" "" "$report"
  local key
  for key in 'Type=Application' 'Name=Pomari' 'Exec=pomari %f' 'Icon=pomari' 'Terminal=false' \
    'MimeType=application/x-pomari;' 'Actions=new-log;quick-add;' '[Desktop Action new-log]' \
    'Name[ja]=新しい記録' 'Exec=pomari' '[Desktop Action quick-add]' 'Name[ja]=クイック入力' \
    'Exec=pomari --quick-add'; do
    grep -qxF "$key" "$entry" || fail "the desktop entry lacks the line $key"
  done
  for key in 'Name\[ja\]' 'GenericName' 'GenericName\[ja\]' 'Comment' 'Comment\[ja\]' \
    'Categories'; do
    grep -qE "^$key=.+" "$entry" || fail "the desktop entry has no $key"
  done

  check_package_files "$share"

  # The installed program finds the catalog installed beside it.
  (cd "$work" && "$dest/usr/bin/pomari" --list-catalog >"$work/catalog.txt") \
    || fail "the installed pomari --list-catalog failed"
  grep -qx '主食' "$work/catalog.txt" || fail "the installed catalog lists no 主食"
  # The command line runs without the window; the window's start-up loads
  # its module from beside the program, and reaches the display (which
  # does not answer here).
  local out
  out=$("$dest/usr/bin/pomari" --version) || fail "the installed pomari --version failed"
  expect_eq "the installed pomari --version" "Pomari $POMARI_VERSION" "$out"
  out=$(cd "$work" && "$dest/usr/bin/pomari" --day 2024-01-05 | tail -n1) \
    || fail "the installed pomari --day failed"
  expect_eq "the installed pomari --day's last line" "合計カロリー：0 kcal" "$out"
  out=$(DISPLAY=:4099 "$dest/usr/bin/pomari" 2>&1) && fail "the installed window started on no display"
  grep -qF 'Cannot connect to the display (DISPLAY=:4099' <<<"$out" \
    || fail "the installed window did not reach the display: $out"

  # The installed file type, seen the way a system-wide install is: through
  # XDG_DATA_DIRS, after update-mime-database (which also rejects bad XML).
  update-mime-database "$share/mime" >"$work/mime.log" 2>&1 \
    || { cat "$work/mime.log" >&2; fail "update-mime-database rejected the installed type"; }
  grep -qx 'application/x-pomari:\*\.pmr' "$share/mime/globs" \
    || fail "the installed type does not claim *.pmr"
  grep -q '<comment xml:lang="ja">' "$share/mime/application/x-pomari.xml" \
    || fail "the installed type has no Japanese comment"
  update-desktop-database "$share/applications" \
    || fail "update-desktop-database failed on the installed entry"
  make_record "$work/meals.pmr"
  local desktop
  for desktop in "${desktops[@]}"; do
    expect_eq "xdg-mime with the system install (desktop '${desktop}')" \
      "application/x-pomari pomari.desktop" \
      "$(XDG_DATA_DIRS=$share:/usr/share xdg_answers "$work/meals.pmr" "$desktop")"
  done
  finish
}

# ---------------------------------------------------------------------------
# Registers with the given program, checks what the user's folders hold,
# unregisters and checks that they hold what they held before.
register_round_trip() { # PROGRAM
  local pmr=$work/meals.pmr file out
  [ -f "$pmr" ] || make_record "$pmr"
  local before=absent
  [ -f "$XDG_CONFIG_HOME/mimeapps.list" ] && before=$(cat "$XDG_CONFIG_HOME/mimeapps.list")

  out=$("$1" --register 2>"$work/stderr") || fail "--register failed: $(cat "$work/stderr")"
  for file in "${desktop_files[@]}"; do
    [ -s "$XDG_DATA_HOME/$file" ] || fail "--register did not install $file"
    grep -qxF "installed $XDG_DATA_HOME/$file" <<<"$out" || fail "--register did not report $file"
  done
  [ -s "$XDG_DATA_HOME/mime/globs" ] || fail "--register did not run update-mime-database"
  [ -f "$XDG_DATA_HOME/applications/mimeinfo.cache" ] \
    || fail "--register did not run update-desktop-database"
  # The same files as an installation, but for the program's path.
  if [ -d "$work/dest/usr/share" ]; then
    for file in "${desktop_files[@]}"; do
      [ "$file" = applications/pomari.desktop ] && continue
      cmp -s "$XDG_DATA_HOME/$file" "$work/dest/usr/share/$file" \
        || fail "the registered $file differs from the installed one"
    done
  fi
  local entry=$XDG_DATA_HOME/applications/pomari.desktop report
  report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate failed"
  expect_eq "desktop-file-validate output of the registered entry" "" "$report"
  diff <(grep -v '^Exec=' "$entry") <(grep -v '^Exec=' "$source/res/desktop/pomari.desktop") \
    >/dev/null || fail "the registered entry differs from the shipped one beyond Exec"
  for desktop in "${desktops[@]}"; do
    expect_eq "xdg-mime after --register (desktop '${desktop}')" \
      "application/x-pomari pomari.desktop" "$(xdg_answers "$pmr" "$desktop")"
  done

  out=$("$1" --unregister 2>"$work/stderr") || fail "--unregister failed: $(cat "$work/stderr")"
  for file in "${desktop_files[@]}"; do
    [ -e "$XDG_DATA_HOME/$file" ] && fail "--unregister left $file"
    grep -qxF "removed $XDG_DATA_HOME/$file" <<<"$out" || fail "--unregister did not report $file"
  done
  [ -e "$XDG_DATA_HOME/icons" ] && fail "--unregister left the emptied icon folders"
  local after=absent
  [ -f "$XDG_CONFIG_HOME/mimeapps.list" ] && after=$(cat "$XDG_CONFIG_HOME/mimeapps.list")
  expect_eq "mimeapps.list after --register and --unregister" "$before" "$after"
  # A system-wide installation of the package still answers for itself.
  local answers
  [ -e /usr/share/mime/packages/pomari.xml ] || [ -e /usr/share/applications/pomari.desktop ] \
    && return
  for desktop in "${desktops[@]}"; do
    answers=$(xdg_answers "$pmr" "$desktop")
    case $answers in
      application/x-pomari\ * | *\ pomari.desktop)
        fail "xdg-mime after --unregister (desktop '${desktop}') still answers [$answers]" ;;
    esac
  done
}

test_register() {
  local program_copy

  # 1. From a clean start, twice over: the second round finds the folders
  #    the first one left.
  register_round_trip "$program"
  register_round_trip "$program"
  expect_eq "--unregister with nothing registered" "0" \
    "$("$program" --unregister >/dev/null 2>&1; echo $?)"

  # 2. Registering twice changes nothing the second time.
  "$program" --register >/dev/null 2>&1
  cp "$XDG_CONFIG_HOME/mimeapps.list" "$work/mimeapps.once"
  "$program" --register >/dev/null 2>&1 || fail "a second --register failed"
  cmp -s "$work/mimeapps.once" "$XDG_CONFIG_HOME/mimeapps.list" \
    || fail "a second --register changed mimeapps.list"
  "$program" --unregister >/dev/null 2>&1

  # 3. The user's own mimeapps.list: other lines kept, Pomari put first for
  #    the record type, and after --unregister the file as it was, or with
  #    only Pomari's entry gone when it was there from the start.
  #    Each case: the file | the record type's line after --register |
  #    the file after --unregister ("=" for unchanged)
  local cases=(
    $'[Added Associations]\ntext/plain=gedit.desktop;\n|application/x-pomari=pomari.desktop|='
    $'[Default Applications]\ntext/plain=gedit.desktop\n\n[Added Associations]\nimage/png=eog.desktop;\n|application/x-pomari=pomari.desktop|='
    $'[Default Applications]\napplication/x-pomari=other.desktop;\ntext/plain=gedit.desktop\n|application/x-pomari=pomari.desktop;other.desktop;|='
    $'[Default Applications]\napplication/x-pomari=other.desktop\n|application/x-pomari=pomari.desktop;other.desktop|='
    $'# mine\n[Default Applications]\napplication/x-pomari = other.desktop;pomari.desktop\n|application/x-pomari=pomari.desktop;other.desktop|# mine\n[Default Applications]\napplication/x-pomari=other.desktop\n'
    $'[Default Applications]\napplication/x-pomari=pomari.desktop\n\n[Added Associations]\ntext/plain=gedit.desktop;\n|application/x-pomari=pomari.desktop|[Added Associations]\ntext/plain=gedit.desktop;\n'
  )
  local case content expected after lines line
  for case in "${cases[@]}"; do
    IFS='|' read -r -d '' content expected after <<<"$case" || true
    after=${after%$'\n'}  # the here-string's own newline
    [ "$after" = "=" ] && after=$content
    printf '%s' "$content" >"$XDG_CONFIG_HOME/mimeapps.list"
    "$program" --register >/dev/null 2>&1 || fail "--register failed with mimeapps.list [$content]"
    lines=$(awk '/^\[/ { inside = ($0 == "[Default Applications]") }
                 inside && /^application\/x-pomari=/' "$XDG_CONFIG_HOME/mimeapps.list")
    expect_eq "the record type's default after --register with [$content]" "$expected" "$lines"
    while IFS= read -r line; do
      case $line in '' | application/x-pomari*) continue ;; esac
      grep -qxF -- "$line" "$XDG_CONFIG_HOME/mimeapps.list" \
        || fail "--register dropped the line [$line] of [$content]"
    done <<<"$content"
    expect_eq "xdg-mime's default with [$content]" "pomari.desktop" \
      "$(xdg-mime query default application/x-pomari)"
    "$program" --unregister >/dev/null 2>&1 || fail "--unregister failed with [$content]"
    printf '%s' "$after" >"$work/mimeapps.expected"
    cmp -s "$work/mimeapps.expected" "$XDG_CONFIG_HOME/mimeapps.list" \
      || fail "mimeapps.list after --unregister of [$content]: expected [$after], got [$(cat "$XDG_CONFIG_HOME/mimeapps.list")]"
  done
  rm -f "$XDG_CONFIG_HOME/mimeapps.list"

  # 4. A program in a folder whose name the Exec key must quote.
  program_copy="$work/my apps 100%/pomari"
  mkdir -p "$(dirname "$program_copy")"
  cp "$program" "$program_copy"
  "$program_copy" --register >/dev/null 2>&1 || fail "--register from [$program_copy] failed"
  # The main entry opens a file, the new log action starts the program alone,
  # the quick add action with its option.
  expect_eq "Exec of a program in a folder with a blank and a %" \
    "Exec=\"$work/my apps 100%%/pomari\" %f"$'\n'"Exec=\"$work/my apps 100%%/pomari\""$'\n'"Exec=\"$work/my apps 100%%/pomari\" --quick-add" \
    "$(grep '^Exec=' "$XDG_DATA_HOME/applications/pomari.desktop")"
  local report
  report=$(desktop-file-validate "$XDG_DATA_HOME/applications/pomari.desktop" 2>&1) \
    || fail "desktop-file-validate failed on the quoted Exec"
  expect_eq "desktop-file-validate output of the quoted Exec" "" "$report"
  "$program_copy" --unregister >/dev/null 2>&1

  # 5. Without the database tools: a warning for each, and still success.
  local status
  status=$(PATH=/nonexistent "$program" --register >/dev/null 2>"$work/stderr"; echo $?)
  expect_eq "--register without the database tools" "0" "$status"
  expect_eq "warnings without the database tools" "2" "$(grep -c '^warning: ' "$work/stderr")"
  [ -s "$XDG_DATA_HOME/mime/packages/pomari.xml" ] \
    || fail "--register without the database tools installed nothing"
  "$program" --unregister >/dev/null 2>&1

  # 6. A data folder that cannot be written: status 1, a message naming the
  #    file, and no default application set.
  local blocked=$work/blocked
  touch "$blocked"
  status=$(XDG_DATA_HOME=$blocked/data "$program" --register >/dev/null 2>"$work/stderr"; echo $?)
  expect_eq "--register into an unwritable folder" "1" "$status"
  grep -q "$blocked/data" "$work/stderr" || fail "the failure does not name the folder: $(cat "$work/stderr")"
  [ -e "$XDG_CONFIG_HOME/mimeapps.list" ] && fail "a failed --register set the default"

  # 7. Nothing else on the command line.
  for args in "--register extra.pmr" "--register --unregister"; do
    # shellcheck disable=SC2086
    status=$("$program" $args >/dev/null 2>&1; echo $?)
    expect_eq "pomari $args" "1" "$status"
  done
  finish
}

# ---------------------------------------------------------------------------
test_deb() {
  "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 \
    || { cat "$work/cpack.log" >&2; fail "cpack -G DEB failed"; finish; }
  local debs=("$work/package"/pomari_*.deb)
  [ -f "${debs[0]}" ] || { fail "cpack made no pomari_*.deb"; finish; }
  local deb=${debs[0]} contents file field
  contents=$(dpkg-deb --contents "$deb" | awk '{ print $NF }' | sed 's|^\./||')
  for file in usr/bin/pomari "usr/$POMARI_WINDOW_MODULE" "${desktop_files[@]/#/usr/share/}" \
    "${catalog_files[@]/#/usr/share/pomari/catalog/}"; do
    grep -qxF "$file" <<<"$contents" || fail "the package lacks $file"
  done
  expect_eq "Package" "pomari" "$(dpkg-deb --field "$deb" Package)"
  expect_eq "Version" "$POMARI_VERSION" "$(dpkg-deb --field "$deb" Version)"
  local depends
  depends=$(dpkg-deb --field "$deb" Depends)
  for field in fonts-ipafont-gothic qt6-translations-l10n qt6-qpa-plugins libqt6widgets6 \
    libqt6core6 libc6; do
    grep -qE "(^|, )$field( |,|$)" <<<"$depends" || fail "Depends lacks $field: $depends"
  done
  # A Wayland session runs the window natively when Qt's plugin is there.
  grep -qE "(^|, )qt6-wayland( |,|$)" <<<"$(dpkg-deb --field "$deb" Recommends)" \
    || fail "Recommends lacks qt6-wayland"
  for file in "${package_files[@]/#/usr/share/}"; do
    grep -qxF "$file" <<<"$contents" || fail "the package lacks $file"
  done
  for field in Maintainer Section Description Homepage; do
    [ -n "$(dpkg-deb --field "$deb" "$field")" ] || fail "the package has no $field"
  done
  # The description in English, as Debian's are.
  local description
  description=$(dpkg-deb --field "$deb" Description)
  LC_ALL=C grep -q '[^[:print:][:space:]]' <<<"$description" \
    && fail "the description is not plain English: $description"

  # The files as installed: the documentation, and the program hardened
  # as dpkg-buildflags asks (when the build is) and stripped.
  dpkg-deb -x "$deb" "$work/unpacked"
  check_package_files "$work/unpacked/usr/share"
  local name binary headers dynamic symbols
  for name in bin/pomari "$POMARI_WINDOW_MODULE"; do
    binary=$work/unpacked/usr/$name
    grep -q ', stripped$' <<<"$(file -b "$binary")" || fail "usr/$name is not stripped"
    if [ "${POMARI_HARDENED:-OFF}" = ON ]; then
      headers=$(readelf -lW "$binary")
      dynamic=$(readelf -dW "$binary")
      symbols=$(readelf --dyn-syms -W "$binary")
      grep -q 'GNU_RELRO' <<<"$headers" || fail "usr/$name has no read-only relocations"
      grep -qE '\(FLAGS(_1)?\).*\b(BIND_NOW|NOW)\b' <<<"$dynamic" \
        || fail "usr/$name does not bind now"
      grep -qE '__[a-z]+_chk\b' <<<"$symbols" || fail "usr/$name calls no fortified functions"
      grep -q '__stack_chk_fail' <<<"$symbols" || fail "usr/$name has no stack protector"
    fi
  done

  # Debian's own checker, where installed: no errors; warnings are shown.
  if command -v lintian >/dev/null; then
    local report
    report=$(lintian --no-cfg "$deb" 2>&1) || true
    echo "lintian: ${report:-(nothing to report)}"
    grep -q '^E: ' <<<"$report" && fail "lintian reports errors"
  fi
  finish
}

# ---------------------------------------------------------------------------
# The options pomari --help lists against those the manual page documents
# under OPTIONS: the same names, each taking a value in both or in neither.
# Each becomes one line, such as "-h --help" or "--day VALUE".
# One line per option name, with VALUE after the names that take a value,
# from lines of option names and value words ("-h --help", "--day DATE").
option_names() {
  awk '{ value = ""; for (i = 1; i <= NF; i++) if ($i !~ /^-/) value = " VALUE"
         for (i = 1; i <= NF; i++) if ($i ~ /^-/) print $i value }' | sort
}
help_options() {
  local help
  help=$("$program" --help) || { fail "pomari --help failed"; return; }
  # Option lines start with two blanks and a dash; the description follows
  # after two blanks more.
  sed -n 's/^  \(-[^ ].*\)$/\1/p' <<<"$help" | sed -E 's/  .*//; s/,//g' | option_names
}
manpage_options() { # PAGE
  awk '/^\.SH / { inside = ($2 == "OPTIONS") } inside && tp { print; tp = 0 }
       inside && /^\.TP/ { tp = 1 }' "$1" \
    | sed -E 's/^\.[A-Z]+ //; s/\\f[BIRP]//g; s/"//g; s/\\-/-/g; s/,//g' | option_names
}

test_manpage() {
  local from_help from_page
  from_help=$(help_options)
  from_page=$(manpage_options "$source/docs/pomari.1")
  [ -n "$from_help" ] || fail "found no options in pomari --help"
  expect_eq "options of pomari --help (<) against docs/pomari.1 (>)" "" \
    "$(diff <(echo "$from_help") <(echo "$from_page") | grep '^[<>]' || true)"
  finish
}

source=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
case $mode in
  files) test_files ;;
  register)
    # The installed tree, when present, to compare the registered files with.
    DESTDIR=$work/dest "$cmake" --install "$build" --prefix /usr >/dev/null 2>&1 || true
    test_register
    ;;
  deb) test_deb ;;
  manpage) test_manpage ;;
  *) echo "usage: $0 files|register|deb|manpage BUILD_DIR PROGRAM" >&2; exit 2 ;;
esac
