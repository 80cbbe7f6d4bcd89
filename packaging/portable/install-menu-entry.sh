#!/bin/sh
# Adds Vira Vedad, as unpacked in this folder, to the desktop's menu: its desktop entry and
# icon go to ~/.local/share (or $XDG_DATA_HOME). --remove takes them away again.
#   ./install-menu-entry.sh            add the entry (again, after the folder has moved)
#   ./install-menu-entry.sh --remove   remove it
set -eu

id=io.github.viravedad.ViraVedad
folder=$(cd "$(dirname "$0")" && pwd -P)
data=${XDG_DATA_HOME:-}
case $data in
  /*) ;;
  *) data=$HOME/.local/share ;;  # unset, empty or relative: the XDG default
esac
entry=$data/applications/$id.desktop
icon=$data/icons/hicolor/256x256/apps/$id.png

# Menus pick up a changed entry or icon sooner when their caches are refreshed; where the
# tools are missing they notice on their own.
refresh() {
  if command -v update-desktop-database >/dev/null 2>&1; then
    update-desktop-database -q "$data/applications" 2>/dev/null || true
  fi
  if command -v gtk-update-icon-cache >/dev/null 2>&1 && \
     [ -f "$data/icons/hicolor/index.theme" ]; then
    gtk-update-icon-cache -q -t "$data/icons/hicolor" 2>/dev/null || true
  fi
}

case ${1:-} in
  --remove)
    rm -f "$entry" "$icon"
    refresh
    printf 'Removed the menu entry of Vira Vedad (%s).\n' "$entry"
    exit 0
    ;;
  "") ;;
  *)
    sed -n '2,6p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
    ;;
esac

case $folder in
  *"
"*)
    printf "The folder's name holds a line break, which a menu entry cannot name: %s\n" \
      "$folder" >&2
    exit 1
    ;;
esac
# The program's path as one quoted argument of Exec: \ " ` $ escaped within the quotes, and
# each backslash doubled once more for the entry's string form; % doubled.
exec_path=$(printf '%s/viravedad' "$folder" | sed -e 's/\\/\\\\\\\\/g' -e 's/["`$]/\\\\&/g' \
  -e 's/%/%%/g')

mkdir -p "$data/applications" "$(dirname "$icon")"
cp "$folder/resources/viravedad-icon.png" "$icon"
sed -e "s|^Exec=.*|Exec=\"$(printf '%s' "$exec_path" | sed 's/[|&\\]/\\&/g')\"|" \
    -e "s|^Icon=.*|Icon=$id|" \
    "$folder/resources/$id.desktop" > "$entry.part"
mv "$entry.part" "$entry"
refresh
printf 'Added Vira Vedad to the menu: %s starts %s/viravedad.\n' "$entry" "$folder"
