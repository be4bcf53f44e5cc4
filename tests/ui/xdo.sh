# What the Xvfb runs do as a person would: find a window, press a key in it,
# save the screen. Sourced by the run scripts.

# Starts the run again on a virtual X server of its own (no TCP listener),
# through what it is given (the script itself, or a D-Bus session that runs
# it); returns at once when the run is already there.
under_xvfb() {
  [ -z "${KESTRUNE_UNDER_XVFB:-}" ] || return 0
  export KESTRUNE_UNDER_XVFB=1
  exec xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" "$@"
}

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
  # As a desktop session has one, so that Qt does not complain of its lack.
  export XDG_RUNTIME_DIR="$work/runtime"
  mkdir -m 0700 "$XDG_RUNTIME_DIR"
}

# Waits up to 20 s for a process that was asked to end to be gone.
wait_gone() {
  for _ in $(seq 200); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done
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

# The centre of a window on the screen, as "x y".
centre_of() {
  xdotool getwindowgeometry "$1" | awk '/Position:/ { split($2, p, ","); x = p[1]; y = p[2] }
    /Geometry:/ { split($2, g, "x"); print x + int(g[1] / 2), y + int(g[2] / 2) }'
}

# Fails unless the dialog $1 is centred on the window $2 (within a few
# pixels of rounding) and the window manager allows no maximising of it.
framed_on() {
  local a b
  read -r -a a <<< "$(centre_of "$1")"
  read -r -a b <<< "$(centre_of "$2")"
  if [ $(( (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) )) -gt 16 ]; then
    echo "the dialog's centre ${a[*]} is not the main window's ${b[*]}"
    return 1
  fi
  if xprop -id "$1" _NET_WM_ALLOWED_ACTIONS | grep -q MAXIMIZE; then
    echo "the window manager lets the dialog be maximised"
    return 1
  fi
}
