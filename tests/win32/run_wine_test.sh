#!/usr/bin/env bash
# run_wine_test.sh: cross-builds the Windows program and runs it under Wine on a private X server, in
# one Wine prefix with font smoothing on (the Windows default):
# - a table of system code pages (Japanese 932, Western 1252, and UTF-8 65001 as the worldwide-language
#   option gives the program): the exact running title, two menu labels as drawn, the open-file
#   dialog's title, the reminder's caption and question, and choices that land in the user's
#   mirabo.ini as the same Shift-JIS bytes; every run ends with exit code 1 after 終了; the first
#   also takes over the settings an earlier version left in the Windows folder and asks for no web
#   page on exit (the build sets no home page);
# - a program folder Shift-JIS cannot spell: the picture, grammars and help page are found, and a
#   picture chosen in one run is read back and drawn in the next;
# - an item in light blue and in yellow on the default picture: no pixel of any other colour;
# - the keyboard alone: Shift+F10 opens the menu and a choice made there with the keys lands in
#   mirabo.ini; Space in the moving points opens 元に戻る, as a left click does;
# - the installer: silent install, the program started from there, a setting changed, silent
#   uninstall; the program folder and Start-menu entry are gone, the settings file is kept.
# Then it draws the comparison scenes into <work>/scenes for the headless side to check.
# Use: run_wine_test.sh <source folder> <work folder> [build-only]
# build-only: the cross build and packages alone (tools/test.sh does it before the timing-sensitive
# tests run).
# Skipped (tests/skip.sh: exit 77, a failure under MIRABO_REQUIRE_ALL=1) only when the mingw-w64
# compiler or wine64 cannot run here.
# LIMITATIONS: drives the menu blind by its order (Down, Right, Return), so it follows the menu tree.
set -u
source_dir=$(cd "$1" && pwd)
work=$2
mkdir -p "$work"
work=$(cd "$work" && pwd)
rm -rf "$work/scenes"  # pictures of an earlier run must not stand in for this one's
. "$source_dir/tests/skip.sh"
failures=0
log() { printf '%s\n' "$*"; }
fail() {
    log "FAIL: $*"
    failures=$((failures + 1))
}
started=$(date +%s)

# [SECTION] tools
. "$source_dir/tests/win32/wine_tools.sh"
for tool in Xvfb xdotool cmake import python3 makensis iconv; do
    command -v $tool >/dev/null 2>&1 || { log "FAIL: $tool is needed for this test (tools/deps.sh installs it)"; exit 1; }
done

# [SECTION] cross build (its own folder, kept between runs so that only changes are rebuilt)
build="$work/build"
generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$source_dir" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/mingw-w64-x86_64.cmake" >"$work/configure.log" 2>&1 ||
        { cat "$work/configure.log"; log "FAIL: configuring the cross build"; exit 1; }
fi
if ! cmake --build "$build" --target mirabo mirabo_scenes mirabo_utf8 mirabo_probe -j 2 >"$work/build.log" 2>&1; then
    tail -n 40 "$work/build.log"
    log "FAIL: cross-building mirabo.exe, mirabo_utf8.exe, mirabo_probe.exe and mirabo_scenes.exe"
    exit 1
fi
if ! "$source_dir/tools/package-windows.sh" "$build" >"$work/package.log" 2>&1; then
    tail -n 20 "$work/package.log"
    log "FAIL: tools/package-windows.sh (zip and installer)"
    exit 1
fi
setup_file=$(tail -n 1 "$work/package.log")
log "cross build and packages done after $(($(date +%s) - started)) s"
[ "${3:-}" = build-only ] && exit 0

# [SECTION] the Unix locales whose code pages Wine gives its programs (ja_JP: 932, en_US: 1252)
for locale_name in ja_JP en_US; do
    locale -a 2>/dev/null | grep -qix "$locale_name.utf8" && continue
    if [ ! -d "$work/locale/$locale_name.UTF-8" ]; then
        mkdir -p "$work/locale"
        localedef -i $locale_name -f UTF-8 "$work/locale/$locale_name.UTF-8" >/dev/null 2>&1 ||
            { log "FAIL: no $locale_name.UTF-8 locale, and localedef cannot make one (package locales)"; exit 1; }
    fi
    export LOCPATH="$work/locale"
done
use_locale() { export LANG=$1 LC_ALL=$1; }
use_locale ja_JP.UTF-8

# [SECTION] a private X server and one Wine prefix for every run
xvfb_pid=""
cleanup() {
    [ -n "${WINEPREFIX:-}" ] && "$WINESERVER" -k >/dev/null 2>&1
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
}
trap cleanup EXIT
rm -f "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { cat "$work/xvfb.log"; log "FAIL: Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")"

export WINEPREFIX="$work/prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=d"  # no Mono or Gecko installers
rm -rf "$WINEPREFIX"
"$WINE" wineboot -i >"$work/wineboot.log" 2>&1
"$WINESERVER" -w
[ -d "$WINEPREFIX/drive_c/windows" ] || { cat "$work/wineboot.log"; log "FAIL: wineboot made no prefix"; exit 1; }
# Web pages and the help page go to a log instead of a browser; glyphs are smoothed as Windows
# smooths them by default (ClearType).
browser_log="$work/browser.log"
rm -f "$browser_log"
printf '#!/bin/sh\nprintf "%%s\\n" "$*" >> "%s"\n' "$browser_log" >"$work/browser.sh"
chmod +x "$work/browser.sh"
cat >"$work/prefix.reg" <<REG
REGEDIT4

[HKEY_CURRENT_USER\\Software\\Wine\\WineBrowser]
"Browsers"="$work/browser.sh"

[HKEY_LOCAL_MACHINE\\Software\\Classes\\.html]
@="htmlfile"

[HKEY_CURRENT_USER\\Control Panel\\Desktop]
"FontSmoothing"="2"
"FontSmoothingType"=dword:00000002
"FontSmoothingOrientation"=dword:00000001
REG
"$WINE" regedit /S "Z:${work//\//\\}\\prefix.reg" >/dev/null 2>&1
"$WINESERVER" -w
# One server for every later start, which saves starting the prefix's services again each time.
"$WINESERVER" -p
log "Wine prefix ready after $(($(date +%s) - started)) s"

# [SECTION] helpers over the program and its windows
users="$WINEPREFIX/drive_c/users"
unix_path() { local p=${1#C:\\}; printf '%s/%s' "$WINEPREFIX/drive_c" "${p//\\//}"; }
sjis() { printf '%s' "$1" | iconv -f UTF-8 -t CP932; }
# place_program <Windows folder> [program]: mirabo.exe (or the named build) with the data beside it,
# as the zip lays them out.
place_program() {
    program_dir=$(unix_path "$1")
    rm -rf "$program_dir"
    mkdir -p "$program_dir"
    cp -r "$source_dir/data/." "$program_dir/"
    cp "$build/platform/win32/${2:-mirabo}.exe" "$program_dir/mirabo.exe"
    cp "$build/platform/win32/mirabo_probe.exe" "$program_dir/"
    cp "$program_dir/表示データ/tmp.kiv" "$program_dir/表示データ/test.kiv"
}
# The user's settings file, where the system's application data folder says.
settings_file=""
find_settings() { settings_file=$(find "$users" -path '*/AppData/Roaming/mirabo/mirabo.ini' 2>/dev/null | head -n 1); }
# Visible X windows of the program: its main window plus one per open menu.
visible_windows() { xdotool search --onlyvisible --classname '^mirabo\.exe$' 2>/dev/null | wc -l; }
wait_windows() {  # wait_windows <count>: until exactly that many are visible (10 s at most)
    for _ in $(seq 100); do [ "$(visible_windows)" -eq "$1" ] && return 0; sleep 0.1; done
    return 1
}
keys() { xdotool key --delay 60 "$@"; }
repeat() { for _ in $(seq "$2"); do printf '%s ' "$1"; done; }
# choose <main item, 1-based> [<submenu item, 1-based>]: right click, walk down, open, choose.
choose() {
    xdotool mousemove --window "$window" 300 300 click 3
    wait_windows 2 || { fail "$case: the popup menu did not open"; return 1; }
    # shellcheck disable=SC2046
    keys $(repeat Down "$1")
    if [ $# -ge 2 ]; then
        keys Right
        wait_windows 3 || { fail "$case: submenu $1 did not open"; return 1; }
        [ "$2" -gt 1 ] && keys $(repeat Down $(($2 - 1)))
    fi
    keys Return
}
# setting_is <key> <value (UTF-8)>: the [set] line in the user's mirabo.ini holds exactly the value's
# Shift-JIS bytes (waiting up to 5 s).
setting_is() {
    local wanted
    wanted=$(sjis "$1=$2") || return 1
    for _ in $(seq 50); do
        find_settings
        [ -n "$settings_file" ] && tr -d '\r' <"$settings_file" | sed -n '/^\[set\]/,/^\[/p' |
            LC_ALL=C grep -qxF -- "$wanted" && return 0
        sleep 0.1
    done
    return 1
}
probe() {  # probe <question>: the probe's answer, asked from the program folder with the run's locale
    (cd "$program_dir" && "$WINE" mirabo_probe.exe "$1" 'answer.txt' >/dev/null 2>&1) &&
        tr -d '\r' <"$program_dir/answer.txt"
}
# The pages handed to the browser, their addresses decoded.
opened_pages() {
    [ -f "$browser_log" ] && python3 -c 'import sys, urllib.parse
for line in open(sys.argv[1], encoding="utf-8"): print(urllib.parse.unquote(line.rstrip("\n")))' "$browser_log"
}
screenshot() { import -window root "$work/$1.png" 2>/dev/null; }
# capture <name>: the program's client area as <work>/<name>.ppm (8 bits a channel)
client_area=""
capture() {
    [ -n "$client_area" ] || client_area=$(probe client) || return 1
    local x y width height
    read -r x y width height <<<"$client_area"
    import -window root -crop "${width}x${height}+$x+$y" +repage -depth 8 "$work/$1.ppm" 2>/dev/null
}
# The mean brightness of a capture, 0 (black) to 100 (white).
brightness() { convert "$work/$1.ppm" -colorspace Gray -format '%[fx:int(100*mean)]' info: 2>/dev/null; }

# start_program <case name>: starts mirabo.exe from the program folder; its menu calls are traced.
start_program() {
    case=$1
    client_area=""
    rm -f "$work/exit_code"
    program_log="$work/$case-program.log"
    (cd "$program_dir" && WINEDEBUG=-all,+menu "$WINE" mirabo.exe >"$program_log" 2>&1
        echo $? >"$work/exit_code") &
    window=""
    for _ in $(seq 300); do
        window=$(xdotool search --onlyvisible --classname '^mirabo\.exe$' 2>/dev/null | head -n 1)
        [ -n "$window" ] && return 0
        sleep 0.1
    done
    fail "$case: the program's window did not appear within 30 s"
    tail -n 20 "$program_log"
    return 1
}
# end_program: 終了 from the menu; the program must end with exit code 1.
end_program() {
    choose 14
    for _ in $(seq 150); do [ -f "$work/exit_code" ] && break; sleep 0.1; done
    if [ ! -f "$work/exit_code" ]; then
        screenshot "$case-still-running"
        fail "$case: the program did not end within 15 s of 終了"
        "$WINESERVER" -k >/dev/null 2>&1
        sleep 1
    else
        [ "$(cat "$work/exit_code")" = 1 ] || fail "$case: exit code $(cat "$work/exit_code"), expected 1"
    fi
}
# The labels of the popup menu as Wine drew them (its menu trace writes UTF-16 as \XXXX escapes).
drawn_menu_labels() {
    sed -n 's/.*trace:menu:draw_menu_item.*Text=L"\([^"]*\)".*/\1/p' "$program_log" |
        python3 -c 'import re, sys
for line in sys.stdin: print(re.sub(r"\\([0-9a-f]{4})", lambda m: chr(int(m.group(1), 16)), line.rstrip("\n")))'
}
running_title='^ミラボ　開始から[0-9]+分[0-9]+秒　[0-9]+　リラックスして丸を眼で追ってください、右クリックでメニューがでます。$'
wait_running_title() {  # the running title comes once a second
    for _ in $(seq 30); do
        title=$(xdotool getwindowname "$window")
        printf '%s' "$title" | grep -qE "$running_title" && return 0
        sleep 0.1
    done
    return 1
}
# choose_grammar [file name]: 速読;記憶;モード. Its open-file dialog starts in the grammar folder, the
# exercise keeps ticking behind it, and the file typed into it (test.kiv) is the grammar kept.
choose_grammar() {
    choose 7 2 || return 1
    local dialog=""
    for _ in $(seq 100); do
        dialog=$(xdotool search --onlyvisible --name '^ＫＩＶファイルを開く$' 2>/dev/null | head -n 1)
        [ -n "$dialog" ] && break
        sleep 0.1
    done
    [ -n "$dialog" ] || { fail "$case: 速読;記憶;モード opened no dialog titled ＫＩＶファイルを開く"; return 1; }
    local before after
    before=$(xdotool getwindowname "$window")
    sleep 1.5
    after=$(xdotool getwindowname "$window")
    [ "$before" != "$after" ] || fail "$case: the title stood still while the dialog was open: $after"
    xdotool type --delay 50 "${1:-test.kiv}"
    keys Return
}

# [SECTION] the system code pages
# Settings left in the Windows folder by an earlier version: the first run reads them, and its first
# change copies them into the user's own file, which alone is written from then on.
old_settings="$WINEPREFIX/drive_c/windows/mirabo.ini"
printf '[set]\r\niro=5\r\n' >"$old_settings"
cp "$old_settings" "$work/old-settings.ini"
# case, Unix locale, the system's code page, the program's build
code_pages=(
    "932 ja_JP.UTF-8 932 mirabo"
    "1252 en_US.UTF-8 1252 mirabo"
    "65001 en_US.UTF-8 65001 mirabo_utf8"
)
for row in "${code_pages[@]}"; do
    read -r name locale_name code_page program <<<"$row"
    use_locale "$locale_name"
    place_program 'C:\mirabo' "$program"
    [ "$program" = mirabo_utf8 ] || [ "$(probe codepage)" = "$code_page" ] ||
        fail "code page $name: Wine gives code page $(probe codepage) under $locale_name"
    # The text font draws Japanese full width (a kanji about twice as wide as "A"), as in a Japanese locale.
    cp "$build/platform/win32/mirabo_scenes.exe" "$program_dir/"
    if (cd "$program_dir" && "$WINE" mirabo_scenes.exe --font font.txt >/dev/null 2>&1); then
        read -r single double < <(sed -n 's/^advance of "A": \([0-9]*\); of one double-byte character: \([0-9]*\).*/\1 \2/p' \
            "$program_dir/font.txt") || true
        font=$(iconv -f CP932 -t UTF-8 "$program_dir/font.txt" | tr '\r\n' '  ')
        [ -n "${single:-}" ] && [ $((2 * double)) -ge $((3 * single)) ] ||
            fail "code page $name: Japanese is drawn half width: $font"
    else
        fail "code page $name: mirabo_scenes.exe --font failed"
    fi
    [ "$name" = 932 ] || rm -f "$settings_file"  # each later run starts without settings
    start_program "code-page-$name" || continue
    wait_running_title && log "$case: title $title" || fail "$case: title $title"

    choose 9 2 && { setting_is oto 1 || fail "$case: 音あり did not write oto=1 to the user's mirabo.ini"; }
    wait_windows 1
    labels=$(drawn_menu_labels)
    for label in 表示時間 終了; do
        printf '%s\n' "$labels" | grep -qxF "$label" || fail "$case: the menu shows no item $label"
    done
    choose 2 4 && { setting_is file 'C:\mirabo\白.bmp' ||
        fail "$case: 白 did not write file=C:\\mirabo\\白.bmp"; }
    wait_windows 1
    choose_grammar && { setting_is bunfilename 'C:\mirabo\表示データ\test.kiv' ||
        fail "$case: the file chosen in the dialog is not the setting bunfilename"; }
    choose 4 2 && { setting_is time 3 || fail "$case: ３分 did not write time=3"; }
    wait_windows 1
    reminder=$(probe reminder)
    if [ "$reminder" = "$(printf 'タイマー\n３分たちました。\n続けますか。')" ]; then
        keys Return  # はい
    else
        fail "$case: the reminder reads: $reminder"
        screenshot "$case-reminder"
    fi
    wait_windows 1
    screenshot "$case"
    end_program
    if [ "$name" = 932 ]; then
        # The build sets no home page: nothing is handed to the browser on exit.
        sleep 1
        [ "$(opened_pages | grep -c '^http')" = 0 ] ||
            fail "$case: asked for a web page on exit: $(opened_pages | grep '^http')"
        setting_is iro 5 || fail "$case: the settings left in the Windows folder (iro=5) were not carried over"
        cmp -s "$old_settings" "$work/old-settings.ini" || fail "$case: the Windows folder's mirabo.ini was changed"
        rm -f "$old_settings"
    fi
    find_settings
    [ -n "$settings_file" ] || fail "$case: no mirabo.ini in the user's application data folder"
done
log "code pages checked after $(($(date +%s) - started)) s"

# [SECTION] the keyboard alone, sent to whichever window has the focus (no window is named)
use_locale ja_JP.UTF-8
place_program 'C:\mirabo'
rm -f "$settings_file"
if start_program keys; then
    wait_running_title || fail "keys: title $title"
    xdotool key shift+F10
    if wait_windows 2; then
        # shellcheck disable=SC2046
        keys $(repeat Down 9) Right  # 音
        wait_windows 3 || fail "keys: the submenu 音 did not open"
        keys Down Return  # 音あり
        setting_is oto 1 || fail "keys: 音あり chosen with the keys did not write oto=1"
    else
        fail "keys: Shift+F10 opened no menu"
    fi
    wait_windows 1
    xdotool key shift+F10
    wait_windows 2 || fail "keys: Shift+F10 opened no menu the second time"
    # shellcheck disable=SC2046
    keys $(repeat Down 10) Return  # 脳と目の緊張をほぐす
    wait_windows 1
    xdotool key space
    wait_windows 2 || fail "keys: Space in the moving points did not open 元に戻る, as a left click does"
    keys Down Return  # 元に戻る
    wait_windows 1
    end_program
fi
log "keys checked after $(($(date +%s) - started)) s"

# [SECTION] clean item edges: light blue and yellow on the default picture, font smoothing on
use_locale en_US.UTF-8
place_program 'C:\mirabo'
rm -f "$settings_file"
if start_program colours; then
    wait_running_title
    choose 7 5  # 四文字熟語
    wait_windows 1
    choose 5 2  # 大きい
    wait_windows 1
    for colour in "5 00ffff light-blue" "3 ffff00 yellow"; do
        read -r item hex colour_name <<<"$colour"
        choose 3 "$item"
        wait_windows 1
        sleep 1
        shots=()
        for shot in 1 2 3; do
            capture "colours-$colour_name-$shot" && shots+=("$work/colours-$colour_name-$shot.ppm")
            sleep 0.9  # the next item stands elsewhere
        done
        result=$(python3 "$source_dir/tests/win32/only_two_colours.py" "$hex" "${shots[@]}") &&
            log "colours: $colour_name: $result" || fail "colours: $colour_name: $result"
    done
    end_program
fi
log "item colours checked after $(($(date +%s) - started)) s"

# [SECTION] the installer
use_locale ja_JP.UTF-8
case=installer
cp "$setup_file" "$WINEPREFIX/drive_c/setup.exe"
rm -f "$settings_file"
installed_dir=$(unix_path 'C:\users')/$(ls "$users" | grep -vx Public | head -n 1)/AppData/Local/Programs/mirabo
start_menu_entry=$(dirname "$installed_dir")/../../Roaming/Microsoft/Windows/Start\ Menu/Programs/ミラボ.lnk
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\mirabo'
(cd "$WINEPREFIX/drive_c" && "$WINE" setup.exe /S >"$work/install.log" 2>&1) || fail "installer: setup.exe /S failed"
if [ -f "$installed_dir/mirabo.exe" ] && [ -f "$installed_dir/はじめにお読みください.html" ]; then
    [ -f "$start_menu_entry" ] || fail "installer: no Start-menu entry ミラボ"
    "$WINE" reg query "$uninstall_key" /v QuietUninstallString >/dev/null 2>&1 ||
        fail "installer: the uninstaller is not listed under $uninstall_key"
    program_dir=$installed_dir
    cp "$build/platform/win32/mirabo_probe.exe" "$program_dir/"
    if start_program installed; then
        wait_running_title || fail "installed: title $title"
        choose 9 2 && { setting_is oto 1 || fail "installed: 音あり did not write oto=1"; }
        wait_windows 1
        end_program
    fi
    rm -f "$program_dir/mirabo_probe.exe"
    find_settings
    kept_settings=$settings_file
    (cd "$installed_dir" && "$WINE" uninstall.exe /S >"$work/uninstall.log" 2>&1) ||
        fail "installer: uninstall.exe /S failed"
    # The uninstaller finishes from a copy of itself after uninstall.exe has returned.
    for _ in $(seq 300); do [ -e "$installed_dir" ] || break; sleep 0.1; done
    [ ! -e "$installed_dir" ] || fail "installer: the program folder is still there: $(ls "$installed_dir" | head -n 3)"
    [ ! -e "$start_menu_entry" ] || fail "installer: the Start-menu entry is still there"
    "$WINE" reg query "$uninstall_key" >/dev/null 2>&1 && fail "installer: $uninstall_key is still there"
    [ -n "$kept_settings" ] && [ -f "$kept_settings" ] || fail "installer: uninstalling removed the settings"
else
    fail "installer: nothing installed in ${installed_dir#"$WINEPREFIX/"}"
    tail -n 5 "$work/install.log"
fi
log "installer checked after $(($(date +%s) - started)) s"

# [SECTION] a program folder that Shift-JIS cannot spell
# In the downloads of a user Zoë, on a Japanese system (932), which cannot spell her name.
use_locale ja_JP.UTF-8
case=zoe
rm -f "$settings_file"
place_program 'C:\users\Zoë\Downloads\mirabo'
if start_program zoe; then
    wait_running_title || fail "zoe: title $title"
    sleep 0.5
    capture zoe-start && [ "$(brightness zoe-start)" -gt 20 ] ||
        fail "zoe: the default picture was not shown (brightness $(brightness zoe-start))"
    choose 2 4
    wait_windows 1
    choose_grammar
    wait_windows 1
    screenshot zoe
    end_program
fi
# The next run reads the picture chosen back and draws it; the help page opens from the folder.
if start_program zoe-again; then
    wait_running_title
    sleep 0.5
    capture zoe-again && [ "$(brightness zoe-again)" -ge 99 ] ||
        fail "zoe-again: the picture chosen last time (白) is not shown (brightness $(brightness zoe-again))"
    choose 13
    help_page='/users/Zoë/Downloads/mirabo/はじめにお読みください.html'
    for _ in $(seq 50); do opened_pages | grep -qF "$help_page" && break; sleep 0.1; done
    opened_pages | grep -qF "$help_page" ||
        fail "zoe-again: the help page was not opened from the program folder: $(opened_pages | tail -n 1)"
    end_program
fi
if setting_is bunfilename '*:\表示データ\test.kiv'; then
    log "zoe: the grammar chosen in the program folder is kept under the folder's stand-in: *:\\表示データ\\test.kiv"
else
    fail "zoe: the grammar chosen in the dialog is not the setting bunfilename"
fi
log "program folder outside Shift-JIS checked after $(($(date +%s) - started)) s"

# [SECTION] scenes for the comparison with the headless backend
scenes="$work/scenes"
rm -rf "$WINEPREFIX/drive_c/scenes"
mkdir -p "$WINEPREFIX/drive_c/scenes"
scenes_dir=$(unix_path 'C:\mirabo')
cp "$build/platform/win32/mirabo_scenes.exe" "$scenes_dir/"
if (cd "$scenes_dir" && "$WINE" mirabo_scenes.exe 'C:\scenes' >"$work/scenes.log" 2>&1); then
    mv "$WINEPREFIX/drive_c/scenes" "$scenes"
    log "scenes drawn: $(wc -l <"$scenes/scenes.txt") ($(($(date +%s) - started)) s); the text font under Wine:"
    iconv -f CP932 -t UTF-8 "$scenes/font.txt" 2>/dev/null | sed 's/^/    /'
else
    cat "$work/scenes.log"
    fail "mirabo_scenes.exe failed"
fi

[ "$failures" -eq 0 ] || { log "$failures check(s) failed; logs and screenshots in $work"; exit 1; }
log "PASS ($(($(date +%s) - started)) s)"
