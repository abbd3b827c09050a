#!/usr/bin/env bash
# Installs what is missing, builds カンヴォクサ with its tests, starts a private
# JACK server (dummy driver, no sound card) for the integration tests, runs
# every test through CTest and stops the server again, also on failure.
set -euo pipefail
cd "$(dirname "$0")"
source tools/setup.sh

install_missing "${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"

# --- the private JACK server ---
export JACK_DEFAULT_SERVER="kanvoxer-test-$$"
export JACK_NO_START_SERVER=1
jack_log=$(mktemp)
jackd -n "$JACK_DEFAULT_SERVER" -S -d dummy -r 44100 -p 256 >"$jack_log" 2>&1 &
jack_pid=$!
stop_jack() {
  if kill -0 "$jack_pid" 2>/dev/null; then
    kill -TERM "$jack_pid" 2>/dev/null || true
    wait "$jack_pid" 2>/dev/null || true
  fi
  rm -f "$jack_log"
}
trap stop_jack EXIT
for _ in $(seq 1 100); do
  if jack_lsp -s "$JACK_DEFAULT_SERVER" >/dev/null 2>&1; then break; fi
  if ! kill -0 "$jack_pid" 2>/dev/null; then
    echo "test.sh: the JACK server did not start:" >&2
    cat "$jack_log" >&2
    exit 1
  fi
  sleep 0.1
done

export QT_QPA_PLATFORM=offscreen QT_ENABLE_HIGHDPI_SCALING=0
unset QT_SCALE_FACTOR
# Each test gets a settings folder of its own through XDG_CONFIG_HOME.
export XDG_CONFIG_HOME
XDG_CONFIG_HOME=$(mktemp -d)

ctest --test-dir build --output-on-failure -j"$jobs"
