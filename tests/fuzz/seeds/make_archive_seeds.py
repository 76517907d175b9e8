#!/usr/bin/env python3
"""Writes the seeds of fuzz_archive into tests/fuzz/corpus/archive/: order archives (plain, with
zip64 entries, and a bomb of 8 MB of zeros), the order record alone, an order index and library
archives (plain, zip64, bomb). The entries come from the order_entry and order_index seeds that
MakeFuzzSeeds writes with the program's own writers; the first byte of each seed picks the reader
(0 order, 1 order record, 2 index, 3 library). Run from the project folder."""
import io
import os
import struct
import zipfile

CORPUS = "tests/fuzz/corpus"


def archive(entries, zip64=False):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as z:
        for name, data in entries:
            info = zipfile.ZipInfo(name)
            info.compress_type = zipfile.ZIP_DEFLATED
            with z.open(info, "w", force_zip64=zip64) as w:
                w.write(data)
    return out.getvalue()


def seed(entry):
    with open(os.path.join(CORPUS, entry), "rb") as f:
        return f.read()[1:]  # without the selector byte of its own target


def main():
    root = os.path.join(CORPUS, "archive")
    os.makedirs(root, exist_ok=True)
    info, info2 = seed("order_entry/info"), seed("order_entry/info2")
    objects = [seed("order_entry/object37-%d" % i) for i in range(3)]
    whole = [("37Object%d" % i, o) for i, o in enumerate(objects)] + [("Info", info), ("Info2", info2)]
    order = archive(whole)
    points = [(0, 0, 0), (1, 0, 0), (0, 1, 0), (0, 0, 1)]
    triangles = [(0, 2, 1), (0, 1, 3), (1, 2, 3), (2, 0, 3)]
    xyz = b"".join(struct.pack("<fff", *p) for p in points)
    corners = b"".join(struct.pack("<iii", *t) for t in triangles)
    lit = struct.pack("<ii", 4, 4) + xyz + struct.pack("<4i", 1, 1, 2, 2) + corners + struct.pack("<4i", 0, 0, 0, 0)
    ois = struct.pack("<ii", 4, 4) + xyz + corners
    seeds = {
        "order": (0, order),
        "order_zip64": (0, archive(whole, True)),
        "order_bomb": (0, archive([("37Object0", bytes(8 << 20)), ("Info", info)])),
        "record": (1, order),
        "record_zip64": (1, archive([("Info", info), ("Info2", info2)], True)),
        "index": (2, seed("order_index/index.tlb")),
        "library": (3, archive([("A6-U23E-36-V01.lit", lit), ("Ret01.ois", ois)])),
        "library_zip64": (3, archive([("Ret01.ois", ois)], True)),
        "library_bomb": (3, archive([("A6-U23E-36-V01.lit", bytes(8 << 20))])),
    }
    for name, (selector, data) in seeds.items():
        with open(os.path.join(root, name), "wb") as f:
            f.write(bytes([selector]) + data)


if __name__ == "__main__":
    main()
