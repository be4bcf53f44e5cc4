#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need,
# when any of them is missing. Runs apt-get through sudo unless root.
# Installs without recommendations, so every package that a leg links
# against or runs is named here (clang's sanitizer and libFuzzer runtimes
# come with libclang-rt-dev, not with clang).
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-dev
  libprotobuf-dev protobuf-compiler libtinyxml-dev libjsoncpp-dev
  libminizip-dev zlib1g-dev libcurl4-openssl-dev libsodium-dev libssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev
  libcpp-httplib-dev libasio-dev
  qt6-base-dev qt6-webengine-dev qt6-translations-l10n fonts-noto-cjk xvfb xauth xdotool openbox trayer
  nginx-light minisign python3 python3-aiosmtpd openssl
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
