#!/usr/bin/env bash
# Installs the Debian packages that the build, the program and the tests need;
# only what is missing is installed.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config clang-format
  qt6-base-dev libqt6sql6-sqlite qt6-qpa-plugins qt6-translations-l10n
  qt6-charts-dev qt6-svg-dev libqt6opengl6-dev
  libsqlite3-dev sqlite3 libsodium-dev libxlsxwriter-dev
  liborcus-dev libfreexl-dev
  libgtest-dev libbenchmark-dev
  postgresql libpq-dev openssl
  poppler-utils catdoc libreoffice-writer-nogui libreoffice-calc-nogui unzip xvfb xauth xdotool imagemagick
  fonts-liberation fonts-dejavu-core
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  SUDO=""
elif command -v sudo >/dev/null 2>&1; then
  SUDO="sudo"
else
  echo "setup: these packages are missing and this user cannot install them:" >&2
  echo "  ${missing[*]}" >&2
  echo "setup: install them as root (apt-get install ${missing[*]}) and run again." >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
