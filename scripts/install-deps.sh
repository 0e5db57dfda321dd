#!/usr/bin/env bash
# Installs the Debian and npm packages the build and the tests need, and the Debian packages named as
# arguments. Idempotent and quiet when everything is already there.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

apt_packages=(
  build-essential cmake ninja-build ccache pkg-config clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libzip-dev libturbojpeg0-dev libopenjp2-7-dev libopenjp2-tools openjph-tools libcharls-dev libdcmtk-dev
  libmimalloc-dev
  libcurl4-openssl-dev libpng-dev nlohmann-json3-dev
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libgl-dev libglx-mesa0 libgl1-mesa-dri
  xvfb xauth desktop-file-utils appstream shared-mime-info
  fonts-wqy-microhei  # Chinese texts drawn and measured with real glyphs
  python3-pydicom python3-numpy python3-nibabel python3-pil
  dcmtk libgdcm-tools dicom3tools orthanc orthanc-dicomweb admesh nifti-bin poppler-utils
)
apt_packages+=("$@")

missing=()
for p in "${apt_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Node.js may come from elsewhere with its own npm; Debian's is taken only when there is none.
command -v npm >/dev/null 2>&1 || missing+=(nodejs npm)
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  sudo_cmd=""; [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The interface fonts come from npm; the build compiles them in.
fonts="$top/third_party/npm"
if [ ! -f "$fonts/node_modules/@expo-google-fonts/ibm-plex-sans/package.json" ] ||
   [ ! -f "$fonts/node_modules/@expo-google-fonts/ibm-plex-mono/package.json" ]; then
  mkdir -p "$fonts"
  (cd "$fonts" && npm install --silent --no-audit --no-fund --no-save \
     @expo-google-fonts/ibm-plex-sans @expo-google-fonts/ibm-plex-mono >/dev/null)
fi
