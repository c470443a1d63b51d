#!/usr/bin/env bash
# Installs the Debian packages the program and its tests need, where missing.
set -euo pipefail
PKGS=(cmake g++ make pkg-config qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev libcups2-dev
      libgtest-dev googletest libgmock-dev libbenchmark-dev clang
      poppler-utils strace tzdata cups printer-driver-cups-pdf python3 python3-dbfread python3-yaml libdbd-xbase-perl
      fonts-dejavu-core qt6-translations-l10n fp-utils xchm libchm-bin python3-chm
      libxlsxwriter-dev libzip-dev libgmp-dev python3-xlrd python3-openpyxl libreoffice-calc-nogui xvfb xdotool)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
echo "Installo: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
