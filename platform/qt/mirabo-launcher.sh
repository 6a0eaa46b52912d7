#!/bin/sh
# Starts the installed program in its own folder, where it finds its data and the tap sound.
here=$(dirname "$(readlink -f "$0")")
cd "$here/../lib/mirabo" || exit 1
exec ./mirabo "$@"
