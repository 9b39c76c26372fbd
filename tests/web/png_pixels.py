#!/usr/bin/env python3
"""Checks screenshots of the web pages: the index shows its heading and links, and on a
directory page the heading drawn with colour code 1F is white on blue, the double-line box
is drawn with joined lines and its right border stands in line in every row.
Usage: png_pixels.py INDEX.png DIRECTORY.png"""
import struct
import sys
import zlib


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit(f"{path}: not a PNG file")
    pos, idat, width, height, kind = 8, b"", 0, 0, 0
    while pos < len(data):
        length, tag = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if tag == b"IHDR":
            width, height, depth, kind, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or kind not in (2, 6) or interlace:
                raise SystemExit(f"{path}: unexpected PNG format")
        elif tag == b"IDAT":
            idat += body
    channels = 3 if kind == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind_of_filter, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if kind_of_filter == 1:
                line[i] = (line[i] + a) & 255
            elif kind_of_filter == 2:
                line[i] = (line[i] + b) & 255
            elif kind_of_filter == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind_of_filter == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 255
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        prev = line
    return width, height, rows


WHITE, BLUE = (255, 255, 255), (0, 0, 170)


def is_frame(p):
    # The frame colour, cyan (55FFFF), or a blend of it with the blue background.
    r, g, b = p
    return g >= 120 and b >= 170 and r < 160


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


def check_index(path):
    width, height, rows = read_png(path)
    white = sum(1 for row in rows for p in row if p == WHITE)
    link = sum(1 for row in rows for p in row if p == (85, 255, 255))
    black = sum(1 for row in rows for p in row if p == (0, 0, 0))
    if white < 50:
        fail(f"{path}: no white heading ({white} white pixels)")
    if link < 50:
        fail(f"{path}: no links in the link colour ({link} pixels)")
    if black < width * height // 2:
        fail(f"{path}: the page is not black")
    print(f"{path}: heading {white} px, links {link} px")


def check_directory(path):
    width, height, rows = read_png(path)
    # White text with the blue background beside it on the same pixel row.
    white_on_blue = 0
    for row in rows:
        for x in range(3, width - 3):
            if row[x] == WHITE and (BLUE in row[x - 3:x] or BLUE in row[x + 1:x + 4]):
                white_on_blue += 1
    if white_on_blue < 40:
        fail(f"{path}: no white-on-blue heading ({white_on_blue} pixels)")
    # The box, on its blue ground: its longest vertical and horizontal runs of frame pixels.
    box_rows = [y for y in range(height)
                if any(is_frame(p) for p in rows[y]) and BLUE in rows[y]]
    if not box_rows:
        fail(f"{path}: no box drawn")
    top, bottom = box_rows[0], box_rows[-1]
    longest_down = 0
    for x in range(width):
        run = 0
        for y in range(top, bottom + 1):
            run = run + 1 if is_frame(rows[y][x]) else 0
            longest_down = max(longest_down, run)
    longest_across = 0
    for y in range(top, bottom + 1):
        run = 0
        for x in range(width):
            run = run + 1 if is_frame(rows[y][x]) else 0
            longest_across = max(longest_across, run)
    box_height = bottom - top + 1
    if longest_down < box_height * 0.9:
        fail(f"{path}: the box's sides are broken: longest vertical line {longest_down} px "
             f"of a box {box_height} px high")
    if longest_across < 600:
        fail(f"{path}: the box's rules are broken: longest horizontal line {longest_across} px")
    # The right border in line: its outer line is drawn with the same pixels in every row
    # between the box's top and bottom rules.
    right = max(x for y in box_rows for x in range(width) if rows[y][x] == BLUE)
    borders = {tuple(rows[y][right - 4:right + 1]) for y in range(top + 6, bottom - 5)}
    if len(borders) != 1:
        fail(f"{path}: the box's right border is drawn {len(borders)} ways: a row out of line")
    print(f"{path}: white on blue {white_on_blue} px, box {box_height} px high, sides "
          f"{longest_down} px, rules {longest_across} px, right border in line")


check_index(sys.argv[1])
check_directory(sys.argv[2])
