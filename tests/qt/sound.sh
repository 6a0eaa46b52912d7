#!/usr/bin/env bash
# The tap sound through ALSA: with "音あり" every new item plays tap.wav once, whole; with "音なし"
# (the default) nothing is played. ALSA's default device is pointed at a file, so every sample the
# program plays can be counted.
. "$(dirname "$0")/lib.sh"
start_display

sink="$work/played.raw"
cat > "$HOME/.asoundrc" <<ASOUNDRC
pcm.!default { type file slave.pcm "null" file "$sink" format "raw" }
ASOUNDRC
played() { stat -c %s "$sink" 2>/dev/null || echo 0; }
# tap.wav as the device receives it: its samples without the file's header.
tap_bytes=$(($(stat -c %s "$(dirname "$MIRABO_EXE")/tap.wav") - 44))

# wait_for_played BYTES: waits until that much has been played, then a little longer to see that
# no more comes (the device is let go after a quiet while, which flushes the file).
wait_for_played() {
    for _ in $(seq 100); do
        if [ "$(played)" -ge "$1" ]; then break; fi
        sleep 0.05
    done
    sleep 2.5
    [ "$(played)" = "$1" ] || fail "played $(played) bytes, expected $1 ($(($1 / tap_bytes)) taps)"
}

# new_items COUNT: each left click ends the held item, and the next tick shows a new one.
new_items() {
    for _ in $(seq "$1"); do
        xdotool click 1
        sleep 0.3
    done
}

# Items held until a click, so that each new item comes from one click.
write_settings timerand=0 timeend=40000 mozi=0
start_program
wait_window 20
point_at 512 384
new_items 3
sleep 1
[ "$(played)" = 0 ] || fail "without sound $(played) bytes were played"

choose 9 2  # 音 → 音あり
wait_for_setting oto 1
point_at 512 384
new_items 5
wait_for_played $((5 * tap_bytes))

choose 9 1  # 音 → 音なし
wait_for_setting oto 0
point_at 512 384
new_items 3
wait_for_played $((5 * tap_bytes))
kill -0 "$program_pid" || fail "the program ended"
echo "PASS"
