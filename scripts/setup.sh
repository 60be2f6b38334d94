#!/usr/bin/env bash
# Installs everything the build and the tests need on a fresh Debian 12 (as root).
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
if [ "$(id -u)" = 0 ]; then SUDO=; else SUDO=sudo; fi
pkgs=(
  build-essential cmake ninja-build pkg-config git ca-certificates
  libboost1.81-dev libboost-url1.81-dev libboost-json1.81-dev
  libcurl4-openssl-dev libssl-dev libgtest-dev libgmock-dev libsqlite3-dev openssl
  nginx-light wrk
  libwebkit2gtk-4.1-dev libgtk-3-dev xvfb xdotool x11-utils imagemagick
  chromium
)
# Node.js builds the pages; a machine that already has it keeps its own.
command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1 || pkgs+=(nodejs npm)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get update
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The classroom pages are built from web/ into static/pages/ before CMake
# embeds them.
"$(dirname "$0")/build-pages.sh"
