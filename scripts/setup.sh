#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those missing. Names the package that fails and stops.
set -euo pipefail
packages=(build-essential cmake pkg-config git
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libfreetype-dev libharfbuzz-dev libbox2d-dev zlib1g-dev libpng-dev
  libgtest-dev libgmock-dev libbenchmark-dev default-jdk-headless
  libavcodec-dev libavformat-dev libswscale-dev libswresample-dev libavutil-dev ffmpeg
  libcairo2-dev libmp3lame-dev libvorbis-dev fonts-bebas-neue fonts-dejavu-core fonts-dejavu-extra nlohmann-json3-dev
  python3 xvfb xdotool xclip clang-format nftables vde2 iproute2
  nats-server libnats-dev libsodium-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then sudo=(); elif command -v sudo >/dev/null; then sudo=(sudo); else
  echo "setup: missing packages ${missing[*]}, and neither root nor sudo is available to install them" >&2
  exit 1
fi
echo "setup: installing ${missing[*]}"
"${sudo[@]}" apt-get update -qq || { echo "setup: apt-get update failed" >&2; exit 1; }
for p in "${missing[@]}"; do
  if ! DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "$p" >/dev/null; then
    echo "setup: could not install package '$p'" >&2
    exit 1
  fi
done
