#!/usr/bin/env bash
# The keyboard alone, sent to whatever window has the keyboard focus (no window is picked for the
# keys): the window has the focus once shown; Space moves on to the next item; Shift+F10 opens the
# menu at the centre of the window and a choice made there with the keys is stored; the Menu key
# opens it too; F1 asks the desktop to open the help page; Escape leaves the spiral.
. "$(dirname "$0")/lib.sh"
start_display

SPIRAL_ITEM=11  # 集中と解きほぐし

# wait_items COUNT: until the title (updated once a second) counts that many items.
wait_items() {
    for _ in $(seq 60); do
        if [ "$(title_items)" = "$1" ]; then return 0; fi
        sleep 0.05
    done
    fail "the title counts $(title_items) items, expected $1"
}

write_settings timeend=40000  # STOP: an item stays until it is clicked
start_program
wait_window 20
[ "$(xdotool getwindowfocus)" = "$window" ] || fail "the window does not have the keyboard focus"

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
for _ in $(seq 100); do
    if grep -q 'html' "$work/opened" 2>/dev/null; then break; fi
    sleep 0.05
done
grep -q 'html$' "$work/opened" 2>/dev/null || fail "F1 asked to open nothing like the help page: $(cat "$work/opened" 2>/dev/null)"

xdotool key shift+F10
wait_popups 1
presses Down "$SPIRAL_ITEM"
xdotool key Right
wait_popups 2
xdotool key Return
wait_popups 0
wait_for_setting kuru 1
sleep 0.5
screenshot spiral
xdotool key Escape
sleep 0.5
screenshot back
# The spiral turns on black; the way back shows the background picture again.
[ "$(brightness back)" -gt $(($(brightness spiral) + 50)) ] ||
    fail "Escape did not leave the spiral (brightness $(brightness spiral) before, $(brightness back) after)"
items=$(title_items)
xdotool key space
wait_items $((items + 1))

close_window
wait_exit 10
echo "PASS"
