#!/usr/bin/env python3
"""Writes the tool outputs check's inputs: inherit_objstm.pdf (ten pages whose boxes, turn
and resources are inherited or their own, with many decimals, negative, huge and reversed
corners and odd turns), sizes_objstm.pdf (sixty pages of sixty sizes in four turns, each
with its own resources), uniform8_objstm.pdf and uniform5.pdf (eight and five pages of one
odd size with a negative origin, everything inherited and turned 90 degrees). The _objstm
files keep their objects in object streams (made by qpdf). Run from this folder."""
import zlib, subprocess, os
def write(name, objs, root=1):
    out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n"); off = {}
    for n, body in objs:
        off[n] = len(out); out += b"%d 0 obj\n" % n + body + b"\nendobj\n"
    size = max(off) + 1; x = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % size
    for n in range(1, size):
        out += (b"%010d 00000 n \n" % off[n]) if n in off else b"0000000000 65535 f \n"
    out += b"trailer\n<< /Size %d /Root %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (size, root, x)
    open(name, 'wb').write(out)
def stream(d, data, z=True):
    if z: data = zlib.compress(data); d += b" /Filter /FlateDecode"
    return d and b"<< " + d + b" /Length %d >>\nstream\n" % len(data) + data + b"\nendstream"
def content(i, w=300, h=400, x0=0, y0=0):
    return (b"q 0.2 0.4 0.8 rg %g %g %g %g re f Q q 1 0 0 rg %g %g 20 20 re f Q BT /F1 14 Tf %g %g Td (Page %d awkward) Tj ET q /Im1 Do Q"
            % (x0+10, y0+10, w-20, h-20, x0+w-30, y0+h-30, x0+30, y0+h/2, i+1)) if True else b""
img = bytes((x*37 % 256, y*53 % 256, (x*y) % 256)[c] for y in range(16) for x in range(16) for c in range(3))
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

for name in ("inherit", "sizes", "uniform8"):
    subprocess.run(["qpdf", "--static-id", "--object-streams=generate", name + ".pdf", name + "_objstm.pdf"], check=True)
    os.remove(name + ".pdf")
