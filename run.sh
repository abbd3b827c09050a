#!/usr/bin/env bash
# Installs what is missing, builds カンヴォクサ (Release) into build/ and starts it.
# Arguments are passed to the program, e.g. ./run.sh --audio-api=jack memo.kvx
set -euo pipefail
cd "$(dirname "$0")"
source tools/setup.sh

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run.sh: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); start it from a desktop session." >&2
  exit 1
fi

install_missing "${RUN_PACKAGES[@]}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKANVOXER_TESTS=OFF -DKANVOXER_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)" --target kanvoxer
exec ./build/kanvoxer "$@"
