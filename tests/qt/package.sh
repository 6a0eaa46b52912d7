#!/usr/bin/env bash
# The Debian package: tools/package-deb.sh packs the built program; lintian finds no error in the
# package, its menu entry and AppStream description validate, it installs with its dependencies met,
# /usr/bin/mirabo starts the program from any folder, and it removes without a trace. Installing
# needs root (as on CI, a throwaway machine); elsewhere, or where a mirabo package is installed
# already, the test stops after the checks of the package itself and skips the rest.
. "$(dirname "$0")/lib.sh"
for tool in dpkg-deb dpkg-shlibdeps lintian desktop-file-validate appstreamcli; do
    command -v "$tool" > /dev/null || fail "$tool is not installed (tools/deps.sh installs it)"
done
source_dir=$(cd "$(dirname "$0")/../.." && pwd)

deb=$("$source_dir/tools/package-deb.sh" "$MIRABO_BUILD_DIR" | tail -n 1)
[ -f "$deb" ] || fail "tools/package-deb.sh did not print the package's path: $deb"
[[ "$(basename "$deb")" =~ ^mirabo_[0-9.]+_[a-z0-9]+\.deb$ ]] || fail "package named $(basename "$deb")"
lintian --fail-on error "$deb" > "$work/lintian.log" 2>&1 || fail "lintian: $(grep -E '^E:' "$work/lintian.log")"
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6widgets6 libasound2 libfreetype6 fonts-ipafont-gothic; do
    [[ "$depends" == *"$needed"* ]] || fail "Depends lacks $needed: $depends"
done

contents="$work/contents"
dpkg-deb -x "$deb" "$contents"
for file in usr/bin/mirabo usr/lib/mirabo/mirabo usr/lib/mirabo/tap.wav usr/lib/mirabo/mirabo.dat \
    usr/share/applications/mirabo.desktop usr/share/man/man1/mirabo.1.gz usr/share/doc/mirabo/copyright \
    usr/share/icons/hicolor/scalable/apps/mirabo.svg; do
    [ -f "$contents/$file" ] || fail "the package lacks /$file"
done
for size in 16 24 32 48 64 128 256; do
    icon="$contents/usr/share/icons/hicolor/${size}x$size/apps/mirabo.png"
    [ "$(identify -format '%wx%h' "$icon" 2> /dev/null)" = "${size}x$size" ] || fail "no ${size}x$size icon"
done
desktop-file-validate "$contents/usr/share/applications/mirabo.desktop" || fail "the menu entry is not valid"
grep -qx 'Exec="/usr/bin/mirabo"' "$contents/usr/share/applications/mirabo.desktop" ||
    fail "the menu entry does not start /usr/bin/mirabo"
metainfo=("$contents"/usr/share/metainfo/*.metainfo.xml)
[ -f "${metainfo[0]}" ] || fail "the package has no AppStream description"
appstreamcli validate --no-net "${metainfo[0]}" > "$work/appstream.log" 2>&1 ||
    fail "AppStream: $(cat "$work/appstream.log")"

if [ "$(id -u)" != 0 ] || dpkg-query -W -f='${Status}' mirabo 2> /dev/null | grep -q installed; then
    skip "the package is fine; installing it needs root and no mirabo package installed"
fi
# Another dpkg run (apt on the same machine) holds dpkg's lock for a while.
dpkg_retrying() {
    for _ in $(seq 30); do
        if dpkg "$@" > "$work/dpkg.log" 2>&1; then return 0; fi
        grep -q 'lock' "$work/dpkg.log" || break
        sleep 1
    done
    fail "dpkg $*: $(cat "$work/dpkg.log")"
}
installed=""
remove_package() { if [ -n "$installed" ]; then dpkg --purge mirabo > /dev/null 2>&1 || true; fi; }
trap 'remove_package; cleanup' EXIT
dpkg_retrying -i "$deb"
installed=1

start_display
write_settings timerand=0 timeend=8
cd /
/usr/bin/mirabo > "$work/program.log" 2>&1 &
program_pid=$!
started_ms=$(date +%s%3N)
wait_window 20
close_window
wait_exit 10
[ "$exit_code" = 1 ] || fail "the installed program ended with $exit_code, expected 1"

dpkg_retrying --purge mirabo
installed=""
for path in /usr/bin/mirabo /usr/lib/mirabo /usr/share/applications/mirabo.desktop /usr/share/doc/mirabo; do
    [ ! -e "$path" ] || fail "$path is left after removal"
done
echo "PASS"
