/*
 * Builds small PDF files in memory, some sound and some with one chosen thing wrong, for tests of
 * how such files are read, drawn and repaired. Most builders write their objects as text, where
 * the place in the vector gives the object's number (the first is object 1), and hand them to
 * classic_pdf for the offsets and table. The helpers after them then change finished bytes,
 * finding their place by the text of the table, trailer and startxref. The two damage lists at the
 * end join both, and go through the qpdf program and a folder on disk where they need object
 * streams or a linearized file.
 */
#include "common/damaged_pdfs.h"

#include <QByteArray>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "common/test_support.h"

namespace vexa_test {

namespace {

// zlib data of `text` (Qt's compression with its four-byte length taken off).
std::string flate(const std::string& text)
{
    return qCompress(QByteArray::fromStdString(text)).mid(4).toStdString();
}

} // namespace

// Gives bare segments without a JBIG2 file header, the form in which PDF embeds such data. The
// coded part is the same 16 bytes whatever the width and height, so a huge bitmap can be declared
// by 94 bytes in all.
std::string jbig2_bitmap(unsigned width, unsigned height)
{
    std::string out;
    // Appends a number as four bytes, highest first: 300 becomes 00 00 01 2c.
    const auto word = [&](unsigned value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<char>((value >> shift) & 0xff));
    };
    // A segment's header: its number, its type, no segment referred to, page 1, its length.
    const auto segment = [&](unsigned number, unsigned type, const std::string& data) {
        word(number);
        out.push_back(static_cast<char>(type));
        out.push_back('\0');
        out.push_back('\1');
        word(static_cast<unsigned>(data.size()));
        out += data;
    };
    // The helpers write only to `out`, so each segment's data is built there and then swapped
    // away. Each swap back leaves `out` empty again, which the next part relies on; the data must
    // be complete first because a segment's header states its length.
    std::string page, region;
    std::swap(out, page);
    word(width), word(height), word(0), word(0); // the page's size and resolution
    out += std::string(3, '\0');                 // its flags and striping
    std::swap(out, page);
    std::swap(out, region);
    word(width), word(height), word(0), word(0); // the region: the whole page
    out.push_back('\0');                         // combined by OR
    out.push_back('\0');                         // generic region: arithmetic coding, template 0
    out += std::string("\x03\xff\xfd\xff\x02\xfe\xfe\xfe", 8); // its adaptive pixels
    for (int k = 0; k < 8; ++k)
        out += "\x5a\x3c";
    std::swap(out, region);
    // The three segments follow in the order of their numbers, the page information ahead of the
    // region drawn on that page.
    segment(0, 48, page);   // page information
    segment(1, 38, region); // immediate generic region
    segment(2, 49, {});     // end of page
    return out;
}

std::string jbig2_page(unsigned width, unsigned height, bool as_content)
{
    const std::string bitmap = jbig2_bitmap(width, height);
    // The dictionary is left open here, as each branch adds its own keys before closing it.
    const std::string coded = "<< /Length " + std::to_string(bitmap.size()) + " /Filter /JBIG2Decode";
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"};
    // As content, the coded bitmap itself stands where the page's drawing operators belong, in
    // object 4. Otherwise object 4 is a sound drawing that scales the image, object 5, over the
    // whole 200 by 200 page.
    if (as_content) {
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>");
        objects.push_back(coded + " >>\nstream\n" + bitmap + "\nendstream");
    } else {
        const std::string drawing = "q 200 0 0 200 0 0 cm /Im Do Q";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /XObject << /Im 5 0 R >> "
                          ">> /Contents 4 0 R >>");
        objects.push_back("<< /Length " + std::to_string(drawing.size()) + " >>\nstream\n" + drawing + "\nendstream");
        objects.push_back(coded + " /Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height " +
                          std::to_string(height) + " /ColorSpace /DeviceGray /BitsPerComponent 1 >>\nstream\n" +
                          bitmap + "\nendstream");
    }
    return classic_pdf(objects);
}

std::string lossy_page(lossy_content kind)
{
    // A grey ramp from left to right: the value is the column, so pixel 205 is column 5 of row 2
    // and has the value 5.
    std::string pixels(100 * 100, '\0');
    for (std::size_t k = 0; k < pixels.size(); ++k)
        pixels[k] = static_cast<char>(k % 100);
    const std::string coded = flate(pixels);
    const auto image = [](int w, int h, const std::string& filter, const std::string& data) {
        return "<< /Type /XObject /Subtype /Image /Width " + std::to_string(w) + " /Height " + std::to_string(h) +
               " /ColorSpace /DeviceGray /BitsPerComponent 8" + (filter.empty() ? "" : " /Filter /" + filter) +
               " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
    };
    // The defaults serve the kinds that show an image: object 5, drawn in the page's upper right
    // quarter. Kinds that draw something else replace the drawing and the resources along with the
    // object.
    std::string drawing = "q 100 0 0 100 100 100 cm /Im Do Q";
    std::string resources = "<< /XObject << /Im 5 0 R >> >>";
    std::string object;
    std::vector<std::string> more;
    switch (kind) {
    case lossy_content::none: object = image(100, 100, "FlateDecode", coded); break;
    // The data really holds 70000 samples, so the image agrees with its dictionary and differs
    // only in its size.
    case lossy_content::oversized_image: object = image(70000, 1, "FlateDecode", flate(std::string(70000, '\0'))); break;
    // The same wide image one level down: the page draws the form, object 5, and only the form's
    // own resources name the image, object 6. The form's /Length of 33 is written by hand and must
    // follow any change to its drawing.
    case lossy_content::oversized_in_form:
        drawing = "/Fm Do";
        resources = "<< /XObject << /Fm 5 0 R >> >>";
        object = "<< /Type /XObject /Subtype /Form /BBox [0 0 200 200] /Resources << /XObject << /Im 6 0 R >> >> "
                 "/Length 33 >>\nstream\nq 100 0 0 100 100 100 cm /Im Do Q\nendstream";
        more.push_back(image(70000, 1, "FlateDecode", flate(std::string(70000, '\0'))));
        break;
    case lossy_content::damaged_flate: {
        // Overwrites up to 40 bytes from a third of the way in. The start of the data and its
        // length stay as they were, so decoding can begin and the stream still ends where /Length
        // says.
        std::string damaged = coded;
        for (std::size_t k = damaged.size() / 3; k < damaged.size() / 3 + 40 && k < damaged.size(); ++k)
            damaged[k] = '\xff';
        object = image(100, 100, "FlateDecode", damaged);
        break;
    }
    // /Length is taken from the shortened data, so the PDF around the stream stays well formed and
    // only the compressed data ends early.
    case lossy_content::cut_flate: object = image(100, 100, "FlateDecode", coded.substr(0, coded.size() / 3)); break;
    case lossy_content::damaged_jpeg: object = image(100, 100, "DCTDecode", std::string("\xff\xd8\xff\xe0", 4) + "no picture"); break;
    case lossy_content::unknown_filter: object = image(100, 100, "SquareDecode", pixels); break;
    // An axial shading needs a /Function to give its colours, and this one has none.
    case lossy_content::broken_shading:
        drawing = "q 100 100 100 100 re W n /Sh sh Q";
        resources = "<< /Shading << /Sh 5 0 R >> >>";
        object = "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [100 0 200 0] >>";
        break;
    }
    // Every kind also gets a blue square in the lower left corner, clear of the part at stake. It
    // is added after the switch, to reach the replaced drawings too, and before the stream's
    // /Length is worked out.
    drawing = "0 0 1 rg 0 0 50 50 re f\n" + drawing;
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources " + resources + " /Contents 4 0 R >>",
        "<< /Length " + std::to_string(drawing.size()) + " >>\nstream\n" + drawing + "\nendstream", object};
    objects.insert(objects.end(), more.begin(), more.end());
    return classic_pdf(objects);
}

std::string endless_page()
{
    // Fills the whole page 100,000 times, black and white by turns, ending on white. The text is
    // some 2 MB but repeats itself, so it compresses to a small file that still takes long to
    // draw.
    std::string content;
    for (int k = 0; k < 100000; ++k)
        content += std::to_string(k % 2) + " g 0 0 200 200 re f\n";
    const std::string data = flate(content);
    return classic_pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>",
                        "<< /Length " + std::to_string(data.size()) + " /Filter /FlateDecode >>\nstream\n" + data +
                            "\nendstream"});
}

std::vector<std::string> pages_with_a_font()
{
    // Objects 3 to 5 are the pages, 6 to 8 their contents and 9 the font they share. The damage
    // lists below address objects by these numbers and look for "/Size 10", so a new object here
    // means changing them too.
    const std::string drawing = "0 0 1 rg 100 100 300 400 re f\n";
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>",
                                        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>"};
    for (int k = 0; k < 3; ++k)
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents " + std::to_string(6 + k) +
                          " 0 R /Resources << /Font << /F1 9 0 R >> >> >>");
    for (int k = 0; k < 3; ++k) {
        const std::string data = flate("BT /F1 24 Tf 100 700 Td (Page " + std::to_string(k + 1) + ") Tj ET\n" + drawing);
        objects.push_back("<< /Length " + std::to_string(data.size()) + " /Filter /FlateDecode >>\nstream\n" + data +
                          "\nendstream");
    }
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    return objects;
}

// Each node has one child down to the last, which holds both pages. `levels` must be at least 1,
// since the catalog points to object 2 as the root node.
std::string deep_page_tree(int levels)
{
    // Objects: 1 the catalog, 2 to levels + 1 the nodes from the root down, then the two
    // pages, their two content streams and the form.
    const int first_page = levels + 2, form = levels + 6;
    // The boxes and resources sit on different nodes where the depth allows, and the pages carry
    // none, so they must be inherited from several heights. With 10 levels the crop box is on node
    // 3 and the resources on node 5; with 1 level everything is on the root.
    const int crop_node = std::min(3, levels), resources_node = std::max(1, levels / 2);
    const auto ref = [](int number) { return std::to_string(number) + " 0 R"; };
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>"};
    for (int node = 1; node <= levels; ++node) {
        std::string dict = "<< /Type /Pages /Count 2";
        // Node n is object n + 1, so its parent is object n and its child object n + 2. /Count is
        // 2 on every node because it counts the pages below, not the direct children.
        if (node > 1)
            dict += " /Parent " + ref(node);
        dict += node < levels ? " /Kids [" + ref(node + 2) + "]"
                              : " /Kids [" + ref(first_page) + " " + ref(first_page + 1) + "]";
        if (node == 1)
            dict += " /MediaBox [0 0 595 842]";
        if (node == crop_node)
            dict += " /CropBox [10 10 585 832]";
        if (node == resources_node)
            dict += " /Resources << /XObject << /S " + ref(form) + " >> >>";
        objects.push_back(dict + " >>");
    }
    for (int k = 0; k < 2; ++k)
        objects.push_back("<< /Type /Page /Parent " + ref(levels + 1) + " /Contents " + ref(first_page + 2 + k) + " >>");
    const auto stream = [](const std::string& dict, const std::string& data) {
        return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
    };
    objects.push_back(stream("", "q 1 0 0 1 50 50 cm /S Do Q\n"));
    objects.push_back(stream("", "q 1 0 0 1 400 650 cm /S Do Q\n"));
    objects.push_back(stream("/Type /XObject /Subtype /Form /BBox [0 0 100 100]", "0 0 1 rg 0 0 100 100 re f\n"));
    return classic_pdf(objects);
}

// With `self_named` the font's own resources list the font, object 5, again, which makes a cycle
// for whoever follows the references; otherwise that font list is empty. The glyph does not use
// the entry, so the drawing is the same either way.
std::string type3_font_in_its_own_resources(bool self_named)
{
    const auto stream = [](const std::string& data) {
        return "<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "endstream";
    };
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>",
                                        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>"};
    for (int k = 0; k < 2; ++k)
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents " + std::to_string(7 + k) +
                          " 0 R /Resources << /Font << /T3 5 0 R >> >> >>");
    objects.push_back("<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
                      "/Encoding << /Type /Encoding /Differences [65 /A] >> /FirstChar 65 /LastChar 65 "
                      "/Widths [1000] /CharProcs << /A 6 0 R >> /Resources << /Font << " +
                      std::string(self_named ? "/F4 5 0 R " : "") + ">> >> >>");
    objects.push_back(stream("1000 0 0 0 800 800 d1 0 0 800 800 re f\n"));
    for (int k = 0; k < 2; ++k)
        objects.push_back(stream("BT /T3 48 Tf 100 700 Td (" + std::string(k == 0 ? "AAA" : "AA") + ") Tj ET\n0 0 1 rg 100 100 300 400 re f\n"));
    return classic_pdf(objects);
}

// Adds an incremental update to a sound file: page 3 is replaced, and objects 6 and `number` are
// new. `number` must be above 6 to stay clear of the others. Page 5 keeps out of the update and
// does not refer to the huge number.
std::string huge_object_number(long long number)
{
    const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R >>";
    const std::string square = "0 0 1 rg 100 100 300 400 re f\n";
    std::string pdf = classic_pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>",
                                   page, "<< /Length " + std::to_string(square.size()) + " >>\nstream\n" + square +
                                             "endstream",
                                   page});
    const std::string huge = std::to_string(number);
    // The leading line end keeps the search from matching inside "startxref"; the 1 added steps
    // over it to the table itself.
    const std::size_t first_table = pdf.rfind("\nxref\n") + 1;
    const std::string drawn = "q /E Do Q\n";
    std::vector<std::pair<std::string, std::string>> updated = {
        {"3", "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents [4 0 R 6 0 R] /Resources << /XObject "
              "<< /E " + huge + " 0 R >> >> >>"},
        {"6", "<< /Length " + std::to_string(drawn.size()) + " >>\nstream\n" + drawn + "endstream"},
        {huge, "<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Length 0 >>\nstream\n\nendstream"},
    };
    std::string table = "xref\n";
    // Each object gets a subsection of its own, as the numbers are far apart. Its offset is the
    // file's size just before it is appended, so the entry must be written first.
    for (const auto& [number, object] : updated) {
        // A table entry is exactly 20 bytes, and one more holds the closing zero.
        char entry[21];
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", pdf.size());
        table += number + " 1\n" + entry;
        pdf += number + " 0 obj\n" + object + "\nendobj\n";
    }
    const std::size_t second_table = pdf.size();
    pdf += table + "trailer\n<< /Size " + std::to_string(number + 1) + " /Root 1 0 R /Prev " +
           std::to_string(first_table) + " >>\nstartxref\n" + std::to_string(second_table) + "\n%%EOF\n";
    return pdf;
}

// Expects a table with one section starting at object 0, whose entries are 20 bytes each: entry 4
// starts 80 bytes after the free entry. The new offset fills the same ten digits, so nothing else
// moves; it must not become negative.
std::string entry_moved(std::string pdf, int number, int by)
{
    const std::size_t entry = pdf.find("0000000000 65535 f \n") + 20 * static_cast<std::size_t>(number);
    char text[11];
    std::snprintf(text, sizeof text, "%010lld", std::stoll(pdf.substr(entry, 10)) + by);
    return pdf.replace(entry, 10, text);
}

std::string cut_out(std::string pdf, const std::string& from, const std::string& to)
{
    // `from` goes and `to` stays. The first `from` in the file counts, and if there is none, erase
    // throws std::out_of_range.
    const std::size_t at = pdf.find(from);
    return pdf.erase(at, pdf.find(to, at) - at);
}

std::string startxref_to(std::string pdf, const std::string& offset)
{
    // The last startxref is the one a reader starts from; a linearized file has another near its
    // beginning.
    const std::size_t at = pdf.rfind("startxref\n") + 10;
    return pdf.replace(at, pdf.find('\n', at) - at, offset);
}

std::string everything_moved(std::string pdf, bool startxref_kept)
{
    const std::string line = "% a line put in, after the file's offsets were written\n";
    const std::size_t at = pdf.rfind("startxref\n") + 10;
    // Read before the insertion, while `at` still points to the number.
    const long long table = std::stoll(pdf.substr(at, pdf.find('\n', at) - at));
    pdf.insert(pdf.find('\n') + 1, line);
    // The line goes in after the header, so every stored offset is 55 bytes short. With
    // `startxref_kept` the last one is corrected: the table is found, but the offsets it gives are
    // still wrong.
    return startxref_kept ? startxref_to(pdf, std::to_string(table + static_cast<long long>(line.size()))) : pdf;
}

std::string rewritten(const std::filesystem::path& folder, const std::string& pdf,
                      const std::vector<std::string>& options)
{
    std::filesystem::create_directories(folder);
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before qpdf opens it. The names are fixed: two calls at once must not share a folder.
    std::ofstream(folder / "plain.pdf", std::ios::binary) << pdf;
    std::vector<std::string> argv{"qpdf"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back((folder / "plain.pdf").string());
    argv.push_back((folder / "rewritten.pdf").string());
    run_command(argv);
    const std::string out = read_file(folder / "rewritten.pdf");
    std::filesystem::remove(folder / "plain.pdf");
    std::filesystem::remove(folder / "rewritten.pdf");
    return out;
}

// The first flag is true where the file needs repair and false where it reads without; the second
// marks damage met only after the open.
std::vector<damaged_pdf> repairable_damages(const std::filesystem::path& folder)
{
    const std::string sound = classic_pdf(pages_with_a_font());
    const std::string in_object_streams = rewritten(folder, sound, {"--object-streams=generate", "--decode-level=none"});
    const std::string linearized = rewritten(folder, sound, {"--linearize", "--decode-level=none"});
    return {
        {"sound", sound, false},
        {"a page's offset wrong", entry_moved(sound, 4, 7), true},
        {"a content stream's offset wrong", entry_moved(sound, 7, 5), true},
        // Read only as the pages are copied, after the open.
        {"the font's offset wrong", entry_moved(sound, 9, 7), true, true},
        {"every offset wrong", everything_moved(sound), true},
        // The cross-reference stream is found, and what it gives is wrong.
        {"every offset of a file with object streams wrong", everything_moved(in_object_streams, true), true},
        {"no table, its trailer kept", cut_out(sound, "xref\n", "trailer"), true},
        {"the table cut short", [&] {
             std::string s = sound;
             // Entries 0 to 4 stay and those of objects 5 to 9 go, though the section still
             // announces them all. The cut is behind the table's start, so startxref stays right.
             const std::size_t fifth = s.find("0000000000 65535 f \n") + 20 * 5;
             return s.erase(fifth, s.find("trailer") - fifth);
         }(),
         true},
        {"startxref a few bytes off", classic_pdf(pages_with_a_font(), 0, 3), true},
        {"startxref past the end", startxref_to(sound, "99999"), true},
        {"startxref 0", startxref_to(sound, "0"), true},
        // A linearized file's first trailer is at its start: the file cut before its last one.
        {"cut short before its trailer", linearized.substr(0, linearized.rfind("xref") - 40), true},
        // What qpdf reads past quietly with recovery off.
        {"an offset at the line end before its object", entry_moved(sound, 4, -1), false},
        {"startxref at the line end before the table", startxref_to(sound, std::to_string(sound.find("xref\n") - 1)),
         false},
        {"table entries ending in CR LF", [&] {
             std::string s = sound;
             // Four bytes replace four, so all offsets hold.
             for (std::size_t at = s.find(" n \n"); at != std::string::npos; at = s.find(" n \n", at))
                 s.replace(at, 4, " n\r\n");
             return s;
         }(),
         false},
        {"a /Size too small", [&] {
             std::string s = sound;
             // The nine objects and entry 0 make 10; with 5, objects 5 to 9 lie beyond the stated
             // size. The text gets a byte shorter, but only after the table, where no offset
             // points.
             return s.replace(s.find("/Size 10"), 8, "/Size 5");
         }(),
         false},
        {"no %%EOF", sound.substr(0, sound.rfind("%%EOF")), false},
        {"bytes after %%EOF", sound + "bytes that are no part of the file\n", false},
    };
}

std::vector<std::string> unrepairable_damages(const std::filesystem::path& folder)
{
    const std::string sound = classic_pdf(pages_with_a_font());
    const std::string in_object_streams = rewritten(folder, sound, {"--object-streams=generate", "--decode-level=none"});
    // Each lacks what leads to the catalog: the first ends before its trailer, the second loses
    // table and trailer but keeps startxref. The third has its catalog reference in the
    // cross-reference stream, which startxref now misses; the repairable twin above differs only
    // in having startxref corrected.
    return {sound.substr(0, sound.find("trailer")), cut_out(sound, "xref\n", "startxref"),
            everything_moved(in_object_streams)};
}

} // namespace vexa_test
