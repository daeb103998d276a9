#!/usr/bin/env python3
"""Writes the demo pack's sound set: every music track and effect the game plays.

Each sound is synthesised here (sine, wavetable and noise voices; the noise
comes from a fixed-seed generator, so a run always makes the same samples),
written as a 16-bit mono WAV at 22050 Hz and encoded by Debian's `lame` with
fixed settings (constant bit rate, no ID3 tag). The same run gives the same
files, byte for byte.

- Music tracks are loops of whole bars. Notes that ring past the loop's end
  are folded back onto its start, so the loop point is seamless; the length is
  a whole number of MP3 frames, so the encoder adds no padding to it.
- Effects are grouped by family (matches, specials and bombs, obstacles,
  rewards, failures, interface, characters); related events share a voice
  and differ by pitch or length.
- Every sound is brought to the same loudness (the loudest 50 ms of an
  effect, the whole of a track), then a soft limiter keeps peaks under
  full scale, so nothing clips.

Run from the repository root: tools/make_sound_pack.py [ASSET_DIR] [--only NAME,...]
(ASSET_DIR defaults to assets; NAME is a file name under music/ without
".mp3"). Needs python3 and lame.
"""

import argparse
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import wave

RATE = 22050
# An MPEG-2 layer III frame at 22050 Hz holds 576 samples.
FRAME = 576
BIT_RATE_KBPS = 48
TWO_PI = 2.0 * math.pi

# Loudness targets: the loudest 50 ms window of an effect, the whole of a track.
EFFECT_RMS = 0.22
MUSIC_RMS = 0.13
LOUDNESS_WINDOW = int(RATE * 0.05)
# Above this level the limiter bends the wave; it never passes LIMIT_CEILING.
# The ceiling leaves room for the encoder, whose output rings a little above its input.
LIMIT_KNEE = 0.60
LIMIT_CEILING = 0.85


# ---------------------------------------------------------------- basics

class Noise:
    """A 32-bit linear congruential generator: the same seed, the same noise on every machine."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self):
        self.state = (self.state * 1664525 + 1013904223) & 0xFFFFFFFF
        return self.state / 2147483648.0 - 1.0


def samples(seconds):
    return max(1, int(round(seconds * RATE)))


def midi_hz(note):
    return 440.0 * 2.0 ** ((note - 69) / 12.0)


def table(harmonics, size=2048):
    """One cycle of a wave made of (harmonic, amplitude) pairs, peak 1."""
    out = [0.0] * size
    for h, a in harmonics:
        for i in range(size):
            out[i] += a * math.sin(TWO_PI * h * i / size)
    peak = max(abs(v) for v in out) or 1.0
    return [v / peak for v in out]


WAVES = {
    "sine": table([(1, 1.0)]),
    "soft": table([(1, 1.0), (2, 0.25), (3, 0.08)]),
    "tri": table([(1, 1.0), (3, -1 / 9), (5, 1 / 25), (7, -1 / 49)]),
    "square": table([(1, 1.0), (3, 1 / 3), (5, 1 / 5), (7, 1 / 7), (9, 1 / 9)]),
    "saw": table([(h, 1.0 / h) for h in range(1, 9)]),
    "reed": table([(1, 1.0), (2, 0.5), (3, 0.45), (4, 0.2), (5, 0.15)]),
}


def envelope(n, attack, decay):
    """Linear attack over `attack` seconds, then an exponential fall to about -60 dB at the end
    (decay "exp"), or a hold and a short release (decay "hold")."""
    a = max(1, samples(attack))
    out = [0.0] * n
    release = min(n, samples(0.03))
    for i in range(n):
        if i < a:
            v = i / a
        elif decay == "exp":
            v = math.exp(-6.9 * (i - a) / max(1, n - a))
        else:
            v = 1.0
        if decay == "hold" and i >= n - release:
            v *= (n - i) / release
        out[i] = v
    return out


def voice(freq, seconds, wave="sine", attack=0.005, decay="exp", to=None, vibrato=0.0, vib_rate=6.0):
    """A pitched voice from a wavetable; `to` glides the pitch there (exponentially) over the sound."""
    n = samples(seconds)
    env = envelope(n, attack, decay)
    tab = WAVES[wave]
    size = len(tab)
    out = [0.0] * n
    phase = 0.0
    ratio = (to / freq) if to else 1.0
    for i in range(n):
        f = freq * (ratio ** (i / n)) if to else freq
        if vibrato:
            f *= 1.0 + vibrato * math.sin(TWO_PI * vib_rate * i / RATE)
        phase += f * size / RATE
        out[i] = tab[int(phase) % size] * env[i]
    return out


def noise(seconds, seed, attack=0.002, decay="exp", tone=0.5, highpass=False):
    """Filtered noise: `tone` in (0, 1] is a one-pole low-pass (1 is bright); highpass keeps the hiss."""
    n = samples(seconds)
    env = envelope(n, attack, decay)
    gen = Noise(seed)
    out = [0.0] * n
    low = 0.0
    for i in range(n):
        x = gen.next()
        low += tone * (x - low)
        out[i] = (x - low if highpass else low) * env[i]
    return out


def bell(freq, seconds, bright=1.0):
    """Inharmonic partials that fade faster as they rise: bells, chimes, coins."""
    parts = [(1.0, 1.0), (2.0, 0.5 * bright), (2.76, 0.35 * bright), (5.4, 0.18 * bright)]
    out = [0.0] * samples(seconds)
    for k, (mult, amp) in enumerate(parts):
        add(out, scale(voice(freq * mult, seconds / (1 + k * 0.6), "sine", 0.001), amp))
    return out


def add(dest, src, at=0.0, gain=1.0):
    """Mixes src into dest from `at` seconds, growing dest as needed."""
    start = samples(at) if at > 0 else 0
    end = start + len(src)
    if end > len(dest):
        dest.extend([0.0] * (end - len(dest)))
    for i, v in enumerate(src):
        dest[start + i] += v * gain
    return dest


def scale(src, gain):
    return [v * gain for v in src]


def seq(parts):
    """Mixes (at, sound[, gain]) parts into one sound."""
    out = []
    for p in parts:
        add(out, p[1], p[0], p[2] if len(p) > 2 else 1.0)
    return out


# ---------------------------------------------------------------- loudness

def window_rms(x):
    """RMS of the loudest 50 ms window."""
    best = 0.0
    acc = 0.0
    sq = [v * v for v in x]
    w = min(LOUDNESS_WINDOW, len(x))
    for i, v in enumerate(sq):
        acc += v
        if i >= w:
            acc -= sq[i - w]
        best = max(best, acc)
    return math.sqrt(best / w)


def whole_rms(x):
    return math.sqrt(sum(v * v for v in x) / len(x))


def limit(v):
    a = abs(v)
    if a <= LIMIT_KNEE:
        return v
    room = LIMIT_CEILING - LIMIT_KNEE
    bent = LIMIT_KNEE + room * math.tanh((a - LIMIT_KNEE) / room)
    return bent if v > 0 else -bent


def level(x, target, measure):
    """Scales x to the target loudness after the limiter: a peaky sound loses some
    loudness in the limiter, so the gain is corrected a few times."""
    gain = target / (measure(x) or 1.0)
    for _ in range(4):
        out = [limit(v * gain) for v in x]
        gain *= target / (measure(out) or 1.0)
    return [limit(v * gain) for v in x]


def band_limit(x, loop=False, cutoff=7000.0):
    """Two one-pole low-passes: the encoder drops the top of the band anyway,
    and a wave it has to reshape there can come out with higher peaks. A loop's
    filter starts from its own end, so the seam stays smooth."""
    k = 1.0 - math.exp(-TWO_PI * cutoff / RATE)
    for _ in range(2):
        y = 0.0
        if loop:
            for v in x[-256:]:
                y += k * (v - y)
        for i, v in enumerate(x):
            y += k * (v - y)
            x[i] = y
    return x


def fade_edges(x, seconds=0.004):
    """Short fades at both ends so an effect starts and stops without a click."""
    n = min(len(x) // 2, samples(seconds))
    for i in range(n):
        x[i] *= i / n
        x[-1 - i] *= i / n
    return x


# ---------------------------------------------------------------- effects
#
# Each family is one function with parameters; the table below names every
# path the game plays and the parameters that set it apart.

def match(step):
    """A match: a marimba-like chord that rises a whole tone with each cascade step."""
    root = midi_hz(72 + 2 * step)
    return seq([(0, bell(root, 0.35, 0.6)), (0.03, bell(root * 1.26, 0.32, 0.5), 0.7),
                (0.06, bell(root * 1.5, 0.3, 0.4), 0.6)])


def sparkle(base, steps, gap, seconds=0.22):
    """Rewards: a quick bright arpeggio of bells over the major chord from base (a MIDI note)."""
    chord = [0, 4, 7, 12, 16, 19, 24]
    return seq([(k * gap, bell(midi_hz(base + chord[k % len(chord)] + 12 * (k // len(chord))), seconds, 1.2))
                for k in range(steps)])


def coin(base):
    """A coin: two high pings a fourth apart."""
    return seq([(0, bell(midi_hz(base), 0.12, 1.4)), (0.07, bell(midi_hz(base + 5), 0.3, 1.4))])


def fanfare(base, notes, beat):
    """Win and completion calls: a short brass-like phrase (reed voice) over a bell."""
    out = []
    t = 0.0
    for step, length in notes:
        add(out, voice(midi_hz(base + step), length * beat * 1.1, "reed", 0.01, "exp"), t)
        add(out, bell(midi_hz(base + step + 12), length * beat * 1.4, 0.8), t, 0.4)
        t += length * beat
    return out


def boom(freq, seconds, seed, grit):
    """Bombs and heavy specials: a falling low sine with a burst of noise."""
    return seq([(0, voice(freq, seconds, "soft", 0.002, "exp", to=freq * 0.35)),
                (0, noise(seconds * 0.8, seed, 0.001, "exp", 0.25), grit)])


def zap(start, end, seconds, wave="saw"):
    """Stripes, tools and boosters: a bright sweep."""
    return seq([(0, voice(start, seconds, wave, 0.004, "exp", to=end)),
                (0, voice(start * 1.5, seconds, "sine", 0.004, "exp", to=end * 1.5), 0.4)])


def rise(start, end, seconds, seed):
    """Something is made (a special, a bubble): a glide up with a shimmer."""
    return seq([(0, voice(start, seconds, "tri", 0.02, "exp", to=end, vibrato=0.02, vib_rate=14)),
                (0, noise(seconds, seed, 0.05, "exp", 0.9, highpass=True), 0.25)])


def thud(freq, seconds, seed, body=1.0):
    """Landings and soft breaks: a short low knock."""
    return seq([(0, voice(freq, seconds, "sine", 0.001, "exp", to=freq * 0.6), body),
                (0, noise(seconds * 0.4, seed, 0.001, "exp", 0.35), 0.5)])


def crack(seconds, seed, tone, pitch):
    """Ice, cages, eggs and shells: a noisy crack with a ringing edge."""
    return seq([(0, noise(seconds, seed, 0.001, "exp", tone, highpass=True)),
                (0, bell(pitch, seconds * 0.8, 0.9), 0.5)])


def puff(seconds, seed, tone):
    """Clouds, mud, soil and straw: a breath of filtered noise."""
    return noise(seconds, seed, seconds * 0.3, "exp", tone)


def whoosh(seconds, seed, up=True):
    """Swaps, swings and the screen change: noise that swells and fades, with a gliding tone."""
    a, b = (300.0, 900.0) if up else (900.0, 300.0)
    return seq([(0, noise(seconds, seed, seconds * 0.45, "exp", 0.3)),
                (0, voice(a, seconds, "sine", seconds * 0.45, "exp", to=b), 0.35)])


def low(start, end, seconds, wave="square"):
    """Failures: a falling low buzz."""
    return seq([(0, voice(start, seconds, wave, 0.01, "exp", to=end)),
                (0.0, voice(start * 1.01, seconds, wave, 0.01, "exp", to=end * 1.01), 0.6)])


def sad(base, seconds):
    """Out of moves: three falling notes."""
    return seq([(k * seconds / 3, voice(midi_hz(base - 3 * k), seconds / 2.5, "reed", 0.01, "exp"))
                for k in range(3)])


def tick(freq, seconds=0.05):
    """Interface: a small click."""
    return seq([(0, voice(freq, seconds, "sine", 0.0005, "exp", to=freq * 0.7)),
                (0, noise(seconds * 0.3, 7, 0.0005, "exp", 0.9, highpass=True), 0.3)])


def ratchet(clicks, seconds, freq):
    """The wheel: clicks that slow down as it stops."""
    out = []
    for k in range(clicks):
        # Click times spread like a wheel slowing evenly.
        t = seconds * (1.0 - math.sqrt(1.0 - k / clicks))
        add(out, tick(freq * (1.0 - 0.2 * k / clicks), 0.04), t)
    return out


def bubbles(count, seconds, seed):
    """Bubbles: short rising blips at uneven times."""
    gen = Noise(seed)
    out = []
    for k in range(count):
        t = seconds * k / count + 0.02 * abs(gen.next())
        f = 500 + 500 * abs(gen.next())
        add(out, voice(f, 0.07, "sine", 0.002, "exp", to=f * 2.2), t)
    return out


def squeak(freq, seconds, up=True):
    """The rabbit: a quick high squeak."""
    return voice(freq, seconds, "tri", 0.01, "exp", to=freq * (1.6 if up else 0.7), vibrato=0.04, vib_rate=25)


def meow(seconds):
    """The cat: a reed voice that bends up and down like a vowel."""
    n = samples(seconds)
    out = [0.0] * n
    tab = WAVES["reed"]
    size = len(tab)
    env = envelope(n, 0.05, "exp")
    phase = 0.0
    for i in range(n):
        p = i / n
        f = 520 + 260 * math.sin(math.pi * min(1.0, p * 1.4))
        phase += f * size / RATE
        out[i] = tab[int(phase) % size] * env[i]
    return out


def pop(freq, seconds, seed):
    """Fruit and popcorn: a round pop."""
    return seq([(0, voice(freq, seconds, "sine", 0.001, "exp", to=freq * 1.8)),
                (0, noise(0.03, seed, 0.001, "exp", 0.6), 0.4)])


EFFECTS = {
    # matches and their cascade steps, rising
    "clear": lambda: match(0),
    **{"clear0%d" % k: (lambda k=k: match(k)) for k in range(1, 6)},
    "matchbonus1": lambda: seq([(0, match(3)), (0.08, sparkle(84, 3, 0.05, 0.2), 0.5)]),
    "matchbonus2": lambda: seq([(0, match(5)), (0.08, sparkle(88, 4, 0.05, 0.2), 0.5)]),
    "CollectTarget": lambda: sparkle(79, 3, 0.05, 0.18),
    "target_1": lambda: sparkle(72, 4, 0.08, 0.3),
    "task_1": lambda: sparkle(76, 3, 0.06, 0.25),
    "5left": lambda: seq([(0, bell(midi_hz(81), 0.2)), (0.18, bell(midi_hz(81), 0.3))]),
    # specials and bombs, heavier
    "bomb": lambda: boom(140, 0.7, 11, 0.8),
    "bombAndCol": lambda: seq([(0, boom(120, 0.8, 12, 0.9)), (0.05, zap(1800, 300, 0.4), 0.6)]),
    "hengshu": lambda: zap(2000, 400, 0.35),
    "build": lambda: rise(300, 1200, 0.45, 13),
    "shengcheng": lambda: rise(400, 1600, 0.5, 14),
    "butterfly": lambda: seq([(k * 0.06, voice(900 + 150 * k, 0.1, "tri", 0.01, "exp", to=1400 + 150 * k), 0.8)
                              for k in range(5)]),
    "Boost2": lambda: seq([(0, boom(180, 0.4, 15, 0.5)), (0, rise(500, 1500, 0.4, 16), 0.6)]),
    "tool_0": lambda: seq([(0, zap(700, 1400, 0.3, "square")), (0.15, thud(120, 0.25, 17), 0.8)]),
    "tool_1": lambda: seq([(0, zap(1400, 500, 0.35, "square")), (0.2, boom(160, 0.35, 18, 0.5), 0.8)]),
    "tool_2": lambda: seq([(0, rise(600, 1800, 0.3, 19)), (0.2, bell(midi_hz(84), 0.3), 0.6)]),
    "daoju_1": lambda: zap(500, 1500, 0.4, "tri"),
    "daoju_2": lambda: seq([(0, zap(1500, 700, 0.3, "tri")), (0.2, bell(midi_hz(79), 0.3), 0.6)]),
    "add5move": lambda: sparkle(74, 5, 0.06, 0.25),
    "paoshuiguo": lambda: seq([(0, whoosh(0.3, 20)), (0.22, pop(500, 0.12, 21))]),
    "harvest_time": lambda: fanfare(67, [(0, 1), (4, 1), (7, 1), (12, 3)], 0.11),
    "runout": lambda: seq([(0, thud(200, 0.2, 22)), (0.1, rise(300, 900, 0.3, 23), 0.6)]),
    "itemFall": lambda: thud(180, 0.18, 24),
    "ElementFall": lambda: thud(260, 0.12, 25, 0.8),
    "move_broad": lambda: whoosh(0.35, 26),
    "exchange": lambda: seq([(0, whoosh(0.3, 27)), (0.25, whoosh(0.3, 28, up=False))]),
    "swap": lambda: whoosh(0.18, 29),
    # obstacles breaking
    "ice": lambda: crack(0.3, 31, 0.9, 2200),
    "cage_2": lambda: crack(0.4, 32, 0.6, 900),
    "dan1": lambda: crack(0.25, 33, 0.7, 1300),
    "obstacle_1": lambda: thud(220, 0.25, 34),
    "obstacle_2": lambda: seq([(0, thud(160, 0.3, 35)), (0, crack(0.2, 36, 0.5, 700), 0.5)]),
    "niba": lambda: seq([(0, puff(0.25, 37, 0.15)), (0, thud(110, 0.2, 38), 0.7)]),
    "soil": lambda: puff(0.3, 39, 0.2),
    "daocao1": lambda: noise(0.3, 40, 0.02, "exp", 0.8, highpass=True),
    "yun_1": lambda: puff(0.5, 41, 0.08),
    "yun_2": lambda: seq([(0, puff(0.4, 42, 0.1)), (0, voice(600, 0.4, "sine", 0.1, "exp", to=300), 0.3)]),
    "bubbles3": lambda: bubbles(6, 0.4, 43),
    "fruit1": lambda: pop(420, 0.14, 44),
    "fruit2": lambda: pop(560, 0.12, 45),
    # rewards and gifts, bright
    "get_coin": lambda: coin(88),
    "get_prop": lambda: sparkle(79, 5, 0.05, 0.25),
    "get_life": lambda: sparkle(72, 6, 0.06, 0.3),
    "piecesuccess": lambda: sparkle(77, 4, 0.06, 0.3),
    "puzzlecomplete": lambda: fanfare(72, [(0, 1), (4, 1), (7, 1), (12, 1), (7, 1), (12, 2)], 0.08),
    "pk_win": lambda: fanfare(70, [(0, 1), (7, 1), (12, 3)], 0.14),
    "spin": lambda: ratchet(24, 2.2, 1800),
    "spin_1": lambda: sparkle(81, 3, 0.05, 0.3),
    # failures, low
    "changeFailed": lambda: low(180, 110, 0.3),
    "outofmove": lambda: sad(60, 0.7),
    # interface
    "click": lambda: tick(1400, 0.08),
    "keyborad": lambda: seq([(k * 0.07, tick(2200 - 150 * (k % 3), 0.04)) for k in range(4)]),
    "piececlick": lambda: tick(900, 0.1),
    "map_tip": lambda: seq([(0, bell(midi_hz(84), 0.2)), (0.1, bell(midi_hz(91), 0.35))]),
    "your_turn": lambda: seq([(0, bell(midi_hz(76), 0.2)), (0.12, bell(midi_hz(83), 0.3))]),
    "enterpuzzle": lambda: seq([(0, whoosh(0.3, 51)), (0.2, sparkle(76, 3, 0.06, 0.25), 0.7)]),
    "guochang": lambda: whoosh(0.9, 52),
    **{"swing%d" % k: (lambda k=k: whoosh(0.2 + 0.03 * k, 52 + k, up=k % 2 == 1)) for k in range(1, 5)},
    # characters
    "catsay": lambda: meow(0.6),
    "tuzi_001": lambda: squeak(1100, 0.2),
    "tuzi_002": lambda: squeak(1300, 0.25, up=False),
    "tuzi_tiao": lambda: seq([(0, squeak(900, 0.12)), (0.1, thud(300, 0.1, 61), 0.6)]),
}


# ---------------------------------------------------------------- music
#
# A track is a few bars of chords (one chord a bar, as scale degrees of its
# key), a bass on the chord roots, a melody and a beat. The key, tempo,
# feel and voices set the tracks apart.

MAJOR = [0, 2, 4, 5, 7, 9, 11]
MINOR = [0, 2, 3, 5, 7, 8, 10]


def degree(scale, d):
    """The semitone offset of scale degree d (0 = tonic; may be negative or past the octave)."""
    return scale[d % 7] + 12 * (d // 7)


class Loop:
    """A buffer of a whole number of bars; notes past the end wrap to the start."""

    def __init__(self, bpm, bars, beats=4):
        self.beats = bars * beats
        exact = self.beats * 60.0 * RATE / bpm
        self.n = int(round(exact / FRAME)) * FRAME
        self.beat = self.n / self.beats  # samples per beat, fractional
        self.out = [0.0] * self.n

    def put(self, beat, sound, gain=1.0):
        start = int(round(beat * self.beat))
        n = self.n
        out = self.out
        for i, v in enumerate(sound):
            out[(start + i) % n] += v * gain

    def seconds(self, beats):
        return beats * self.beat / RATE


def music(key, scale, bpm, bars, chords, melody, style):
    """key: MIDI tonic; chords: one scale degree a bar; melody: (beat, degree, beats) in the loop."""
    loop = Loop(bpm, bars)
    per_bar = 4
    cache = {}

    def note(kind, midi, beats):
        k = (kind, midi, beats)
        if k not in cache:
            s = loop.seconds(beats)
            f = midi_hz(midi)
            if kind == "pad":
                cache[k] = voice(f, s, style["pad"], s * 0.25, "hold")
            elif kind == "bass":
                cache[k] = voice(f, s, "soft", 0.005, "exp")
            elif kind == "lead":
                cache[k] = voice(f, s * 1.2, style["lead"], 0.006, "exp", vibrato=style.get("vibrato", 0.0))
            elif kind == "bell":
                cache[k] = bell(f, s * 1.5, 0.7)
        return cache[k]

    kick = voice(110, 0.14, "sine", 0.001, "exp", to=45)
    hat = noise(0.04, 5, 0.001, "exp", 0.9, highpass=True)
    snare = seq([(0, noise(0.12, 6, 0.001, "exp", 0.5)), (0, voice(190, 0.08, "sine", 0.001, "exp"), 0.5)])

    for bar in range(bars):
        root = chords[bar % len(chords)]
        b0 = bar * per_bar
        for d in (0, 2, 4):
            loop.put(b0, note("pad", key + degree(scale, root + d), per_bar), style["pad_gain"])
        for beat, step in style["bass"]:
            loop.put(b0 + beat, note("bass", key - 24 + degree(scale, root + step), 1), 0.9)
        for beat, step in style.get("arp", []):
            loop.put(b0 + beat, note("bell", key + 12 + degree(scale, root + step), 0.5), 0.25)
        for beat, kind in style["beat"]:
            loop.put(b0 + beat, {"k": kick, "h": hat, "s": snare}[kind], style["beat_gain"])
    for beat, d, beats in melody:
        loop.put(beat, note("lead", key + 12 + degree(scale, d), beats), 0.55)
    return loop.out


def phrase(bars, pattern, shifts):
    """A melody: the one-bar pattern (beat, degree, beats) moved by shifts[bar] scale degrees each bar."""
    return [(bar * 4 + b, d + shifts[bar % len(shifts)], n) for bar in range(bars) for b, d, n in pattern]


STRAIGHT = [(0, "k"), (1, "h"), (2, "s"), (3, "h")]
FOUR = [(0, "k"), (0.5, "h"), (1, "k"), (1.5, "h"), (2, "k"), (2.5, "h"), (3, "k"), (3.5, "h")]
SOFT = [(0, "k"), (2, "h")]

MUSIC = {
    # the map: unhurried, F major
    "level_bg": lambda: music(65, MAJOR, 96, 8, [0, 5, 3, 4],
                              phrase(8, [(0, 4, 1), (1, 2, 1), (2, 4, 1.5), (3.5, 5, 0.5)], [0, 1, -1, 0, 2, 1, 0, -1]),
                              {"pad": "tri", "pad_gain": 0.22, "lead": "tri", "bass": [(0, 0), (2, 4)],
                               "arp": [(0.5, 0), (1.5, 2), (2.5, 4), (3.5, 2)], "beat": SOFT, "beat_gain": 0.5}),
    # a level: bouncy, C major
    "game_bg": lambda: music(60, MAJOR, 120, 12, [0, 3, 4, 0, 5, 3, 1, 4],
                             phrase(12, [(0, 0, 0.5), (0.5, 2, 0.5), (1, 4, 1), (2, 5, 0.5), (2.5, 4, 0.5), (3, 2, 1)],
                                    [0, 1, 2, 0, -1, 1, 3, 2, 0, 1, -1, 2]),
                             {"pad": "soft", "pad_gain": 0.16, "lead": "square", "bass": [(0, 0), (1, 4), (2, 0), (3, 4)],
                              "beat": STRAIGHT, "beat_gain": 0.6}),
    # a level of the other modes: brisker, D major
    "game_bg2": lambda: music(62, MAJOR, 128, 12, [0, 4, 5, 3],
                              phrase(12, [(0, 4, 0.5), (0.5, 4, 0.5), (1, 2, 0.5), (1.5, 0, 0.5), (2, 1, 1), (3, 2, 1)],
                                     [0, 1, 0, 2, -1, 0, 1, 3, 0, 2, 1, 0]),
                              {"pad": "soft", "pad_gain": 0.16, "lead": "tri", "bass": [(0, 0), (1.5, 0), (2, 4), (3, 2)],
                               "arp": [(0, 0), (1, 2), (2, 4), (3, 2)], "beat": STRAIGHT, "beat_gain": 0.6}),
    # the carnival: festive oom-pah, G mixolydian feel
    "bg_jnh": lambda: music(67, [0, 2, 4, 5, 7, 9, 10], 138, 12, [0, 6, 3, 0],
                            phrase(12, [(0, 7, 0.5), (0.5, 6, 0.5), (1, 4, 0.5), (1.5, 2, 0.5), (2, 4, 1), (3, 0, 1)],
                                   [0, 1, -1, 0, 2, 1, 0, -2, 0, 1, 2, 0]),
                            {"pad": "reed", "pad_gain": 0.12, "lead": "reed", "vibrato": 0.006,
                             "bass": [(0, 0), (1, 4), (2, 0), (3, 4)],
                             "arp": [(0.5, 2), (1.5, 4), (2.5, 2), (3.5, 4)], "beat": FOUR, "beat_gain": 0.45}),
    # a win: bright and quick, B-flat major
    "win_bg": lambda: music(70, MAJOR, 132, 10, [0, 3, 4, 0, 5],
                            phrase(10, [(0, 0, 0.5), (0.5, 2, 0.5), (1, 4, 0.5), (1.5, 7, 1.5), (3, 4, 1)],
                                   [0, 1, 2, 0, 3]),
                            {"pad": "saw", "pad_gain": 0.1, "lead": "reed", "bass": [(0, 0), (2, 4)],
                             "arp": [(0, 7), (1, 9), (2, 11), (3, 9)], "beat": STRAIGHT, "beat_gain": 0.55}),
    # a loss: slow, A minor, falling
    "lose_bg": lambda: music(57, MINOR, 76, 5, [0, 5, 3, 4, 0],
                             phrase(5, [(0, 4, 2), (2, 2, 1), (3, 1, 1)], [0, -1, -2, -3, -2]),
                             {"pad": "tri", "pad_gain": 0.25, "lead": "sine", "bass": [(0, 0)],
                              "beat": [(0, "k")], "beat_gain": 0.4}),
    # the bonus phase after a win: fast and sparkling, E major
    "GameWin_Bg": lambda: music(64, MAJOR, 150, 10, [0, 4, 5, 3, 0],
                                phrase(10, [(0, 7, 0.5), (0.5, 4, 0.5), (1, 2, 0.5), (1.5, 4, 0.5),
                                            (2, 7, 0.5), (2.5, 9, 0.5), (3, 7, 1)], [0, 1, -1, 0, 2]),
                                {"pad": "soft", "pad_gain": 0.14, "lead": "square", "bass": [(0, 0), (1, 4), (2, 0), (3, 4)],
                                 "arp": [(0, 0), (0.5, 2), (1, 4), (1.5, 7), (2, 4), (2.5, 2), (3, 0), (3.5, 2)],
                                 "beat": FOUR, "beat_gain": 0.5}),
}


# ---------------------------------------------------------------- output

def write_wav(path, x):
    frames = bytearray()
    for v in x:
        frames += struct.pack("<h", int(round(max(-1.0, min(1.0, v)) * 32767)))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(frames))


def encode(wav, mp3):
    # Constant bit rate, mono, no ID3 tag (lame writes one only when asked), no
    # replay-gain scan: the output depends on the samples and these flags only.
    subprocess.run(["lame", "--quiet", "--noreplaygain", "-m", "m", "--cbr", "-b", str(BIT_RATE_KBPS),
                    "-q", "2", "--resample", str(RATE / 1000), wav, mp3], check=True)


def render(name):
    if name in MUSIC:
        return level(band_limit(MUSIC[name](), loop=True), MUSIC_RMS, whole_rms)
    return fade_edges(level(band_limit(EFFECTS[name]()), EFFECT_RMS, window_rms))


def main():
    parser = argparse.ArgumentParser(description="Writes the sound set under ASSET_DIR/music/.")
    parser.add_argument("root", nargs="?", default="assets")
    parser.add_argument("--only", default="", help="comma list of names (file names without .mp3)")
    args = parser.parse_args()
    if not shutil.which("lame"):
        sys.exit("make_sound_pack: needs lame (scripts/deps.sh installs it)")
    names = sorted(MUSIC) + sorted(EFFECTS)
    if args.only:
        wanted = args.only.split(",")
        unknown = [n for n in wanted if n not in MUSIC and n not in EFFECTS]
        if unknown:
            sys.exit("make_sound_pack: no sound named " + ", ".join(unknown))
        names = wanted
    out_dir = os.path.join(args.root, "music")
    os.makedirs(out_dir, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        for name in names:
            wav = os.path.join(tmp, name + ".wav")
            write_wav(wav, render(name))
            encode(wav, os.path.join(out_dir, name + ".mp3"))


if __name__ == "__main__":
    main()
