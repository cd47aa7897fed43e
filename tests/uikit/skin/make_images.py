#!/usr/bin/env python3
"""Writes the small images of the demo skin (PNG and a two-frame GIF) with the standard library."""
import os
import struct
import zlib

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "Image")


def png(path, width, height, pixel):
    rows = b""
    for y in range(height):
        rows += b"\x00" + b"".join(struct.pack("BBBB", *pixel(x, y)) for x in range(width))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    with open(os.path.join(HERE, path), "wb") as f:
        f.write(data)


def gif(path, width, height, palette, frames, delay_cs):
    """frames: lists of palette indexes; palette: 4 RGB triples."""
    out = b"GIF89a" + struct.pack("<HHBBB", width, height, 0xF1, 0, 0)
    out += b"".join(struct.pack("BBB", *c) for c in palette)
    out += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"
    min_code = 2
    clear, end = 1 << min_code, (1 << min_code) + 1
    for pixels in frames:
        out += b"\x21\xF9\x04\x04" + struct.pack("<H", delay_cs) + b"\x00\x00"
        out += b"\x2C" + struct.pack("<HHHHB", 0, 0, width, height, 0)
        # Codes of 3 bits; a clear code every 2 pixels keeps the code size from growing.
        codes = []
        for i, p in enumerate(pixels):
            if i % 2 == 0:
                codes.append(clear)
            codes.append(p)
        codes.append(end)
        bits, nbits, stream = 0, 0, bytearray()
        for c in codes:
            bits |= c << nbits
            nbits += min_code + 1
            while nbits >= 8:
                stream.append(bits & 0xFF)
                bits >>= 8
                nbits -= 8
        if nbits:
            stream.append(bits & 0xFF)
        out += bytes([min_code])
        for i in range(0, len(stream), 255):
            block = stream[i:i + 255]
            out += bytes([len(block)]) + bytes(block)
        out += b"\x00"
    out += b"\x3B"
    with open(os.path.join(HERE, path), "wb") as f:
        f.write(out)


def button(x, y, w=60, h=24):
    if x == 0 or y == 0 or x == w - 1 or y == h - 1:
        return (40, 70, 120, 255)
    shade = 200 - y * 3
    return (shade // 2, shade // 2 + 40, min(255, shade + 40), 255)


def check(on):
    def px(x, y):
        if x in (0, 15) or y in (0, 15):
            return (60, 60, 60, 255)
        if on and 4 <= x <= 11 and 4 <= y <= 11:
            return (30, 140, 60, 255)
        return (250, 250, 250, 255)
    return px


def thumb(x, y):
    d = (x - 5.5) ** 2 + (y - 5.5) ** 2
    return (200, 60, 40, 255) if d <= 30 else (0, 0, 0, 0)


def icons(x, y):
    colors = [(220, 60, 60), (60, 160, 60), (60, 90, 220), (200, 160, 30)]
    tile = x // 18
    inside = 3 <= x % 18 <= 14 and 3 <= y <= 14
    return colors[tile] + (255,) if inside else (0, 0, 0, 0)


if __name__ == "__main__":
    os.makedirs(HERE, exist_ok=True)
    png("button.png", 60, 24, button)
    png("check.png", 16, 16, check(False))
    png("checked.png", 16, 16, check(True))
    png("thumb.png", 12, 12, thumb)
    png("macroicons.png", 72, 18, icons)
    a = [(1 if (x + y) % 8 < 4 else 2) for y in range(8) for x in range(8)]
    b = [(3 if (x + y) % 8 < 4 else 0) for y in range(8) for x in range(8)]
    gif("anim.gif", 8, 8, [(255, 255, 255), (230, 40, 40), (40, 40, 230), (40, 200, 40)], [a, b], 10)
