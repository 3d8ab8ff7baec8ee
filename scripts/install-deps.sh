#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need,
# only those still missing. Runs as root or through sudo.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git
    qt6-base-dev qt6-base-private-dev qt6-webengine-dev libgl-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev
    hyperfine miller bsdextrautils cmark-gfm unicode-data
    fonts-ipafont-gothic fonts-noto-cjk
    xvfb xauth openbox wmctrl xdotool libx11-dev libxcb1-dev libxdamage-dev
    fuse3 python3-fusepy
    qt6-translations-l10n
    librsvg2-bin desktop-file-utils appstream dpkg-dev groff-base
    libreoffice-writer libreoffice-calc poppler-utils xclip
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
