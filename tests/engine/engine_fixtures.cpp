/*
 * Makes small PDFs for tests and looks at finished ones through outside tools and qpdf. Input
 * files come about in two ways: make_pdf builds objects with qpdf and lets its writer lay them
 * out, while make_hash_names_pdf writes the bytes itself. For checking, render turns a page into
 * pixels that image::at looks up by PDF point, and the colour tests judge the result. The other
 * readers return decoded content or a tool's output. Page numbers start at 1 throughout.
 */
#include "engine_fixtures.h"

#include "common/test_support.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace engine_test {

namespace {
QPDFObjectHandle rect_array(const engine::rect& r)
{
    return QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(r.left, r.bottom, r.right, r.top));
}

// Two decimals are enough for the default page: 595.28 - 20 is written as "575.28".
std::string fmt(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}
} // namespace

// Blue is drawn last, so in a box under 40 pt in both directions it covers part of the red.
std::string marker_content(const engine::rect& b)
{
    return "1 0 0 rg " + fmt(b.left) + " " + fmt(b.bottom) + " 20 20 re f\n0 0 1 rg " + fmt(b.right - 20) + " " +
           fmt(b.top - 20) + " 20 20 re f\n";
}

std::filesystem::path make_pdf(const std::filesystem::path& file, std::vector<page_spec> pages)
{
    return make_pdf(file, file_spec{std::move(pages)});
}

std::filesystem::path make_pdf(const std::filesystem::path& file, const file_spec& spec)
{
    QPDF pdf;
    pdf.emptyPDF();
    for (const auto& p : spec.pages) {
        QPDFObjectHandle page = QPDFObjectHandle::newDictionary();
        page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
        // With inherit_boxes a page gets none of these keys, so a reader has to find them on the
        // page tree. Only the first page's values are used then.
        if (!spec.inherit_boxes) {
            page.replaceKey("/MediaBox", rect_array(p.media));
            if (p.crop)
                page.replaceKey("/CropBox", rect_array(*p.crop));
            if (p.rotate)
                page.replaceKey("/Rotate", QPDFObjectHandle::newInteger(p.rotate));
        }
        // Trim, bleed and art boxes cannot be inherited in PDF, so they go on the page in either
        // mode.
        if (p.trim)
            page.replaceKey("/TrimBox", rect_array(*p.trim));
        if (p.bleed)
            page.replaceKey("/BleedBox", rect_array(*p.bleed));
        if (p.art)
            page.replaceKey("/ArtBox", rect_array(*p.art));
        if (p.user_unit != 1)
            page.replaceKey("/UserUnit", QPDFObjectHandle::newReal(p.user_unit, 3));
        std::vector<std::string> contents = p.contents;
        // The markers follow the crop box where there is one, since squares at the media box
        // corners could be cut off.
        if (contents.empty())
            contents.push_back(marker_content(p.crop ? *p.crop : p.media));
        std::vector<QPDFObjectHandle> streams;
        for (const auto& c : contents)
            streams.push_back(QPDFObjectHandle::newStream(&pdf, c));
        // One stream is referenced directly and several through an array, so tests can have both
        // forms of /Contents.
        page.replaceKey("/Contents", streams.size() == 1 ? streams.front() : QPDFObjectHandle::newArray(streams));
        page.replaceKey("/Resources", QPDFObjectHandle::newDictionary());
        pdf.addPage(pdf.makeIndirectObject(page), false);
    }
    if (spec.inherit_boxes && !spec.pages.empty()) {
        const auto& first = spec.pages.front();
        QPDFObjectHandle root = pdf.getRoot().getKey("/Pages");
        root.replaceKey("/MediaBox", rect_array(first.media));
        if (first.crop)
            root.replaceKey("/CropBox", rect_array(*first.crop));
        if (first.rotate)
            root.replaceKey("/Rotate", QPDFObjectHandle::newInteger(first.rotate));
    }
    const std::string name = file.string(); // QPDFWriter keeps the pointer
    QPDFWriter w(pdf, name.c_str());
    w.setCompressStreams(spec.compress);
    w.write();
    return file;
}

// PDF points count up from the bottom, rows count down from the top. At 36 dpi on a page 841.89 pt
// high, (10, 10) is column 5 and row floor(831.89 / 2) = 415. A point outside the image gives -1
// in each channel, which no pixel can hold.
std::array<int, 3> image::at(double x_pt, double y_pt) const
{
    const int col = static_cast<int>(std::floor(x_pt * dpi / 72.0));
    const int row = static_cast<int>(std::floor((page_height_pt - y_pt) * dpi / 72.0));
    if (col < 0 || row < 0 || col >= width || row >= height)
        return {-1, -1, -1};
    const std::size_t i = (static_cast<std::size_t>(row) * width + col) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

image render(const std::filesystem::path& pdf, int page, double dpi)
{
    vexa_test::temp_dir dir;
    const auto prefix = dir / "page";
    const std::string p = std::to_string(page);
    // Anti-aliasing is off so that edges are not blended into in-between colours. With -singlefile
    // the output is named page.ppm, without a page number.
    auto r = vexa_test::run_command({"pdftoppm", "-r", std::to_string(dpi), "-f", p, "-l", p, "-singlefile", "-aa",
                                     "no", "-aaVector", "no", pdf.string(), prefix.string()});
    image img;
    if (r.exit_code != 0)
        return img;
    std::string data = vexa_test::read_file(dir / "page.ppm");
    std::istringstream in(data);
    std::string magic;
    int maxval = 0;
    in >> magic >> img.width >> img.height >> maxval;
    // Exactly one whitespace byte separates the header from the pixels. Skipping more could
    // swallow pixel bytes that happen to look like whitespace.
    in.get();
    if (magic != "P6" || maxval != 255)
        return {};
    img.rgb.resize(static_cast<std::size_t>(img.width) * img.height * 3);
    in.read(reinterpret_cast<char*>(img.rgb.data()), static_cast<std::streamsize>(img.rgb.size()));
    img.dpi = dpi;
    // Whole rows only approximate the height: 421 rows at 36 dpi give 842 pt for a page of 841.89.
    // This value stays if qpdf throws below.
    img.page_height_pt = img.height * 72.0 / dpi;
    // The exact height of the page as shown (crop box, turned by /Rotate).
    try {
        QPDF q;
        q.processFile(pdf.string().c_str());
        auto pages = QPDFPageDocumentHelper(q).getAllPages();
        auto helper = pages.at(static_cast<std::size_t>(page - 1));
        auto box = helper.getCropBox(false, true).getArrayAsRectangle();
        auto rot = helper.getAttribute("/Rotate", false);
        // Brings negative and large angles into 0..359: -90 becomes 270 and 450 becomes 90. A
        // quarter turn then makes the box's width the height shown.
        const int r = rot.isInteger() ? ((rot.getIntValueAsInt() % 360) + 360) % 360 : 0;
        img.page_height_pt = r % 180 ? std::fabs(box.urx - box.llx) : std::fabs(box.ury - box.lly);
    } catch (const std::exception&) {
    }
    return img;
}

// The exit code alone is not enough; qpdf's closing sentence must be in the output too.
check_result qpdf_check(const std::filesystem::path& pdf)
{
    auto r = vexa_test::run_command({"qpdf", "--check", pdf.string()});
    return {r.exit_code == 0 && r.output.find("No syntax or stream encoding errors") != std::string::npos, r.output};
}

// Streams are joined with nothing between them. A page number out of range throws.
std::string page_content(const std::filesystem::path& pdf, int page)
{
    QPDF q;
    q.processFile(pdf.string().c_str());
    auto helper = QPDFPageDocumentHelper(q).getAllPages().at(static_cast<std::size_t>(page - 1));
    std::string out;
    for (auto& s : helper.getPageContents()) {
        auto b = s.getStreamData(qpdf_dl_all);
        out.append(reinterpret_cast<const char*>(b->getBuffer()), b->getSize());
    }
    return out;
}

std::string qpdf_json(const std::filesystem::path& pdf)
{
    return vexa_test::run_command({"qpdf", "--json", pdf.string()}).output;
}

// The colour tests leave some slack per channel instead of asking for exact values.
bool is_red(const std::array<int, 3>& c)
{
    return c[0] > 200 && c[1] < 60 && c[2] < 60;
}
bool is_blue(const std::array<int, 3>& c)
{
    return c[0] < 60 && c[1] < 60 && c[2] > 200;
}
bool is_white(const std::array<int, 3>& c)
{
    return c[0] > 240 && c[1] > 240 && c[2] > 240;
}
bool is_black(const std::array<int, 3>& c)
{
    return c[0] < 40 && c[1] < 40 && c[2] < 40;
}

// Written as text so that the escaped names keep their exact spelling. An object's number is its
// index plus one, so reordering the array breaks the references inside the strings.
std::filesystem::path make_hash_names_pdf(const std::filesystem::path& file)
{
    const std::string content = "q /#23Sqt1 gs 1 0 0 rg 10 10 80 80 re f Q";
    const std::string objects[] = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R /VexaMark /a#2341 "
        "/VexaList 6 0 R /VexaNest 7 0 R /Resources << /ExtGState << /#23Sqt1 << /ca 0.5 >> >> >> >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R /Resources << >> >>",
        // Objects of the first page whose only "#" is a name in an array, and a key in a
        // dictionary in an array.
        "[/b#2342]",
        "<< /Inner [<< /c#2343 1 >>] >>",
    };
    std::string out = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < std::size(objects); ++i) {
        // Taken before the object is appended, so it points at its "N 0 obj" line. The header is 9
        // bytes long, which puts object 1 at offset 9.
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = out.size();
    // The count is one higher than the number of objects because entry 0 heads the free list.
    out += "xref\n0 " + std::to_string(std::size(objects) + 1) + "\n0000000000 65535 f \n";
    for (std::size_t o : offsets) {
        char line[32];
        // A cross-reference entry must be exactly 20 bytes, hence the zero padding and the space
        // before the newline.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(std::size(objects) + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    // Binary mode keeps newlines as single bytes; translating them would shift the recorded
    // offsets. The temporary stream is closed at the end of the statement, before the path is
    // returned.
    std::ofstream(file, std::ios::binary) << out;
    return file;
}

} // namespace engine_test
