#!/usr/bin/env python3
"""Writes the tool outputs check's inputs: inherit_objstm.pdf (ten pages whose boxes, turn
and resources are inherited or their own, with many decimals, negative, huge and reversed
corners and odd turns), sizes_objstm.pdf (sixty pages of sixty sizes in four turns, each
with its own resources), uniform8_objstm.pdf and uniform5.pdf (eight and five pages of one
odd size with a negative origin, everything inherited and turned 90 degrees). deep_objstm.pdf
(a page tree four levels deep: boxes, turns and resources inherited from nodes at several
depths, some indirect, some pages with their own), hashes.pdf (names with a "#" in keys,
values, arrays and nested dictionaries, in resources shared by several pages and in
pages' own) and links_objstm.pdf (links to other pages and to the web on some pages, a
note, a form field, outlines, named destinations and page labels). The _objstm files keep
their objects in object streams (made by qpdf); qpdf writes a "#" in a name as it stands,
so hashes_objstm.pdf holds names with a stray "#" (one that starts no two-digit escape)
where hashes.pdf has "#23". Run from this folder."""
import subprocess, os
from pdf_bytes import write, stream, content, img
# 1: inherited boxes/rotate/resources, odd boxes, negative & huge coordinates, own rotate, many sizes
pages = [
  # (own dict, w, h, x0, y0)
  (b"", 595.275591, 841.889764, 0, 0),                                          # inherits all
  (b"/MediaBox [-100.123456 -200.987654 495.111111 641.393939] /Rotate 270", 595.234567, 842.381593, -100.123456, -200.987654),
  (b"/MediaBox [0 0 14400 14400] /CropBox [100.5 100.25 14300.75 14200.125]", 14400, 14400, 0, 0),
  (b"/MediaBox [0 0 612 792] /TrimBox [9.001 9.002 602.998 782.997] /BleedBox [0.5 0.5 611.5 791.5] /ArtBox [20 20 592 772] /Rotate 90", 612, 792, 0, 0),
  (b"/MediaBox [0 0 283.464567 141.732283] /Rotate 180", 283.464567, 141.732283, 0, 0),
  (b"/MediaBox [10 20 1200.333333333 400.666666667] /UserUnit 1", 1190.333333333, 380.666666667, 10, 20),
  (b"/MediaBox [612 792 0 0]", 612, 792, 0, 0),                                  # reversed corners
  (b"/MediaBox [-5000.5 -5000.5 -4000.25 -3500.75] /CropBox [-4990 -4990 -4010 -3510]", 1000.25, 1499.75, -5000.5, -5000.5),
  (b"/Rotate -90", 595.275591, 841.889764, 0, 0),
  (b"/Rotate 450 /MediaBox [0 0 419.527559 595.275591]", 419.527559, 595.275591, 0, 0),
]
objs = [(1, b"<< /Type /Catalog /Pages 2 0 R >>"),
        (3, b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"),
        (4, stream(b"/Type /XObject /Subtype /Image /Width 16 /Height 16 /ColorSpace /DeviceRGB /BitsPerComponent 8", img))]
# inner pages node carries inherited attributes
objs.append((2, b"<< /Type /Pages /Kids [5 0 R] /Count %d /MediaBox [0 0 595.275591 841.889764] /Rotate 0 >>" % len(pages)))
kids = []
n = 10
for i, (own, w, h, x0, y0) in enumerate(pages):
    kids.append(b"%d 0 R" % n)
    objs.append((n, b"<< /Type /Page /Parent 5 0 R /Contents %d 0 R %s >>" % (n+1, own)))
    objs.append((n+1, stream(b"", content(i, w, h, x0, y0))))
    n += 2
objs.append((5, b"<< /Type /Pages /Parent 2 0 R /Kids [%s] /Count %d /CropBox [0.5 0.25 594.775591 841.639764] /Rotate 90 /Resources << /Font << /F1 3 0 R >> /XObject << /Im1 4 0 R >> >> >>" % (b" ".join(kids), len(pages))))
write("inherit.pdf", objs)
# 2: 60 pages of many sizes, resources per page
objs = [(1, b"<< /Type /Catalog /Pages 2 0 R >>"),
        (3, b"<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>"),
        (4, stream(b"/Type /XObject /Subtype /Image /Width 16 /Height 16 /ColorSpace /DeviceRGB /BitsPerComponent 8", img))]
kids = []; n = 10
for i in range(60):
    w = 72 + i * 37.123457; h = 2000 - i * 29.777777
    kids.append(b"%d 0 R" % n)
    objs.append((n, b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %.6f %.6f] /Rotate %d /Contents %d 0 R /Resources << /Font << /F1 3 0 R >> /XObject << /Im1 4 0 R >> >> >>" % (w, h, (i % 4) * 90, n+1)))
    objs.append((n+1, stream(b"", content(i, w, h))))
    n += 2
objs.append((2, b"<< /Type /Pages /Kids [%s] /Count 60 >>" % b" ".join(kids)))
write("sizes.pdf", objs)
# 3: uniform odd size, everything inherited, 8 and 5 pages
for name, count in (("uniform8.pdf", 8), ("uniform5.pdf", 5)):
    objs = [(1, b"<< /Type /Catalog /Pages 2 0 R >>"),
            (3, b"<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>"),
            (4, stream(b"/Type /XObject /Subtype /Image /Width 16 /Height 16 /ColorSpace /DeviceRGB /BitsPerComponent 8", img))]
    kids = []; n = 10
    for i in range(count):
        kids.append(b"%d 0 R" % n)
        objs.append((n, b"<< /Type /Page /Parent 5 0 R /Contents %d 0 R >>" % (n+1)))
        objs.append((n+1, stream(b"", content(i, 420.123457, 297.654321, -12.345678, 33.333333))))
        n += 2
    objs.append((2, b"<< /Type /Pages /Kids [5 0 R] /Count %d /MediaBox [-12.345678 33.333333 407.777779 330.987654] /Resources << /Font << /F1 3 0 R >> /XObject << /Im1 4 0 R >> >> >>" % count))
    objs.append((5, b"<< /Type /Pages /Parent 2 0 R /Kids [%s] /Count %d /Rotate 90 /TrimBox [-2.345678 43.333333 397.777779 320.987654] >>" % (b" ".join(kids), count)))
    write(name, objs)

# 4: a deep page tree; node 2 the root, 20 and 21 under it, 22 under 20, 23 under 22, 24
# under 21. "p" a page that inherits all, "po" one with its own boxes, turn and resources,
# "pr" one with its own turn 0 and crop box.
helv = b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"
objs = [(1, b"<< /Type /Catalog /Pages 2 0 R >>"), (3, helv), (4, stream(b"/Type /XObject /Subtype /Image /Width 16 /Height 16 /ColorSpace /DeviceRGB /BitsPerComponent 8", img)),
        (6, b"<< /Font << /F1 3 0 R >> /XObject << /Im1 4 0 R >> >>"),
        (7, b"<< /Font << /F1 3 0 R /F2 3 0 R >> /XObject << /Im1 4 0 R >> /ProcSet [/PDF /Text] >>"),
        (8, b"[0 0 500.5 700.25]"), (9, b"90")]
tree = {2: (None, b"/MediaBox [0 0 595.275591 841.889764] /Resources 6 0 R", [20, 21]),
        20: (2, b"/Rotate 90 /CropBox [10.123 20.456 580.789 820.111]", [22, "p", "p"]),
        21: (2, b"/MediaBox 8 0 R", [24, "p"]),
        22: (20, b"/Rotate 180 /Resources 7 0 R", [23, "p", "po"]),
        23: (22, b"", ["p", "po", "p", "pr"]),
        24: (21, b"/Rotate 9 0 R /TrimBox [5 5 495.5 695.25]", ["p", "po", "p"])}
def leaves(k):
    return sum(leaves(kid) if isinstance(kid, int) else 1 for kid in tree[k][2])
n = 100; i = 0
for k, (parent, own, kinds) in tree.items():
    refs = []
    for kid in kinds:
        if isinstance(kid, int):
            refs.append(b"%d 0 R" % kid); continue
        extra = {"p": b"", "pr": b"/Rotate 0 /CropBox [0 0 100 100]",
                 "po": b"/MediaBox [-20 -30 400.000001 300.999999] /Rotate 270 /Resources << /Font << /F1 3 0 R >> /XObject << /Im1 4 0 R >> >>"}[kid]
        objs.append((n, b"<< /Type /Page /Parent %d 0 R /Contents %d 0 R %s >>" % (k, n + 1, extra)))
        objs.append((n + 1, stream(b"", content(i, 400, 500))))
        refs.append(b"%d 0 R" % n); n += 2; i += 1
    up = b"/Parent %d 0 R " % parent if parent else b""
    objs.append((k, b"<< /Type /Pages %s/Kids [%s] /Count %d %s >>" % (up, b" ".join(refs), leaves(k), own)))
write("deep.pdf", objs)
# 5: names with a "#" (written #23), shared by several pages, and other escapes
objs = [(1, b"<< /Type /Catalog /Pages 2 0 R >>"),
        (3, b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica#2DBold /Encoding /WinAnsiEncoding >>"),
        (4, stream(b"/Type /XObject /Subtype /Image /Width 16 /Height 16 /ColorSpace /DeviceRGB /BitsPerComponent 8", img)),
        (5, b"[/Separation /Spot#20Red#2F1 /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 1 1 0] /N 1 >>]"),
        (6, b"<< /Font << /F#231 3 0 R /A#20B 3 0 R >> /XObject << /Im#2D1 4 0 R >> /ColorSpace << /CS#230 5 0 R >> "
            b"/ExtGState << /G#231 << /Type /ExtGState /CA 0.5 /BM /Multiply /Nested#20Key << /Deep#23 [/a#23b /c#20d] >> >> >> "
            b"/Properties << /MC#230 << /Name#23 /Val#2Fue /Arr [/x#41y [/z#23 /w]] >> >> >>")]
kids = []; n = 10
for i in range(6):
    res = (b"<< /Font << /F#231 3 0 R >> /XObject << /Im#2D1 4 0 R >> /ColorSpace << /CS#230 5 0 R >> /Pattern#23 << >> >>"
           if i % 3 == 2 else b"6 0 R")
    page = content(i, 595, 842).replace(b"/F1 ", b"/F#231 ").replace(b"/Im1 ", b"/Im#2D1 ")
    page += b" /CS#230 cs 1 scn 100 100 50 50 re f" + (b" /G#231 gs /MC#230 BDC EMC" if i % 3 != 2 else b"")
    extra = b"/Tag#23 /Value#23x /Arr#20 [/a#20 /b#23 << /K#23 /V#2F >>]" if i % 2 else b""
    objs.append((n, b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources %s /Contents %d 0 R %s >>" % (res, n + 1, extra)))
    objs.append((n + 1, stream(b"", page)))
    kids.append(b"%d 0 R" % n); n += 2
objs.append((2, b"<< /Type /Pages /Kids [%s] /Count %d >>" % (b" ".join(kids), len(kids))))
write("hashes.pdf", objs)
# 6: links, a note, a form field, outlines, named destinations and page labels
pages = list(range(10, 34, 3))
objs = [(1, b"<< /Type /Catalog /Pages 2 0 R /Outlines 40 0 R /Names << /Dests 45 0 R >> /AcroForm << /Fields [50 0 R] >> "
            b"/PageLabels << /Nums [0 << /S /r >> 2 << /S /D /St 5 >>] >> /PageMode /UseOutlines >>"),
        (3, helv), (4, stream(b"/Type /XObject /Subtype /Image /Width 16 /Height 16 /ColorSpace /DeviceRGB /BitsPerComponent 8", img))]
for i, p in enumerate(pages):
    annots = b""
    if i in (0, 2, 3):
        a = [b"<< /Type /Annot /Subtype /Link /Rect [50 50 200 80] /Border [0 0 1] /Dest [%d 0 R /XYZ 0 800 0] >>" % pages[(i + 3) % 8],
             b"<< /Type /Annot /Subtype /Link /Rect [50 100 200 130] /A << /S /URI /URI (http://example.com/#a) >> >>"]
        if i == 3:
            a += [b"<< /Type /Annot /Subtype /Text /Rect [300 300 320 320] /Contents (note) /P %d 0 R >>" % p, b"50 0 R"]
        annots = b"/Annots [%s]" % b" ".join(a)
    if i == 6:
        annots = b"/Annots %d 0 R" % (p + 2)
        objs.append((p + 2, b"[<< /Type /Annot /Subtype /Link /Rect [10 10 60 60] /Dest (named1) >>]"))
    objs.append((p, b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 420 595] /Resources << /Font << /F1 3 0 R >> /XObject << /Im1 4 0 R >> >> /Contents %d 0 R %s >>" % (p + 1, annots)))
    objs.append((p + 1, stream(b"", content(i, 420, 595))))
objs += [(2, b"<< /Type /Pages /Kids [%s] /Count 8 >>" % b" ".join(b"%d 0 R" % p for p in pages)),
         (40, b"<< /Type /Outlines /First 41 0 R /Last 42 0 R /Count 2 >>"),
         (41, b"<< /Title (One) /Parent 40 0 R /Next 42 0 R /Dest [%d 0 R /Fit] >>" % pages[1]),
         (42, b"<< /Title (Two) /Parent 40 0 R /Prev 41 0 R /Dest [%d 0 R /Fit] >>" % pages[5]),
         (45, b"<< /Names [(named1) [%d 0 R /Fit]] >>" % pages[7]),
         (50, b"<< /Type /Annot /Subtype /Widget /FT /Tx /T (field1) /V (x) /Rect [300 500 400 520] /P %d 0 R >>" % pages[3])]
write("links.pdf", objs)

for name in ("inherit", "sizes", "uniform8", "deep", "links"):
    subprocess.run(["qpdf", "--static-id", "--object-streams=generate", name + ".pdf", name + "_objstm.pdf"], check=True)
    os.remove(name + ".pdf")
subprocess.run(["qpdf", "--static-id", "--object-streams=generate", "hashes.pdf", "hashes_objstm.pdf"], check=True)
