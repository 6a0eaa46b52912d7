#!/usr/bin/env bash
# settings_wine.sh: the Windows program's settings file under Wine, for a user whose name Shift-JIS
# cannot spell (Zoë) on a system whose code page is not Japanese: the settings an earlier version
# left in the Windows folder are read, the first change carries them into %APPDATA%\mirabo\mirabo.ini
# with the same Shift-JIS bytes the Linux program writes, a restart reads every value back, a file
# marked read-only is left alone, and two copies writing at once lose nothing.
# Use: settings_wine.sh <source folder> <work folder of run_wine_test.sh, whose cross build it uses>
set -u
source_dir=$(cd "$1" && pwd)
work=$(cd "$2" && pwd)
. "$source_dir/tests/skip.sh"
started=$(date +%s)
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

. "$source_dir/tests/win32/wine_tools.sh"
if ! cmake --build "$work/build" --target mirabo_profile_check -j 2 >"$work/profile-build.log" 2>&1; then
    tail -n 40 "$work/profile-build.log"
    echo "FAIL: cross-building mirabo_profile_check.exe"
    exit 1
fi

# A Western system (code page 1252) and a user Zoë: Wine names the profile folder after $USER.
export LANG=C.UTF-8 LC_ALL=C.UTF-8 USER=Zoë LOGNAME=Zoë
export WINEPREFIX="$work/prefix-zoe" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=d"
cleanup() { "$WINESERVER" -k >/dev/null 2>&1; }
trap cleanup EXIT
rm -rf "$WINEPREFIX"
"$WINE" wineboot -i >"$work/wineboot-zoe.log" 2>&1
"$WINESERVER" -w
[ -d "$WINEPREFIX/drive_c/users/Zoë" ] || { ls "$WINEPREFIX/drive_c/users"; echo "FAIL: no user folder Zoë"; exit 1; }
mkdir -p "$WINEPREFIX/drive_c/check"
cp "$work/build/platform/win32/mirabo_profile_check.exe" "$WINEPREFIX/drive_c/check/"
check() { "$WINE" 'C:\check\mirabo_profile_check.exe' "$@" 2>/dev/null | tr -d '\r'; return "${PIPESTATUS[0]}"; }

old_settings="$WINEPREFIX/drive_c/windows/mirabo.ini"
printf '[set]\r\niro=5\r\n' >"$old_settings"
settings="$WINEPREFIX/drive_c/users/Zoë/AppData/Roaming/mirabo/mirabo.ini"

location=$(check write) || fail "the first run: $location"
echo "the program says its settings are in: $(printf '%s' "$location" | iconv -f CP932 -t UTF-8)"
[ "$(printf '%s' "$location" | iconv -f CP932 -t UTF-8)" = 'C:\users\Zo?\AppData\Roaming\mirabo\mirabo.ini' ] ||
    fail "the settings file is said to be at $location"
# [set] iro=5 mode=0 file=C:\表示\絵.bmp, then [変数] 名前=値です: the bytes the Linux program writes.
expected=$(printf '[set]\r\niro=5\r\nmode=0\r\nfile=C:\\\225\\\216\246\\\212G.bmp\r\n[\225\317\220\224]\r\n\226\274\221O=\222l\202\305\202\267\r\n' | od -An -tx1)
if [ ! -f "$settings" ]; then
    fail "no settings file in Zoë's application data folder"
    find "$WINEPREFIX/drive_c/users" -name mirabo.ini
elif [ "$(od -An -tx1 <"$settings")" != "$expected" ]; then
    fail "the settings file's bytes differ:"
    od -c "$settings"
fi
cmp -s "$old_settings" <(printf '[set]\r\niro=5\r\n') || fail "the Windows folder's mirabo.ini was changed"

output=$(check read) || fail "the restart did not read the settings back: $output"

chmod a-w "$settings"  # Wine shows a file without write permission as read-only
output=$(check refused) || fail "a read-only settings file: $output"
chmod u+w "$settings"

check many A >"$work/many-a.log" &
first=$!
check many B >"$work/many-b.log" || fail "the second of two copies: $(cat "$work/many-b.log")"
wait "$first" || fail "the first of two copies: $(cat "$work/many-a.log")"
lost=0
for i in $(seq 0 39); do
    for name in A B; do grep -qa "^$name$i=1" <(tr -d '\r' <"$settings") || lost=$((lost + 1)); done
done
[ "$lost" = 0 ] || fail "two copies writing at once lost $lost of 80 keys"

[ "$failures" = 0 ] || exit 1
echo "PASS ($(($(date +%s) - started)) s)"
