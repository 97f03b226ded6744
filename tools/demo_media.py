"""Makes the demo's media files: real, playable files of several types, each larger
than 5000 bytes (the program takes a smaller FTP download for a failure).

WAV, MIDI/KAR, MOD, AVI, ZIP and TAR.GZ are written here; MP3, MP2, AU/SND and VOC
are converted from the WAV with sox. Files are built once into a versioned cache
directory; a half-built directory never takes the place of a finished one.
"""

import array
import io
import math
import os
import random
import shutil
import struct
import subprocess
import sys
import tarfile
import tempfile
import wave
import zipfile

from demo_tunes import TUNES

# Bump when a generator changes, so old caches are not used.
CACHE_VERSION = "v1"
RATE = 22050
MIN_SIZE = 5001

# Every file the demo serves: name -> tune. The type follows from the extension.
FILES = {
    "blue_moon.mp3": "blue_moon",
    "blue_moon.wav": "blue_moon",
    "blue_moon.mid": "blue_moon",
    "blue_moon.kar": "blue_moon",
    "blue_moon.au": "blue_moon",
    "blue_moon.snd": "blue_moon",
    "blue_moon.voc": "blue_moon",
    "blue_moon.mp2": "blue_moon",
    "blue_moon.mod": "blue_moon",
    "blue_moon.avi": "blue_moon",
    "blue_moon.zip": "blue_moon",
    "blue_moon.tar.gz": "blue_moon",
    "blue moon (live).mp3": "blue_moon_live",
    "blue moon (live).wav": "blue_moon_live",
    "blue_moon_acoustic.mp3": "blue_moon_acoustic",
    "blue_moon_acoustic.wav": "blue_moon_acoustic",
    "blue_moon_acoustic.au": "blue_moon_acoustic",
    "moon_rock&roll.mp3": "blue_moon_live",
    "moonlight_blues.mp3": "moonlight_blues",
    "moonlight_blues.mid": "moonlight_blues",
    "moonlight_blues.wav": "moonlight_blues",
    "greensleeves.mp3": "greensleeves",
    "greensleeves.wav": "greensleeves",
    "greensleeves.mid": "greensleeves",
    "greensleeves.kar": "greensleeves",
    "greensleeves.mod": "greensleeves",
    "demo_tune.mp3": "demo_tune",
    "demo_tune.wav": "demo_tune",
    "demo_tune.mid": "demo_tune",
}

SOX_TYPES = {".mp3": ["-C", "64"], ".mp2": [], ".au": [], ".snd": [], ".voc": []}


def frequency(note):
    return 440.0 * 2 ** ((note - 69) / 12)


# ---------------------------------------------------------------- audio

def render(tune, rate=RATE):
    """The tune as 16-bit samples: melody and bass, each note with its own envelope."""
    beat = 60.0 / tune.tempo
    length = int(tune.beats() * beat * rate) + rate // 2
    mix = [0.0] * length
    table_size = 1024
    for voice, gain, timbre, decay in ((tune.melody, 0.55, tune.timbre, tune.decay),
                                       (tune.bass_line(), 0.35, (1.0, 0.3), 1.2)):
        norm = sum(timbre)
        table = [sum(a * math.sin(2 * math.pi * (h + 1) * i / table_size)
                     for h, a in enumerate(timbre)) / norm for i in range(table_size)]
        start = 0.0
        for note, beats in voice:
            seconds = beats * beat
            if note is not None:
                _add_note(mix, int(start * rate), int(seconds * rate), frequency(note), gain,
                          table, decay, rate)
            start += seconds
    peak = max(1e-9, max(abs(s) for s in mix))
    scale = 0.8 * 32767 / peak
    samples = array.array("h", (int(s * scale) for s in mix))
    if sys.byteorder == "big":
        samples.byteswap()
    return samples


def _add_note(mix, first, count, freq, gain, table, decay, rate):
    size = len(table)
    step = freq * size / rate
    attack = int(0.01 * rate)
    release = int(0.04 * rate)
    fall = math.exp(-1.0 / (decay * rate))
    end = min(len(mix), first + count + release)
    level, phase = gain, 0.0
    for i in range(first, end):
        k = i - first
        env = level * (k / attack if k < attack else 1.0)
        if k >= count:
            env *= 1.0 - (k - count) / release
        mix[i] += table[int(phase) % size] * env
        phase += step
        level *= fall


def write_wav(path, samples, rate=RATE):
    with wave.open(str(path), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(samples.tobytes())


# ---------------------------------------------------------------- MIDI and karaoke

PPQ = 480


def _vlq(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.append(0x80 | (n & 0x7F))
        n >>= 7
    return bytes(reversed(out))


def _track(events):
    """events: (tick, order, bytes); a later order at the same tick comes after."""
    data, now = bytearray(), 0
    for tick, _, payload in sorted(events, key=lambda e: (e[0], e[1])):
        data += _vlq(tick - now) + payload
        now = tick
    data += b"\x00\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(data)) + bytes(data)


def _text(kind, text):
    raw = text.encode("latin-1")
    return bytes([0xFF, kind]) + _vlq(len(raw)) + raw


def _notes(voice, channel, velocity, offset, repeats, length):
    events = []
    for r in range(repeats):
        tick = offset + r * length
        for note, beats in voice:
            ticks = int(beats * PPQ)
            if note is not None:
                events.append((tick, 1, bytes([0x90 | channel, note, velocity])))
                events.append((tick + ticks * 9 // 10, 0, bytes([0x80 | channel, note, 0])))
            tick += ticks
    return events


def midi_file(tune, karaoke=False):
    """A format 1 file: melody, bass, open-fifth chords and drums, played several times
    over (a short tune alone would stay under the size the program accepts)."""
    repeats = 2
    while True:
        data = _midi(tune, repeats, karaoke)
        if len(data) >= MIN_SIZE + 1000:
            return data
        repeats += 1


def _midi(tune, repeats, karaoke):
    length = int(tune.beats() * PPQ)
    tempo = int(60_000_000 / tune.tempo)
    head = [(0, 0, _text(0x03, tune.title)),
            (0, 0, b"\xff\x51\x03" + tempo.to_bytes(3, "big")),
            (0, 0, b"\xff\x58\x04\x04\x02\x18\x08")]
    melody = [(0, 0, _text(0x03, "Melody")), (0, 0, bytes([0xC0, tune.program]))]
    melody += _notes(tune.melody, 0, 100, 0, repeats, length)
    bass_line = tune.bass_line()
    bass = [(0, 0, _text(0x03, "Bass")), (0, 0, bytes([0xC1, 33]))]
    bass += _notes(bass_line, 1, 90, 0, repeats, length)
    chords = [(0, 0, _text(0x03, "Chords")), (0, 0, bytes([0xC2, 89]))]
    for interval in (12, 19, 24):
        voice = [(None if n is None else n + interval, b) for n, b in bass_line]
        chords += _notes(voice, 2, 55, 0, repeats, length)
    drums = [(0, 0, _text(0x03, "Drums"))]
    beats = int(tune.beats() * repeats)
    for b in range(beats):
        tick = b * PPQ
        drums += _notes([(36 if b % 2 == 0 else 38, 1)], 9, 100, tick, 1, 0)
        drums += _notes([(42, 0.5), (42, 0.5)], 9, 70, tick, 1, 0)
    tracks = [head, melody, bass, chords, drums]
    if karaoke and tune.lyrics:
        words = [(0, 0, _text(0x01, "@KMIDI KARAOKE FILE")), (0, 0, _text(0x01, "@V0100")),
                 (0, 0, _text(0x01, "@T" + tune.title)), (0, 0, _text(0x01, "@TTuneTrawl demo"))]
        tick, index = 0, 0
        for _ in range(repeats):
            for note, beats_ in tune.melody:
                if note is not None:
                    words.append((tick, 1, _text(0x01, tune.lyrics[index % len(tune.lyrics)])))
                    index += 1
                tick += int(beats_ * PPQ)
        tracks.insert(1, [(0, 0, _text(0x03, "Words"))] + words)
    header = b"MThd" + struct.pack(">IHHH", 6, 1, len(tracks), PPQ)
    return header + b"".join(_track(t) for t in tracks)


# ---------------------------------------------------------------- MOD (ProTracker, 4 channels)

_PERIODS = [856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
            428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
            214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113]


def _period(note, lowest):
    """Period of a note for a looped single-cycle sample whose lowest note is `lowest`."""
    while note < lowest:
        note += 12
    while note >= lowest + 36:
        note -= 12
    return _PERIODS[note - lowest]


def _cell(sample=0, period=0, effect=0, param=0):
    return bytes([(sample & 0xF0) | (period >> 8), period & 0xFF,
                  ((sample & 0x0F) << 4) | effect, param])


def mod_file(tune):
    rows_per_beat = 4
    melody, bass = tune.melody, tune.bass_line()
    total_rows = int(tune.beats() * rows_per_beat)
    rows = [[_cell(), _cell(), _cell(), _cell()] for _ in range(total_rows)]
    # A 32-byte cycle at the middle period sounds middle C; a 64-byte one an octave lower.
    for channel, voice, sample, lowest in ((0, melody, 1, 48), (1, bass, 2, 36)):
        row = 0
        for note, beats in voice:
            count = int(beats * rows_per_beat)
            if note is None:
                rows[row][channel] = _cell(effect=0xC, param=0)
            else:
                rows[row][channel] = _cell(sample, _period(note, lowest))
                if count > 1:
                    rows[row + count - 1][channel] = _cell(effect=0xC, param=0)
            row += count
    for row in range(0, total_rows, 2):
        rows[row][2] = _cell(3, 214, 0xC, 0x30 if row % 8 == 0 else 0x18)
    rows[0][3] = _cell(effect=0xF, param=min(255, max(32, tune.tempo)))
    song = rows
    while len(song) < 256:  # at least four patterns, so the file passes the size limit
        song = song + rows
    while len(song) % 64:
        song.append([_cell(), _cell(), _cell(), _cell()])
    patterns = len(song) // 64

    lead = bytes((int(90 * math.sin(2 * math.pi * i / 32) + 30 * math.sin(4 * math.pi * i / 32))
                  & 0xFF) for i in range(32))
    low = bytes((int(110 * math.sin(2 * math.pi * i / 64)) & 0xFF) for i in range(64))
    rng = random.Random(7)
    hat = bytes((int(rng.uniform(-100, 100) * math.exp(-i / 300)) & 0xFF) for i in range(2048))
    samples = [("lead", lead, 48, True), ("bass", low, 56, True), ("hat", hat, 40, False)]

    out = bytearray(tune.title.encode("ascii")[:20].ljust(20, b"\0"))
    for index in range(31):
        if index < len(samples):
            name, data, volume, loop = samples[index]
            words = len(data) // 2
            out += name.encode().ljust(22, b"\0")
            out += struct.pack(">HBBHH", words, 0, volume, 0, words if loop else 1)
        else:
            out += bytes(22) + struct.pack(">HBBHH", 0, 0, 0, 0, 1)
    out += bytes([patterns, 127]) + bytes(range(patterns)).ljust(128, b"\0") + b"M.K."
    for row in song:
        out += b"".join(row)
    for _, data, _, _ in samples:
        out += data
    return bytes(out)


# ---------------------------------------------------------------- AVI (raw RGB video + PCM)

def _chunk(fourcc, data):
    pad = b"\0" if len(data) % 2 else b""
    return fourcc + struct.pack("<I", len(data)) + data + pad


def _list(kind, *parts):
    return _chunk(b"LIST", kind + b"".join(parts))


def avi_file(samples, rate=RATE, width=64, height=48, fps=6):
    """A moon crossing a night sky, with the tune as sound."""
    audio = samples.tobytes()
    total = len(samples)
    frames = max(1, math.ceil(total * fps / rate))
    rng = random.Random(3)
    stars = {(rng.randrange(width), rng.randrange(height)) for _ in range(25)}
    frame_size = width * height * 3
    movi, index, offset = [], [], 4
    sent = 0
    for f in range(frames):
        frame = bytearray()
        cx = -8 + (width + 16) * f / max(1, frames - 1)
        cy = height * 0.35 + 6 * math.sin(f / frames * math.pi)
        for y in range(height):  # bottom-up rows, blue-green-red pixels
            sky = bytes((60 + y, 20 + y // 3, 10))
            row = bytearray(sky * width)
            for sx, sy in stars:
                if sy == y:
                    row[sx * 3:sx * 3 + 3] = b"\xff\xff\xff"
            dy = y - cy
            if abs(dy) < 10:
                half = math.sqrt(100 - dy * dy)
                x0, x1 = max(0, int(cx - half)), min(width, int(cx + half))
                if x1 > x0:
                    row[x0 * 3:x1 * 3] = b"\xa0\xe8\xf4" * (x1 - x0)
            frame += row
        until = min(total, (f + 1) * total // frames)
        pieces = [(b"00db", bytes(frame)), (b"01wb", audio[sent * 2:until * 2])]
        sent = until
        for fourcc, data in pieces:
            movi.append(_chunk(fourcc, data))
            index.append(struct.pack("<4sIII", fourcc, 0x10, offset, len(data)))
            offset += 8 + len(data) + len(data) % 2
    avih = struct.pack("<IIIIIIIIII4I", 1_000_000 // fps, frame_size * fps + rate * 2, 0, 0x10,
                       frames, 0, 2, frame_size, width, height, 0, 0, 0, 0)
    vids = struct.pack("<4s4sIHHIIIIIIIIhhhh", b"vids", b"DIB ", 0, 0, 0, 0, 1, fps, 0, frames,
                       frame_size, 0xFFFFFFFF, 0, 0, 0, width, height)
    bih = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, frame_size, 0, 0, 0, 0)
    auds = struct.pack("<4s4sIHHIIIIIIIIhhhh", b"auds", bytes(4), 0, 0, 0, 0, 2, rate * 2, 0,
                       total, rate, 0xFFFFFFFF, 2, 0, 0, 0, 0)
    wfx = struct.pack("<HHIIHH", 1, 1, rate, rate * 2, 2, 16)
    body = (b"AVI "
            + _list(b"hdrl", _chunk(b"avih", avih),
                    _list(b"strl", _chunk(b"strh", vids), _chunk(b"strf", bih)),
                    _list(b"strl", _chunk(b"strh", auds), _chunk(b"strf", wfx)))
            + _list(b"movi", *movi)
            + _chunk(b"idx1", b"".join(index)))
    return b"RIFF" + struct.pack("<I", len(body)) + body


# ---------------------------------------------------------------- building the cache

def media_root(cache_dir):
    """The directory the anonymous FTP server shows; the files lie in its pub/."""
    return os.path.join(cache_dir, CACHE_VERSION)


def ensure_media(cache_dir, log=print):
    """Builds the files unless a finished build exists; returns the directory of files."""
    root = media_root(cache_dir)
    pub = os.path.join(root, "pub")
    if os.path.isdir(pub):
        return pub
    os.makedirs(cache_dir, exist_ok=True)
    log("making the demo media files (first start only) ...")
    work = tempfile.mkdtemp(prefix=CACHE_VERSION + ".part-", dir=cache_dir)
    try:
        _build(os.path.join(work, "pub"), log)
        try:
            os.rename(work, root)
        except OSError:
            if not os.path.isdir(pub):  # not a finished build of a concurrent start
                raise
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return pub


def _build(pub, log):
    os.makedirs(pub)
    sox = shutil.which("sox")
    if not sox:
        log("sox is missing: no MP3, MP2, AU, SND or VOC files (apt-get install sox "
            "libsox-fmt-mp3)")
    rendered = {}

    def tune_wav(tune_id):
        if tune_id not in rendered:
            path = os.path.join(os.path.dirname(pub), tune_id + ".source.wav")
            samples = render(TUNES[tune_id])
            write_wav(path, samples)
            rendered[tune_id] = (path, samples)
        return rendered[tune_id]

    for name, tune_id in FILES.items():
        tune = TUNES[tune_id]
        target = os.path.join(pub, name)
        ext = os.path.splitext(name)[1].lower()
        if name.endswith(".tar.gz"):
            _pack_tar(target, tune_id, tune, tune_wav(tune_id)[0])
        elif ext == ".wav":
            shutil.copyfile(tune_wav(tune_id)[0], target)
        elif ext in (".mid", ".kar"):
            _write(target, midi_file(tune, karaoke=ext == ".kar"))
        elif ext == ".mod":
            _write(target, mod_file(tune))
        elif ext == ".avi":
            _write(target, avi_file(tune_wav(tune_id)[1]))
        elif ext == ".zip":
            _pack_zip(target, tune_id, tune, tune_wav(tune_id)[0])
        elif ext in SOX_TYPES and sox:
            subprocess.run([sox, "-q", tune_wav(tune_id)[0], *SOX_TYPES[ext], target],
                           check=True)
    for path, _ in rendered.values():
        os.remove(path)
    for name in os.listdir(pub):
        size = os.path.getsize(os.path.join(pub, name))
        if size < MIN_SIZE:
            raise RuntimeError(f"{name} has only {size} bytes")


def _write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def _readme(tune):
    return (f"{tune.title}\r\nA demo tune of TuneTrawl!, made on this computer.\r\n").encode()


def _pack_zip(path, tune_id, tune, wav):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.write(wav, tune_id + ".wav")
        z.writestr(tune_id + ".mid", midi_file(tune))
        z.writestr("readme.txt", _readme(tune))


def _pack_tar(path, tune_id, tune, wav):
    with tarfile.open(path, "w:gz") as t:
        t.add(wav, tune_id + ".wav")
        for name, data in ((tune_id + ".mid", midi_file(tune)), ("readme.txt", _readme(tune))):
            info = tarfile.TarInfo(name)
            info.size = len(data)
            t.addfile(info, io.BytesIO(data))
