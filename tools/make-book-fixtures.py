#!/usr/bin/env python3
"""Writes the small opening books of tests/data used by the book tests.

The keys are computed here from the FEN text alone (pieces, castling field in KQkq or rook-file letters,
side to move; no en-passant squares), with the random numbers read from the
table in src/book.cpp, so the tests compare the engine's key computation
with an independent one.

    tools/make-book-fixtures.py    (from the repository root)
"""
import re
import struct

PIECE_KIND = {c: i for i, c in enumerate("pPnNbBrRqQkK")}
PROMOTION = {"": 0, "n": 1, "b": 2, "r": 3, "q": 4}

# (FEN, [(move, weight), ...]) in file order within a position.
POSITIONS = [
    # Standard castling, both sides and both wings.
    ("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", [("e1h1", 5)]),
    ("r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", [("e8a8", 3)]),
    # Chess960: king f1, rooks b1 and g1 (the king's short castling target is
    # its rook's square); king b8, rooks a8 and h8.
    ("4k3/8/8/8/8/8/8/1R3KR1 w GB - 0 1", [("f1g1", 7)]),
    ("rk5r/8/8/8/8/8/8/RK5R b HAha - 0 1", [("b8a8", 2)]),
    # A promotion record.
    ("4k3/P7/8/8/8/8/8/4K3 w - - 0 1", [("a7a8q", 10)]),
    # Weight-0 records first (the running total is still 0) and among others.
    ("4k3/8/8/8/8/8/8/4K2R w K - 0 1", [("e1e2", 0), ("h1h8", 0), ("e1d1", 4), ("e1f2", 0)]),
    # Only weight-0 records.
    ("4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", [("e1e2", 0), ("a1a8", 0)]),
    # A record that is no legal move of its position.
    ("4k3/8/8/8/8/8/8/4K3 w - - 0 1", [("e1e8", 9)]),
    # Two moves by weight 1 : 3.
    ("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", [("e2e3", 1), ("e2e4", 3)]),
]


def random64():
    text = open("src/book.cpp").read()
    table = text[text.index("Random64[781] = {"):]
    table = table[:table.index("};")]
    numbers = [int(x, 16) for x in re.findall(r"0x([0-9A-F]{16})ULL", table)]
    assert len(numbers) == 781 and numbers[0] == 0x9D39247E33776D41
    return numbers


def expand(row):
    return "".join("." * int(c) if c.isdigit() else c for c in row)


def key(fen, rnd):
    board, side, castling = fen.split()[:3]
    k = 0
    for rank, row in enumerate(reversed(board.split("/"))):
        f = 0
        for c in row:
            if c.isdigit():
                f += int(c)
            else:
                k ^= rnd[64 * PIECE_KIND[c] + 8 * rank + f]
                f += 1
    rows = list(reversed(board.split("/")))
    for c in castling.replace("-", ""):
        white = c.isupper()
        if c in "KQkq":
            short = c in "Kk"
        else:  # a rook file: short when beyond the king's file
            row = expand(rows[0 if white else 7])
            short = ord(c.lower()) - ord("a") > row.index("K" if white else "k")
        k ^= rnd[768 + (0 if white else 2) + (0 if short else 1)]
    if side == "w":
        k ^= rnd[780]
    return k


def encode(move):
    sq = lambda s: (ord(s[1]) - ord("1")) * 8 + ord(s[0]) - ord("a")
    return sq(move[2:4]) | sq(move[0:2]) << 6 | PROMOTION[move[4:]] << 12


def main():
    rnd = random64()
    records = []
    for fen, moves in POSITIONS:
        k = key(fen, rnd)
        records += [(k, encode(m), w) for m, w in moves]
    records.sort(key=lambda r: r[0])  # stable: a position keeps its order
    data = b"".join(struct.pack(">QHHHH", k, m, w, 0, 0) for k, m, w in records)
    open("tests/data/book-fixture.bin", "wb").write(data)
    open("tests/data/book-truncated.bin", "wb").write(data + data[:7])


if __name__ == "__main__":
    main()
