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
# JACK keeps its servers in a registry in /dev/shm with 8 slots, and frees a
# dead server's slot only for a server of the same name: the names here are
# fixed, and when no JACK server runs at all, what dead ones left is cleared.
if ! pgrep -x jackd >/dev/null 2>&1 && ! pgrep -x jackdbus >/dev/null 2>&1; then
  rm -f /dev/shm/jack-shm-registry /dev/shm/jack_sem.* /dev/shm/jack-[0-9]* \
        /dev/shm/jack_db-* /dev/shm/jack_*_0_0 2>/dev/null || true
fi
export JACK_DEFAULT_SERVER="kanvoxer-test"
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

status=0
echo "== tests =="
ctest --test-dir build --output-on-failure -j"$jobs" || status=1

# --- the same tests under AddressSanitizer + UndefinedBehaviorSanitizer ---
echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer =="
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKANVOXER_SANITIZE=address \
  -DKANVOXER_BENCH=OFF >/dev/null
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
LSAN_OPTIONS=suppressions=$PWD/tests/sanitizers/lsan.supp \
  ctest --test-dir build-asan --output-on-failure -j"$jobs" || status=1

# --- the tests that run threads, under ThreadSanitizer ---
# Dispatch with playback and rendering, SysEx in flight, the audio engine
# with its render thread and the null device's playing thread, the GM
# synthesizer's sends from several threads. The JACK tests stay out: JACK's
# process thread synchronises through the server's shared memory, which the
# sanitizer cannot see, so it would report every buffer handed across.
echo "== threaded tests under ThreadSanitizer =="
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKANVOXER_SANITIZE=thread \
  -DKANVOXER_BENCH=OFF >/dev/null
cmake --build build-tsan -j"$jobs" --target test_view test_midi test_fluidsynth test_sound
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tests/sanitizers/tsan.supp" \
  ctest --test-dir build-tsan --output-on-failure -j"$jobs" -L unit-threads || status=1

# --- fuzzing: a bounded run of each input's fuzzer from its corpus ---
echo "== fuzzing (${KANVOXER_FUZZ_SECONDS:=60} s per target) =="
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKANVOXER_SANITIZE=fuzzer >/dev/null
cmake --build build-fuzz -j"$jobs" --target fuzz_kvx fuzz_tuning fuzz_dispatch
for target in kvx tuning dispatch; do
  work=$(mktemp -d)
  cp -r "tests/fuzz/corpus/$target/." "$work/"
  if ! (cd "$work" && ASAN_OPTIONS=detect_leaks=1 "$OLDPWD/build-fuzz/tests/fuzz/fuzz_$target" \
        -max_total_time="$KANVOXER_FUZZ_SECONDS" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 "$work" >"$work.log" 2>&1); then
    echo "fuzz_$target found a fault:" >&2
    tail -n 60 "$work.log" >&2
    status=1
  else
    grep -E "^stat::number_of_executed_units|^Done" "$work.log" | sed "s/^/fuzz_$target: /"
  fi
  rm -rf "$work" "$work.log"
done

exit $status
