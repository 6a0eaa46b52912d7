#!/usr/bin/env bash
# Bad input does not stop the program: a settings file that is a folder, unreadable or garbage, a
# missing data folder, pictures that are no pictures. Each case starts the program, checks what it
# shows, changes a setting through the menu and closes it; it must run and end normally every time.
. "$(dirname "$0")/lib.sh"
start_display

shipped=$(dirname "$MIRABO_EXE")

settings_folder() { mkdir -p "$SETTINGS"; }
# Root reads every file: as root (as CI runs), the program runs without that power.
settings_unreadable() {
    write_settings mozi=0 iro=1
    chmod 000 "$SETTINGS"
    cp -p "$SETTINGS" "$work/unreadable.ini"
    if [ "$(id -u)" = 0 ]; then RUN_THROUGH=(setpriv --bounding-set -all --inh-caps -all --); fi
}
# Fixed "random" bytes, then lines far longer than any buffer of the program.
settings_garbage() {
    LC_ALL=C awk 'BEGIN { srand(7); for (i = 0; i < 65536; i++) printf "%c", int(rand() * 256) }' > "$SETTINGS"
    {
        printf '\r\n[set]\r\nfile=%s\r\n' "$(printf 'x%.0s' $(seq 5000))"
        printf 'mozi=%s\r\ntimeend=-99999999999999999999\r\n' "$(printf '9%.0s' $(seq 400))"
    } >> "$SETTINGS"
}
# The program alone, without its data beside it.
data_missing() {
    mkdir -p "$work/bare"
    cp "$MIRABO_EXE" "$work/bare/"
    program="$work/bare/mirabo"
}
# The default picture is text.
picture_not_picture() {
    mkdir -p "$work/copy"
    cp -r "$shipped/." "$work/copy/"
    echo "not a picture" > "$work/copy/奥行き.bmp"
    program="$work/copy/mirabo"
}
# The chosen picture is no picture: the default one is shown instead.
file_setting_not_picture() {
    head -c 3000 "$MIRABO_EXE" > "$work/notes.bmp"
    write_settings "file=$(echo "$work/notes.bmp" | tr / '\\')"
}

# case PREPARATION BACKGROUND [unsaved] (picture: the default picture; black: none; unsaved: the
# choice cannot be saved, which a box tells)
run_case() {
    echo "case $1"
    rm -rf "$XDG_CONFIG_HOME/mirabo" && mkdir -p "$XDG_CONFIG_HOME/mirabo"
    program=$MIRABO_EXE
    RUN_THROUGH=()
    "$1"
    start_program "$program"
    wait_window 20
    sleep 1
    screenshot "$1"
    if [ "$2" = picture ]; then
        local differing
        differing=$(differing_from_picture "$1" "$shipped/奥行き.bmp")
        [ "$differing" -lt 5000 ] || fail "$1: $differing pixels differ from the default picture"
    else
        [ "$(brightness "$1")" -lt 20 ] || fail "$1: the background is not black"
    fi
    choose 9 2  # 音あり: a settings write, and a sound that may be missing
    sleep 0.5
    kill -0 "$program_pid" 2>/dev/null || fail "$1: the program ended after a command"
    if [ "${3:-}" = unsaved ]; then
        wait_dialog
        xdotool key Return
        wait_no_dialog
    fi
    if [ "$1" = settings_unreadable ]; then
        cmp -s "$SETTINGS" "$work/unreadable.ini" || fail "$1: the unreadable settings file was replaced"
    fi
    close_window
    wait_exit 10
    [ "$exit_code" = 1 ] || fail "$1: ended with $exit_code, expected 1"
}

run_case settings_folder picture unsaved
run_case settings_unreadable picture unsaved
run_case settings_garbage picture
run_case data_missing black
run_case picture_not_picture black
run_case file_setting_not_picture picture
echo "PASS"
