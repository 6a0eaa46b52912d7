# lib.sh: shared steps of the desktop program's tests, sourced by each of them: a private X server,
# a fresh settings folder and home, a stand-in for the desktop's opener that only records what it is
# asked to open, and helpers that drive the program with xdotool and read its screen.
# Expects MIRABO_EXE (the built program) and MIRABO_WM_CLOSE (the close-button stand-in).
# LIMITATIONS: X11 only (Xvfb, no window manager); the screen is 1024 x 768 unless SCREEN says otherwise.
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/../skip.sh"
work=$(mktemp -d /tmp/mirabo-qt-XXXXXX)
xvfb_pid=""
program_pid=""
window=""

cleanup() {
    if [ -n "$program_pid" ]; then
        kill "$program_pid" 2>/dev/null || true
        # The program writes its settings out before it ends: its display stays until then, or Qt
        # aborts on the lost display first.
        for _ in $(seq 40); do
            if ! kill -0 "$program_pid" 2>/dev/null; then break; fi
            sleep 0.05
        done
    fi
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    chmod -R u+rwx "$work" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    if [ -n "$xvfb_pid" ] && ! kill -0 "$xvfb_pid" 2>/dev/null; then
        echo "  (the test's X server $DISPLAY had ended: was it stopped from outside?)" >&2
    fi
    if [ -s "$work/program.log" ]; then sed 's/^/  program said: /' "$work/program.log" >&2; fi
    exit 1
}

# Private settings, home and runtime folders; the desktop's opener replaced by a recorder.
export XDG_CONFIG_HOME="$work/config" HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_CONFIG_HOME/mirabo" "$HOME" "$work/bin"
mkdir -m 700 "$XDG_RUNTIME_DIR"
printf '#!/bin/sh\nprintf "%%s\\n" "$*" >> "%s"\n' "$work/opened" > "$work/bin/xdg-open"
# The opener also notes the GDK_GL it ran with: the program sets one only for GTK inside Qt.
printf 'printf "%%s\\n" "${GDK_GL-(unset)}" >> "%s"\n' "$work/opener_gdk_gl" >> "$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH"
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID BROWSER DEFAULT_BROWSER
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
# Libraries the program uses keep caches to the end; only the program's own faults should count.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
SETTINGS="$XDG_CONFIG_HOME/mirabo/mirabo.ini"

# Starts Xvfb on a free display number and points DISPLAY at it; skips the test without Xvfb.
# XVFB_ARGS: further arguments for it (words).
start_display() {
    if ! command -v Xvfb >/dev/null; then
        skip "Xvfb is not installed"
    fi
    rm -f "$work/display"
    # shellcheck disable=SC2086
    Xvfb -displayfd 3 -screen 0 "${SCREEN:-1024x768x24}" -nolisten tcp -noreset ${XVFB_ARGS:-} 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 200); do
        if [ -s "$work/display" ]; then break; fi
        sleep 0.05
    done
    [ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    export DISPLAY=":$(head -n 1 "$work/display")"
}

# poll SECONDS COMMAND...: runs COMMAND until it succeeds; returns 1 once SECONDS have passed without.
# The caller then checks what it waited for and says what it found.
poll() {
    local deadline=$(($(date +%s%3N) + $1 * 1000))
    shift
    until "$@"; do
        [ "$(date +%s%3N)" -lt "$deadline" ] || return 1
        sleep 0.05
    done
}

# clock_past SECONDS: the title clock shows more than SECONDS.
clock_past() { [ "$(title_seconds)" -gt "$1" ]; }

# write_settings KEY=VALUE...: a settings file with section [set], CR LF lines as the program writes.
write_settings() {
    { printf '[set]\r\n'; for pair in "$@"; do printf '%s\r\n' "$pair"; done; } > "$SETTINGS"
}

setting() { tr -d '\r' < "$SETTINGS" 2>/dev/null | sed -n "s/^$1=//p" | head -n 1; }

# wait_for_setting KEY VALUE
wait_for_setting() {
    for _ in $(seq 100); do
        if [ "$(setting "$1")" = "$2" ]; then return 0; fi
        sleep 0.05
    done
    fail "setting $1 is '$(setting "$1")', expected '$2'"
}

# start_program [EXECUTABLE]: starts it in its own folder, where it finds the tap sound; through the
# command in the array RUN_THROUGH when a test sets one (such as setpriv).
start_program() {
    local exe=${1:-$MIRABO_EXE}
    (cd "$(dirname "$exe")" && exec ${RUN_THROUGH[@]+"${RUN_THROUGH[@]}"} "$exe") > "$work/program.log" 2>&1 &
    program_pid=$!
    started_ms=$(date +%s%3N)
}

# wait_window SECONDS: waits for the main window with its title in the running format; sets window.
wait_window() {
    for _ in $(seq $(($1 * 20))); do
        window=$(xdotool search --name '^ミラボ　開始から' 2>/dev/null | head -n 1 || true)
        if [ -n "$window" ]; then
            echo "the running title showed $(($(date +%s%3N) - started_ms)) ms after the start"
            return 0
        fi
        kill -0 "$program_pid" 2>/dev/null || fail "the program ended before its window showed"
        sleep 0.05
    done
    fail "no window with a running title within $1 s"
}

title() { xdotool getwindowname "$window"; }

# Seconds since the start, as the title tells them ("開始からM分S秒").
title_seconds() {
    local t
    t=$(title)
    [[ "$t" =~ 開始から([0-9]+)分([0-9]+)秒　([0-9]+) ]] || fail "title not in the running format: $t"
    echo $((BASH_REMATCH[1] * 60 + BASH_REMATCH[2]))
}

# Items counted in the title.
title_items() {
    local t
    t=$(title)
    [[ "$t" =~ 開始から[0-9]+分[0-9]+秒　([0-9]+) ]] || fail "title not in the running format: $t"
    echo "${BASH_REMATCH[1]}"
}

# The program's visible windows: popup menus are the override-redirect ones, dialogs say so in
# their window type.
program_windows() { xdotool search --onlyvisible --class mirabo 2>/dev/null || true; }
popups() {
    local w
    for w in $(program_windows); do
        if xwininfo -id "$w" 2>/dev/null | grep -q 'Override Redirect State: yes'; then echo "$w"; fi
    done
}
dialogs() {
    local w
    for w in $(program_windows); do
        if xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q '= _NET_WM_WINDOW_TYPE_DIALOG'; then echo "$w"; fi
    done
}

# wait_popups COUNT: waits until exactly COUNT popup menus are open.
wait_popups() {
    for _ in $(seq 100); do
        if [ "$(popups | wc -l)" -eq "$1" ]; then return 0; fi
        sleep 0.05
    done
    fail "expected $1 open popup menus, found $(popups | wc -l)"
}

# wait_dialog: waits until a dialog (message box, file dialog) is open; sets dialog.
wait_dialog() {
    for _ in $(seq 100); do
        dialog=$(dialogs | head -n 1)
        if [ -n "$dialog" ]; then return 0; fi
        sleep 0.05
    done
    fail "no dialog opened"
}

wait_no_dialog() {
    for _ in $(seq 100); do
        if [ -z "$(dialogs)" ]; then return 0; fi
        sleep 0.05
    done
    fail "the dialog did not close"
}

# presses KEY COUNT
presses() {
    local keys=()
    for _ in $(seq "$2"); do keys+=("$1"); done
    if [ "${#keys[@]}" -gt 0 ]; then xdotool key --delay 40 "${keys[@]}"; fi
}

# point_at X Y: moves the pointer and waits until it is there. (xdotool's own --sync waits for a
# movement, and hangs when the pointer already stands at the spot.)
point_at() {
    xdotool mousemove "$1" "$2"
    for _ in $(seq 100); do
        if [ "$(xdotool getmouselocation | cut -d' ' -f1-2)" = "x:$1 y:$2" ]; then return 0; fi
        sleep 0.02
    done
    fail "the pointer did not reach $1,$2"
}

# Right click in the window; the main menu opens at the pointer.
open_menu() {
    point_at 200 150
    xdotool click 3
    wait_popups 1
}

# choose ITEM [SUBITEM]: picks the ITEM-th entry of the main menu (and the SUBITEM-th of its
# submenu) with the keyboard, as a user without a mouse would.
choose() {
    open_menu
    presses Down "$1"
    if [ $# -ge 2 ]; then
        xdotool key Right
        wait_popups 2
        presses Down $(($2 - 1))
    fi
    xdotool key Return
    wait_popups 0
}

# Presses the close button, as far as the program can tell: a window manager's WM_DELETE_WINDOW.
close_window() { "$MIRABO_WM_CLOSE" "$window"; }

# wait_exit SECONDS: waits for the program to end and sets exit_code (not in a subshell: only this
# shell can wait for its child).
wait_exit() {
    for _ in $(seq $(($1 * 20))); do
        if ! kill -0 "$program_pid" 2>/dev/null; then break; fi
        sleep 0.05
    done
    kill -0 "$program_pid" 2>/dev/null && fail "the program is still running after $1 s"
    exit_code=0
    wait "$program_pid" || exit_code=$?
    program_pid=""
}

# What the program opens on exit: the build's home page (MIRABO_HOME_PAGE) once, or nothing when
# the build sets none. The opener runs on after the program has ended, so this waits a little.
# Web addresses only: a test may have opened the help page before.
expect_home_page_on_exit() {
    local expected=""
    if [ -n "${MIRABO_HOME_PAGE:-}" ]; then expected=$MIRABO_HOME_PAGE; fi
    for _ in $(seq 20); do
        if grep -q '^http' "$work/opened" 2>/dev/null; then break; fi
        sleep 0.05
    done
    sleep 0.5
    local opened
    opened=$(grep '^http' "$work/opened" 2>/dev/null || true)
    [ "$opened" = "$expected" ] || fail "on exit the desktop was asked to open '$opened', expected '$expected'"
}

# expect_help_page_opened PATH: ヘルプ asked the desktop to open that file (the opener gets a file
# address; its percent escapes are undone to compare).
expect_help_page_opened() {
    for _ in $(seq 100); do
        if grep -q 'html' "$work/opened" 2>/dev/null; then break; fi
        sleep 0.05
    done
    local opened
    opened=$(grep html "$work/opened" | head -n 1 | sed 's/%/\\x/g')
    opened=$(printf '%b' "$opened")
    [ "$opened" = "file://$1" ] || fail "ヘルプ opened '$opened', expected the help page $1"
}

# expect_opener_gdk_gl VALUE: the opener ran with GDK_GL as the user had it ("(unset)": not set), not
# with the setting the program makes for GTK inside Qt.
expect_opener_gdk_gl() {
    local seen
    seen=$(head -n 1 "$work/opener_gdk_gl" 2>/dev/null || true)
    [ "$seen" = "$1" ] || fail "the desktop's opener ran with GDK_GL '$seen', expected '$1' as the user had it"
}

# [SECTION] reading the screen
screenshot() { import -window root "$work/$1.png"; }
# count_colour PICTURE COLOUR: pixels of exactly that colour
count_colour() { convert "$work/$1.png" -fill black +opaque "$2" -fill white -opaque "$2" -format '%[fx:round(mean*w*h)]' info:; }
# The bounding box of one colour, as "WIDTH HEIGHT LEFT TOP".
colour_box() { convert "$work/$1.png" -fill black +opaque "$2" -trim -format '%w %h %X %Y\n' info: | tr -d +; }
# differing_from_picture SHOT PICTURE: pixels of the screenshot that differ from the picture file
# stretched over the screen (nearest pixel, as the program stretches).
differing_from_picture() {
    local size
    size=$(identify -format '%wx%h' "$work/$1.png")
    convert "$2" -filter point -resize "$size!" "$work/expected.png"
    compare -metric AE -fuzz 2% "$work/$1.png" "$work/expected.png" null: 2>&1 || true
}
# Mean brightness from 0 to 1000.
brightness() { convert "$work/$1.png" -colorspace gray -format '%[fx:round(mean*1000)]' info:; }
