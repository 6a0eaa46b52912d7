#!/usr/bin/env bash
# Modal loops: the program keeps ticking behind an open menu, a message box and the file dialog, as
# on Windows; the file dialog opens at the last picture, returns the chosen file in the program's own
# path form (Shift-JIS, '\') and leaves the path as it was when cancelled.
. "$(dirname "$0")/lib.sh"
start_display
folder=$(dirname "$MIRABO_EXE")

# expect_ticking WHAT: the title clock goes on while something modal is open.
expect_ticking() {
    local first
    first=$(title_seconds)
    poll 5 clock_past "$first" || fail "the program stood still behind the $1"
}

# The settings file's "file" as the program wrote it, in UTF-8 with '/' for reading here.
file_setting() { setting file | iconv -f CP932 -t UTF-8 | tr '\\' /; }

start_program
wait_window 20

open_menu
expect_ticking "popup menu"
xdotool key Escape
wait_popups 0

# 迷路モード → １０×１０: its message box is open while the ticks already draw the maze.
choose 8 1
wait_dialog
expect_ticking "message box"
screenshot maze
[ "$(count_colour maze '#00FF00')" -gt 1000 ] || fail "no maze drawn behind the message box"
xdotool key Return
wait_no_dialog
open_menu  # one item while the maze runs: 元に戻る
xdotool key Down Return
wait_popups 0

# 背景 → 上下 loads a picture beside the program; the file dialog then starts from it.
core_form() { echo "$1" | tr / '\\' | iconv -f UTF-8 -t CP932; }
choose 2 6
wait_for_setting file "$(core_form "$folder/奥行き.bmp")"
choose 2 1  # 背景 → BMPファイルを読み込みます
wait_dialog
[ "$(xdotool getwindowname "$dialog")" = "ファイルを開く" ] || fail "the dialog is called $(xdotool getwindowname "$dialog")"
expect_ticking "file dialog"
screenshot dialog
xdotool key ctrl+a
xdotool type --delay 50 "白.bmp"
xdotool key Return
wait_no_dialog
wait_for_setting file "$(core_form "$folder/白.bmp")"
white_shown() {
    screenshot white
    [ "$(brightness white)" -gt 900 ]
}
poll 5 white_shown || fail "the chosen white picture is not shown"

# Cancelled, the dialog leaves the path as it was: the same picture is loaded again.
choose 2 1
wait_dialog
xdotool key Escape
wait_no_dialog
# A second of ticks after the dialog: the command has run to its end and written what it writes.
now=$(title_seconds)
poll 5 clock_past "$now" || fail "the program stood still after the cancelled dialog"
[ "$(setting file)" = "$(core_form "$folder/白.bmp")" ] || fail "cancelling changed the path to $(file_setting)"
screenshot cancelled
[ "$(brightness cancelled)" -gt 900 ] || fail "the picture changed on cancelling"

choose 14  # 終了
wait_exit 10
[ "$exit_code" = 1 ] || fail "終了 ended the program with $exit_code"
echo "PASS"
