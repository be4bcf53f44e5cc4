# What the Xvfb runs do as a person would: find a window, press a key in it,
# save the screen. Sourced by the run scripts.

# The first window whose title matches, waiting up to 20 s for it. A search
# fails when a window goes away while it runs (a menu, a closed dialog), so
# it is simply asked again.
find_window() {
  local id
  for _ in $(seq 200); do
    id=$(xdotool search --name "$1" 2>/dev/null | head -1) || true
    [ -n "$id" ] && { echo "$id"; return; }
    sleep 0.1
  done
}
press() { xdotool windowfocus --sync "$1" && xdotool key "$2"; }
