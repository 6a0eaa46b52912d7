# wine_tools.sh: sourced by the Wine tests after tests/skip.sh: finds the mingw-w64 compiler, wine64
# and its server, sets WINE, WINESERVER and WINELOADER, and skips the test when either cannot run.
if ! x86_64-w64-mingw32-g++ --version >/dev/null 2>&1; then
    skip "the mingw-w64 compiler x86_64-w64-mingw32-g++ cannot run here"
fi
WINE=$(command -v wine64 || true)
[ -z "$WINE" ] && [ -x /usr/lib/wine/wine64 ] && WINE=/usr/lib/wine/wine64
[ -z "$WINE" ] && WINE=$(command -v wine || true)
WINESERVER=$(command -v wineserver || true)
[ -z "$WINESERVER" ] && [ -x /usr/lib/wine/wineserver ] && WINESERVER=/usr/lib/wine/wineserver
if [ -z "$WINE" ] || [ -z "$WINESERVER" ] || ! "$WINE" --version >/dev/null 2>&1; then
    skip "wine64 cannot run here: $("${WINE:-wine64}" --version 2>&1 | head -n 3)"
fi
export WINELOADER=$WINE
