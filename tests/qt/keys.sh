#!/usr/bin/env bash
# The keyboard alone, sent to whatever window has the keyboard focus (no window is picked for the
# keys): the window has the focus once shown; Space moves on to the next item; Shift+F10 opens the
# menu at the centre of the window and a choice made there with the keys is stored; the Menu key
# opens it too; F1 asks the desktop to open the help page; Space in the moving points opens 元に戻る;
# Escape leaves the spiral.
. "$(dirname "$0")/lib.sh"
start_display

POINTS_ITEM=10  # 脳と目の緊張をほぐす
SPIRAL_ITEM=11  # 集中と解きほぐし

items_are() { [ "$(title_items)" = "$1" ]; }
# wait_items COUNT: until the title (updated once a second) counts that many items.
wait_items() { poll 3 items_are "$1" || fail "the title counts $(title_items) items, expected $1"; }

write_settings timerand=0 timeend=40000  # STOP: an item stays until it is clicked
start_program
wait_window 20
[ "$(xdotool getwindowfocus)" = "$window" ] || fail "the window does not have the keyboard focus"

screenshot start
bright=$(brightness start)  # the items over the picture
items=$(title_items)
xdotool key space
wait_items $((items + 1))
xdotool key Return
wait_items $((items + 2))

xdotool key shift+F10
wait_popups 1
eval "$(xdotool getwindowgeometry --shell "$(popups)")"
[ "$X,$Y" = "512,384" ] || fail "Shift+F10 opened the menu at $X,$Y, not at the window's centre 512,384"
presses Down 9  # 音
xdotool key Right
wait_popups 2
xdotool key Down Return
wait_popups 0
wait_for_setting oto 1

xdotool key Menu
wait_popups 1
xdotool key Escape
wait_popups 0

xdotool key F1
help_asked() { grep -q '^file://.*\.html$' "$work/opened" 2>/dev/null; }
poll 5 help_asked || fail "F1 asked to open no help page beside the program: $(cat "$work/opened" 2>/dev/null)"

# In the moving points Space opens the one-item menu 元に戻る, as a left click does, and it stays open.
xdotool key shift+F10
wait_popups 1
presses Down "$POINTS_ITEM"
xdotool key Return
wait_popups 0
wait_for_setting star 1
xdotool key space
wait_popups 1
sleep 0.3
[ "$(popups | wc -l)" -eq 1 ] || fail "the menu Space opened in the moving points closed at once"
xdotool key Down Return
wait_popups 0

xdotool key shift+F10
wait_popups 1
presses Down "$SPIRAL_ITEM"
xdotool key Right
wait_popups 2
xdotool key Return
wait_popups 0
wait_for_setting kuru 1
# The setting is stored before the window shows the spiral: wait for the spiral's dark screen.
darker_than_picture() {
    screenshot spiral
    [ "$(brightness spiral)" -lt $((bright - 50)) ]
}
poll 5 darker_than_picture || fail "the spiral did not show (brightness $(brightness spiral), picture $bright)"
dark=$(brightness spiral)
xdotool key Escape
# The spiral turns on black; the way back shows the background picture again.
brighter_than_spiral() {
    screenshot back
    [ "$(brightness back)" -gt $((dark + 50)) ]
}
poll 5 brighter_than_spiral || fail "Escape did not leave the spiral (brightness $dark before, $(brightness back) after)"
# The way back starts the count again, and the title shows counts once a second: read it once the
# clock has moved on from the way back.
leaving=$(title_seconds)
poll 3 clock_past "$leaving" || fail "the title clock stopped after leaving the spiral"
items=$(title_items)
xdotool key space
wait_items $((items + 1))

close_window
wait_exit 10
echo "PASS"
