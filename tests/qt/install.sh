#!/usr/bin/env bash
# The installed program: "cmake --install" lays out the program with its data in one folder, a
# launcher on the PATH, a menu entry and an icon; started through the launcher from another folder,
# the program finds its pictures and its tap sound.
. "$(dirname "$0")/lib.sh"

stage="$work/stage"
"$CMAKE_COMMAND" --install "$MIRABO_BUILD_DIR" --prefix "$stage" > "$work/install.log" ||
    fail "install failed: $(cat "$work/install.log")"
for file in bin/mirabo lib/mirabo/mirabo lib/mirabo/tap.wav lib/mirabo/奥行き.bmp \
    share/applications/mirabo.desktop share/icons/hicolor/128x128/apps/mirabo.png; do
    [ -f "$stage/$file" ] || fail "$file is not installed"
done
[ -x "$stage/bin/mirabo" ] || fail "the launcher cannot be run"
entry="$stage/share/applications/mirabo.desktop"
grep -qx 'Name=ミラボ' "$entry" || fail "the menu entry is not named ミラボ"
grep -qx "Exec=$stage/bin/mirabo" "$entry" || fail "the menu entry does not start the launcher: $(grep Exec "$entry")"
icon=$(sed -n 's/^Icon=//p' "$entry")
[ "$(identify -format '%m %wx%h' "$icon")" = "PNG 128x128" ] || fail "the menu entry's icon $icon is no 128 x 128 PNG"

start_display
sink="$work/played.raw"
printf 'pcm.!default { type file slave.pcm "null" file "%s" format "raw" }\n' "$sink" > "$HOME/.asoundrc"
write_settings oto=1 timerand=0 timeend=8
cd /
"$stage/bin/mirabo" > "$work/program.log" 2>&1 &
program_pid=$!
started_ms=$(date +%s%3N)
wait_window 20
sleep 1.5
[ "$(stat -c %s "$sink" 2>/dev/null || echo 0)" -gt 0 ] || fail "no tap sound from the installed program"
screenshot installed
differing=$(differing_from_picture installed "$stage/lib/mirabo/奥行き.bmp")
[ "$differing" -lt 5000 ] || fail "$differing pixels differ from the default picture"
close_window
wait_exit 10
[ "$exit_code" = 1 ] || fail "ended with $exit_code, expected 1"
echo "PASS"
