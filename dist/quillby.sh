#!/bin/sh
# Starts Quillby from its own folder, wherever it is called from: the game finds
# dat/ and setting/ relative to its working directory.
here=$(dirname "$(readlink -f "$0")")
cd "$here" || exit 1
exec ./quillby "$@"
