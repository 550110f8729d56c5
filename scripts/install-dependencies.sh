#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those that
# are missing; says nothing when everything is already there.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    juce-modules-source juce-tools nlohmann-json3-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    libasound2-dev libfreetype-dev libfontconfig1-dev
    libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxcomposite-dev libxext-dev
    libpng-dev libjpeg-dev zlib1g-dev
    # a default font for the popup menus, whose size the preset list tests measure
    fonts-dejavu-core
    # the LV2 description check, the editor under a virtual display, the
    # sanitizer builds and fuzz targets
    sordi lv2-dev xvfb xauth
    clang-14 libclang-rt-14-dev llvm-14
    # the check that the C++ sources are formatted as .clang-format says
    clang-format-14
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
    sudo=sudo
else
    sudo=
fi

echo "Installing: ${missing[*]}" >&2
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
