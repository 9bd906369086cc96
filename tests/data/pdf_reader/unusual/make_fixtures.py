#!/usr/bin/env python3
"""Writes the structure reader's valid but unusual files, each clean under qpdf --check and
drawn by mutool, and expected.txt: per file what the analysis window and the marks writer
read (qpdf's pages, each page's object, shown box and turn). Run from this folder; needs
qpdf and mutool.

Cross-reference data: object and cross-reference streams stored or compressed, /Extends,
unusual /W and /Index, a hybrid file, incremental updates (objects redefined and freed,
generations above 0, a nested dictionary in a trailer, an update of a stream-based file),
classic tables with CR LF or CR line ends and subsections, high object numbers, a
linearized file. Syntax: comments and odd white space, tokens without blanks, indirect
/Length, strings with every escape, names with #xx, long arrays, deep page trees with
inherited and indirect entries, /Contents arrays split between tokens, inline images
holding "EI", filters and their chains with predictors, "endobj" inside strings, text or
NULs after %%EOF, junk before the header, a 2.0 header."""
import glob, json, os, re, subprocess, zlib

HELV = b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"

def content(label, w=300, h=400):
    return (b"q 0.2 0.4 0.8 rg 10 10 %d %d re f Q q 1 0 0 rg %d %d 20 20 re f Q BT /F1 18 Tf 30 %d Td (%s) Tj ET"
            % (w - 20, h - 20, w - 30, h - 30, h // 2, label))

def sdict(extra, data):
    return b"<< " + extra + b" /Length %d >>\nstream\n" % len(data) + data + b"\nendstream"

def flate(extra, data):
    return sdict(extra + b" /Filter /FlateDecode", zlib.compress(data))

def base_objects(n_pages=2, w=300, h=400):
    """Catalog 1, Pages 2, font 3, then page/content pairs from 4."""
    objs = {1: b"<< /Type /Catalog /Pages 2 0 R >>", 3: HELV}
    kids = []
    for i in range(n_pages):
        p = 4 + 2 * i
        objs[p] = b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d %d] /Resources << /Font << /F1 3 0 R >> >> /Contents %d 0 R >>" % (w, h, p + 1)
        objs[p + 1] = flate(b"", content(b"Page %d" % (i + 1), w, h))
        kids.append(b"%d 0 R" % p)
    objs[2] = b"<< /Type /Pages /Kids [" + b" ".join(kids) + b"] /Count %d >>" % n_pages
    return objs

def classic(objs, eol=b"\n", header=b"%PDF-1.4", gens=None, trailer_extra=b"", entry_eol=None, before=b"", after=b"", relative=False):
    gens = gens or {}
    out = bytearray(before + header + eol + b"%\xe2\xe3\xcf\xd3" + eol)
    off = {}
    for n in sorted(objs):
        off[n] = len(out)
        out += b"%d %d obj" % (n, gens.get(n, 0)) + eol + objs[n] + eol + b"endobj" + eol
    size = max(objs) + 1
    x = len(out)
    ee = entry_eol or (b" " + eol if len(eol) == 1 else eol)
    out += b"xref" + eol + b"0 %d" % size + eol + b"0000000000 65535 f" + ee
    for n in range(1, size):
        out += (b"%010d %05d n" % (off[n] - (len(before) if relative else 0), gens.get(n, 0)) if n in off else b"0000000000 00001 f") + ee
    out += b"trailer" + eol + b"<< /Size %d /Root 1 0 R" % size + trailer_extra + b" >>" + eol + b"startxref" + eol + b"%d" % (x - (len(before) if relative else 0)) + eol + b"%%EOF" + eol + after
    return bytes(out)

def objects_only(objs):
    """The header and the objects, without a table: the bytes and each object's offset."""
    out = bytearray(b"%PDF-1.4\n"); off = {}
    for n in sorted(objs):
        off[n] = len(out); out += b"%d 0 obj\n" % n + objs[n] + b"\nendobj\n"
    return out, off

def save(name, data):
    open(name, "wb").write(data)

def last_startxref(data):
    """The offset the file's last startxref gives."""
    return int(data[data.rfind(b"startxref") + 10:].split()[0])

def classic_update(base, number, body, trailer):
    """`base` with an update of its own, a classic table, redefining object `number` as `body`;
    `trailer`: the new trailer's entries before its /Prev."""
    upd = bytearray(base)
    at = len(upd); upd += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    x = len(upd)
    upd += b"xref\n%d 1\n%010d 00000 n \ntrailer\n<< %s /Prev %d >>\nstartxref\n%d\n%%%%EOF\n" % (
        number, at, trailer, last_startxref(base), x)
    return bytes(upd)

def xref_stream_file(objs, in_stream=(), w=(1, 4, 2), index=None, objstm_filter=True, xref_filter=True,
                     predictor=False, extends=False, header=b"%PDF-1.5"):
    """Objects in `in_stream` go into object streams (two chained by /Extends when asked)."""
    out = bytearray(header + b"\n%\xe2\xe3\xcf\xd3\n")
    entries = {}
    plain = [n for n in sorted(objs) if n not in in_stream]
    for n in plain:
        entries[n] = (1, len(out), 0)
        out += b"%d 0 obj\n" % n + objs[n] + b"\nendobj\n"
    nxt = max(objs) + 1
    groups = []
    packed = list(in_stream)
    if extends and len(packed) > 1:
        groups = [packed[: len(packed) // 2], packed[len(packed) // 2:]]
    elif packed:
        groups = [packed]
    stream_nums = []
    for gi, g in enumerate(groups):
        sn = nxt; nxt += 1; stream_nums.append(sn)
        hdr = b""; body = b""
        for k, n in enumerate(g):
            entries[n] = (2, sn, k)
            hdr += b"%d %d " % (n, len(body)); body += objs[n] + b"\n"
        data = hdr + b"\n" + body
        extra = b"/Type /ObjStm /N %d /First %d" % (len(g), len(hdr) + 1)
        if gi > 0:
            extra += b" /Extends %d 0 R" % stream_nums[0]
        entries[sn] = (1, len(out), 0)
        out += b"%d 0 obj\n" % sn + (flate(extra, data) if objstm_filter else sdict(extra, data)) + b"\nendobj\n"
    xn = nxt
    entries[xn] = (1, len(out), 0)
    size = xn + 1
    if index is None:
        index = [(0, size)]
    rows = b""
    prev_row = bytes(sum(w))
    for start, count in index:
        for n in range(start, start + count):
            t, f2, f3 = entries.get(n, (0, 0, 65535 if n == 0 else 0))
            if w[0] == 0:
                assert t == 1
            row = (t.to_bytes(w[0], "big") if w[0] else b"") + f2.to_bytes(w[1], "big") + (min(f3, (1 << 8 * w[2]) - 1).to_bytes(w[2], "big") if w[2] else b"")
            if predictor:
                rows += b"\x02" + bytes((a - b) % 256 for a, b in zip(row, prev_row)); prev_row = row
            else:
                rows += row
    extra = b"/Type /XRef /Size %d /Root 1 0 R /W [%d %d %d]" % (size, *w)
    if index != [(0, size)]:
        extra += b" /Index [" + b" ".join(b"%d %d" % r for r in index) + b"]"
    if predictor:
        extra += b" /DecodeParms << /Columns %d /Predictor 12 >>" % sum(w)
    x = len(out)
    out += b"%d 0 obj\n" % xn + (flate(extra, rows) if xref_filter else sdict(extra, rows)) + b"\nendobj\n"
    out += b"startxref\n%d\n%%%%EOF\n" % x
    return bytes(out)

# --- object streams -------------------------------------------------------
o = base_objects(3)
save("objstm_flate.pdf", xref_stream_file(o, in_stream=(1, 2, 4, 6, 8)))
save("objstm_uncompressed_objstm.pdf", xref_stream_file(o, in_stream=(1, 2, 3, 4, 6, 8), objstm_filter=False))
save("objstm_uncompressed_both.pdf", xref_stream_file(o, in_stream=(1, 2, 3, 4, 6, 8), objstm_filter=False, xref_filter=False))
save("objstm_extends.pdf", xref_stream_file(o, in_stream=(1, 2, 3, 4, 6, 8), extends=True))
# --- xref streams with unusual /W and /Index ---------------------------------
save("xref_w_3byte.pdf", xref_stream_file(o, in_stream=(2, 4), w=(1, 3, 1)))
save("xref_w_4byte_predictor.pdf", xref_stream_file(o, in_stream=(2, 4), w=(1, 4, 2), predictor=True))
save("xref_w_2_8_1.pdf", xref_stream_file(o, in_stream=(2, 4), w=(2, 8, 1)))
save("xref_w_type0.pdf", xref_stream_file(o, w=(0, 4, 0), index=[(1, 10)]))
save("xref_w_gen0width.pdf", xref_stream_file(o, w=(1, 2, 0)))
save("xref_index_ranges.pdf", xref_stream_file(o, in_stream=(2, 4), index=[(0, 1), (1, 3), (4, 8)]))

# --- hybrid-reference file ------------------------------------------------------
def hybrid():
    objs = base_objects(2)
    # objects 4 and 6 (pages) only in an object stream that the classic table does not list
    out = bytearray(b"%PDF-1.5\n%\xe2\xe3\xcf\xd3\n"); off = {}
    for n in sorted(objs):
        if n in (4, 6):
            continue
        off[n] = len(out); out += b"%d 0 obj\n" % n + objs[n] + b"\nendobj\n"
    hdr = b"4 0 6 %d " % (len(objs[4]) + 1); body = objs[4] + b"\n" + objs[6] + b"\n"
    data = hdr + b"\n" + body
    off[8] = len(out)
    out += b"8 0 obj\n" + flate(b"/Type /ObjStm /N 2 /First %d" % (len(hdr) + 1), data) + b"\nendobj\n"
    rows = b""
    for n in range(0, 10):
        if n in (4, 6):
            rows += bytes([2]) + (8).to_bytes(2, "big") + bytes([0 if n == 4 else 1])
        elif n == 9:
            rows += bytes([1]) + (0).to_bytes(2, "big") + b"\x00"
        else:
            rows += bytes([0, 0, 0, 0])
    xs = len(out)
    xs_rows = bytearray(rows); xs_rows[9*4:9*4+4] = bytes([1]) + xs.to_bytes(2, "big") + b"\x00"
    out += b"9 0 obj\n" + flate(b"/Type /XRef /Size 10 /W [1 2 1]", bytes(xs_rows)) + b"\nendobj\n"
    x = len(out)
    out += b"xref\n0 4\n0000000000 65535 f \n" + b"".join(b"%010d 00000 n \n" % off[n] for n in (1, 2, 3))
    out += b"5 1\n%010d 00000 n \n7 2\n%010d 00000 n \n%010d 00000 n \n" % (off[5], off[7], off[8])
    out += b"trailer\n<< /Size 10 /Root 1 0 R /XRefStm %d >>\nstartxref\n%d\n%%%%EOF\n" % (xs, x)
    save("hybrid_xrefstm.pdf", bytes(out))
hybrid()

# --- incremental updates --------------------------------------------------------
def incremental():
    objs = base_objects(2)
    first = classic(objs)
    prev = last_startxref(first)
    upd = bytearray(first)
    # update 1: page 1 redefined (new box, rotate), a new content stream 8, object 7 freed
    # (page 2 gets content 9 generation 1 instead)
    o4 = len(upd); upd += b"4 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 350 450] /Rotate 90 /Resources << /Font << /F1 3 0 R >> >> /Contents [5 0 R 8 0 R] >>\nendobj\n"
    o8 = len(upd); upd += b"8 0 obj\n" + flate(b"", b"q 0 1 0 rg 100 100 50 50 re f Q") + b"\nendobj\n"
    o6 = len(upd); upd += b"6 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Resources << /Font << /F1 3 0 R >> >> /Contents 9 1 R >>\nendobj\n"
    o9 = len(upd); upd += b"9 1 obj\n" + flate(b"", content(b"Page 2 updated")) + b"\nendobj\n"
    x1 = len(upd)
    upd += b"xref\n0 1\n0000000009 65535 f \n4 1\n%010d 00000 n \n6 4\n%010d 00000 n \n0000000000 00001 f \n%010d 00000 n \n%010d 00001 n \n" % (o4, o6, o8, o9)
    upd += b"trailer\n<< /Size 10 /Root 1 0 R /Prev %d >>\nstartxref\n%d\n%%%%EOF\n" % (prev, x1)
    save("incremental_two.pdf", bytes(upd))
    # update 2: object 8 freed again (page 1 back to one stream), catalog redefined with /PageMode
    o4b = len(upd); upd += b"4 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 350 450] /Rotate 180 /Resources << /Font << /F1 3 0 R >> >> /Contents 5 0 R >>\nendobj\n"
    o1 = len(upd); upd += b"1 0 obj\n<< /Type /Catalog /Pages 2 0 R /PageMode /UseNone >>\nendobj\n"
    x2 = len(upd)
    upd += b"xref\n0 2\n0000000008 65535 f \n%010d 00000 n \n4 1\n%010d 00000 n \n8 1\n0000000000 00001 f \ntrailer\n<< /Size 10 /Root 1 0 R /Prev %d >>\nstartxref\n%d\n%%%%EOF\n" % (o1, o4b, x1, x2)
    save("incremental_three.pdf", bytes(upd))
incremental()

def gen_above_zero():
    objs = base_objects(2)
    gens = {5: 3, 6: 2}
    objs[2] = b"<< /Type /Pages /Kids [4 0 R 6 2 R] /Count 2 >>"
    objs[4] = objs[4].replace(b"5 0 R", b"5 3 R")
    save("generation_above_zero.pdf", classic(objs, gens=gens))
gen_above_zero()

# --- classic tables: line ends, subsections --------------------------------------
o = base_objects(2)
save("classic_crlf.pdf", classic(o, eol=b"\r\n"))
save("classic_cr.pdf", classic(o, eol=b"\r"))
def subsections():
    objs = base_objects(2)
    # numbers 1..3 and then 10.. for the pages, so the table has a gap and subsections
    ren = {1: 1, 2: 2, 3: 3, 4: 10, 5: 11, 6: 12, 7: 13}
    body = {}
    for n, b in objs.items():
        if b"stream" in b:
            body[ren[n]] = b; continue
        for a, c in sorted(ren.items(), key=lambda t: -t[0]):
            b = b.replace(b"%d 0 R" % a, b"@%d@ 0 R" % c)
        body[ren[n]] = b.replace(b"@", b"")
    out, off = objects_only(body)
    x = len(out)
    out += b"xref\n0 1\n0000000000 65535 f \n3 1\n%010d 00000 n \n10 4\n" % off[3]
    for n in range(10, 14):
        out += b"%010d 00000 n \n" % off[n]
    out += b"1 2\n%010d 00000 n \n%010d 00000 n \n" % (off[1], off[2])
    out += b"trailer\n<< /Size 14 /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % x
    save("classic_subsections.pdf", bytes(out))
    # a table whose only subsection starts at 1 (object 0 left out)
    out, off = objects_only(base_objects(2))
    x = len(out)
    out += b"xref\n1 7\n" + b"".join(b"%010d 00000 n \n" % off[n] for n in range(1, 8))
    out += b"trailer\n<< /Size 8 /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % x
    save("classic_from_one.pdf", bytes(out))
subsections()

# --- odd syntax ---------------------------------------------------------------------
def odd_syntax():
    objs = base_objects(2)
    objs[1] = b"%catalog\n<<%c\n/Type%c\n/Catalog\t/Pages\x0c2\x000\tR%c\n>>"
    objs[2] = b"<</Type/Pages/Kids[4 0 R\r\n%k\r\n6\n0\nR]/Count 2>>"
    objs[4] = b"<< /Type /Page /Parent 2 0 R /MediaBox[0 0 300 400]/Resources<</Font<</F1 3 0 R>>>>/Contents 5 0 R>>%end"
    out = classic(objs).replace(b"1 0 obj\n", b"1 0 obj %comment after obj\n").replace(b"\nendobj\n2 0 obj", b" % before endobj\nendobj\n%between\n2 0 obj")
    save("odd_whitespace.pdf", fix_offsets(out))

def fix_offsets(data):
    """Recomputes a single classic table's offsets by finding "N G obj" at line starts."""
    import re
    x = data.rfind(b"\nxref") + 1
    head = data[:x]
    offs = {}
    for m in re.finditer(rb"(?:^|[\r\n])(\d+) (\d+) obj", head):
        offs[int(m.group(1))] = (m.start(1), int(m.group(2)))
    size = max(offs) + 1
    table = b"xref\n0 %d\n0000000000 65535 f \n" % size
    for n in range(1, size):
        table += (b"%010d %05d n \n" % offs[n]) if n in offs else b"0000000000 00001 f \n"
    tail = data[data.index(b"trailer", x):]
    tail = tail[: tail.rfind(b"startxref")] + b"startxref\n%d\n%%%%EOF\n" % len(head)
    return head + table + tail
odd_syntax()

def indirect_length():
    objs = base_objects(2)
    data = zlib.compress(content(b"Length later"))
    objs[5] = b"<< /Filter /FlateDecode /Length 20 0 R >>\nstream\n" + data + b"\nendstream"
    objs[20] = b"%d" % len(data)
    data7 = content(b"Length before")
    objs[7] = b"<< /Length 21 0 R >>\nstream\n" + data7 + b"\nendstream"
    objs[21] = b"%d" % len(data7)
    save("indirect_length.pdf", classic(objs))
    # stream data holding the word endstream, length given indirectly after the stream
    d = b"BT /F1 18 Tf 30 200 Td (endstream endobj) Tj ET"
    objs[7] = b"<< /Length 22 0 R >>\nstream\n" + d + b"\nendstream"
    objs[22] = b"%d" % len(d)
    save("indirect_length_endstream_in_data.pdf", classic(objs))
indirect_length()

def strings():
    objs = base_objects(2)
    s = (b"(esc \\n\\r\\t\\b\\f \\( \\) \\\\ \\101\\60\\7 (nested (twice)) cont\\\n inued) Tj "
         b"0 -20 Td <48 65 6C6c 6F2> Tj 0 -20 Td <> Tj () Tj")
    objs[5] = flate(b"", b"BT /F1 14 Tf 20 300 Td " + s + b" ET")
    objs[4] = objs[4].replace(b">> /Contents", b">> /PieceInfo << /Vexa << /Private (a (b) \\) >> c) /H <4 1 4> >> >> /Contents")
    objs[1] = b"<< /Type /Catalog /Pages 2 0 R >>"
    objs[8] = b"<< /Title (T\\351st \\(x\\) (nest)) /Author <FEFF0041 0042> /Producer (a\\\r\nb) >>"
    save("strings_escapes.pdf", classic(objs, trailer_extra=b" /Info 8 0 R"))
strings()

def names():
    objs = base_objects(2)
    objs[4] = objs[4].replace(b"/F1 3 0 R", b"/F#231#20x 3 0 R").replace(b"/Resources", b"/Reso#75rces").replace(b"/Type /Page ", b"/Type /Pag#65 ")
    objs[5] = flate(b"", content(b"Name escapes").replace(b"/F1", b"/F#231#20x"))
    save("names_hex.pdf", classic(objs))
names()

def long_arrays():
    n_pages = 250
    objs = {1: b"<< /Type /Catalog /Pages 2 0 R /Vexa [" + b" ".join(b"%d" % i for i in range(10000)) + b"] >>", 3: HELV}
    kids = []
    objs[5] = flate(b"", content(b"Shared"))
    for i in range(n_pages):
        p = 10 + i
        objs[p] = b"<< /Type /Page /Parent 2 0 R /Contents 5 0 R >>"
        kids.append(b"%d 0 R" % p)
    objs[2] = b"<< /Type /Pages /Kids [" + b" ".join(kids) + b"] /Count %d /MediaBox [0 0 300 400] /Resources << /Font << /F1 3 0 R >> >> >>" % n_pages
    save("long_arrays.pdf", classic(objs))
long_arrays()

def deep_tree():
    depth = 40
    objs = {1: b"<< /Type /Catalog /Pages 100 0 R >>", 3: HELV, 4: b"<< /Font << /F1 3 0 R >> >>"}
    objs[5] = flate(b"", content(b"Deep"))
    pages = []
    for d in range(depth):
        n = 100 + d
        parent = b" /Parent %d 0 R" % (n - 1) if d else b""
        extra = b""
        if d == 0: extra = b" /MediaBox [0 0 300 400] /Resources 4 0 R"
        if d == 7: extra = b" /Rotate 90"
        if d == 15: extra = b" /CropBox [10 10 290 390]"
        if d == 25: extra = b" /Rotate 270 /MediaBox [0 0 320 420]"
        kids = [b"%d 0 R" % (n + 1)] if d < depth - 1 else []
        pg = 200 + d
        objs[pg] = b"<< /Type /Page /Parent %d 0 R /Contents 5 0 R >>" % n
        kids = [b"%d 0 R" % pg] + kids
        cnt = depth - d
        objs[n] = b"<< /Type /Pages" + parent + b" /Kids [" + b" ".join(kids) + b"] /Count %d" % cnt + extra + b" >>"
    save("deep_tree_inherit.pdf", classic(objs))
deep_tree()

def split_contents():
    objs = base_objects(2)
    c = content(b"Split across streams")
    cut1 = c.index(b"Tf") - 1      # between the operands and their operator
    cut2 = c.index(b"(Split")      # between Td and the string
    objs[5] = flate(b"", c[:cut1]); objs[8] = flate(b"", c[cut1:cut2]); objs[9] = sdict(b"", c[cut2:])
    objs[4] = objs[4].replace(b"/Contents 5 0 R", b"/Contents [5 0 R 8 0 R 9 0 R]")
    save("contents_split_operands.pdf", classic(objs))
    objs = base_objects(2)
    c = content(b"Split at tokens")
    cut = c.index(b"BT")
    objs[5] = flate(b"", c[:cut]); objs[8] = flate(b"", c[cut:])
    objs[10] = b"[5 0 R 8 0 R]"
    objs[4] = objs[4].replace(b"/Contents 5 0 R", b"/Contents 10 0 R")
    save("contents_array_indirect.pdf", classic(objs))
split_contents()

def inline_image():
    objs = base_objects(2)
    w, h = 8, 8
    data = bytearray((x * 31 + y * 17) % 256 for y in range(h) for x in range(w) for _ in range(3))
    data[5:9] = b" EI "; data[40:43] = b"EI\n"
    c = b"q 100 0 0 100 50 50 cm BI /W 8 /H 8 /CS /RGB /BPC 8 ID " + bytes(data) + b"\nEI Q " + content(b"Inline")
    objs[5] = flate(b"", c)
    save("inline_image_ei.pdf", classic(objs))
inline_image()

def png_predict(data, columns, bpp=1):
    rows = [data[i:i + columns] for i in range(0, len(data), columns)]
    out = b""; prev = bytes(columns)
    for k, r in enumerate(rows):
        t = k % 5
        f = bytearray()
        for i, b in enumerate(r):
            a = r[i - bpp] if i >= bpp else 0; up = prev[i]; c = prev[i - bpp] if i >= bpp else 0
            if t == 0: p = 0
            elif t == 1: p = a
            elif t == 2: p = up
            elif t == 3: p = (a + up) // 2
            else:
                pa, pb, pc = abs(up - c), abs(a - c), abs(a + up - 2 * c)
                p = a if pa <= pb and pa <= pc else (up if pb <= pc else c)
            f.append((b - p) % 256)
        out += bytes([t]) + bytes(f); prev = r
    return out

def filters():
    import base64
    objs = base_objects(4)
    c = content(b"Predictor")
    cols = 10
    padded = c + b" " * ((-len(c)) % cols)
    objs[5] = sdict(b"/Filter /FlateDecode /DecodeParms << /Predictor 15 /Columns %d >>" % cols, zlib.compress(png_predict(padded, cols)))
    c7 = content(b"Hex then Flate")
    objs[7] = sdict(b"/Filter [/ASCIIHexDecode /FlateDecode]", zlib.compress(c7).hex().encode() + b">")
    c9 = content(b"A85 then Flate")
    objs[9] = sdict(b"/Filter [/ASCII85Decode /FlateDecode]", base64.a85encode(zlib.compress(c9)) + b"~>")
    c11 = content(b"RunLength")
    rl = b""
    for i in range(0, len(c11), 100):
        chunk = c11[i:i+100]; rl += bytes([len(chunk) - 1]) + chunk
    rl += bytes([254]) + b" " + b"\x80"  # a run of three blanks, then EOD
    objs[11] = sdict(b"/Filter /RunLengthDecode", rl)
    save("filters_chains.pdf", classic(objs))
filters()

def lzw_encode(data, early=1):
    # LZW as PDF defines it: 9..12 bit codes, 256 clear, 257 EOD
    table = {bytes([i]): i for i in range(256)}
    nxt = 258; bits = 9
    buf = 0; nbits = 0; res = bytearray()
    def emit(code):
        nonlocal buf, nbits
        buf = (buf << bits) | code; nbits += bits
        while nbits >= 8:
            nbits -= 8; res.append((buf >> nbits) & 0xFF)
    emit(256)
    w = b""
    for ch in data:
        wc = w + bytes([ch])
        if wc in table:
            w = wc
        else:
            emit(table[w]); table[wc] = nxt; nxt += 1
            if nxt + early > (1 << bits) and bits < 12: bits += 1
            w = bytes([ch])
    if w: emit(table[w])
    emit(257)
    if nbits: res.append((buf << (8 - nbits)) & 0xFF)
    return bytes(res)

def lzw():
    objs = base_objects(2)
    c = (content(b"LZW content") + b" ") * 3
    objs[5] = sdict(b"/Filter /LZWDecode", lzw_encode(c))
    c7 = content(b"LZW hex")
    objs[7] = sdict(b"/Filter [/ASCIIHexDecode /LZWDecode]", lzw_encode(c7).hex().encode() + b">")
    save("filters_lzw.pdf", classic(objs))
lzw()

# --- linearized, text after EOF, junk before the header -------------------------------------
o = base_objects(3)
save("plain3.pdf", classic(o))
subprocess.run(["qpdf", "--static-id", "--linearize", "plain3.pdf", "linearized.pdf"], check=True)
subprocess.run(["qpdf", "--static-id", "--linearize", "--object-streams=generate", "plain3.pdf", "linearized_objstm.pdf"], check=True)
subprocess.run(["qpdf", "--static-id", "--qdf", "--object-streams=generate", "plain3.pdf", "qdf_objstm.pdf"], check=True)
save("text_after_eof.pdf", classic(o, after=b"This is text after the end of file marker.\nIt has lines\r\nand no BOM.\n"))
save("junk_before_header_relative.pdf", classic(o, before=b"Junk written by a mail gateway\r\n" * 10, relative=True))

# --- more ------------------------------------------------------------------------
o = base_objects(3)
save("xref_stream_uncompressed.pdf", xref_stream_file(o, in_stream=(1, 2, 4, 6, 8), xref_filter=False))
def trailer_nested():
    objs = base_objects(2)
    first = classic(objs, trailer_extra=b" /ID [<0123456789ABCDEF0123456789ABCDEF> <0123456789ABCDEF0123456789ABCDEF>]")
    save("trailer_nested_dict.pdf", classic_update(
        first, 4, b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 350 450] /Rotate 90 /Resources << /Font << /F1 3 0 R >> >> /Contents 5 0 R >>",
        b"/Size 8 /Info << /Title (Nested >> dictionary) /Keywords (a) >> /Root 1 0 R"))
trailer_nested()
def boxes_indirect():
    objs = base_objects(4)
    objs[20] = b"[0 0 21 0 R 450]"; objs[21] = b"333"; objs[22] = b"-90"; objs[23] = b"[4 0 R 6 0 R]"; objs[24] = b"<< /Font << /F1 3 0 R >> >>"
    objs[2] = b"<< /Type /Pages /Kids 23 0 R /Count 2 /MediaBox 20 0 R /Rotate 22 0 R /Resources 24 0 R >>"
    objs[25] = b"<< /Type /Pages /Parent 2 0 R /Kids [8 0 R 10 0 R] /Count 2 /Rotate 450 /CropBox [ 5 5 200.5 300.25 ] >>"
    objs[23] = b"[4 0 R 6 0 R 25 0 R]"
    objs[2] = objs[2].replace(b"/Count 2", b"/Count 4")
    for p in (4, 6, 8, 10):
        objs[p] = b"<< /Type /Page /Parent %d 0 R /Contents %d 0 R >>" % (2 if p < 8 else 25, p + 1)
    objs[6] = objs[6].replace(b">>", b"/Rotate 180 /BleedBox [0 0 200 200] >>")
    save("boxes_indirect.pdf", classic(objs))
boxes_indirect()

def xref_stream_update():
    base = open("objstm_flate.pdf", "rb").read()
    prev = last_startxref(base)
    upd = bytearray(base)
    o4 = len(upd); upd += b"4 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 360 480] /Rotate 90 /Resources << /Font << /F1 3 0 R >> >> /Contents 12 0 R >>\nendobj\n"
    o12 = len(upd); upd += b"12 0 obj\n" + flate(b"", content(b"Updated page")) + b"\nendobj\n"
    x = len(upd)
    rows = b"".join(bytes([t]) + v.to_bytes(4, "big") + g.to_bytes(2, "big") for t, v, g in
                    [(1, o4, 0), (1, o12, 0), (1, x, 0)])
    # object 7 (page 2's content) freed: page 2 now points to content 5 of page 1
    upd += b"13 0 obj\n" + flate(b"/Type /XRef /Size 14 /Root 1 0 R /W [1 4 2] /Index [4 1 12 2] /Prev %d" % prev, rows) + b"\nendobj\n"
    upd += b"startxref\n%d\n%%%%EOF\n" % x
    save("xref_stream_update.pdf", bytes(upd))
xref_stream_update()

def endobj_in_string():
    objs = base_objects(2)
    objs[4] = b"<< /Type /Page /Parent 2 0 R /Vexa (note: endobj stream endstream) /MediaBox [0 0 300 400] /Resources << /Font << /F1 3 0 R >> >> /Contents 5 0 R >>"
    objs[5] = flate(b"", content(b"endobj endstream xref trailer"))
    save("endobj_in_string.pdf", classic(objs))
endobj_in_string()

def no_contents():
    objs = base_objects(3)
    objs[4] = objs[4].replace(b" /Contents 5 0 R", b"")
    objs[6] = objs[6].replace(b"/Contents 7 0 R", b"/Contents []")
    del objs[5]; del objs[7]
    save("pages_without_contents.pdf", classic(objs))
no_contents()

def high_numbers():
    objs = base_objects(2)
    ren = {4: 40000, 5: 40001, 6: 90000, 7: 90001}
    body = {}
    for n, b in objs.items():
        if b"stream" not in b:
            for a, c in ren.items():
                b = b.replace(b"%d 0 R" % a, b"@%d@ 0 R" % c)
            b = b.replace(b"@", b"")
        body[ren.get(n, n)] = b
    out, off = objects_only(body)
    x = len(out)
    out += b"xref\n0 4\n0000000000 65535 f \n" + b"".join(b"%010d 00000 n \n" % off[n] for n in (1, 2, 3))
    out += b"40000 2\n%010d 00000 n \n%010d 00000 n \n90000 2\n%010d 00000 n \n%010d 00000 n \n" % (off[40000], off[40001], off[90000], off[90001])
    out += b"trailer\n<< /Size 90002 /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % x
    save("high_object_numbers.pdf", bytes(out))
high_numbers()

def more_syntax():
    objs = base_objects(3)
    data = zlib.compress(content(b"Length packed"))
    objs[5] = b"<< /Filter /FlateDecode /Length 20 0 R >>\nstream\n" + data + b"\nendstream"
    objs[20] = b"%d" % len(data)
    save("objstm_length_packed.pdf", xref_stream_file(objs, in_stream=(1, 2, 4, 20)))
    o = base_objects(2)
    save("pdf20_header.pdf", classic(o, header=b"%PDF-2.0"))
    save("trailing_nuls.pdf", classic(o) + b"\0" * 300)
    o = base_objects(2)
    d = content(b"No EOL before endstream")
    o[5] = b"<< /Length %d >>\nstream\n" % len(d) + d + b"endstream"
    save("no_eol_before_endstream.pdf", classic(o))
    o = base_objects(2)
    compact = {n: b if b"stream" in b else b.replace(b" /", b"/").replace(b"<< ", b"<<").replace(b" >>", b">>").replace(b" [", b"[").replace(b"] ", b"]") for n, b in o.items()}
    out = bytearray(b"%PDF-1.4\n"); off = {}
    for n in sorted(compact):
        off[n] = len(out); out += b"%d 0 obj" % n + compact[n] + (b" " if b"stream" in compact[n] else b"") + b"endobj "
    x = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (max(off) + 1) + b"".join(b"%010d 00000 n \n" % off[n] for n in range(1, max(off) + 1))
    out += b"trailer<</Size %d/Root 1 0 R>>startxref\n%d\n%%%%EOF" % (max(off) + 1, x)
    save("compact_tokens.pdf", bytes(out))
    depth = 90
    objs = {1: b"<< /Type /Catalog /Pages 100 0 R >>", 3: HELV, 5: flate(b"", content(b"Very deep"))}
    for d in range(depth):
        n = 100 + d; pg = 1000 + d
        parent = b" /Parent %d 0 R" % (n - 1) if d else b" /MediaBox [0 0 300 400] /Resources << /Font << /F1 3 0 R >> >>"
        kids = [b"%d 0 R" % pg] + ([b"%d 0 R" % (n + 1)] if d < depth - 1 else [])
        objs[n] = b"<< /Type /Pages" + parent + b" /Kids [" + b" ".join(kids) + b"] /Count %d >>" % (depth - d)
        objs[pg] = b"<< /Type /Page /Parent %d 0 R /Contents 5 0 R >>" % n
    save("very_deep_tree.pdf", classic(objs))
more_syntax()

def keeps():
    objs = base_objects(2)
    objs[1] = b"<< /Type /Catalog /Pages 2 0 R /OutputIntents [21 0 R] /Outlines 23 0 R /PageMode /UseOutlines >>"
    objs[20] = b"<< /Title (Kept title) /Producer (sweep) >>"
    objs[21] = b"<< /Type /OutputIntent /S /GTS_PDFX /OutputConditionIdentifier (FOGRA39) >>"
    objs[22] = b"<< /Type /Annot /Subtype /Square /Rect [50 50 150 150] /F 4 /C [1 0 0] /Border [0 0 5] >>"
    objs[23] = b"<< /Type /Outlines /First 24 0 R /Last 24 0 R /Count 1 >>"
    objs[24] = b"<< /Title (Chapter) /Parent 23 0 R /Dest [4 0 R /Fit] >>"
    objs[4] = objs[4].replace(b"/Contents", b"/Annots [22 0 R] /TrimBox [5 5 295 395] /Contents")
    b = xref_stream_file(objs, in_stream=(1, 2, 4, 20, 21, 22, 23, 24))
    b = b.replace(b"/Type /XRef /Size", b"/Info 20 0 R /ID [<00112233445566778899AABBCCDDEEFF> <00112233445566778899AABBCCDDEEFF>] /Type /XRef /Size")
    save("keeps_in_objstm.pdf", b)
keeps()


def tiff_predict(data, columns):
    out = b""
    for i in range(0, len(data), columns):
        row = data[i:i + columns]
        out += bytes([row[0]]) + bytes((row[k] - row[k - 1]) % 256 for k in range(1, len(row)))
    return out

def filter_params():
    import base64
    objs = base_objects(4)
    cols = 8
    c = content(b"A85 Flate PNG"); c += b" " * ((-len(c)) % cols)
    objs[5] = sdict(b"/Filter [/ASCII85Decode /FlateDecode] /DecodeParms [null << /Predictor 12 /Columns %d >>]" % cols,
                    base64.a85encode(zlib.compress(png_predict(c, cols))) + b"~>")
    c = content(b"Flate TIFF"); c += b" " * ((-len(c)) % cols)
    objs[7] = sdict(b"/Filter /FlateDecode /DecodeParms << /Predictor 2 /Colors 1 /BitsPerComponent 8 /Columns %d >>" % cols,
                    zlib.compress(tiff_predict(c, cols)))
    objs[9] = sdict(b"/Filter /LZWDecode /DecodeParms << /EarlyChange 0 >>", lzw_encode((content(b"LZW late change") + b" ") * 4, early=0))
    c = content(b"Flate of RunLength")
    rl = b"".join(bytes([len(c[i:i + 100]) - 1]) + c[i:i + 100] for i in range(0, len(c), 100)) + b"\x80"
    objs[11] = sdict(b"/Filter [/FlateDecode /RunLengthDecode]", zlib.compress(rl))
    save("filters_params.pdf", classic(objs))
filter_params()


def hybrid_updated():
    base = open("hybrid_xrefstm.pdf", "rb").read()
    # the second page, packed in the hybrid file's object stream, redefined by an update
    save("hybrid_updated.pdf", classic_update(
        base, 6, b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 320 420] /Rotate 270 /Resources << /Font << /F1 3 0 R >> >> /Contents 7 0 R >>",
        b"/Size 10 /Root 1 0 R"))
hybrid_updated()


def linearized_updated():
    for source, name in (("linearized.pdf", "linearized_updated.pdf"), ("linearized_objstm.pdf", "linearized_objstm_updated.pdf")):
        base = open(source, "rb").read()
        first = subprocess.run(["qpdf", "--show-pages", source], capture_output=True, text=True, check=True).stdout
        page = int(first.split(":", 1)[1].split()[0])
        old = subprocess.run(["qpdf", "--show-object=%d" % page, source], capture_output=True, check=True).stdout.strip()
        prev = last_startxref(base)
        upd = bytearray(base); at = len(upd)
        upd += b"%d 0 obj\n" % page + old[:-2] + b"/CropBox [20 20 280 380] /Rotate 180 >>\nendobj\n"
        x = len(upd)
        root = re.search(rb"/Root (\d+) 0 R", base).group(1)
        size = max(int(m) for m in re.findall(rb"/Size (\d+)", base))
        if b"/Type /XRef" in base[prev:prev + 400] or base[prev:prev + 4] != b"xref":
            row = bytes([1]) + at.to_bytes(4, "big") + b"\0\0" + bytes([1]) + x.to_bytes(4, "big") + b"\0\0"
            upd += b"%d 0 obj\n" % size + flate(b"/Type /XRef /Size %d /Root %s 0 R /W [1 4 2] /Index [%d 1 %d 1] /Prev %d" % (size + 1, root, page, size, prev), row) + b"\nendobj\n"
        else:
            upd += b"xref\n%d 1\n%010d 00000 n \ntrailer\n<< /Size %d /Root %s 0 R /Prev %d >>\n" % (page, at, size, root, prev)
        upd += b"startxref\n%d\n%%%%EOF\n" % x
        save(name, bytes(upd))
linearized_updated()


# --- what the readers are expected to read ---------------------------------------------------
# The analysis window reads as its own text reading does: these files it reads otherwise
# than qpdf, or refuses; the marks writer reads every file as qpdf does unless refused here.
window = {"junk_before_header_relative.pdf": "refuses:Not a valid pdfo.",
          "trailer_nested_dict.pdf": "refuses:Root Object not found. Aborting.",
          "endobj_in_string.pdf": "boxes", "boxes_indirect.pdf": "boxes"}
marks = {"junk_before_header_relative.pdf": "refuses:Not a valid pdfo."}


def shown_pages(path):
    j = json.loads(subprocess.run(["qpdf", "--json", "--json-key=pages", "--json-key=qpdf", path],
                                  capture_output=True, check=True).stdout)
    objs = j["qpdf"][1]
    get = lambda ref: (objs.get("obj:" + ref) or {}).get("value")
    def res(v):
        while isinstance(v, str) and re.fullmatch(r"\d+ \d+ R", v):
            v = get(v)
        return v
    def key(page, name):
        seen = set()
        while page and page not in seen:
            seen.add(page); d = get(page)
            if "/" + name in d:
                return res(d["/" + name])
            page = d.get("/Parent")
    def box(v):
        if not isinstance(v, list) or len(v) < 4:
            return None
        n = [float(res(x)) for x in v[:4]]
        return [min(n[0], n[2]), min(n[1], n[3]), max(n[0], n[2]), max(n[1], n[3])]
    out = []
    for p in j["pages"]:
        ref = p["object"]; shown = box(key(ref, "MediaBox"))
        for cut in (box(key(ref, "CropBox")), box(key(ref, "BleedBox"))):
            if cut:
                c = [max(shown[0], cut[0]), max(shown[1], cut[1]), min(shown[2], cut[2]), min(shown[3], cut[3])]
                if c[2] > c[0] and c[3] > c[1]:
                    shown = c
        turn = key(ref, "Rotate")
        out.append("%s %s %d" % (ref.split()[0], " ".join("%g" % v for v in shown), int(float(turn or 0)) % 360))
    return out


os.remove("plain3.pdf")
lines = []
for f in sorted(glob.glob("*.pdf")):
    check = subprocess.run(["qpdf", "--check", f], capture_output=True, text=True)
    assert check.returncode == 0 and "WARNING" not in check.stdout + check.stderr, f
    draw = subprocess.run(["mutool", "draw", "-o", "/dev/null", f], capture_output=True, text=True)
    assert draw.returncode == 0, f
    lines.append("\t".join([f, window.get(f, "reads"), marks.get(f, "reads"), ";".join(shown_pages(f))]))
open("expected.txt", "w").write("# file, analysis window, marks writer, pages (object, shown box, turn)\n" + "\n".join(lines) + "\n")
