#!/usr/bin/env bash
# The tap sound through ALSA: with "音あり" every new item plays tap.wav once, without cutting the
# program's ticks; with "音なし" (the default) nothing is played. ALSA's default device is pointed at
# a file, so every sample the program plays can be counted.
. "$(dirname "$0")/lib.sh"
start_display

sink="$work/played.raw"
cat > "$HOME/.asoundrc" <<ASOUNDRC
pcm.!default { type file slave.pcm "null" file "$sink" format "raw" }
ASOUNDRC
played() { stat -c %s "$sink" 2>/dev/null || echo 0; }
# tap.wav as the device receives it: its samples without the file's header.
tap_bytes=$(($(stat -c %s "$(dirname "$MIRABO_EXE")/tap.wav") - 44))

# A new item every 0.2 s: longer than the tap, so no tap is cut by the next one.
write_settings timerand=0 timeend=8 mozi=0
start_program
wait_window 20
sleep 1.5
[ "$(played)" = 0 ] || fail "without sound $(played) bytes were played"

choose 9 2  # 音 → 音あり; the item count in the title restarts from 0 with it
wait_for_setting oto 1
sleep 3
items=$(title_items)
sleep 0.3  # the last tap reaches the device
taps=$(($(played) / tap_bytes))
echo "$items items, $taps taps of $tap_bytes bytes"
[ "$items" -ge 5 ] || fail "only $items items in 3 s"
[ $((taps - items)) -ge -1 ] && [ $((taps - items)) -le 1 ] || fail "$items items played $taps taps"

choose 9 1  # 音 → 音なし
wait_for_setting oto 0
sleep 3  # the device is let go when nothing has played for a while
quiet_before=$(played)
sleep 2
[ "$(played)" = "$quiet_before" ] || fail "after 音なし $(($(played) - quiet_before)) more bytes were played"
kill -0 "$program_pid" || fail "the program ended"
echo "PASS"
