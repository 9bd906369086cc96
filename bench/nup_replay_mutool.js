// The peer of bench_nup_replay: every page of the input placed four times, 2 x 2, on an
// A2 sheet of its own, as one form XObject made from the page's content stream copied
// raw (still compressed) with its resources grafted once.
//   mutool run nup_replay_mutool.js INPUT.pdf OUTPUT.pdf
var input = new PDFDocument(scriptArgs[0]);
var output = new PDFDocument();
var graft = output.newGraftMap();
var a2 = [0, 0, 1190.55, 1683.78];

function page_form(page) {
    var box = page.get("MediaBox");
    var w = box.get(2) - box.get(0), h = box.get(3) - box.get(1);
    var contents = page.get("Contents");
    var dict = output.newDictionary();
    dict.put("Type", output.newName("XObject"));
    dict.put("Subtype", output.newName("Form"));
    dict.put("BBox", [box.get(0), box.get(1), box.get(2), box.get(3)]);
    dict.put("Resources", graft.graftObject(page.get("Resources")));
    var data;
    if (contents.isArray()) {
        // Several streams: joined, decoded (not the case of the benchmark's input).
        var joined = new Buffer();
        for (var i = 0; i < contents.length; ++i) {
            joined.writeBuffer(contents.get(i).readStream());
            joined.writeLine("");
        }
        return { form: output.addStream(joined, dict), w: w, h: h };
    }
    if (contents.get("Filter"))
        dict.put("Filter", graft.graftObject(contents.get("Filter")));
    if (contents.get("DecodeParms"))
        dict.put("DecodeParms", graft.graftObject(contents.get("DecodeParms")));
    return { form: output.addRawStream(contents.readRawStream(), dict), w: w, h: h };
}

var count = input.countPages();
for (var p = 0; p < count; ++p) {
    var f = page_form(input.findPage(p));
    var cw = a2[2] / 2, ch = a2[3] / 2;
    var sx = cw / f.w, sy = ch / f.h;
    var content = "";
    for (var cell = 0; cell < 4; ++cell) {
        var x = (cell % 2) * cw, y = (cell < 2 ? 1 : 0) * ch;
        content += "q " + sx + " 0 0 " + sy + " " + x + " " + y + " cm /X0 Do Q\n";
    }
    var sheet = output.addPage(a2, 0, { XObject: { X0: f.form } }, content);
    output.insertPage(-1, sheet);
}
output.save(scriptArgs[1], "compress");
