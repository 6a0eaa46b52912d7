#!/bin/sh
# Starts the installed program, which finds its data and its tap sound beside itself.
here=$(dirname "$(readlink -f "$0")")
exec "$here/../lib/mirabo/mirabo" "$@"
