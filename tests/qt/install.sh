#!/usr/bin/env bash
# The installed program: "cmake --install" lays out the program with its data in one folder, a
# launcher on the PATH, a menu entry and an icon, also under a folder whose name has a space. However
# the program is started (the menu entry's launcher, the program itself, a link to it on the PATH)
# and from whatever folder, it finds its pictures and its tap sound.
. "$(dirname "$0")/lib.sh"

stage="$work/my apps"
"$CMAKE_COMMAND" --install "$MIRABO_BUILD_DIR" --prefix "$stage" > "$work/install.log" ||
    fail "install failed: $(cat "$work/install.log")"
for file in bin/mirabo lib/mirabo/mirabo lib/mirabo/tap.wav lib/mirabo/奥行き.bmp \
    share/applications/mirabo.desktop share/icons/hicolor/128x128/apps/mirabo.png; do
    [ -f "$stage/$file" ] || fail "$file is not installed"
done
[ -x "$stage/bin/mirabo" ] || fail "the launcher cannot be run"
entry="$stage/share/applications/mirabo.desktop"
if command -v desktop-file-validate > /dev/null; then
    desktop-file-validate "$entry" || fail "the menu entry is not valid"
fi
grep -qx 'Name\[ja\]=ミラボ' "$entry" || fail "the menu entry is not named ミラボ in Japanese"
grep -qx 'Name=Mirabo' "$entry" || fail "the menu entry has no Latin name"
grep -qx "Exec=\"$stage/bin/mirabo\"" "$entry" || fail "the menu entry does not start the launcher: $(grep Exec "$entry")"
icon=$(sed -n 's/^Icon=//p' "$entry")
[ "$(identify -format '%m %wx%h' "$icon")" = "PNG 128x128" ] || fail "the menu entry's icon $icon is no 128 x 128 PNG"

start_display
sink="$work/played.raw"
printf 'pcm.!default { type file slave.pcm "null" file "%s" format "raw" }\n' "$sink" > "$HOME/.asoundrc"
ln -s "$stage/lib/mirabo/mirabo" "$work/bin/mirabo-link"
cd /

# started_plays_tap WAY COMMAND...: started that way from the root folder, the program shows the
# default picture and plays the tap.
started_plays_tap() {
    local way=$1
    shift
    rm -f "$sink"
    write_settings oto=1 timerand=0 timeend=8
    "$@" > "$work/program.log" 2>&1 &
    program_pid=$!
    started_ms=$(date +%s%3N)
    wait_window 20
    sleep 1.5
    [ "$(stat -c %s "$sink" 2>/dev/null || echo 0)" -gt 0 ] || fail "no tap sound when started by $way"
    screenshot installed
    differing=$(differing_from_picture installed "$stage/lib/mirabo/奥行き.bmp")
    [ "$differing" -lt 5000 ] || fail "started by $way, $differing pixels differ from the default picture"
    close_window
    wait_exit 10
    [ "$exit_code" = 1 ] || fail "started by $way, ended with $exit_code, expected 1"
}

# The menu entry's command, as a desktop runs it (its quoting is the shell's for these characters).
eval "menu_command=($(sed -n 's/^Exec=//p' "$entry"))"
started_plays_tap "the menu entry" "${menu_command[@]}"
started_plays_tap "the program itself" "$stage/lib/mirabo/mirabo"
started_plays_tap "a link on the PATH" mirabo-link
echo "PASS"
