#!/usr/bin/env bash
# The desktop window: it shows with its running title and clock, covers the screen in screen pixels
# (even when the desktop asks Qt to scale), carries the program's icon, shows the background picture
# with an item on it, repaints from the background when the window system shows it anew, and the
# close button ends the program; all of it with pixels shared with the X server, also where Qt scales
# the window, and through Qt's backing store where the server has no MIT-SHM (a remote display).
. "$(dirname "$0")/lib.sh"

# The window's pixels: with the X server's shared memory (MIT-SHM), the program shows its drawing
# from memory it shares with the server (a memfd of its own); without, through Qt's backing store.
shares_pixels() { grep -q 'memfd:mirabo-window' "/proc/$program_pid/maps"; }

# check_window CASE XVFB_ARGS SHARED: the window's promises on a display of its own; SHARED says
# whether the program should share its pixels with the server there (yes or no).
check_window() {
    XVFB_ARGS=$2 start_display
    # As ssh's forwarding reaches a display: through a network socket.
    if [ -n "${TCP_DISPLAY:-}" ]; then export DISPLAY="127.0.0.1$DISPLAY"; fi
    # A red circle held at one of the four points until a click: easy to find and to locate.
    write_settings mozi=0 iro=1 iroset=0 mode=0 timerand=0 timeend=40000 mozidai=1
    start_program
    wait_window 20
    if shares_pixels; then shared=yes; else shared=no; fi
    [ "$shared" = "$3" ] || fail "$1: the program shares its pixels with the X server: $shared, expected $3"

    geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')
    [ "$geometry" = 1024x768 ] || fail "$1: window is $geometry, expected the whole screen 1024x768 in screen pixels"
    # The whole answer read first: grep -q would leave xprop writing to a closed pipe.
    has_icon() { [[ "$(xprop -id "$window" _NET_WM_ICON)" == *"Icon (128 x 128)"* ]]; }
    poll 5 has_icon || fail "$1: the window offers the desktop no icon of the program (128 x 128)"

    first=$(title_seconds)
    poll 5 clock_past "$first" || fail "$1: the title clock stood still at $first s"

    # The item: a circle of radius 1024 / 50 = 20 pixels centred on a point at a sixth of the width and
    # of the height from two edges.
    screenshot running
    picture="$(dirname "$MIRABO_EXE")/奥行き.bmp"
    differing=$(differing_from_picture running "$picture")
    [ "$differing" -lt 2000 ] || fail "$1: $differing pixels differ from the background picture"
    red=$(count_colour running '#FF0000')
    [ "$red" -gt 1100 ] && [ "$red" -lt 1400 ] || fail "$1: the red circle has $red pixels, expected about 1257"
    read -r width height left top < <(colour_box running '#FF0000')
    centre="$((left + width / 2)),$((top + height / 2))"
    case "$centre" in
        170,128 | 854,128 | 854,640 | 170,640) ;;
        *) fail "$1: circle centred at $centre, not at one of the four points" ;;
    esac

    # Shown anew by the window system, the window is painted from the background alone: the held item
    # goes until a click asks for the next one.
    repainted() {
        screenshot remapped
        [ "$(count_colour remapped '#FF0000')" -eq 0 ] && [ "$(differing_from_picture remapped "$picture")" -lt 100 ]
    }
    xdotool windowunmap --sync "$window"
    xdotool windowmap --sync "$window"
    poll 5 repainted || true
    [ "$(count_colour remapped '#FF0000')" -eq 0 ] || fail "$1: the item survived the repaint"
    differing=$(differing_from_picture remapped "$picture")
    [ "$differing" -lt 100 ] || fail "$1: after the repaint $differing pixels differ from the background picture"
    new_item_shown() {
        screenshot clicked
        [ "$(count_colour clicked '#FF0000')" -gt 1100 ]
    }
    point_at 512 384
    xdotool click 1
    poll 5 new_item_shown || fail "$1: a left click brought no new item"

    close_window
    wait_exit 10
    [ "$exit_code" = 1 ] || fail "$1: closing the window ended the program with $exit_code, expected 1"
    expect_home_page_on_exit
    rm -f "$work/opened"
    kill "$xvfb_pid"
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
}

check_window "shared pixels" "" yes
check_window "no MIT-SHM" "-extension MIT-SHM" no
TCP_DISPLAY=1 check_window "over the network" "-listen tcp" no
QT_SCALE_FACTOR=2 check_window "scaled by Qt" "" yes
echo "PASS"
