# Shared set-up of ./run.sh and ./test.sh: installs the Debian packages that
# are missing (nothing else), as root or through sudo.
# shellcheck shell=bash

#
# The lists hold exactly what the scripts and the build use (checked in a
# fresh Debian 12 root made with debootstrap):
#   RUN_PACKAGES   what ./run.sh needs to build and start the program
#   TEST_PACKAGES  what ./test.sh needs beyond that, tool by tool below

RUN_PACKAGES=(
  cmake g++ ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-translations-l10n libgl-dev
  qt6-l10n-tools qt6-tools-dev    # lupdate, lrelease and qt_add_translations: the English texts
  librtmidi-dev librtaudio-dev libfluidsynth-dev libjack-jackd2-dev libkissfft-dev
  libspeexdsp-dev                 # the echo canceller of sing-along practice
  libqt6sql6-sqlite libsndfile1-dev libsamplerate0-dev  # the practice history and its takes
  timgm6mb-soundfont fonts-ipafont-gothic
)
TEST_PACKAGES=(
  libgtest-dev libgmock-dev libbenchmark-dev
  libsmf-dev                     # libsmf: the second reader of the program's MIDI files
  fluid-soundfont-gm             # FluidR3_GM: recorded voices (its choir) for the pitch tracker's tests
  jackd2                         # jackd and jack_lsp: the private JACK server
  gdb                            # the JACK tests' watchdog: every thread's stack when one hangs
  procps                         # pgrep: is another JACK server running?
  locales                        # localedef: the number tests under a decimal-comma locale
  clang libclang-rt-dev          # the fuzzers (libFuzzer is clang's), one version
  desktop-file-utils appstream shared-mime-info libxml2-utils  # the package's checks
  dpkg-dev file                  # CPack's Debian package and its library dependencies
  xvfb xauth imagemagick xdotool # tools/screenshot.sh: the window as a user sees it
)

install_missing() {
  local missing=()
  local p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      sudo="sudo"
    else
      echo "These packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
      return 1
    fi
  fi
  # jackd2 asks about real-time priority; the default answer is fine.
  echo "jackd2 jackd/tweak_rt_limits boolean false" | $sudo debconf-set-selections 2>/dev/null || true
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
