"""Small PDFs written byte by byte for the tool outputs check: a classic cross-reference
table, Flate streams, and a page content that shows boxes, text and an image."""
import zlib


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
            % (x0+10, y0+10, w-20, h-20, x0+w-30, y0+h-30, x0+30, y0+h/2, i+1))


img = bytes((x*37 % 256, y*53 % 256, (x*y) % 256)[c] for y in range(16) for x in range(16) for c in range(3))
