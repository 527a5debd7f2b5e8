#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; does nothing when all are present.
set -euo pipefail
PKGS=(
  build-essential cmake ninja-build lld pkg-config git bzip2 ccache python3-minimal
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-multimedia-dev libqt6svg6
  libx11-dev libxtst-dev libx11-xcb-dev libxcb1-dev
  libxlsxwriter-dev zlib1g-dev libsodium-dev libseccomp-dev
  libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev
  xvfb openbox xdotool x11-utils x11-xserver-utils
  qt6-translations-l10n
  unicode-data fonts-wqy-microhei
  gstreamer1.0-plugins-base
)
if dpkg -s "${PKGS[@]}" >/dev/null 2>&1; then
  exit 0
fi
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${PKGS[@]}" >/dev/null
