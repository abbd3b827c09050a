#!/usr/bin/env python3
"""Writes a WAV file of a sung phrase for the pitch meter's screenshot: a
harmonic voice with an /a/-like spectrum, vibrato and a little breath noise,
singing G3 A3 B3 C4 B3 A3 G3 a second each, some notes a few cents off.

    tools/make_voice.py OUTPUT.wav [SECONDS]

Plain Python, no packages: a few seconds of work for a few seconds of voice.
"""
import math
import random
import struct
import sys
import wave

RATE = 44100
# Semitones above G3 and the cents each note is sung off by.
PHRASE = [(0, -8), (2, 3), (4, -14), (5, 2), (4, 6), (2, -3), (0, 0)]


def formant_gain(f):
    g = 1.0
    for centre, width in ((730, 90), (1090, 110), (2440, 170)):
        g *= centre * centre / math.hypot(centre * centre - f * f, width * f)
    return g


def main():
    out = sys.argv[1]
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 7.0
    random.seed(3)
    n = int(seconds * RATE)
    samples = [0.0] * n
    phase = 0.0
    peak = 0.0
    for i in range(n):
        t = i / RATE
        step, off = PHRASE[min(int(t), len(PHRASE) - 1)]
        cents = 100 * step + off + 30 * math.sin(2 * math.pi * 5.5 * t)
        f = 196.0 * 2 ** (cents / 1200)
        phase += 2 * math.pi * f / RATE
        edge = min(1.0, t / 0.05, (seconds - t) / 0.05)
        x = 0.0
        h = 1
        while h * f < 4000:
            x += formant_gain(h * f) / h * math.sin(h * phase)
            h += 1
        samples[i] = x * edge
        peak = max(peak, abs(samples[i]))
    with wave.open(out, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        frames = bytearray()
        for x in samples:
            v = 0.3 * x / peak + random.gauss(0.0, 0.003)
            frames += struct.pack("<h", int(max(-1.0, min(1.0, v)) * 32767))
        w.writeframes(bytes(frames))


if __name__ == "__main__":
    main()
