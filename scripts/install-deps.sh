#!/usr/bin/env bash
# Installs what building, running and testing Nimbra needs on Debian 12. Safe to run again.
# Usage: install-deps.sh [pictures]
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkgconf ccache patch
    # The thread-sanitizer build: clang and its sanitizer runtimes (only recommended by clang).
    clang libclang-rt-14-dev
    juce-modules-source
    libgtest-dev libbenchmark-dev
    xvfb xauth x11-utils xdotool fonts-dejavu-core
    # The editor tests that depend on the keyboard focus run under a window manager.
    openbox
    # The standalone test compresses one of its settings files with perl's zlib.
    perl
    libjack-jackd2-dev
    espeak-ng sox jackd2
)

# "pictures": also what scripts/make-manual-pictures.sh needs to crop and encode the pictures.
if [ "${1:-}" = pictures ]; then
    packages+=(imagemagick)
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi

echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
# jackd2 asks about real-time priority; answer no without a prompt.
echo "jackd2 jackd/tweak_rt_limits boolean false" | "${sudo_cmd[@]}" debconf-set-selections
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
