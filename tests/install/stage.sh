# Sourced by the installation's runs: `cmake --install` of the build into
# "$1/root" (DESTDIR) with the prefix /usr, as the package has it.
# Arguments: the staging folder, the build folder, cmake.
stage_install() {
  DESTDIR="$1/root" "$3" --install "$2" --prefix /usr > "$1/install.txt" ||
    { cat "$1/install.txt"; echo "FAIL: cmake --install"; return 1; }
}
