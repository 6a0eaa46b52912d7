#!/usr/bin/env bash
# Without a display the program says so in one line and ends with exit code 1, instead of Qt's
# plugin diagnostics and an abort.
. "$(dirname "$0")/lib.sh"

# expect_one_line WHAT ENVIRONMENT...
expect_one_line() {
    local what=$1 output code=0
    shift
    output=$(env -u DISPLAY -u WAYLAND_DISPLAY "$@" "$MIRABO_EXE" 2>&1) || code=$?
    [ "$code" = 1 ] || fail "$what: exit code $code, expected 1"
    [ "$(printf '%s\n' "$output" | wc -l)" = 1 ] || fail "$what: more than one line: $output"
    [[ "$output" == mirabo:*xvfb-run* ]] || fail "$what: unclear message: $output"
    echo "$what: $output"
}

expect_one_line "no DISPLAY"
unused=65000
while [ -e "/tmp/.X11-unix/X$unused" ]; do unused=$((unused + 1)); done
expect_one_line "DISPLAY without a server" DISPLAY=":$unused"
echo "PASS"
