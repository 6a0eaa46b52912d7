#!/usr/bin/env bash
# package-deb.sh: builds the Debian package build-deb/mirabo_<version>_<arch>.deb from a build
# without the tests: the launcher /usr/bin/mirabo, the program with its data in /usr/lib/mirabo/, the
# menu entry, the icons, the AppStream description, a man page and the copyright file. Its
# dependencies are those of the binary (dpkg-shlibdeps), the sound library it loads when it first
# plays a sound, and the Japanese font it draws text with.
# Prints the package's path as its last line.
# Use: tools/package-deb.sh [build folder]   (needs dpkg-dev)
# Without a folder the program is built afresh in build-deb/build with Debian's hardening flags and
# the package written to build-deb/; with one (a configured build, as the tests have), its program is
# packed as it is and the package written to <build folder>/deb/.
set -euo pipefail
cd "$(dirname "$0")/.."
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
version=$(sed -n 's/^project(mirabo VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
if [ $# -ge 1 ]; then
    build=$(cd "$1" && pwd)
    out="$build/deb"
else
    out="$PWD/build-deb"
    build="$out/build"
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMIRABO_TESTS=OFF \
        -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
        -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" > /dev/null
fi
cmake --build "$build" --target mirabo > /dev/null
# dpkg-shlibdeps wants the files where a source package's build would have them.
root="$out/source/debian/mirabo"
deb="$out/mirabo_${version}_${arch}.deb"
rm -rf "$root" "$deb"
DESTDIR="$root" cmake --install "$build" --prefix /usr > /dev/null
strip --strip-unneeded --remove-section=.comment --remove-section=.note "$root/usr/lib/mirabo/mirabo"
gzip -9n "$root/usr/share/man/man1/mirabo.1"

doc="$root/usr/share/doc/mirabo"
mkdir -p "$doc"
{
    printf 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n'
    printf 'Upstream-Name: mirabo\n\nFiles: *\nCopyright: 2026 the mirabo authors\nLicense: Expat\n'
    sed -n '/^Permission/,$p' LICENSE | sed 's/^$/./; s/^/ /'
} > "$doc/copyright"
{
    printf 'mirabo (%s) unstable; urgency=medium\n\n  * Release %s.\n\n' "$version" "$version"
    printf ' -- the mirabo authors <mirabo@users.noreply.github.com>  %s\n' "$(date -R -d @"${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2> /dev/null || date +%s)}")"
} | gzip -9n > "$doc/changelog.gz"

# dpkg-shlibdeps reads the package's name from the source tree's control file, and knows the
# package's folder by its DEBIAN folder.
mkdir -p "$root/DEBIAN"
printf 'Source: mirabo\n\nPackage: mirabo\nArchitecture: any\n' > "$out/source/debian/control"
shlibs=$(cd "$out/source" && dpkg-shlibdeps -O debian/mirabo/usr/lib/mirabo/mirabo | sed -n 's/^shlibs:Depends=//p')
# The program opens libasound.so.2 itself, so dpkg-shlibdeps does not see it: the package that holds
# it here (libasound2, or libasound2t64 on newer releases).
sound=$(dpkg-query -S "/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/libasound.so.2" | cut -d: -f1)

{
    printf 'Package: mirabo\nVersion: %s\nArchitecture: %s\nSection: education\nPriority: optional\n' "$version" "$arch"
    printf 'Maintainer: the mirabo authors <mirabo@users.noreply.github.com>\n'
    printf 'Installed-Size: %s\n' "$(du -sk --exclude=DEBIAN "$root" | cut -f1)"
    printf 'Depends: %s, %s, fonts-ipafont-gothic\n' "$shlibs" "$sound"
    printf 'Description: gaze training and relaxation with a Japanese interface\n'
    printf ' One large window shows a background picture, and one item at a time\n'
    printf ' appears for the eyes to follow: a circle, a hiragana character, an idiom,\n'
    printf ' a segment of a generated sentence or a cross. Special exercises show a\n'
    printf ' turning spiral, jumping points and random mazes to trace.\n'
} > "$root/DEBIAN/control"
(cd "$root" && find usr -type f -exec md5sum {} +) > "$root/DEBIAN/md5sums"
find "$root" -type d -exec chmod 0755 {} +
find "$root" -type f -exec chmod 0644 {} +
chmod 0755 "$root/usr/bin/mirabo" "$root/usr/lib/mirabo/mirabo"
dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" > /dev/null
echo "$deb"
