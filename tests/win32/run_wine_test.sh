#!/usr/bin/env bash
# run_wine_test.sh: cross-builds the Windows program and runs it under Wine on a private X server:
# the title at start, two settings chosen from the popup menu by keyboard and found in the user's
# mirabo.ini (which took over the settings an earlier version left in the Windows folder), the home
# page asked for on exit, exit code 1 after "終了". Then it draws the comparison scenes into
# <work>/scenes for the headless side to check.
# Use: run_wine_test.sh <source folder> <work folder> [build-only]
# build-only: the cross build alone (tools/test.sh does it before the timing-sensitive tests run).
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
if ! x86_64-w64-mingw32-g++ --version >/dev/null 2>&1; then
    skip "the mingw-w64 compiler x86_64-w64-mingw32-g++ cannot run here"
fi
WINE=$(command -v wine64 || true)
[ -z "$WINE" ] && [ -x /usr/lib/wine/wine64 ] && WINE=/usr/lib/wine/wine64
[ -z "$WINE" ] && WINE=$(command -v wine || true)
WINESERVER=$(command -v wineserver || true)
[ -z "$WINESERVER" ] && [ -x /usr/lib/wine/wineserver ] && WINESERVER=/usr/lib/wine/wineserver
if [ -z "$WINE" ] || [ -z "$WINESERVER" ] || ! "$WINE" --version >/dev/null 2>&1; then
    skip "wine64 cannot run here: $("${WINE:-wine64}" --version 2>&1 | head -n 3)"
fi
export WINELOADER=$WINE
for tool in Xvfb xdotool cmake; do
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
if ! cmake --build "$build" --target mirabo mirabo_scenes -j 2 >"$work/build.log" 2>&1; then
    tail -n 40 "$work/build.log"
    log "FAIL: cross-building mirabo.exe and mirabo_scenes.exe"
    exit 1
fi
log "cross build done after $(($(date +%s) - started)) s"
[ "${3:-}" = build-only ] && exit 0

# [SECTION] Japanese locale, so that Wine's ANSI code page is 932
if ! locale -a 2>/dev/null | grep -qix 'ja_JP.utf8'; then
    if [ ! -d "$work/locale/ja_JP.UTF-8" ]; then
        mkdir -p "$work/locale"
        localedef -i ja_JP -f UTF-8 "$work/locale/ja_JP.UTF-8" >/dev/null 2>&1 ||
            { log "FAIL: no ja_JP.UTF-8 locale, and localedef cannot make one (package locales)"; exit 1; }
    fi
    export LOCPATH="$work/locale"
fi
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8

# [SECTION] a private X server and a fresh Wine prefix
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
# The web page asked for on exit goes to a log instead of a browser.
browser_log="$work/browser.log"
rm -f "$browser_log"
printf '#!/bin/sh\nprintf "%%s\\n" "$*" >> "%s"\n' "$browser_log" >"$work/browser.sh"
chmod +x "$work/browser.sh"
"$WINE" reg add 'HKCU\Software\Wine\WineBrowser' /v Browsers /d "$work/browser.sh" /f >/dev/null 2>&1
log "Wine prefix ready after $(($(date +%s) - started)) s"

# [SECTION] the program folder as the zip lays it out: mirabo.exe with the data beside it
program_dir="$WINEPREFIX/drive_c/mirabo"
mkdir -p "$program_dir"
cp -r "$source_dir/data/." "$program_dir/"
cp "$build/platform/win32/mirabo.exe" "$build/platform/win32/mirabo_scenes.exe" "$program_dir/"
# Settings left in the Windows folder by an earlier version: the program reads them, and its first
# change copies them into the user's own file, which alone is written from then on.
old_settings="$WINEPREFIX/drive_c/windows/mirabo.ini"
printf '[set]\r\niro=5\r\n' >"$old_settings"
cp "$old_settings" "$work/old-settings.ini"
user_settings() { find "$WINEPREFIX/drive_c/users" -path '*/AppData/Roaming/mirabo/mirabo.ini' 2>/dev/null | head -n 1; }

# [SECTION] helpers over the program's windows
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
    wait_windows 2 || { fail "the popup menu did not open"; return 1; }
    # shellcheck disable=SC2046
    keys $(repeat Down "$1")
    if [ $# -ge 2 ]; then
        keys Right
        wait_windows 3 || { fail "submenu $1 did not open"; return 1; }
        [ "$2" -gt 1 ] && keys $(repeat Down $(($2 - 1)))
    fi
    keys Return
}
setting_is() {  # setting_is <key> <value>: the [set] line in the user's mirabo.ini, waiting up to 5 s
    for _ in $(seq 50); do
        settings=$(user_settings)
        [ -n "$settings" ] && iconv -f CP932 -t UTF-8 "$settings" 2>/dev/null | tr -d '\r' |
            sed -n '/^\[set\]/,/^\[/p' | grep -qxF "$1=$2" && return 0
        sleep 0.1
    done
    return 1
}
# 速読;記憶;モード: its open-file dialog starts in the grammar folder, the exercise keeps ticking behind
# it, and the file typed into it is the grammar the program keeps.
open_file_dialog() {
    cp "$program_dir/表示データ/tmp.kiv" "$program_dir/表示データ/test.kiv"
    choose 7 2 || return 1
    local dialog=""
    for _ in $(seq 100); do
        dialog=$(xdotool search --onlyvisible --name '^ＫＩＶファイルを開く$' 2>/dev/null | head -n 1)
        [ -n "$dialog" ] && break
        sleep 0.1
    done
    [ -n "$dialog" ] || { fail "速読;記憶;モード opened no dialog titled ＫＩＶファイルを開く"; return 1; }
    local before after
    before=$(xdotool getwindowname "$window")
    sleep 1.5
    after=$(xdotool getwindowname "$window")
    [ "$before" != "$after" ] || fail "the title stood still while the dialog was open: $after"
    screenshot dialog
    xdotool type --delay 50 test.kiv
    keys Return
    setting_is bunfilename 'C:\mirabo\表示データ\test.kiv' ||
        fail "the file chosen in the dialog is not the setting bunfilename"
}
screenshot() { command -v import >/dev/null 2>&1 && import -window root "$work/$1.png" 2>/dev/null; }

# [SECTION] the program under Wine
rm -f "$work/exit_code"
(cd "$program_dir" && "$WINE" 'C:\mirabo\mirabo.exe' >"$work/program.log" 2>&1; echo $? >"$work/exit_code") &
window=""
for _ in $(seq 300); do
    window=$(xdotool search --onlyvisible --classname '^mirabo\.exe$' 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    sleep 0.1
done
if [ -z "$window" ]; then
    fail "the program's window did not appear within 30 s"
    cat "$work/program.log"
else
    creation_title='ミラボ　リラックスして丸を眼で追ってください、右クリックでメニューがでます。'
    running_title='^ミラボ　開始から[0-9]+分[0-9]+秒　[0-9]+　リラックス'
    title=""
    for _ in $(seq 30); do  # the running title comes once a second
        title=$(xdotool getwindowname "$window")
        printf '%s' "$title" | grep -qE "$running_title" && break
        sleep 0.1
    done
    if printf '%s' "$title" | grep -qE "$running_title"; then
        log "title (running): $title"
    elif [ "$title" = "$creation_title" ]; then
        log "title (creation; the running clock has not shown yet): $title"
    else
        fail "unexpected title: $title"
    fi

    choose 9 2 && { setting_is oto 1 || fail "音あり did not write oto=1 to the user's mirabo.ini"; }
    wait_windows 1
    choose 1 8 && {
        setting_is timeend 20 || fail "0.500秒 did not write timeend=20 to the user's mirabo.ini"
        setting_is timerand 0 || fail "0.500秒 did not write timerand=0 to the user's mirabo.ini"
    }
    wait_windows 1
    open_file_dialog
    wait_windows 1
    screenshot program
    choose 14
fi
for _ in $(seq 150); do [ -f "$work/exit_code" ] && break; sleep 0.1; done
if [ ! -f "$work/exit_code" ]; then
    screenshot still-running
    fail "the program did not end within 15 s of 終了"
    "$WINESERVER" -k >/dev/null 2>&1
    sleep 1
else
    exit_code=$(cat "$work/exit_code")
    [ "$exit_code" = 1 ] || fail "exit code $exit_code, expected 1"
fi
"$WINESERVER" -w
grep -q 'mirabo/index.html$' "$browser_log" 2>/dev/null ||
    fail "the home page (…mirabo/index.html) was not asked for on exit"
settings=$(user_settings)
if [ -n "$settings" ]; then
    log "${settings#"$WINEPREFIX/"}:"
    iconv -f CP932 -t UTF-8 "$settings" 2>/dev/null | tr -d '\r' | sed 's/^/    /'
    setting_is iro 5 || fail "the settings left in the Windows folder (iro=5) were not carried over"
else
    fail "no mirabo.ini in the user's application data folder"
fi
cmp -s "$old_settings" "$work/old-settings.ini" || fail "the Windows folder's mirabo.ini was changed"
log "program checked after $(($(date +%s) - started)) s"

# [SECTION] scenes for the comparison with the headless backend
scenes="$work/scenes"
rm -rf "$WINEPREFIX/drive_c/scenes"
mkdir -p "$WINEPREFIX/drive_c/scenes"
if (cd "$program_dir" && "$WINE" 'C:\mirabo\mirabo_scenes.exe' 'C:\scenes' >"$work/scenes.log" 2>&1); then
    mv "$WINEPREFIX/drive_c/scenes" "$scenes"
    log "scenes drawn: $(wc -l <"$scenes/scenes.txt") ($(($(date +%s) - started)) s); the text font under Wine:"
    iconv -f CP932 -t UTF-8 "$scenes/font.txt" 2>/dev/null | sed 's/^/    /'
else
    cat "$work/scenes.log"
    fail "mirabo_scenes.exe failed"
fi

[ "$failures" -eq 0 ] || { log "$failures check(s) failed; logs and screenshots in $work"; exit 1; }
log "PASS ($(($(date +%s) - started)) s)"
