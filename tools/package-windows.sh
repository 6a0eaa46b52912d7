#!/usr/bin/env bash
# package-windows.sh: cross-builds mirabo.exe with mingw-w64 and zips it with the program's data laid
# out beside it (the files of data/ at the top of the zip, the grammar sub-folder kept as it is).
# Use: tools/package-windows.sh [build folder]   (default build-win32; the zip is written there)
# File names in the zip are UTF-8 with the zip's UTF-8 flag, so Windows shows the Japanese names.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-win32}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build "$build" --target mirabo

version=$(sed -n 's/^project(mirabo VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
stage="$build/package"
zip_file="$PWD/$build/mirabo-$version-windows-x64.zip"
rm -rf "$stage" "$zip_file"
mkdir -p "$stage"
cp -r data/. "$stage/"
x86_64-w64-mingw32-strip -o "$stage/mirabo.exe" "$build/platform/win32/mirabo.exe"
# Python's zipfile sets the UTF-8 flag on every non-ASCII name (Info-ZIP's zip may not).
python3 - "$stage" "$zip_file" <<'PY'
import os, sys, zipfile
stage, target = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as archive:
    for folder, folders, files in os.walk(stage):
        folders.sort()
        for name in sorted(folders + files):
            path = os.path.join(folder, name)
            archive.write(path, os.path.relpath(path, stage))
PY
echo "$zip_file"
