#!/usr/bin/python3
"""The glyph outlines of placed characters, as SVG path data.

Reads JSON from standard input: {"fonts": {face: ttf path}, "labels": {key:
[{"ch", "x", "y", "size", "face"}]}} (each character's pen position from the
label's origin, as Chromium placed it) and writes {key: path data} with the
outlines of every character of the label, in the label's coordinates. The
data starts with an absolute "M x y"; every later command is relative, so
that moving the label means changing that first pair alone.
"""
import json
import sys

from fontTools.pens.basePen import BasePen
from fontTools.pens.transformPen import TransformPen
from fontTools.ttLib import TTFont


class RelativePathPen(BasePen):
    """Path data in relative commands, from points rounded to hundredths (no drift)."""

    def __init__(self):
        super().__init__(None)
        self.parts = []
        self.at = None
        self.start = None

    def _point(self, p):
        return (round(p[0], 2), round(p[1], 2))

    def _step(self, p):
        q = self._point(p)
        d = (q[0] - self.at[0], q[1] - self.at[1])
        return q, f"{number(d[0])} {number(d[1])}"

    def _moveTo(self, p):
        if self.at is None:
            self.at = self._point(p)
            self.parts.append(f"M{number(self.at[0])} {number(self.at[1])}")
        else:
            self.at, text = self._step(p)
            self.parts.append(f"m{text}")
        self.start = self.at

    def _lineTo(self, p):
        self.at, text = self._step(p)
        self.parts.append(f"l{text}")

    def _qCurveToOne(self, p1, p2):
        self._relative("q", (p1, p2))

    def _relative(self, command, points):
        # Relative to the point where the segment starts, as SVG reads them.
        base = self.at
        pts = [self._point(p) for p in points]
        self.parts.append(command + " ".join(f"{number(q[0] - base[0])} {number(q[1] - base[1])}" for q in pts))
        self.at = pts[-1]

    def _curveToOne(self, p1, p2, p3):
        self._relative("c", (p1, p2, p3))

    def _closePath(self):
        self.parts.append("z")
        self.at = self.start

    def getCommands(self):
        return "".join(self.parts)


def number(v):
    text = f"{round(v, 2):.2f}".rstrip("0").rstrip(".")
    if text in ("-0", ""):
        return "0"
    # No leading zero: ".5", "-.25".
    return text.replace("0.", ".", 1) if text.startswith(("0.", "-0.")) else text


def main():
    request = json.load(sys.stdin)
    fonts = {face: TTFont(path) for face, path in request["fonts"].items()}
    glyph_sets = {face: font.getGlyphSet() for face, font in fonts.items()}
    out = {}
    for key, glyphs in request["labels"].items():
        pen = RelativePathPen()
        for g in glyphs:
            font = fonts[g["face"]]
            name = font.getBestCmap().get(ord(g["ch"]))
            if name is None:
                continue
            scale = g["size"] / font["head"].unitsPerEm
            glyph_sets[g["face"]][name].draw(TransformPen(pen, (scale, 0, 0, -scale, g["x"], g["y"])))
        out[key] = pen.getCommands()
    json.dump(out, sys.stdout)


main()
