#!/usr/bin/env bash
# Installs what is missing, builds カンヴォクサ (Release) into build-release/ and
# starts it. The folder is its own: ./test.sh builds into build/ with tests, and
# neither changes the other's configuration.
# Arguments are passed to the program, e.g. ./run.sh --audio-api=jack memo.kvx
set -euo pipefail
cd "$(dirname "$0")"
source tools/setup.sh

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run.sh: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); start it from a desktop session." >&2
  exit 1
fi

install_missing "${RUN_PACKAGES[@]}"
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKANVOXER_TESTS=OFF \
  -DKANVOXER_BENCH=OFF -DKANVOXER_PCH=ON >/dev/null
cmake --build build-release -j"$(nproc)" --target kanvoxer
exec ./build-release/kanvoxer "$@"
