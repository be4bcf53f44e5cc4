# What the Xvfb runs do as a person would: find a window, press a key in it,
# save the screen. Sourced by the run scripts.

# Titles are matched as UTF-8 whatever locale the run has; the program
# itself is started in C, as a bare machine would start it (in_c_locale).
titled() { LC_ALL=C.UTF-8 xdotool search --name "$1" 2>/dev/null; }
in_c_locale() { env -u LC_ALL -u LC_CTYPE -u LANGUAGE LANG=C "$@"; }

# The program's folder as the build lays it out, in a fresh temporary folder
# ($work) that becomes the working folder, with a configuration home of its
# own. Reads $bin, $src and $cmake.
program_folder() {
  work=$(mktemp -d)
  "$cmake" -DDATA="$src/data" -DDEST="$work" -P "$src/cmake/CopyData.cmake"
  cp "$bin/world.json" "$bin/accounts.json" "$work"
  cd "$work"
  export XDG_CONFIG_HOME="$work/config-home"
}

# The first window whose title matches, waiting up to 20 s for it. A search
# fails when a window goes away while it runs (a menu, a closed dialog), so
# it is simply asked again.
find_window() {
  local id
  for _ in $(seq 200); do
    id=$(titled "$1" | head -1) || true
    [ -n "$id" ] && { echo "$id"; return; }
    sleep 0.1
  done
}
press() { xdotool windowfocus --sync "$1" && xdotool key "$2"; }

# A window manager on the virtual display; `wm` is its process.
start_openbox() {
  openbox > openbox.txt 2>&1 &
  wm=$!
  sleep 1
}

# The screen saved as $1 in $artefacts once the last change has been drawn,
# and checked to hold a picture.
shot() {
  sleep 0.5
  mkdir -p "$artefacts"
  "$grab" "$artefacts/$1"
  [ "$(stat -c %s "$artefacts/$1")" -gt 10000 ] || { echo "the screenshot $1 is empty"; exit 1; }
}
