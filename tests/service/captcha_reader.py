"""Reads the world's captcha picture as the person at the dashboard would:
from the picture alone. The letters' shapes are the world's own font, read
from its source so that the two cannot drift apart; the world is never asked
what it drew."""

import base64
import os
import re
import struct

# The font draws every cell of a glyph's 5 x 7 grid as a square of this side.
SCALE = 4
COLUMNS, ROWS = 5, 7


def load_font(src_dir):
    """{letter: (row, ...)} as the world's captcha font draws them."""
    with open(os.path.join(src_dir, "world", "web", "CaptchaImage.cpp"), encoding="utf-8") as f:
        text = f.read()
    font = {letter: tuple(re.findall(r'"([.#]{5})"', rows))
            for letter, rows in re.findall(r"\{'(.)', \{([^}]*)\}\}", text)}
    alphabet = re.search(r'Alphabet\(\)\s*\{\s*return "([^"]+)"', text).group(1)
    if sorted(font) != sorted(alphabet) or any(len(rows) != ROWS for rows in font.values()):
        raise ValueError("the world's captcha font was not understood")
    return font


def bmp_pixels(data):
    """(width, height, ink(x, y)) of a 24-bit BMP; ink: the dark strokes of letters."""
    if data[:2] != b"BM":
        raise ValueError("not a BMP picture")
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height, _, bits = struct.unpack_from("<iiHH", data, 18)
    if bits != 24 or width <= 0 or height == 0:
        raise ValueError(f"a BMP of {bits} bits, {width} x {height}")
    stride = (width * 3 + 3) & ~3
    bottom_up = height > 0
    height = abs(height)

    def ink(x, y):
        row = height - 1 - y if bottom_up else y
        start = offset + row * stride + x * 3
        # Letters are inked below 100 in every channel; the background, its
        # speckles and its lines are all lighter than 140.
        return max(data[start:start + 3]) < 120

    return width, height, ink


def read_captcha(data, font):
    """The text of the picture (BMP bytes, or a data: URL of one)."""
    if isinstance(data, str):
        data = base64.b64decode(data.split(",", 1)[1])
    width, height, ink = bmp_pixels(data)
    inked = [x for x in range(width) if any(ink(x, y) for y in range(height))]
    # Every column and row of a glyph carries ink, so a run of inked columns
    # is one letter and starts at the letter's own edge.
    runs = []
    for x in inked:
        if runs and x == runs[-1][1] + 1:
            runs[-1][1] = x
        else:
            runs.append([x, x])
    shapes = {rows: letter for letter, rows in font.items()}
    text = ""
    for left, right in runs:
        if right - left + 1 != COLUMNS * SCALE:
            raise ValueError(f"a stroke {right - left + 1} pixels wide at x={left} is no letter")
        top = min(y for y in range(height) if any(ink(x, y) for x in range(left, right + 1)))
        rows = tuple("".join("#" if ink(left + gx * SCALE + 1, top + gy * SCALE + 1) else "."
                             for gx in range(COLUMNS)) for gy in range(ROWS))
        if rows not in shapes:
            raise ValueError(f"the letter at x={left} is none of the font's: {rows}")
        text += shapes[rows]
    return text
