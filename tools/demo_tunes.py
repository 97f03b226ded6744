"""The tunes behind the demo's media files: notes once, rendered into every format.

A voice is a list of (MIDI note or None for a rest, length in beats). The tunes are
written for the demo, except "Greensleeves", which is a traditional melody.
"""

from dataclasses import dataclass, field


@dataclass(frozen=True)
class Tune:
    title: str
    tempo: int                      # beats per minute
    melody: list
    bass: list                      # repeated until the melody ends
    timbre: tuple = (1.0, 0.5, 0.25)  # strengths of the first harmonics
    decay: float = 1.5              # seconds for a note to fall to about a third
    program: int = 0                # General MIDI instrument of the melody
    lyrics: list = field(default_factory=list)  # one syllable per melody note, cycled

    def beats(self):
        return sum(b for _, b in self.melody)

    def bass_line(self):
        """The bass repeated or cut so that it lasts exactly as long as the melody."""
        out, total, want = [], 0.0, self.beats()
        while total < want:
            for note, b in self.bass:
                b = min(b, want - total)
                if b <= 0:
                    break
                out.append((note, b))
                total += b
        return out


_BLUE_MELODY = [
    (69, 1), (72, 1), (76, 2), (74, 1), (72, 1), (69, 2), (67, 1), (69, 1), (72, 1),
    (74, 1), (76, 4),
    (79, 1), (76, 1), (74, 2), (72, 1), (69, 1), (67, 2), (64, 1), (67, 1), (69, 4),
    (None, 2),
]
_BLUE_BASS = [(45, 4), (41, 4), (48, 4), (40, 4), (45, 4), (50, 4), (40, 4), (45, 4)]
_BLUE_LYRICS = [
    "\\Oh ", "blue ", "moon ", "a", "bove ", "the ", "qui", "et ", "sleep", "ing ", "town, ",
    "/shine ", "your ", "sil", "ver ", "light ", "a", "cross ", "the ", "sea. ",
]

TUNES = {
    "blue_moon": Tune("Blue Moon", 112, _BLUE_MELODY, _BLUE_BASS, program=73,
                      lyrics=_BLUE_LYRICS),
    "blue_moon_live": Tune("Blue Moon (live)", 126, _BLUE_MELODY, _BLUE_BASS,
                           timbre=(1.0, 0.7, 0.5, 0.3), decay=0.8, program=81),
    "blue_moon_acoustic": Tune("Blue Moon (acoustic)", 96, _BLUE_MELODY, _BLUE_BASS,
                               timbre=(1.0, 0.6, 0.4, 0.2, 0.1), decay=0.45, program=24),
    "moonlight_blues": Tune(
        "Moonlight Blues", 132,
        [(64, 1), (67, 1), (69, 1), (70, 0.5), (69, 0.5), (67, 1), (64, 1), (None, 2),
         (69, 1), (72, 1), (74, 1), (75, 0.5), (74, 0.5), (72, 1), (69, 1), (None, 2),
         (64, 1), (67, 1), (69, 1), (70, 0.5), (69, 0.5), (67, 1), (64, 1), (62, 1),
         (64, 3), (None, 1)],
        [(40, 8), (45, 8), (40, 4), (47, 2), (40, 2)],
        timbre=(1.0, 0.3, 0.6, 0.2), decay=0.6, program=26),
    "greensleeves": Tune(
        "Greensleeves", 150,
        [(69, 1), (72, 2), (74, 1), (76, 1.5), (77, 0.5), (76, 1), (74, 2), (71, 1),
         (67, 1.5), (69, 0.5), (71, 1), (72, 2), (69, 1), (69, 1.5), (68, 0.5), (69, 1),
         (71, 2), (68, 1), (64, 2), (69, 1), (72, 2), (74, 1), (76, 1.5), (77, 0.5),
         (76, 1), (74, 2), (71, 1), (67, 1.5), (69, 0.5), (71, 1), (72, 1.5), (71, 0.5),
         (69, 1), (68, 1.5), (66, 0.5), (68, 1), (69, 3), (None, 3)],
        [(45, 3), (43, 3), (41, 3), (40, 3)],
        timbre=(1.0, 0.2, 0.3), decay=1.0, program=46,
        lyrics=["\\A", "las, ", "my ", "love, ", "you ", "do ", "me ", "wrong ", "to ",
                "cast ", "me ", "off ", "dis", "court", "eous", "ly. "]),
    "demo_tune": Tune(
        "Demo Tune", 120,
        [(60, 1), (64, 1), (67, 1), (72, 1), (67, 1), (64, 1), (60, 2),
         (62, 1), (65, 1), (69, 1), (74, 1), (71, 1), (67, 1), (60, 2), (None, 2)],
        [(48, 4), (50, 4), (43, 4), (48, 4)],
        timbre=(1.0, 0.4), decay=0.9, program=11),
}
