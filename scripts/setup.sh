#!/usr/bin/env bash
# Installs every Debian package Vantorel builds, runs and tests with.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

PACKAGES=(
  # build
  cmake ninja-build g++ ccache pkg-config git clang-format
  # Qt
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-svg-dev libqt6svgwidgets6
  libqt6multimediawidgets6 qtkeychain-qt6-dev qt6-qpa-plugins
  qt6-image-formats-plugins  # TIFF and WebP pictures: logos, call-to-action images
  gstreamer1.0-libav gstreamer1.0-plugins-good gstreamer1.0-plugins-base
  # store
  libsqlite3-dev sqlite3
  # tests and benchmarks
  libgtest-dev libgmock-dev libglib2.0-dev xvfb xauth dbus
  openbox x11-utils  # a real X desktop with a window manager for the reach tests
  xdotool  # the real mouse wheel of the wheel test
  gnome-keyring  # a Secret Service for the social accounts' keyring test
  # media tools
  ffmpeg yt-dlp espeak-ng sox
  # vision and audio analysis
  libopencv-dev libopencv-contrib-dev opencv-data libaubio-dev libfftw3-dev
  libtesseract-dev tesseract-ocr-eng
  # speech
  libpocketsphinx-dev libsphinxbase-dev pocketsphinx-en-us
  # words
  libhunspell-dev hunspell-en-us libstemmer-dev wamerican wordnet-base
  # fonts
  fonts-noto-color-emoji fonts-inter fonts-bebas-neue fonts-roboto fonts-open-sans
  fonts-lato fonts-league-spartan fonts-liberation2 fonts-noto-core fonts-comic-neue
  fonts-urw-base35
  fontconfig
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  echo "[setup] installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "[setup] all packages present"
fi

# Desktop entry and icon for the user running this, so video files and
# "vantorel://" links open in Vantorel (a second launch hands them to the
# running window). Rewritten on every run; never fails the set-up.
install_desktop_entry() {
  local repo data apps icons exec_path
  repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
  [ -n "${HOME:-}" ] || return 0
  data="${XDG_DATA_HOME:-$HOME/.local/share}"
  apps="$data/applications"
  icons="$data/icons/hicolor/scalable/apps"
  mkdir -p "$apps" "$icons" || return 0
  # Desktop-entry quoting: the path is quoted, and \ " ` $ take a backslash
  # which, being in a string value, is itself written doubled.
  exec_path="$repo/build/vantorel"
  exec_path="${exec_path//\\/\\\\\\\\}"
  exec_path="${exec_path//\"/\\\\\"}"
  exec_path="${exec_path//\`/\\\\\`}"
  exec_path="${exec_path//\$/\\\\\$}"
  EXEC_LINE="Exec=\"$exec_path\" %U" awk '
    /^Exec=/ { print ENVIRON["EXEC_LINE"]; next }
    /^TryExec=/ { next }
    { print }' "$repo/packaging/vantorel.desktop" > "$apps/vantorel.desktop.tmp" &&
    mv -f "$apps/vantorel.desktop.tmp" "$apps/vantorel.desktop" || return 0
  cp -f "$repo/packaging/vantorel.svg" "$icons/vantorel.svg" || true
  if command -v update-desktop-database >/dev/null 2>&1; then
    update-desktop-database -q "$apps" >/dev/null 2>&1 || true
  fi
  if command -v xdg-mime >/dev/null 2>&1; then
    xdg-mime default vantorel.desktop x-scheme-handler/vantorel >/dev/null 2>&1 || true
  fi
  echo "[setup] desktop entry: $apps/vantorel.desktop"
}
install_desktop_entry || true
