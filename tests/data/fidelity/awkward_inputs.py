#!/usr/bin/env python3
"""Awkward inputs for compare_builds.py, written into the folder given: odd boxes (indirect,
reversed, huge, a crop box outside the media box, turns of 45, 90.0, -270 and 540 degrees,
a user unit), twenty pages of many sizes in the four turns of their nodes, an embedded
TrueType font with a JPEG, a soft-masked and an inline image, page trees whose /Parent
links lie or that list a page twice, pages with keys few pages have (groups, beads,
thumbnails, piece info, actions, viewports, separation info, box colours, metadata);
damaged files (a startxref that points nowhere, shifted offsets, truncated, without a
cross-reference table, lost objects and a broken stream, a page count that lies, empty,
not a PDF, encrypted with and without a user password); a linearized file and one with an
incremental update; the fidelity fixtures, their copies without object streams or with
them, and a copy under a file name with a space, a "#" and an accent; two small photos
and a data file of names. Needs qpdf and pdftoppm."""
import os, shutil, subprocess, sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
from pdf_bytes import write, stream, content, img  # noqa: E402

helv = b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"
image = stream(b"/Type /XObject /Subtype /Image /Width 16 /Height 16 /ColorSpace /DeviceRGB /BitsPerComponent 8", img)


def objstm(src, dst, *extra):
    subprocess.run(["qpdf", "--static-id", "--object-streams=generate", *extra, src, dst], check=True)


def oddboxes():
    objs = [(1, b"<< /Type /Catalog /Pages 2 0 R >>"), (3, helv), (4, image), (5, b"[0.000001 -0.000001 612.9999999 792.0000001]")]
    own = [b"/MediaBox 5 0 R",
           b"/MediaBox [0 0 612 792] /CropBox [-50 -50 700 900]",
           b"/MediaBox [0 0 14399.99999 200.5] /Rotate 45",
           b"/MediaBox [0 0 300 300] /Rotate 90.0",
           b"/MediaBox [300 300 0 0] /CropBox [290 290 10 10] /TrimBox [280 20 20 280]",
           b"/MediaBox [-14400 -14400 0 0] /BleedBox [-14399 -14399 -1 -1]",
           b"/MediaBox [0 0 1 1]",
           b"/MediaBox [0 0 200 200] /Rotate -270 /ArtBox [1e2 1e2 150 150]" if False else b"/MediaBox [0 0 200 200] /Rotate -270 /ArtBox [100 100 150 150]",
           b"/MediaBox [0.333333333333 0.666666666667 400.123456789012 500.987654321098] /Rotate 540",
           b"/MediaBox [0 0 595.28 841.89] /UserUnit 2.5"]
    kids = []; n = 10
    for i, o in enumerate(own):
        objs.append((n, b"<< /Type /Page /Parent 2 0 R %s /Resources << /Font << /F1 3 0 R >> /XObject << /Im1 4 0 R >> >> /Contents %d 0 R >>" % (o, n + 1)))
        objs.append((n + 1, stream(b"", content(i, 200, 200))))
        kids.append(b"%d 0 R" % n); n += 2
    objs.append((2, b"<< /Type /Pages /Kids [%s] /Count %d >>" % (b" ".join(kids), len(kids))))
    write("oddboxes.pdf", objs)



def rotated():
    objs = [(1, b"<< /Type /Catalog /Pages 2 0 R >>"), (3, helv), (4, image)]
    nodes = []; n = 100
    for r in (0, 90, 180, 270):
        node = 10 + r // 90; nodes.append(node); kids = []
        for j in range(5):
            w = 100 + 97.3 * j + r; h = 1000 - 61.7 * j
            own = b"/Rotate %d" % ((r + 90 * j) % 360) if j % 2 else b""
            objs.append((n, b"<< /Type /Page /Parent %d 0 R /MediaBox [0 0 %.4f %.4f] %s /Contents %d 0 R >>" % (node, w, h, own, n + 1)))
            objs.append((n + 1, stream(b"", content(j, w, h))))
            kids.append(b"%d 0 R" % n); n += 2
        objs.append((node, b"<< /Type /Pages /Parent 2 0 R /Kids [%s] /Count 5 /Rotate %d /Resources << /Font << /F1 3 0 R >> /XObject << /Im1 4 0 R >> >> >>" % (b" ".join(kids), r)))
    objs.append((2, b"<< /Type /Pages /Kids [%s] /Count 20 >>" % b" ".join(b"%d 0 R" % k for k in nodes)))
    write("rotated.pdf", objs)



def fontimg(jpeg):
    ttf = open("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "rb").read()
    widths = b" ".join(b"600" for _ in range(32, 127))
    mask = bytes((x * 16) % 256 for y in range(16) for x in range(16))
    objs = [(1, b"<< /Type /Catalog /Pages 2 0 R >>"),
            (3, b"<< /Type /Font /Subtype /TrueType /BaseFont /DejaVuSans /FirstChar 32 /LastChar 126 /Widths [%s] /Encoding /WinAnsiEncoding /FontDescriptor 5 0 R >>" % widths),
            (5, b"<< /Type /FontDescriptor /FontName /DejaVuSans /Flags 32 /FontBBox [-1021 -463 1793 1232] /ItalicAngle 0 /Ascent 928 /Descent -236 /CapHeight 729 /StemV 80 /FontFile2 6 0 R >>"),
            (6, stream(b"/Length1 %d" % len(ttf), ttf)),
            (7, b"<< /Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length %d >>\nstream\n" % (jpeg[1], jpeg[2], len(jpeg[0])) + jpeg[0] + b"\nendstream"),
            (8, stream(b"/Type /XObject /Subtype /Image /Width 16 /Height 16 /ColorSpace /DeviceRGB /BitsPerComponent 8 /SMask 9 0 R", img)),
            (9, stream(b"/Type /XObject /Subtype /Image /Width 16 /Height 16 /ColorSpace /DeviceGray /BitsPerComponent 8", mask))]
    kids = []; n = 20
    for i in range(4):
        c1 = b"BT /TT 18 Tf 50 700 Td (Embedded font, page %d) Tj ET" % (i + 1)
        c2 = b"q 200 0 0 150 50 400 cm /J Do Q q 100 0 0 100 300 200 cm /S Do Q q 20 0 0 20 50 100 cm BI /W 2 /H 2 /CS /G /BPC 8 ID \x00\xff\xff\x00 EI Q"
        objs.append((n, b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Group << /S /Transparency /CS /DeviceRGB >> /Resources << /Font << /TT 3 0 R >> /XObject << /J 7 0 R /S 8 0 R >> >> /Contents [%d 0 R %d 0 R] >>" % (n + 1, n + 2)))
        objs.append((n + 1, stream(b"", c1))); objs.append((n + 2, stream(b"", c2)))
        kids.append(b"%d 0 R" % n); n += 3
    objs.append((2, b"<< /Type /Pages /Kids [%s] /Count %d >>" % (b" ".join(kids), len(kids))))
    write("fontimg.pdf", objs)
    objstm("fontimg.pdf", "fontimg_objstm.pdf")



def jpeg_of(pdf, name, gray=False):
    args = ["pdftoppm", "-jpeg", "-r", "20", "-f", "1", "-l", "1", "-singlefile"] + (["-gray"] if gray else []) + [pdf, name]
    subprocess.run(args, check=True)
    data = open(name + ".jpg", "rb").read()
    # width/height from SOF0
    i = 2
    while i < len(data):
        marker = data[i + 1]; length = int.from_bytes(data[i + 2:i + 4], "big")
        if marker in (0xC0, 0xC1, 0xC2):
            h = int.from_bytes(data[i + 5:i + 7], "big"); w = int.from_bytes(data[i + 7:i + 9], "big")
            return data, w, h
        i += 2 + length
    raise SystemExit("no SOF in " + name)



def damaged():
    good = open("rotated.pdf", "rb").read()
    # startxref pointing nowhere
    i = good.rfind(b"startxref\n"); j = good.index(b"\n", i + 10)
    open("bad_startxref.pdf", "wb").write(good[:i + 10] + b"12345" + good[j:])
    # every offset off by a few bytes
    x = good.rfind(b"xref\n0 ")
    open("bad_offsets.pdf", "wb").write(good[:9] + b"%junk\n" + good[9:])
    # truncated in the middle
    open("truncated.pdf", "wb").write(good[:len(good) * 2 // 3])
    # no trailer at all, no xref
    open("no_xref.pdf", "wb").write(good[:x])
    # a page object missing (its object free), a page whose contents are missing
    objs = [(1, b"<< /Type /Catalog /Pages 2 0 R >>"), (3, helv),
            (10, b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 11 0 R /Resources << /Font << /F1 3 0 R >> >> >>"),
            (11, stream(b"", b"BT /F1 12 Tf 20 20 Td (ok) Tj ET")),
            (12, b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 99 0 R >>"),
            (14, b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] >>"),
            (16, b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 17 0 R >>"),
            (17, b"<< /Length 10 /Filter /FlateDecode >>\nstream\nnotflate!!\nendstream"),
            (2, b"<< /Type /Pages /Kids [10 0 R 12 0 R 14 0 R 16 0 R] /Count 4 >>")]
    write("missing_parts.pdf", objs)
    # a page count that lies, a /Kids with a non-page
    objs = [(1, b"<< /Type /Catalog /Pages 2 0 R >>"),
            (10, b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] >>"),
            (11, b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] >>"),
            (2, b"<< /Type /Pages /Kids [10 0 R 11 0 R] /Count 7 >>")]
    write("wrong_count.pdf", objs)
    open("empty.pdf", "wb").write(b"")
    open("not_a_pdf.pdf", "wb").write(b"GIF89a this is not a pdf at all\n" * 20)
    subprocess.run(["qpdf", "--static-id", "--encrypt", "user", "owner", "256", "--", "rotated.pdf", "encrypted.pdf"], check=True)
    subprocess.run(["qpdf", "--static-id", "--encrypt", "", "owner", "256", "--print=none", "--modify=none", "--", "rotated.pdf", "encrypted_owner.pdf"], check=True)
    subprocess.run(["qpdf", "--static-id", "--linearize", "deep.pdf", "linearized.pdf"], check=True)
    # an incremental update giving the first page other boxes and its own turn
    base = open("deep.pdf", "rb").read()
    first = subprocess.run(["qpdf", "--show-pages", "deep.pdf"], capture_output=True, text=True, check=True).stdout
    page = int(first.split(":", 1)[1].split()[0])
    old = subprocess.run(["qpdf", "--show-object=%d" % page, "deep.pdf"], capture_output=True, check=True).stdout.strip()
    prev = int(base[base.rfind(b"startxref\n") + 10:].split()[0])
    upd = bytearray(base); at = len(upd)
    upd += b"%d 0 obj\n" % page + old[:-2] + b"/MediaBox [0 0 333.3 444.4] /Rotate 90 >>\nendobj\n"
    x = len(upd)
    upd += b"xref\n%d 1\n%010d 00000 n \ntrailer\n<< /Size %d /Root 1 0 R /Prev %d >>\nstartxref\n%d\n%%%%EOF\n" % (
        page, at, int(base[base.rfind(b"/Size ") + 6:].split()[0]), prev, x)
    open("updated.pdf", "wb").write(upd)



def tree_odd():
    objs = [(1, b"<< /Type /Catalog /Pages 2 0 R >>"), (3, helv), (4, image),
            (5, b"<< /Font << /F1 3 0 R >> /XObject << /Im1 4 0 R >> >>"),
            (6, b"<< /Font << /F1 3 0 R >> >>"),
            (7, b"[30 0 R 32 0 R]")]
    # root 2: MediaBox A4, Resources 5; node 20: Rotate 90, MediaBox 300x400; node 21: Rotate 180, CropBox, Resources 6
    # node 22: /Kids indirect (7), /MediaBox of the wrong type, /Rotate a name
    objs.append((2, b"<< /Type /Pages /Kids [20 0 R 21 0 R 22 0 R 40 0 R] /Count 9 /MediaBox [0 0 595 842] /Resources 5 0 R >>"))
    objs.append((20, b"<< /Type /Pages /Parent 2 0 R /Kids [24 0 R 26 0 R 26 0 R] /Count 3 /Rotate 90 /MediaBox [0 0 300 400] >>"))
    objs.append((21, b"<< /Type /Pages /Parent 2 0 R /Kids [28 0 R] /Count 1 /Rotate 180 /CropBox [10 10 200 300] /Resources 6 0 R >>"))
    objs.append((22, b"<< /Type /Pages /Parent 2 0 R /Kids 7 0 R /Count 2 /MediaBox 5 /Rotate /Ninety >>"))
    pages = {24: b"/Parent 21 0 R",     # listed by 20, says 21
             26: b"/Parent 20 0 R",     # listed twice
             28: b"",                   # no /Parent
             30: b"/Parent 22 0 R",
             32: b"/Parent 22 0 R /MediaBox [0 0 250 250] /Rotate 270",
             40: b"/Parent 2 0 R /Resources null /Rotate null /MediaBox null",
             42: b"/Parent 2 0 R"}
    for i, (n, own) in enumerate(pages.items()):
        objs.append((n, b"<< /Type /Page %s /Contents %d 0 R >>" % (own, n + 1)))
        objs.append((n + 1, stream(b"", content(i, 250, 250))))
    objs[6] = (2, b"<< /Type /Pages /Kids [20 0 R 21 0 R 22 0 R 40 0 R 42 0 R] /Count 9 /MediaBox [0 0 595 842] /Resources 5 0 R >>")
    write("tree_odd.pdf", objs)
    objstm("tree_odd.pdf", "tree_odd_objstm.pdf")



def rare_keys():
    objs = [(1, b"<< /Type /Catalog /Pages 2 0 R /StructTreeRoot 60 0 R /MarkInfo << /Marked true >> /Threads [61 0 R] >>"), (3, helv), (4, image),
            (60, b"<< /Type /StructTreeRoot /ParentTree << /Nums [0 []] >> >>"),
            (61, b"<< /Type /Thread /I << /Title (t) >> /F 62 0 R >>"),
            (62, b"<< /Type /Bead /T 61 0 R /N 62 0 R /V 62 0 R /P 10 0 R /R [0 0 100 100] >>"),
            (63, stream(b"/Width 2 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8", b"\x00\xff\xff\x00")),
            (64, stream(b"/Type /Metadata /Subtype /XML", b"<x:xmpmeta xmlns:x='adobe:ns:meta/'/>", z=False))]
    rare = [b"/Group << /S /Transparency /CS /DeviceCMYK /I true /K false >> /B [62 0 R] /Thumb 63 0 R /StructParents 0 /Tabs /S",
            b"/PieceInfo << /Vexa << /LastModified (D:20200101000000Z) /Private (x) >> >> /LastModified (D:20200101000000Z)",
            b"/AA << /O << /S /JavaScript /JS (1;) >> >> /Trans << /S /Dissolve /D 1 >> /Dur 5",
            b"/VP [<< /Type /Viewport /BBox [0 0 100 100] /Name (v) /Measure << /Type /Measure /Subtype /RL /R (1 in = 1 ft) /X [<< /U (ft) /C 1 >>] /D [<< /U (ft) /C 1 >>] /A [<< /U (sq ft) /C 1 >>] >> >>]",
            b"/SeparationInfo << /Pages [10 0 R] /DeviceColorant /Cyan >> /BoxColorInfo << /CropBox << /C [1 0 0] /W 1 /S /D /D [3 2] >> >>",
            b"/Metadata 64 0 R /UserUnit 1.5 /ID (web) /PZ 1.0",
            b""]
    kids = []; n = 10
    for i, r in enumerate(rare):
        objs.append((n, b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 500] /Resources << /Font << /F1 3 0 R >> /XObject << /Im1 4 0 R >> >> /Contents %d 0 R %s >>" % (n + 1, r)))
        objs.append((n + 1, stream(b"", content(i, 400, 500))))
        kids.append(b"%d 0 R" % n); n += 2
    objs.append((2, b"<< /Type /Pages /Kids [%s] /Count %d >>" % (b" ".join(kids), len(kids))))
    write("rare_keys.pdf", objs)
    objstm("rare_keys.pdf", "rare_keys_objstm.pdf")



def fixtures():
    for name in ("inherit_objstm", "sizes_objstm", "uniform8_objstm", "uniform5", "deep_objstm", "hashes", "links_objstm"):
        shutil.copyfile(os.path.join(here, name + ".pdf"), name + ".pdf")
    subprocess.run(["qpdf", "--static-id", "--object-streams=disable", "deep_objstm.pdf", "deep.pdf"], check=True)
    subprocess.run(["qpdf", "--static-id", "--object-streams=disable", "links_objstm.pdf", "links.pdf"], check=True)
    # qpdf writes a "#" in a name as it stands: this copy's names have stray "#" in them
    objstm("hashes.pdf", "hashes_objstm.pdf")
    shutil.copyfile("hashes.pdf", "a#b c\u00e9.pdf")
    shutil.copyfile("deep.pdf", "[pageof] [page].pdf")


def data_files():
    rows = lambda n: "Name\tPhone\n" + "".join("Person %d Surname\t+91 20 %d\n" % (i, 10000000 + i * 7919) for i in range(n))
    open("people.txt", "w").write(rows(57))
    open("people5000.txt", "w").write(rows(5000))


if __name__ == "__main__":
    os.makedirs(sys.argv[1], exist_ok=True)
    os.chdir(sys.argv[1])
    fixtures(); data_files(); oddboxes(); rotated()
    jpeg_of("deep.pdf", "photo_gray", gray=True)
    fontimg(jpeg_of("rotated.pdf", "photo_rgb"))
    damaged(); tree_odd(); rare_keys()
