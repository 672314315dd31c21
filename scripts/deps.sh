# Installs the Debian packages that are missing. Sourced by run.sh and test.sh.
# Usage: orv_install_deps [test]

ORV_BUILD_PACKAGES=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libespeak-ng-dev espeak-ng-data flite1-dev
  libpulse-dev libsndfile1-dev libsamplerate0-dev libgmime-3.0-dev libxml2-dev libzip-dev
  libxcb1-dev libxcb-keysyms1-dev qt6-webengine-dev
  lame poppler-utils antiword
  pulseaudio xdg-user-dirs xdg-utils
)
ORV_TEST_PACKAGES=(
  libgtest-dev libgmock-dev libbenchmark-dev
  espeak-ng flite pulseaudio-utils sox libsox-fmt-all
  xvfb openbox xdotool xclip trayer x11-utils xauth
  dbus-daemon at-spi2-core
  desktop-file-utils libglib2.0-bin
)

orv_install_deps() {
  local wanted=("${ORV_BUILD_PACKAGES[@]}")
  [ "${1:-}" = test ] && wanted+=("${ORV_TEST_PACKAGES[@]}")
  local missing=()
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" apt-get update -qq || return 1
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

orv_build() {
  local dir=$1; shift
  cmake -S "$ORV_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null &&
    cmake --build "$dir" -j "$(nproc)"
}
