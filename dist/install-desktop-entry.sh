#!/bin/sh
# Adds Quillby to the desktop's application menu for the current user, pointing
# at this unpacked folder.
here=$(dirname "$(readlink -f "$0")")
apps="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
mkdir -p "$apps"
sed "s|@INSTALL_DIR@|$here|g" "$here/quillby.desktop.in" > "$apps/quillby.desktop"
echo "Installed $apps/quillby.desktop"
