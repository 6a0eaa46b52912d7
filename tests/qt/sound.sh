#!/usr/bin/env bash
# The tap sound through ALSA: with "音あり" every new item plays tap.wav once, whole; with "音なし"
# (the default) nothing is played, and ALSA is not even loaded. ALSA's default device is pointed at a
# file, so every sample the program plays can be counted.
. "$(dirname "$0")/lib.sh"
start_display

sink="$work/played.raw"
cat > "$HOME/.asoundrc" <<ASOUNDRC
pcm.!default { type file slave.pcm "null" file "$sink" format "raw" }
ASOUNDRC
played() { stat -c %s "$sink" 2>/dev/null || echo 0; }
# tap.wav as the device receives it: its samples without the file's header.
tap_bytes=$(($(stat -c %s "$(dirname "$MIRABO_EXE")/tap.wav") - 44))

# The program holds the sound device (here: the file) open while it plays, and lets it go after a
# quiet while, which flushes the file.
device_open() { ls -l "/proc/$program_pid/fd" 2>/dev/null | grep -qF "$sink"; }
played_and_let_go() { [ "$(played)" -ge "$1" ] && ! device_open; }

# wait_for_played BYTES: waits until that much has been played and the device let go, so that no
# more can come.
wait_for_played() {
    poll 10 played_and_let_go "$1" || true
    [ "$(played)" = "$1" ] || fail "played $(played) bytes, expected $1 ($(($1 / tap_bytes)) taps)"
    if device_open; then fail "the sound device is still held"; fi
}

# The title shows each new item's count (the count restarts after a setting command).
items_past() { [ "$(title_items)" != "$1" ]; }

# new_items COUNT: each left click ends the held item, and the next tick shows a new one, counted in
# the title. The next click comes once the new item's tap has had its length (44.1 kHz, 16-bit mono)
# to play: a new item cuts the tap before it short.
tap_seconds=$(awk -v bytes="$tap_bytes" 'BEGIN { printf "%.3f", bytes / 88200 + 0.01 }')
new_items() {
    local before
    for _ in $(seq "$1"); do
        before=$(title_items)
        xdotool click 1
        poll 5 items_past "$before" || fail "a click brought no new item (the title still counts $before)"
        sleep "$tap_seconds"
    done
}

# Items held until a click, so that each new item comes from one click.
write_settings timerand=0 timeend=40000 mozi=0
start_program
wait_window 20
point_at 512 384
new_items 3
# A tap would hold the device from the moment its item is drawn.
if device_open; then fail "without sound the sound device was opened"; fi
[ "$(played)" = 0 ] || fail "without sound $(played) bytes were played"
# Nor is ALSA loaded until a sound plays: it would only take memory.
alsa_loaded() { grep -q 'libasound\.so' "/proc/$program_pid/maps"; }
if alsa_loaded; then fail "without sound ALSA was loaded"; fi

choose 9 2  # 音 → 音あり
wait_for_setting oto 1
point_at 512 384
new_items 5
wait_for_played $((5 * tap_bytes))
alsa_loaded || fail "sounds played without ALSA in the program's memory"

choose 9 1  # 音 → 音なし
wait_for_setting oto 0
point_at 512 384
new_items 3
wait_for_played $((5 * tap_bytes))
kill -0 "$program_pid" || fail "the program ended"
echo "PASS"
