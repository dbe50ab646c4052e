#!/usr/bin/env bash
# Installs the Debian 12 packages Quenda needs to build, test, benchmark and fuzz, and fetches the icon
# set into the build folder BUILD (default "build"; configuring fetches it too when missing).
# Idempotent: packages already present are not touched and apt is not called at all.
# Options (CI needs neither): `--tex` also installs TeX, which only tools/tex-reference needs; `--xvfb`
# also installs a virtual X server and a screenshot tool, to look at the real window as a user sees it.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config clang-14 clang-format libclang-rt-14-dev libfuzzer-14-dev
  # libraries
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-image-formats-plugins libqt6svg6
  libsqlite3-dev sqlite3 libsimdjson-dev libzip-dev zlib1g-dev libssl-dev libicu-dev libharfbuzz-dev
  libheif-dev libheif-examples libtiff-dev
  # desktop integration: Italian texts of Qt's own dialogs, icon rendering, validation of installed files
  qt6-translations-l10n librsvg2-bin desktop-file-utils appstream shared-mime-info
  # the icon set: checked after fetching (npm itself is added below when missing)
  openssl
  # fonts
  fonts-lmodern fonts-manrope fonts-dejavu-core
  # tests and benchmarks
  libgtest-dev libgmock-dev googletest libbenchmark-dev zip unzip
)
build=build
for argument in "$@"; do
  case "$argument" in
    --tex) packages+=(texlive-latex-base texlive-latex-recommended texlive-fonts-recommended lmodern dvipng) ;;
    --xvfb) packages+=(xvfb xauth imagemagick) ;;
    *) build="$argument" ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
# npm may come with a Node.js installation outside Debian's packages; only add Debian's when there is none.
command -v npm >/dev/null || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

bash "$(dirname "$0")/fetch-icons.sh" "$build/icon-set" >/dev/null
