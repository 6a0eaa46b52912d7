#!/usr/bin/env bash
# package-windows.sh: cross-builds mirabo.exe with mingw-w64 and packs it with the program's data laid
# out beside it (the files of data/, the grammar sub-folder kept as it is, and a short read-me):
#   <build>/mirabo-<version>-windows-x64.zip   unpacks into one folder mirabo\
#   <build>/mirabo-<version>-setup.exe         per-user installer (NSIS), silent with /S
# Use: tools/package-windows.sh [build folder]   (default build-win32; both are written there)
# File names in the zip are UTF-8 with the zip's UTF-8 flag, so Windows shows the Japanese names.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-win32}
case "$build" in /*) ;; *) build="$PWD/$build" ;; esac

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build "$build" --target mirabo

version=$(sed -n 's/^project(mirabo VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
stage="$build/package"
program="$stage/mirabo"
zip_file="$build/mirabo-$version-windows-x64.zip"
setup_file="$build/mirabo-$version-setup.exe"
rm -rf "$stage" "$zip_file" "$setup_file"
mkdir -p "$program"
cp -r data/. "$program/"
x86_64-w64-mingw32-strip -o "$program/mirabo.exe" "$build/platform/win32/mirabo.exe"
# The read-me as Notepad opens it everywhere: UTF-8 with its mark, CR LF lines.
{
    printf '\xef\xbb\xbf'
    sed "s/@VERSION@/$version/; s/\$/\r/" platform/win32/README.txt
} >"$program/README.txt"

# Python's zipfile sets the UTF-8 flag on every non-ASCII name (Info-ZIP's zip may not). Beside the
# stage it writes the installer's lists: every file to install, and every file and folder to remove
# again (deepest first), so that uninstalling never takes what the user put there.
python3 - "$stage" "$zip_file" <<'PY'
import os, sys, zipfile
stage, target = sys.argv[1], sys.argv[2]
files, folders_made = [], []
with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as archive:
    for folder, folders, names in os.walk(os.path.join(stage, "mirabo")):
        folders.sort()
        for name in sorted(folders + names):
            path = os.path.join(folder, name)
            archive.write(path, os.path.relpath(path, stage))
            inside = os.path.relpath(path, os.path.join(stage, "mirabo")).replace("/", "\\")
            (folders_made if os.path.isdir(path) else files).append(inside)
with open(os.path.join(stage, "files.nsh"), "w", encoding="utf-8") as out:
    for inside in files:
        folder = inside.rpartition("\\")[0]
        out.write('SetOutPath "$INSTDIR%s"\n' % ("\\" + folder if folder else ""))
        out.write('File "%s"\n' % os.path.join(stage, "mirabo", inside.replace("\\", "/")))
with open(os.path.join(stage, "unfiles.nsh"), "w", encoding="utf-8") as out:
    for inside in files:
        out.write('Delete "$INSTDIR\\%s"\n' % inside)
    for inside in sorted(folders_made, key=lambda f: -f.count("\\")):
        out.write('RMDir "$INSTDIR\\%s"\n' % inside)
PY
cp platform/win32/mirabo.ico "$stage/"
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$setup_file" \
    platform/win32/installer.nsi
echo "$zip_file"
echo "$setup_file"
