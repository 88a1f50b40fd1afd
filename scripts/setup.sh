#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks for building and testing.
set -euo pipefail
cd "$(dirname "$0")/.."
packages=(
  build-essential cmake ninja-build pkg-config
  libsqlite3-dev nlohmann-json3-dev libcurl4-openssl-dev libzip-dev libsodium-dev libpugixml-dev libfreexl-dev
  libbrotli-dev gperf libicu-dev libsecret-1-dev libwebkit2gtk-4.1-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev minisign
  # The .xls fixture of the import tests is written at test time with xlwt.
  python3-xlwt
  nodejs chromium xvfb xauth dbus-x11 gnome-keyring
  # The printed pay stubs are read back page by page, the printed invoice's QR code is read
  # from its rendered page, and the printed cheque is measured from its PDF (pdftotext -bbox).
  poppler-utils zbar-tools
  # The browser tests put supplier-invoice files straight into a company file.
  sqlite3
  # Formatting, and the fuzz targets: clang 16 is the first whose C++20 support reads GCC 12's
  # <expected>; its libFuzzer runtime and its symbolizer for readable crash reports.
  clang-format clang-16 libclang-rt-16-dev llvm-16
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The pages' build tools and the browser tests' driver, from the npm registry.
bash scripts/npm_deps.sh pages
bash scripts/npm_deps.sh tests/browser
