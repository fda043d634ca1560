#!/usr/bin/env bash
# Installs the Debian packages Tolvane needs to build, run and test; only what is missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev qt6-wayland
  qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
  libmediainfo-dev mediainfo
  libebur128-dev libtag1-dev libavformat-dev libavcodec-dev libswresample-dev libavutil-dev
  ffmpeg
  xvfb xauth imagemagick fonts-dejavu-core openbox xdotool dbus-daemon weston
  python3 parallel flac
  desktop-file-utils appstream dpkg-dev file groff-base bash-completion
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "Need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo="sudo"
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
