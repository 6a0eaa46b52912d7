#!/usr/bin/env bash
# The popup menu, used with the keyboard as a user would: "音あり" stores oto=1 and moves the check
# mark, "0.500秒" stores the display time, "ヘルプ" opens the help page beside the program with the
# desktop's program, "終了" ends the program with exit code 1. The program lies in a folder with a
# Japanese name, which its own path and the help page's must survive.
. "$(dirname "$0")/lib.sh"
start_display

MAIN_ITEMS=14
SOUND_ITEM=9  # 表示時間, 背景, 色, タイマー, 大きさ, 表示法, 表示モード, 迷路モード, 音, ...

# marks_read SUBMENU: reads the brightness of both check columns into first and second; true once
# they differ (the submenu draws itself some time after it is mapped).
marks_read() {
    import -window "$1" "$work/submenu.png"
    local height
    height=$(identify -format '%h' "$work/submenu.png")
    first=$(convert "$work/submenu.png" -crop "28x$((height / 2))+0+0" -colorspace gray -format '%[fx:round(mean*1000)]' info:)
    second=$(convert "$work/submenu.png" -crop "28x$((height / 2))+0+$((height / 2))" -colorspace gray -format '%[fx:round(mean*1000)]' info:)
    [ "$first" != "$second" ]
}

# Which item of the submenu "音" carries the check mark: "first" (音なし) or "second" (音あり). The
# submenu is opened by pointing at "音", so no item of it is highlighted, and the mark is found as
# the darker of the two check columns.
sound_mark() {
    open_menu
    local main x y
    main=$(popups)
    eval "$(xdotool getwindowgeometry --shell "$main")"
    x=$((X + 40))
    y=$((Y + (2 * SOUND_ITEM - 1) * HEIGHT / (2 * MAIN_ITEMS)))
    point_at "$x" "$y"
    wait_popups 2
    local sub
    sub=$(popups | grep -vx "$main")
    poll 5 marks_read "$sub" || fail "the submenu showed no check mark"
    xdotool key Escape Escape
    wait_popups 0
    if [ "$first" -lt "$second" ]; then echo first; else echo second; fi
}

folder="$work/プログラム"
mkdir -p "$folder"
cp -r "$(dirname "$MIRABO_EXE")/." "$folder/"
help_page="$folder/はじめにお読みください.html"
[ -f "$help_page" ] || echo "<html><body>help</body></html>" > "$help_page"
start_program "$folder/mirabo"
wait_window 20

[ "$(sound_mark)" = first ] || fail "without settings the mark is not on 音なし"
choose "$SOUND_ITEM" 2
wait_for_setting oto 1
[ "$(sound_mark)" = second ] || fail "after 音あり the mark did not move to it"

choose 1 8  # 表示時間 → マウスで追うと進む, ランダム, ランダム f/1ゆらぎ, STOP, 0.800秒, 0.700秒, 0.600秒, 0.500秒
wait_for_setting timeend 20
wait_for_setting timerand 0
kill -0 "$program_pid" || fail "the program ended after the commands"

choose 13  # ヘルプ
expect_help_page_opened "$help_page"
expect_opener_gdk_gl "(unset)"

choose "$MAIN_ITEMS"  # 終了
wait_exit 10
[ "$exit_code" = 1 ] || fail "終了 ended the program with $exit_code, expected 1"
expect_home_page_on_exit
echo "PASS"
