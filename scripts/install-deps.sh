#!/usr/bin/env bash
# Installs the Debian packages a build needs. With no argument: what the
# program and its tests need (`make run`, `make test`, `make fuzz`: the tests
# compile a fuzz target with clang); `bench` adds what only the benchmarks
# need.
# Safe to run again: it only calls apt-get when something is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  libgtest-dev libgmock-dev
  tzdata                     # time zones of the date tests
  libsdl2-dev                # window, input, game controllers, events, audio output and capture
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri  # GLES 3 context (llvmpipe headless)
  xvfb xauth python3         # the windowed end-to-end test
  libpng-dev libjpeg62-turbo-dev libgif-dev libbz2-dev zlib1g-dev   # image decoding
  libjson-c-dev libzip-dev   # JSON conversion, zip archives
  libvorbisidec-dev libogg-dev   # Ogg Vorbis decoding (Tremor)
  libvorbis-dev                  # the encoder tool that makes test clips
  libfreetype-dev fonts-dejavu-core  # fonts; the built-in font and the test fonts are DejaVu
  fonts-unifont              # the face the game's fonts are rasterised from when it is packed
  libimgui-dev libstb-dev        # the debug overlay (Dear ImGui 1.86)
  libbox2d-dev                   # rigid-body physics (Box2D 2.4.1)
  libcurl4-openssl-dev ca-certificates   # HTTP requests, TLS verified against the system store
  openssl                        # the certificates the TLS tests make (HTTP refusal, wss://)
  iproute2                       # the network namespace of the broadcast and multicast test
  libssl-dev                     # OpenSSL 3: digests, sealed device-bound saves (AES-256-GCM, HKDF, HMAC), wss:// TLS
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev   # video playback (FFmpeg 5.1)
  clang libclang-rt-14-dev   # the fuzz targets: clang, libFuzzer and clang's sanitizer runtimes
)

BENCH_PACKAGES=(
  libbenchmark-dev
  lua5.4 luajit              # reference loops beside the benchmarks
  love                       # the bunnymark peer beside bench_bunnymark
)

case "${1:-}" in
  "") wanted=("${PACKAGES[@]}") ;;
  bench) wanted=("${BENCH_PACKAGES[@]}") ;;
  -h|--help)
    echo "usage: $0 [bench]"
    echo "Installs the Debian packages of the build, tests and fuzz targets, or of the benchmarks."
    exit 0 ;;
  *) echo "usage: $0 [bench]" >&2; exit 2 ;;
esac

missing=()
for p in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
$SUDO apt-get -o DPkg::Lock::Timeout=600 update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
