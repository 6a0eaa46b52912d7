#!/usr/bin/env bash
# The desktop program on Wayland (Qt's own Wayland backend under weston's headless compositor, with
# its desktop shell and panel): the window is fitted to the space the desktop leaves (maximized) and
# shows the whole picture; a circle, a hiragana and a cross show in their colour with no see-through
# pixel; at a desktop scale of 2 the program draws in the screen's own pixels, not doubled ones.
. "$(dirname "$0")/lib.sh"
if ! command -v weston > /dev/null || ! command -v weston-screenshooter > /dev/null; then
    skip "weston is not installed"
fi
unset DISPLAY

# A picture the program stretches over its client area: dark blue inside a cyan frame (colours the window's own frame and icon lack), so that the
# screenshot shows where the client area lies. The desktop behind is magenta: any of it inside the
# client area is desktop showing through the window.
convert -size 200x150 'xc:#204060' -bordercolor '#00FFFF' -border 4 "BMP3:$work/frame.bmp"
printf '[shell]\nbackground-color=0xffff00ff\npanel-position=top\n[core]\nidle-time=0\n' > "$work/weston.ini"
weston_pid=""
stop_weston() {
    if [ -n "$weston_pid" ]; then kill "$weston_pid" 2>/dev/null || true; fi
    weston_pid=""
}
trap 'stop_weston; cleanup' EXIT

# start_weston SCALE: a 1024 x 768 desktop (times SCALE in screen pixels) on a private socket.
start_weston() {
    stop_weston
    export WAYLAND_DISPLAY="wayland-mirabo-$$"
    weston --backend=headless-backend.so --use-pixman --debug --config="$work/weston.ini" \
        --socket="$WAYLAND_DISPLAY" --width=1024 --height=768 --scale="$1" > "$work/weston.log" 2>&1 &
    weston_pid=$!
    for _ in $(seq 100); do
        if [ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ]; then break; fi
        sleep 0.05
    done
    [ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ] || fail "weston did not start: $(cat "$work/weston.log")"
    scale=$1
    # The space a maximized window gets is known once the panel shows; before, it is the whole output.
    for _ in $(seq 50); do
        mkdir -p "$work/shots"
        rm -f "$work/shots/"*
        if (cd "$work/shots" && weston-screenshooter 2> /dev/null) &&
            [ "$(convert "$work/shots/"*.png -format '%[hex:p{1,1}]' info:)" != FF00FF ]; then
            return 0
        fi
        sleep 0.1
    done
    fail "weston's panel did not show"
}

# wayland_shot NAME: the whole output, in screen pixels.
wayland_shot() {
    mkdir -p "$work/shots"
    rm -f "$work/shots/"*
    (cd "$work/shots" && weston-screenshooter) || fail "no screenshot: $(tail -3 "$work/weston.log")"
    mv "$work/shots/"*.png "$work/$1.png"
}

# run_item NAME MOZI: starts the program showing that kind of item in red, every 0.2 s, on the framed
# picture; waits for it to draw, then takes a screenshot and cuts out the client area as NAME-client;
# sets red to the red pixels in it.
run_item() {
    write_settings "mozi=$2" iro=1 iroset=0 mode=0 timerand=0 timeend=8 mozidai=1 \
        "file=$(echo "$work/frame.bmp" | tr / '\\')"
    QT_QPA_PLATFORM=wayland "$MIRABO_EXE" > "$work/program.log" 2>&1 &
    program_pid=$!
    sleep 3
    kill -0 "$program_pid" 2>/dev/null || fail "$1: the program ended"
    wayland_shot "$1"
    kill "$program_pid"
    wait "$program_pid" 2>/dev/null || true
    program_pid=""
    read -r width height left top < <(colour_box "$1" '#00FFFF')
    convert "$work/$1.png" -crop "${width}x${height}+${left}+${top}" +repage "$work/$1-client.png"
    [ "$(count_colour "$1-client" '#FF00FF')" = 0 ] ||
        fail "$1: $(count_colour "$1-client" '#FF00FF') pixels of the window are see-through"
    red=$(count_colour "$1-client" '#FF0000')
    echo "$1 at scale $scale: $red red pixels"
}

# The client area, from the framed picture: it must fill the output below the panel but for the
# window's own frame, and lie wholly on it.
expect_fitted() {
    local width height left top output_width output_height
    read -r width height left top < <(colour_box "$1" '#00FFFF')
    read -r output_width output_height < <(identify -format '%w %h\n' "$work/$1.png")
    echo "$1: client area ${width}x${height} at $left,$top on a ${output_width}x${output_height} output"
    [ $((left + width)) -le "$output_width" ] && [ $((top + height)) -le "$output_height" ] ||
        fail "$1: the window runs off the output"
    [ "$top" -ge $((32 * scale)) ] || fail "$1: the window lies under the panel (top $top)"
    # All four sides of the picture's frame show: none of it lies beyond the output.
    local side strip
    for side in north south east west; do
        case $side in north | south) strip="${width}x1" ;; *) strip="1x${height}" ;; esac
        convert "$work/$1-client.png" -gravity "$side" -crop "$strip+0+0" +repage "$work/edge.png"
        [ "$(count_colour edge '#00FFFF')" -ge $((${strip/x/*} * 9 / 10)) ] ||
            fail "$1: the $side side of the picture is cut off"
    done
    [ "$width" -ge $((output_width - 20 * scale)) ] && [ "$height" -ge $((output_height - 90 * scale)) ] ||
        fail "$1: the window does not fill the space the desktop gives it"
}

start_weston 1
run_item circle 0
expect_fitted circle
[ "$red" -gt 900 ] && [ "$red" -lt 1400 ] || fail "the circle has $red red pixels, expected about 1260"
run_item hiragana 1
[ "$red" -gt 100 ] || fail "the hiragana has $red red pixels"
run_item cross 4
read -r width height _ _ < <(colour_box cross-client '#FF0000')
[ "$width" -gt 900 ] && [ "$height" -gt 600 ] || fail "the cross spans ${width}x${height}, not the window"
# Two lines 2 pixels wide; earlier crosses left behind would add theirs.
[ "$red" -le $((2 * (width + height))) ] || fail "$red red pixels: more than one cross shows"

# At scale 2 a circle drawn in screen pixels has edges a pixel fine: most of its rows are not in equal
# pairs, as Qt's doubling of a half-size drawing leaves them all.
start_weston 2
run_item circle-scaled 0
expect_fitted circle-scaled
[ "$red" -gt 3600 ] && [ "$red" -lt 5600 ] || fail "the circle at scale 2 has $red red pixels, expected about 5000"
rows=$(convert "$work/circle-scaled-client.png" -fill black +opaque '#FF0000' -fill white -opaque '#FF0000' -trim \
    +repage -scale '1x!' -depth 16 -compress none pgm:- | tail -n +4 | tr -s ' \n' '\n' | grep .)
paired=$(awk 'NR % 2 == 0 && $1 == previous { n++ } { previous = $1 } END { print n + 0 }' <<< "$rows")
total=$(wc -l <<< "$rows")
echo "circle at scale 2: $paired of $((total / 2)) row pairs alike"
[ $((paired * 4)) -lt $((total / 2 * 3)) ] || fail "the circle at scale 2 is drawn at half resolution and doubled"
run_item cross-scaled 4
echo "PASS"
