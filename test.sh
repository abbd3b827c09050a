#!/usr/bin/env bash
# Installs what is missing, builds カンヴォクサ with its tests and runs every
# test, in four stages:
#   1. the plain build and every test, the JACK integration tests included
#      (a private JACK server with the dummy driver: no sound card needed);
#   2. the same tests under AddressSanitizer + UndefinedBehaviorSanitizer,
#      with the standard library's assertions (bounds of [], front() of an
#      empty container);
#   3. the tests that run threads, under ThreadSanitizer;
#   4. a bounded run of every fuzzer from its corpus.
# While one stage's tests run, the next stage's build runs beside them at the
# lowest CPU priority, so the tests also show that they hold on a loaded
# machine. The JACK server is stopped again at the end, also on failure.
# The ten slowest tests are listed at the end.
set -euo pipefail
cd "$(dirname "$0")"
source tools/setup.sh

install_missing "${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

jobs=$(nproc)
started=$SECONDS
elapsed() { printf '%dm%02ds' $(((SECONDS - started) / 60)) $(((SECONDS - started) % 60)); }
stage() { printf '\n== %s (at %s) ==\n' "$1" "$(elapsed)"; }

work=$(mktemp -d)
jack_pid=""
background_pid=""
cleanup() {
  if [ -n "$background_pid" ] && kill -0 "$background_pid" 2>/dev/null; then
    kill -TERM "$background_pid" 2>/dev/null || true
    wait "$background_pid" 2>/dev/null || true
  fi
  if [ -n "$jack_pid" ] && kill -0 "$jack_pid" 2>/dev/null; then
    kill -TERM "$jack_pid" 2>/dev/null || true
    wait "$jack_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# configure DIR ARGS...: a build folder of its own for each stage, with
# precompiled headers (a clean build spends most of its time in Qt's headers)
# and line tables as the only debug information: enough for the sanitizers'
# reports and a debugger's backtrace, and a fifth less compiling than -g.
# The sanitizer and fuzzing stages compile several source files as one
# (unity builds; each test file keeps its helpers in a namespace named
# after the file): about a third less compiling. The plain stage compiles
# each file alone, so that a file that lacks an include of its own fails there.
UNITY=-DCMAKE_UNITY_BUILD=ON
configure() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DKANVOXER_PCH=ON \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_DEBUG="-g1" \
    "$@" >/dev/null
}

# build_in_background DIR LOG [TARGETS...]: builds beside the running tests at
# the lowest priority; finish_background waits for it and shows its log on
# failure.
build_in_background() {
  local dir=$1 log=$2
  shift 2
  local targets=()
  [ $# -gt 0 ] && targets=(--target "$@")
  (nice -n 19 cmake --build "$dir" -j"$jobs" "${targets[@]}" >"$log" 2>&1) &
  background_pid=$!
}
finish_background() {
  local log=$1
  local pid=$background_pid
  background_pid=""
  if ! wait "$pid"; then
    echo "test.sh: the build failed:" >&2
    tail -n 80 "$log" >&2
    exit 1
  fi
}

# run_tests NAME DIR [CTEST ARGS...]: every test of a build folder; a stage
# that finds no test fails, as does any failing test. The per-test times go
# into the list of the slowest.
status=0
run_tests() {
  local name=$1 dir=$2
  shift 2
  local log="$work/ctest-$name.log"
  ctest --test-dir "$dir" --output-on-failure --no-tests=error -j"$jobs" "$@" 2>&1 |
    tee "$log" || status=1
  awk -v stage="$name" '/Test +#[0-9]+:/ {
      for (i = 1; i <= NF; i++) if ($i == "sec") t = $(i - 1);
      for (i = 1; i <= NF; i++) if ($i ~ /^#[0-9]+:$/) { n = $(i + 1); break }
      printf "%8.2f s  %-6s %s\n", t, stage, n }' "$log" >>"$work/times"
}

# --- the private JACK server ---
# JACK keeps its servers in a registry in /dev/shm with 8 slots, and frees a
# dead server's slot only for a server of the same name: the names here are
# fixed, and when no JACK server runs at all, what dead ones left is cleared.
start_jack() {
  if ! pgrep -x jackd >/dev/null 2>&1 && ! pgrep -x jackdbus >/dev/null 2>&1; then
    rm -f /dev/shm/jack-shm-registry /dev/shm/jack_sem.* /dev/shm/jack-[0-9]* \
          /dev/shm/jack_db-* /dev/shm/jack_*_0_0 2>/dev/null || true
  fi
  export JACK_DEFAULT_SERVER="kanvoxer-test"
  export JACK_NO_START_SERVER=1
  jackd -n "$JACK_DEFAULT_SERVER" -S -d dummy -r 44100 -p 256 >"$work/jack.log" 2>&1 &
  jack_pid=$!
  for _ in $(seq 1 100); do
    if jack_lsp -s "$JACK_DEFAULT_SERVER" >/dev/null 2>&1; then return 0; fi
    if ! kill -0 "$jack_pid" 2>/dev/null; then
      echo "test.sh: the JACK server did not start:" >&2
      cat "$work/jack.log" >&2
      exit 1
    fi
    sleep 0.1
  done
  echo "test.sh: the JACK server did not answer within 10 s" >&2
  exit 1
}

export QT_QPA_PLATFORM=offscreen QT_ENABLE_HIGHDPI_SCALING=0
unset QT_SCALE_FACTOR
# The tests' settings and data folders: fresh ones for this run (the test
# programs that write settings make folders of their own besides).
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"

# --- 1. plain ---
stage "build"
configure build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"
start_jack

stage "tests"
configure build-asan $UNITY -DCMAKE_BUILD_TYPE=Debug -DKANVOXER_SANITIZE=address -DKANVOXER_BENCH=OFF \
  -DCMAKE_CXX_FLAGS_DEBUG="-g1 -D_GLIBCXX_ASSERTIONS"
build_in_background build-asan "$work/build-asan.log"
run_tests plain build
finish_background "$work/build-asan.log"

# --- 2. AddressSanitizer + UndefinedBehaviorSanitizer ---
stage "tests under AddressSanitizer and UndefinedBehaviorSanitizer"
# Dispatch with playback and rendering, SysEx in flight, the audio engine
# with its render thread and the null device's playing thread, the GM
# synthesizer's sends from several threads, the phrase scheduler, the pitch
# meter's capture and tracker threads, the take writer's thread: the threaded
# test programs.
tsan_targets=(test_view test_midi test_fluidsynth test_memory test_sound test_pitch test_history)
configure build-tsan $UNITY -DCMAKE_BUILD_TYPE=Debug -DKANVOXER_SANITIZE=thread -DKANVOXER_BENCH=OFF
build_in_background build-tsan "$work/build-tsan.log" "${tsan_targets[@]}"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
LSAN_OPTIONS=suppressions=$PWD/tests/sanitizers/lsan.supp \
  run_tests asan build-asan
finish_background "$work/build-tsan.log"

# --- 3. ThreadSanitizer ---
# The JACK tests stay out: JACK's process thread synchronises through the
# server's shared memory, which the sanitizer cannot see, so it would report
# every buffer handed across. So do the offline renders of the General MIDI
# synthesizer's tuning tables: one thread, minutes of sound, nothing to race.
stage "threaded tests under ThreadSanitizer"
fuzz_targets=(fuzz_kvx fuzz_tuning fuzz_dispatch fuzz_scala fuzz_smf)
CC=clang CXX=clang++ configure build-fuzz $UNITY -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKANVOXER_SANITIZE=fuzzer
build_in_background build-fuzz "$work/build-fuzz.log" "${fuzz_targets[@]}"
# (test_fluidsynth runs whole, as one CTest test: its tuning tables are left
# out by a filter that a single case's own --gtest_filter overrides.)
GTEST_FILTER='-FluidSynthOut/GsTuning.*:FluidSynthOut/RpnTuning.*:FluidSynthOut/ExactTuning.*' \
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tests/sanitizers/tsan.supp" \
  run_tests tsan build-tsan -L unit-threads -E '^FluidSynthOut/(GsTuning|RpnTuning|MtsRendered)\.' 
finish_background "$work/build-fuzz.log"

# --- 4. fuzzing: each fuzzer from its corpus, as many at once as cores ---
stage "fuzzing (${KANVOXER_FUZZ_SECONDS:=60} s per target)"
fuzz_one() {
  local target=$1
  local dir="$work/fuzz-$target"
  mkdir -p "$dir"
  cp -r "tests/fuzz/corpus/${target#fuzz_}/." "$dir/"
  if (cd "$dir" && ASAN_OPTIONS=detect_leaks=1 "$OLDPWD/build-fuzz/tests/fuzz/$target" \
        -max_total_time="$KANVOXER_FUZZ_SECONDS" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 "$dir" >"$dir.log" 2>&1); then
    grep -E "^stat::number_of_executed_units|^Done" "$dir.log" | sed "s/^/$target: /"
  else
    echo "$target found a fault:" >&2
    tail -n 60 "$dir.log" >&2
    return 1
  fi
}
pids=()
for target in "${fuzz_targets[@]}"; do
  fuzz_one "$target" &
  pids+=($!)
  if [ ${#pids[@]} -ge "$jobs" ]; then
    wait "${pids[0]}" || status=1
    pids=("${pids[@]:1}")
  fi
done
for pid in "${pids[@]}"; do wait "$pid" || status=1; done

stage "the ten slowest tests"
sort -rn -o "$work/times" "$work/times"
head -n 10 "$work/times"
printf '\n== done in %s: %s ==\n' "$(elapsed)" "$([ $status -eq 0 ] && echo passed || echo FAILED)"
exit $status
