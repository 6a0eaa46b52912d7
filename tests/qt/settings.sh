#!/usr/bin/env bash
# The settings file of the desktop program, which writes it behind the display: a choice that cannot
# be saved (the settings folder is read-only) is told once a run, in a box that names the file; logging
# out (SIGTERM) while a change waits for its turn (another copy holds the settings lock) writes the
# change before the program ends.
. "$(dirname "$0")/lib.sh"
start_display

# Root writes into read-only folders: as root, the program runs without that power.
RUN_THROUGH=()
if [ "$(id -u)" = 0 ]; then RUN_THROUGH=(setpriv --bounding-set -all --inh-caps -all --); fi
write_settings timeend=8
chmod 555 "$XDG_CONFIG_HOME/mirabo"
start_program
wait_window 20
choose 5 2  # 大きさ → 大きい
wait_dialog
[ "$(xdotool getwindowname "$dialog")" = "ミラボ" ] || fail "the box is called $(xdotool getwindowname "$dialog")"
screenshot unsaved
xdotool key Return
wait_no_dialog
choose 5 1  # 大きさ → 普通
sleep 1
[ -z "$(dialogs)" ] || fail "told a second time in the same run"
[ "$(tr -d '\r' < "$SETTINGS")" = "$(printf '[set]\ntimeend=8')" ] || fail "the read-only folder's file changed"
choose 14  # 終了
wait_exit 10
[ "$exit_code" = 1 ] || fail "終了 ended the program with $exit_code"
chmod 755 "$XDG_CONFIG_HOME/mirabo"
RUN_THROUGH=()

# Another copy holds the settings lock while this one makes a change and is sent SIGTERM.
start_program
wait_window 20
exec {lock}<"$XDG_CONFIG_HOME/mirabo"
flock -x "$lock"
choose 5 2  # 大きさ → 大きい
sleep 0.3
kill -TERM "$program_pid"
sleep 0.5
kill -0 "$program_pid" 2>/dev/null || fail "SIGTERM ended the program with its change still queued"
[ "$(setting mozidai)" != 2 ] || fail "the change was written while another copy held the lock"
exec {lock}<&-
wait_exit 10
[ "$exit_code" = 143 ] || fail "the program ended with $exit_code after SIGTERM, expected 143"
[ "$(setting mozidai)" = 2 ] || fail "the change made before SIGTERM is not in the settings file"
echo "PASS"
