#!/usr/bin/env python3
"""Writes the structure reader's fixtures: a.pdf (classic table with an
incremental update), b.pdf (object streams, made by qpdf), e.pdf and
e_stream.pdf (encrypted by qpdf), and one small damaged file per hazard under
damaged/. Run from this folder; needs qpdf."""
import subprocess
import zlib

def obj(num, body):
    return b"%d 0 obj\n" % num + body + b"\nendobj\n"

def stream_obj(num, dict_body, data, compress=True):
    if compress:
        data = zlib.compress(data, 9)
        dict_body += b" /Filter /FlateDecode"
    return obj(num, b"<< " + dict_body + b" /Length %d >>\nstream\n" % len(data) + data + b"\nendstream")

def classic(objects, root=1, extra_trailer=b"", header=b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n"):
    """objects: list of (num, bytes). Returns the file with one classic table."""
    out = bytearray(header)
    offsets = {}
    for num, data in objects:
        offsets[num] = len(out)
        out += data
    size = max(offsets) + 1
    xref = len(out)
    out += b"xref\n0 %d\n" % size
    out += b"0000000000 65535 f \n"
    for n in range(1, size):
        if n in offsets:
            out += b"%010d 00000 n \n" % offsets[n]
        else:
            out += b"0000000000 00000 f \n"
    out += b"trailer\n<< /Size %d /Root %d 0 R%s >>\nstartxref\n%d\n%%%%EOF\n" % (size, root, extra_trailer, xref)
    return bytes(out)

FONT = obj(9, b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FontDescriptor 10 0 R >>")
DESCRIPTOR = obj(10, b"<< /Type /FontDescriptor /FontName /ABCDEF+Helvetica /Flags 32 /FontBBox [-166 -225 1000 931]"
                 b" /ItalicAngle 0 /Ascent 718 /Descent -207 /CapHeight 718 /StemV 88 >>")
IMAGE = stream_obj(8, b"/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8",
                   bytes([255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0]))

def page(num, contents, xobject=True, extra=b""):
    res = b"/Font << /F1 9 0 R >>" + (b" /XObject << /Im0 8 0 R >>" if xobject else b"")
    return obj(num, b"<< /Type /Page /Parent 2 0 R /Resources << " + res + b" >> /Contents %d 0 R%s >>" % (contents, extra))

def base_a():
    objects = [
        (1, obj(1, b"<< /Type /Catalog /Pages 2 0 R /PageLabels 11 0 R >>")),
        (2, obj(2, b"<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 /MediaBox [0 0 595.276 841.89] >>")),
        (3, page(3, 6)),
        (4, page(4, 7, xobject=False)),
        (5, page(5, 14)),
        (6, stream_obj(6, b"", b"BT /F1 24 Tf 72 720 Td (Page one) Tj ET q 200 0 0 200 72 400 cm /Im0 Do Q")),
        (7, stream_obj(7, b"", b"BT /F1 24 Tf 72 720 Td (Page two) Tj ET")),
        (8, IMAGE),
        (9, FONT),
        (10, DESCRIPTOR),
        (11, obj(11, b"<< /Nums [0 12 0 R 2 13 0 R] >>")),
        (12, obj(12, b"<< /S /D >>")),
        (13, obj(13, b"<< /S /r /St 1 >>")),
        (14, stream_obj(14, b"", b"q 300 0 0 300 100 300 cm /Im0 Do Q")),
    ]
    return classic(objects)

def with_update(data):
    """Appends an update that replaces page 2 (object 4) and adds its new content 15."""
    old_xref = int(data.rsplit(b"startxref", 1)[1].split()[0])
    out = bytearray(data)
    off4 = len(out)
    out += page(4, 15, xobject=False)
    off15 = len(out)
    out += stream_obj(15, b"", b"BT /F1 24 Tf 72 720 Td (Page two, updated) Tj ET")
    xref = len(out)
    out += b"xref\n0 1\n0000000000 65535 f \n4 1\n%010d 00000 n \n15 1\n%010d 00000 n \n" % (off4, off15)
    out += b"trailer\n<< /Size 16 /Root 1 0 R /Prev %d >>\nstartxref\n%d\n%%%%EOF\n" % (old_xref, xref)
    return bytes(out)

def write(name, data):
    with open(name, "wb") as f:
        f.write(data)

def xref_stream_file(objects, rows, w=(1, 2, 1), index=None, extra=b"", predictor=False, xref_num=None,
                     prev=None, raw_rows=None, root=1):
    """A file whose cross-reference data is a stream built from `rows`
    (type, field2, field3) unless `raw_rows` gives the decoded bytes."""
    out = bytearray(b"%PDF-1.5\n")
    for num, data in objects:
        out += data
    if raw_rows is None:
        raw = bytearray()
        for t, f2, f3 in rows:
            row = t.to_bytes(w[0], "big") + f2.to_bytes(w[1], "big") + f3.to_bytes(w[2], "big")
            raw += (b"\x02" + row) if predictor else row
        raw_rows = bytes(raw)
    data = zlib.compress(raw_rows)
    d = b"/Type /XRef /Size 100 /Root %d 0 R /W [%d %d %d]" % (root, w[0], w[1], w[2])
    if index is not None:
        d += b" /Index [" + index + b"]"
    if predictor:
        d += b" /DecodeParms << /Columns %d /Predictor 12 >>" % sum(w)
    if prev is not None:
        d += b" /Prev %d" % prev
    d += extra
    start = len(out)
    out += b"%d 0 obj\n<< %s /Filter /FlateDecode /Length %d >>\nstream\n" % (xref_num or 99, d, len(data))
    out += data + b"\nendstream\nendobj\n"
    out += b"startxref\n%d\n%%%%EOF\n" % start
    return bytes(out)

SIMPLE = [
    obj(1, b"<< /Type /Catalog /Pages 2 0 R >>"),
    obj(2, b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>"),
    obj(3, b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>"),
]

def simple_offsets(prefix=b"%PDF-1.5\n"):
    offs, pos = [], len(prefix)
    for o in SIMPLE:
        offs.append(pos)
        pos += len(o)
    return offs

def damaged():
    d = {}
    a = base_a()
    # Classic tables.
    x = a.rsplit(b"startxref", 1)[1].split()[0]
    d["prev_cycle.pdf"] = a.replace(b"/Root 1 0 R >>\nstartxref", b"/Root 1 0 R /Prev " + x + b" >>\nstartxref")
    d["count_too_big.pdf"] = a.replace(b"xref\n0 15\n", b"xref\n0 999999999\n")
    cut = a.index(b"trailer")
    d["no_trailer.pdf"] = a[:cut] + b"startxref\n" + x + b"\n%%EOF\n"
    d["no_startxref.pdf"] = a.replace(b"startxref", b"startxreF")
    d["startxref_past_end.pdf"] = a.replace(b"startxref\n" + x, b"startxref\n99999999")
    d["prev_past_end.pdf"] = a.replace(b"/Root 1 0 R >>\nstartxref", b"/Root 1 0 R /Prev 88888888 >>\nstartxref")
    long_digits = classic([
        (1, obj(1, b"<< /Type /Catalog /Pages 2 0 R >>")),
        (2, obj(2, b"<< /Type /Pages /Kids [3 0 R 99999999999999999999999999999999999999 0 R] /Count 99999999999999 >>")),
        (3, obj(3, b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 1e999 99999999999999999999999999999999] >>")),
    ])
    d["long_digits.pdf"] = long_digits.replace(b"xref\n0 4\n", b"xref\n0 4" + b"4" * 39 + b"\n")
    # Objects and page tree.
    d["truncated.pdf"] = a[: len(a) // 2]
    d["obj_no_endobj.pdf"] = classic([(1, b"1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\n"),
                                      (2, b"2 0 obj << /Type /Pages /Kids [3 0 R] >> 3 0 obj << /Type /Page ")])
    kids = [(1, obj(1, b"<< /Type /Catalog /Pages 2 0 R >>")),
            (2, obj(2, b"<< /Type /Pages /Kids [3 0 R 4 0 R] >>")),
            (3, obj(3, b"<< /Type /Pages /Parent 2 0 R /Kids [2 0 R 3 0 R 4 0 R] >>")),
            (4, obj(4, b"<< /Type /Page /Parent 3 0 R /MediaBox [0 0 100 100] >>"))]
    d["kids_cycle.pdf"] = classic(kids)
    dag = [(1, obj(1, b"<< /Type /Catalog /Pages 2 0 R >>"))]
    for level in range(2, 34):
        dag.append((level, obj(level, b"<< /Type /Pages /Kids [%d 0 R %d 0 R] >>" % (level + 1, level + 1))))
    dag.append((34, obj(34, b"<< /Type /Page /MediaBox [0 0 10 10] >>")))
    d["kids_dag.pdf"] = classic(dag)
    d["parent_cycle.pdf"] = classic([
        (1, obj(1, b"<< /Type /Catalog /Pages 2 0 R >>")),
        (2, obj(2, b"<< /Type /Pages /Kids [3 0 R] /Parent 5 0 R >>")),
        (3, obj(3, b"<< /Type /Page /Parent 5 0 R /Contents 6 0 R >>")),
        (5, obj(5, b"<< /Type /Pages /Parent 3 0 R >>")),
        (6, obj(6, b"[7 0 R 6 0 R]")),
        (7, obj(7, b"[6 0 R]")),
    ])
    dangling = b" ".join(b"%d 0 R" % n for n in range(200, 400))
    d["dangling.pdf"] = classic([
        (1, obj(1, b"<< /Type /Catalog /Pages 2 0 R /PageLabels 4 0 R >>")),
        (2, obj(2, b"<< /Type /Pages /Kids [3 0 R " + dangling + b"] >>")),
        (3, obj(3, b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [" + dangling + b"] >>")),
        (4, obj(4, b"<< /Nums [" + dangling + b"] >>")),
    ])
    label_body = b"<< /S /D /P (" + b"x" * 4000 + b") >>"
    d["labels_bomb.pdf"] = classic([
        (1, obj(1, b"<< /Type /Catalog /Pages 2 0 R /PageLabels 4 0 R >>")),
        (2, obj(2, b"<< /Type /Pages /Kids [3 0 R] >>")),
        (3, obj(3, b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>")),
        (4, obj(4, b"<< /Nums [" + b" ".join(b"%d 5 0 R" % i for i in range(3000)) + b"] >>")),
        (5, obj(5, label_body)),
    ])
    d["scan_obj_no_endobj.pdf"] = b"%PDF-1.4\n1 0 obj << /Type /Catalog >>\n2 0 obj\n<< /Subtype /Image >> obj obj 3 0 obj"
    # Cross-reference streams.
    offs = simple_offsets()
    good_rows = [(0, 0, 255), (1, offs[0], 0), (1, offs[1], 0), (1, offs[2], 0)]
    d["w_zero.pdf"] = xref_stream_file([(0, o) for o in SIMPLE], [], w=(0, 0, 0), raw_rows=b"\x00" * 64)
    d["index_huge.pdf"] = xref_stream_file([(0, o) for o in SIMPLE], good_rows, index=b"0 4000000000")
    d["rows_beyond_index.pdf"] = xref_stream_file([(0, o) for o in SIMPLE], good_rows * 50, index=b"0 4")
    d["type_above_2.pdf"] = xref_stream_file([(0, o) for o in SIMPLE], good_rows + [(7, 5, 0), (255, 6, 0)])
    d["w_wide.pdf"] = xref_stream_file([(0, o) for o in SIMPLE], [], w=(1, 12, 1), raw_rows=b"\x01" * 140)
    rows = b"".join(b"\x02" + bytes([t]) + f2.to_bytes(2, "big") + bytes([f3]) for t, f2, f3 in good_rows)
    up = bytearray(rows)
    for i in range(len(up) - 1, 4, -1):  # the Up predictor: each row minus the row above
        if i % 5:
            up[i] = (up[i] - up[i - 5]) % 256
    d["bad_predictor_row.pdf"] = xref_stream_file([(0, o) for o in SIMPLE], [], predictor=True,
                                                  raw_rows=bytes(up) + b"\x05\x01\x00\x10\x00")
    xs = xref_stream_file([(0, o) for o in SIMPLE], good_rows)
    start = int(xs.rsplit(b"startxref", 1)[1].split()[0])
    d["xref_stream_prev_cycle.pdf"] = xref_stream_file([(0, o) for o in SIMPLE], good_rows, prev=start)
    d["xref_stream_encrypted.pdf"] = xref_stream_file([(0, o) for o in SIMPLE], good_rows, extra=b" /Encrypt 50 0 R")
    d["xref_stream_to_classic.pdf"] = xref_stream_file([(0, o) for o in SIMPLE], good_rows, prev=0)
    d["huge_object_number.pdf"] = xref_stream_file([(0, o) for o in SIMPLE], good_rows + [(1, offs[2], 0)],
                                                   index=b"0 4 9999999999 1")
    # Object streams with bad /N, /First and offsets.
    packed = b"4 0 5 999999 6 3 " + b"<< /A 1 >> << /B 2 >> << /C 3 >>"
    objstm_data = zlib.compress(packed)
    objstm = obj(7, b"<< /Type /ObjStm /N 1000000000 /First 99999999999999999999 /Filter /FlateDecode /Length %d >>\nstream\n"
                 % len(objstm_data) + objstm_data + b"\nendstream")
    offs7 = simple_offsets()
    pos7 = offs7[-1] + len(SIMPLE[-1])
    d["objstm_bad.pdf"] = xref_stream_file([(0, o) for o in SIMPLE + [objstm]],
                                           good_rows + [(2, 7, 0), (2, 7, 1), (2, 7, 2), (1, pos7, 0), (2, 42, 0)],
                                           index=b"0 4 4 5")
    # A small zlib bomb in an object stream: 100 MB of zeros.
    bomb = zlib.compressobj(9)
    bomb_data = b"".join(bomb.compress(b"\0" * (1 << 20)) for _ in range(100)) + bomb.flush()
    bomb_obj = obj(7, b"<< /Type /ObjStm /N 1 /First 4 /Filter /FlateDecode /Length %d >>\nstream\n" % len(bomb_data)
                   + bomb_data + b"\nendstream")
    d["objstm_zlib_bomb.pdf"] = xref_stream_file([(0, o) for o in SIMPLE + [bomb_obj]],
                                                 good_rows + [(2, 7, 0), (1, pos7, 0)], index=b"0 4 6 2")
    return d

def main():
    a = with_update(base_a())
    write("a.pdf", a)
    subprocess.run(["qpdf", "--object-streams=generate", "--static-id", "a.pdf", "b.pdf"], check=True)
    subprocess.run(["qpdf", "--static-id", "--static-aes-iv", "--encrypt", "", "owner", "256", "--", "a.pdf", "e.pdf"],
                   check=True)
    subprocess.run(["qpdf", "--static-id", "--static-aes-iv", "--object-streams=generate", "--encrypt", "", "owner",
                    "256", "--", "a.pdf", "e_stream.pdf"], check=True)
    for name, data in damaged().items():
        write("damaged/" + name, data)

if __name__ == "__main__":
    main()
