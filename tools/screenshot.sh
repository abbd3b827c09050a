#!/usr/bin/env bash
# Starts カンヴォクサ under a virtual X server (Xvfb) with the Japanese face of
# a real desktop, drives it to a state with the keyboard and writes a PNG of
# the window as a user sees it: the README's pictures come from here, and it
# is how a changed window or dialog is looked at (offscreen tests do not show
# clipped or overlapping text).
#
#   tools/screenshot.sh [--lang=ja|en] STATE OUTPUT.png
#
# STATE is one of:
#   main            the window after start
#   chord           the window with Z, C and B held (C3, E3, G3 marked)
#   temperament     the temperament dialog (Ctrl+T)
#   instrument      the instrument dialog (Ctrl+I)
#   base-frequency  the base-frequency dialog (Ctrl+B)
#   midi-device     the MIDI device dialog (設定 menu)
#   about           the about box (ヘルプ menu)
#   meter           the pitch meter (Ctrl+M) hearing a sung phrase
#                   (tools/make_voice.py) through a JACK server of its own
#   warmup          the warm-up runner (Ctrl+W), where the program has one
#   save-question   a recording into memory 1, then 終了: the question whether
#                   to save the changes (the title shows the *)
#   modified        the window after that recording, its title marked *
#   unreadable      a text file named on the command line: the message
#   recovery        the offer of a recovery copy left by an end by signal
#   environment     KANVOXER_LEAD=abc: the message about the environment
#
# The program is the one ./run.sh builds (build-release/), or $KANVOXER_BIN.
# It runs with a settings and data folder of its own, no sound output and no
# MIDI system, so the picture does not depend on the machine (the meter:
# JACK's dummy driver, no sound card).
set -euo pipefail
cd "$(dirname "$0")/.."

lang=ja
while [ $# -gt 0 ]; do
  case $1 in
    --lang=*) lang=${1#--lang=}; shift ;;
    -h|--help) sed -n '2,25p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) break ;;
  esac
done
if [ $# -ne 2 ]; then
  echo "usage: tools/screenshot.sh [--lang=ja|en] STATE OUTPUT.png" >&2
  exit 2
fi
state=$1
output=$(realpath -m "$2")

source tools/setup.sh
install_missing "${RUN_PACKAGES[@]}" xvfb xauth imagemagick xdotool

bin=${KANVOXER_BIN:-}
if [ -z "$bin" ]; then
  cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKANVOXER_TESTS=OFF \
    -DKANVOXER_BENCH=OFF -DKANVOXER_PCH=ON >/dev/null
  cmake --build build-release -j"$(nproc)" --target kanvoxer >/dev/null
  bin=$PWD/build-release/kanvoxer
fi

case $lang in
  ja) locale=ja_JP.UTF-8 ;;
  en) locale=en_US.UTF-8 ;;
  *) echo "tools/screenshot.sh: --lang is ja or en, not '$lang'" >&2; exit 2 ;;
esac

# What to press, and the window to take: the frame, or the window that the
# keys open (a dialog, the meter).
sing=""
case $state in
  main)           keys=(); take=frame ;;
  chord)          keys=(keydown:z keydown:c keydown:b); take=frame ;;
  temperament)    keys=(key:ctrl+t); take=dialog ;;
  instrument)     keys=(key:ctrl+i); take=dialog ;;
  base-frequency) keys=(key:ctrl+b); take=dialog ;;
  midi-device)    keys=(key:alt+s key:Return); take=dialog ;;
  about)          keys=(key:alt+h key:Up key:Return); take=dialog ;;
  meter)          keys=(key:ctrl+m); take=dialog; sing=yes ;;
  warmup)         keys=(key:ctrl+w); take=dialog ;;
  save-question)  keys=(key:1 key:ctrl+r key:z key:ctrl+r key:alt+f key:Up key:Return); take=dialog ;;
  modified)       keys=(key:1 key:ctrl+r key:z key:ctrl+r); take=frame ;;
  # These come up by themselves, in front of (or before) the main window.
  unreadable)     keys=(); take=newest ;;
  recovery)       keys=(); take=newest ;;
  environment)    keys=(); take=newest ;;
  *) echo "tools/screenshot.sh: unknown state '$state' (see --help)" >&2; exit 2 ;;
esac

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The meter hears a voice: a phrase sung into its input through a JACK
# server of this script's own (dummy driver), stopped again at the end.
program_args="--audio-api=null --midi-api=alsa"
if [ -n "$sing" ]; then
  install_missing jackd2 jack-tools python3
  python3 tools/make_voice.py "$work/voice.wav" 7
  export JACK_DEFAULT_SERVER=kanvoxer-shot JACK_NO_START_SERVER=1
  jackd -n "$JACK_DEFAULT_SERVER" -S -d dummy -r 44100 -p 256 >"$work/jackd.log" 2>&1 &
  jackd_pid=$!
  trap 'kill -TERM $jackd_pid 2>/dev/null || true; wait $jackd_pid 2>/dev/null || true; rm -rf "$work"' EXIT
  for _ in $(seq 1 100); do jack_lsp >/dev/null 2>&1 && break; sleep 0.1; done
  program_args="--audio-api=jack --midi-api=jack --input-api=jack"
fi

# The warm-up needs a memory that holds an exercise: memory 1 of a document
# of its own, a five-note scale up and down (the program's own format).
if [ "$state" = warmup ]; then
  printf '%s\r\n' "% Kanvoxer DATA 作成日:[2026年01月01日00時00分00秒]" "% メモリ1" '$0' \
    "7f0090,0,0080,400,7f0290,400,0280,800,7f0490,800,0480,1200,7f0590,1200,0580,1600,7f0790,1600,0780,2400," |
    iconv -f UTF-8 -t SHIFT_JIS >"$work/exercise.kvx"
  program_args="$program_args $work/exercise.kvx"
fi

# Inside the virtual display: start the program, wait for its window, press
# the keys, wait for the window to take (the newest top-level window when a
# dialog opens), and write it.
if [ "$state" = unreadable ]; then
  printf 'これは練習の予定を書いたメモです。\n' >"$work/letter.txt"
  program_args="$program_args $work/letter.txt"
fi
if [ "$state" = recovery ]; then
  mkdir -p "$work/data/Hollinwerk/カンヴォクサ" "$work/config/Hollinwerk"
  printf '%s\r\n' "% Kanvoxer DATA 作成日:[2026年01月01日00時00分00秒]" "% メモリ1" '$0' "7f0090,0,80,400," |
    iconv -f UTF-8 -t SHIFT_JIS >"$work/data/Hollinwerk/カンヴォクサ/recovery.kvx"
  printf '[Recovery]\nDocument=/home/user/exercises.kvx\n' >"$work/config/Hollinwerk/カンヴォクサ.conf"
fi
if [ "$state" = environment ]; then
  export KANVOXER_LEAD=abc
fi

cat >"$work/inside.sh" <<'INSIDE'
set -euo pipefail
LANG=$PROGRAM_LOCALE LC_ALL=$PROGRAM_LOCALE LANGUAGE=${PROGRAM_LOCALE%%_*} \
  "$BIN" --lang="$PROGRAM_LANG" $PROGRAM_ARGS >"$WORK/program.log" 2>&1 &
program=$!
trap 'kill -TERM $program 2>/dev/null || true; wait $program 2>/dev/null || true' EXIT
frame=""
for _ in $(seq 1 100); do
  frame=$(xdotool search --onlyvisible --pid "$program" 2>/dev/null | head -n 1 || true)
  [ -n "$frame" ] && break
  sleep 0.1
done
if [ -z "$frame" ]; then
  echo "tools/screenshot.sh: the program showed no window:" >&2
  cat "$WORK/program.log" >&2
  exit 1
fi
xdotool windowactivate --sync "$frame" 2>/dev/null || xdotool windowfocus --sync "$frame"
sleep 0.5
before=$(xdotool search --onlyvisible --pid "$program" 2>/dev/null | sort -n || true)
for k in $KEYS; do
  xdotool "${k%%:*}" "${k#*:}"
  sleep 0.3
done
target=$frame
if [ "$TAKE" = newest ]; then
  sleep 1
  target=$(xdotool search --onlyvisible --pid "$program" 2>/dev/null | sort -n | tail -n 1)
fi
if [ "$TAKE" = dialog ]; then
  target=""
  for _ in $(seq 1 50); do
    after=$(xdotool search --onlyvisible --pid "$program" 2>/dev/null | sort -n || true)
    target=$(comm -13 <(echo "$before") <(echo "$after") | tail -n 1)
    [ -n "$target" ] && break
    sleep 0.1
  done
  if [ -z "$target" ]; then
    echo "tools/screenshot.sh: no new window appeared for this state" >&2
    exit 1
  fi
fi
if [ -n "$SING" ]; then
  # The phrase into the meter's input, and only the phrase.
  for _ in $(seq 1 50); do jack_lsp | grep -q '^kanvoxer-input' && break; sleep 0.1; done
  jack_disconnect system:capture_1 "kanvoxer-input:inport 0" 2>/dev/null || true
  JACK_PLAY_CONNECT_TO=nowhere:%d jack-play "$WORK/voice.wav" >/dev/null 2>&1 &
  player=""
  for _ in $(seq 1 50); do
    player=$(jack_lsp | grep 'jack-play.*out_1' | head -n 1 || true)
    [ -n "$player" ] && break
    sleep 0.05
  done
  jack_connect "$player" "kanvoxer-input:inport 0"
  sleep 5.6  # the phrase's sixth note, A3, a little flat
fi
sleep 1  # the first paint of the new window
import -window "$target" "$OUTPUT"
INSIDE

export PROGRAM_LANG=$lang BIN=$bin WORK=$work OUTPUT=$output TAKE=$take SING=$sing PROGRAM_ARGS=$program_args
export KEYS="${keys[*]}"
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# The program reads its language from these (Qt needs no installed locale
# for that); the tools around it keep a UTF-8 locale that exists everywhere.
export PROGRAM_LOCALE=$locale LANG=C.UTF-8 LC_ALL=C.UTF-8
unset QT_QPA_PLATFORM QT_SCALE_FACTOR
export QT_ENABLE_HIGHDPI_SCALING=0
xvfb-run -a -s "-screen 0 1024x768x24" bash ${KANVOXER_SCREENSHOT_TRACE:+-x} "$work/inside.sh"
echo "$output"
