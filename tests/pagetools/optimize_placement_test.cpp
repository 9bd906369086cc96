// OPTIMIZE PDF on pages whose boxes do not start at the origin, that are turned or that
// have a unit of their own: every option writes pages that print as the input printed,
// annotations and form fields included, with every box where the input has it.
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAnnotationObjectHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <QFile>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "common/numbered_objects_pdf.h"
#include "common/test_support.h"
#include "common/type1_font.h"
#include "core/program_state.h"
#include "engine/pdf_engine.h"
#include "engine/raster.h"
#include "engine/render.h"
#include "page_tool_fixtures.h"
#include "pagetools/optimize/optimize_writer.h"

namespace {

using vexa_test::pdf_object;

// A page of a fixture: its boxes, turn and unit as the page dictionary gives them, and
// what it draws and holds, all placed in its own space.
struct fixture_page {
    std::string boxes;                     // "/MediaBox [...] /CropBox [...] /Rotate 90"
    std::vector<std::string> texts;        // "x y (text)", drawn at 11 points
    std::vector<std::string> boxes_drawn;  // "x y w h", drawn in blue
    std::string square;                    // a red Square annotation that prints, at this /Rect
    std::vector<std::string> fields;       // "name|[x0 y0 x1 y1]|value": text fields that print
    std::string hidden_field;              // a text field without the Print flag, at this /Rect
    std::string hidden_name = "screen only";
};

// A PDF of `pages`, its text and its fields' values in an embedded Type 1 font; every
// annotation has an appearance, the fields are the form's.
std::string fixture_pdf(const std::vector<fixture_page>& pages)
{
    const vexa_test::type1_font type1 = vexa_test::urw_type1_font("NimbusSans-Regular");
    EXPECT_FALSE(type1.bytes.empty());
    // 1 catalogue, 2 pages, 3 font, 4 font descriptor, 5 font file; then each page's.
    std::vector<pdf_object> objects = {
        {}, {},
        {"<< /Type /Font /Subtype /Type1 /BaseFont /NimbusSans-Regular /Encoding /WinAnsiEncoding "
         "/FontDescriptor 4 0 R >>"},
        {"<< /Type /FontDescriptor /FontName /NimbusSans-Regular /Flags 32 /FontBBox [-200 -300 1100 1000] "
         "/ItalicAngle 0 /Ascent 700 /Descent -200 /CapHeight 700 /StemV 80 /FontFile 5 0 R >>"},
        {"<< /Length1 " + std::to_string(type1.clear) + " /Length2 " + std::to_string(type1.encrypted) +
             " /Length3 " + std::to_string(type1.trailer) + " >>",
         type1.bytes},
    };
    const auto next = [&] { return std::to_string(objects.size() + 1) + " 0 R"; };
    const std::string font_resources = "<< /Font << /Helv 3 0 R >> >>";
    std::string kids, fields;
    for (const fixture_page& p : pages) {
        const std::size_t page_at = objects.size();
        objects.emplace_back();
        kids += std::to_string(page_at + 1) + " 0 R ";
        std::string content;
        for (const std::string& t : p.texts)
            content += "BT /Helv 11 Tf 0 g " + t.substr(0, t.find('(')) + "Td " + t.substr(t.find('(')) + " Tj ET\n";
        for (const std::string& b : p.boxes_drawn)
            content += "0 0 1 rg " + b + " re f\n";
        const std::string contents = next();
        objects.push_back({"<< >>", content});
        std::string annots;
        const auto appearance = [&](double width, double height, const std::string& drawing) {
            const std::string at = next();
            std::ostringstream box;
            box << "<< /Type /XObject /Subtype /Form /BBox [0 0 " << width << " " << height
                << "] /Resources " << font_resources << " >>";
            objects.push_back({box.str(), drawing});
            return at;
        };
        const auto size_of = [](const std::string& rect) {
            std::istringstream in(rect.substr(rect.find('[') + 1));
            double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            in >> x0 >> y0 >> x1 >> y1;
            return std::pair{x1 - x0, y1 - y0};
        };
        if (!p.square.empty()) {
            const auto [w, h] = size_of(p.square);
            const std::string ap = appearance(w, h, "1 0 0 rg 0 0 " + std::to_string(w) + " " + std::to_string(h) +
                                                        " re f 0 0 0 RG 2 w 1 1 " + std::to_string(w - 2) + " " +
                                                        std::to_string(h - 2) + " re S");
            annots += next() + " ";
            objects.push_back({"<< /Type /Annot /Subtype /Square /F 4 /Rect " + p.square + " /C [1 0 0] /AP << /N " +
                               ap + " >> >>"});
        }
        const auto field = [&](const std::string& name, const std::string& rect, const std::string& value, int flags,
                               const char* fill) {
            const auto [w, h] = size_of(rect);
            const std::string ap = appearance(w, h, "/Tx BMC q " + std::string(fill) + " rg 0 0 " + std::to_string(w) +
                                                        " " + std::to_string(h) + " re f BT /Helv 10 Tf 0 g 3 " +
                                                        std::to_string(h / 2 - 3) + " Td (" + value + ") Tj ET Q EMC");
            const std::string at = next();
            annots += at + " ";
            fields += at + " ";
            objects.push_back({"<< /Type /Annot /Subtype /Widget /FT /Tx /T (" + name + ") /V (" + value + ") /F " +
                               std::to_string(flags) + " /Rect " + rect + " /DA (/Helv 10 Tf 0 g) /AP << /N " + ap +
                               " >> >>"});
        };
        for (const std::string& f : p.fields) {
            const std::size_t bar = f.find('|'), second = f.find('|', bar + 1);
            field(f.substr(0, bar), f.substr(bar + 1, second - bar - 1), f.substr(second + 1), 4, "0.8 0.9 1");
        }
        if (!p.hidden_field.empty())
            field(p.hidden_name, p.hidden_field, "not printed", 0, "0 1 0");
        objects[page_at].dict = "<< /Type /Page /Parent 2 0 R " + p.boxes + " /Resources " + font_resources +
                                " /Contents " + contents + " /Annots [" + annots + "] >>";
    }
    objects[0].dict = "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [" + fields +
                      "] /DA (/Helv 10 Tf 0 g) /DR " + font_resources + " >> >>";
    objects[1].dict = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>";
    return vexa_test::numbered_objects_pdf(objects);
}

// What every page of the made fixture holds: a line of text with a blue box beside it, a
// square that prints over a place of its own, a field that prints under its label and one
// that does not print.
fixture_page placed_page(const std::string& boxes)
{
    return {boxes,
            {"100 700 (Text of the page)", "300 435 (nom)"},
            {"90 500 20 20"},
            "[90 600 390 640]",
            {"nom|[300 400 500 430]|Dupont"},
            "[300 300 500 330]",
            "screen only"};
}

// Each page's fields named after the page: "nom 2", "screen only 2".
std::vector<fixture_page> named_by_page(std::vector<fixture_page> pages)
{
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const std::string n = " " + std::to_string(i + 1);
        for (std::string& f : pages[i].fields)
            f.insert(f.find('|'), n);
        pages[i].hidden_name += n;
    }
    return pages;
}

// The pages the made fixture is of: boxes from off the origin, and a viewport; turned a
// quarter, half and three quarters (given as -90), with a crop and a trim box; a unit of two
// points.
std::vector<fixture_page> placed_pages()
{
    return named_by_page({
        placed_page("/MediaBox [-20 30 592 822] /CropBox [-10 40 582 812] /BleedBox [-5 45 577 807] "
                    "/TrimBox [4 54 568 798] /ArtBox [40 100 540 760] "
                    "/VP [<< /Type /Viewport /BBox [80 480 400 660] /Name (plan) >>]"),
        placed_page("/MediaBox [0 0 612 792] /Rotate 90 /CropBox [10 10 600 780] /TrimBox [20 20 590 770]"),
        placed_page("/MediaBox [-20 30 592 822] /Rotate 180 /CropBox [-10 40 582 812] /TrimBox [4 54 568 798]"),
        placed_page("/MediaBox [-20 30 592 822] /Rotate -90 /CropBox [-10 40 582 812] /TrimBox [4 54 568 798]"),
        placed_page("/MediaBox [-20 30 592 822] /UserUnit 2 /Rotate 90 /TrimBox [4 54 568 798]"),
    });
}

// A tax form as one comes: its media box from (-11.96, 11.99), labels with fields beside
// and under them.
std::vector<fixture_page> form_pages()
{
    fixture_page p;
    p.boxes = "/MediaBox [-11.96 11.99 583.32 853.88]";
    p.texts = {"40 800 (Revenus bonifi\351s 2019)", "40 760 (nom)", "40 720 (pr\351nom)", "40 680 (adresse)"};
    p.boxes_drawn = {"30 640 520 1"};
    p.fields = {"bonifies|[200 795 300 812]|1 250", "nom|[120 755 400 772]|Dupont",
                "prenom|[120 715 400 732]|Marie", "adresse|[120 675 540 692]|12 rue des Lilas"};
    p.hidden_field = "[420 755 540 772]";
    return {p};
}

// A render of every page of a PDF: plates C, M, Y and K, or grey.
using renders = std::vector<engine::raster>;

// The pages of `pdf` as MuPDF prints them (the annotations that print), at `dpi`; in grey
// by the plain formulas, as grey is made, where `grey`.
renders mupdf_printed(const std::filesystem::path& pdf, double dpi, bool grey)
{
    engine::page_renderer renderer;
    renderer.set_as_printed(true);
    if (grey)
        renderer.set_colour_management(false);
    EXPECT_TRUE(renderer.open(pdf)) << renderer.last_error();
    renders out;
    for (int page = 1; page <= renderer.page_count(); ++page) {
        auto picture = renderer.render(page, dpi, grey ? engine::pixel_format::gray : engine::pixel_format::cmyk);
        EXPECT_TRUE(picture) << renderer.last_error();
        out.push_back(picture ? *picture : engine::raster{});
    }
    return out;
}

// A picture that Ghostscript's pamcmyk32 (a PAM file) or pgmraw device wrote.
engine::raster read_netpbm(const std::filesystem::path& file)
{
    const std::string bytes = vexa_test::read_file(file);
    std::istringstream header(bytes);
    // The header's next word, its comments ("#" to the line's end) left out.
    const auto word = [&] {
        std::string w;
        while (header >> w && w[0] == '#')
            header.ignore(bytes.size(), '\n');
        return w;
    };
    const std::string magic = word();
    engine::raster r;
    if (magic == "P5") {
        r.width = std::atoi(word().c_str());
        r.height = std::atoi(word().c_str());
        word(); // the largest value
        r.channels = 1;
    } else if (magic == "P7") {
        for (std::string key = word(); !key.empty() && key != "ENDHDR"; key = word()) {
            if (key == "WIDTH")
                r.width = std::atoi(word().c_str());
            else if (key == "HEIGHT")
                r.height = std::atoi(word().c_str());
            else if (key == "DEPTH")
                r.channels = std::atoi(word().c_str());
        }
    }
    header.get(); // the blank that ends the header
    const auto at = static_cast<std::size_t>(header.tellg());
    const std::size_t size = static_cast<std::size_t>(r.width) * r.height * r.channels;
    if (!header || size == 0 || bytes.size() < at + size)
        return {};
    r.pixels.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                    bytes.begin() + static_cast<std::ptrdiff_t>(at + size));
    return r;
}

// The pages of `pdf` as Ghostscript prints them (-dPrinted), at `dpi`; in grey by the plain
// formulas where `grey`.
renders ghostscript_printed(const std::filesystem::path& pdf, const std::filesystem::path& folder, int dpi, bool grey)
{
    std::filesystem::create_directories(folder);
    std::vector<std::string> args = {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE",
                                     grey ? "-sDEVICE=pgmraw" : "-sDEVICE=pamcmyk32", "-r" + std::to_string(dpi),
                                     "-dPrinted", "-dTextAlphaBits=4", "-dGraphicsAlphaBits=4",
                                     "-sOutputFile=" + (folder / "p%d").string()};
    if (grey)
        args.push_back("-dUseFastColor=true");
    args.push_back(pdf.string());
    const auto r = vexa_test::run_command(args);
    EXPECT_EQ(r.exit_code, 0) << r.output;
    renders out;
    for (int page = 1; std::filesystem::exists(folder / ("p" + std::to_string(page))); ++page)
        out.push_back(read_netpbm(folder / ("p" + std::to_string(page))));
    std::filesystem::remove_all(folder);
    return out;
}

// The most that the average of a block of `block` pixels a side differs between two renders
// on any plate; 255 for renders of other sizes.
int worst_block(const engine::raster& a, const engine::raster& b, int block)
{
    if (a.empty() || a.width != b.width || a.height != b.height || a.channels != b.channels)
        return 255;
    int worst = 0;
    for (int by = 0; by < a.height; by += block)
        for (int bx = 0; bx < a.width; bx += block)
            for (int c = 0; c < a.channels; ++c) {
                long sum = 0;
                int n = 0;
                for (int y = by; y < std::min(by + block, a.height); ++y)
                    for (int x = bx; x < std::min(bx + block, a.width); ++x, ++n)
                        sum += static_cast<long>(a.at(x, y)[c]) - b.at(x, y)[c];
                worst = std::max(worst, static_cast<int>(std::labs(sum) / n));
            }
    return worst;
}

// A box's corners, lower-left first, rounded to a hundredth of a point.
std::string corners_text(const std::array<double, 4>& box)
{
    std::ostringstream text;
    text << "[";
    for (const double v : box)
        text << " " << std::lround(v * 100) / 100.0;
    text << " ]";
    return text.str();
}

std::array<double, 4> box_of(QPDFObjectHandle box, const std::array<double, 4>& otherwise)
{
    if (!box.isRectangle())
        return otherwise;
    const auto r = box.getArrayAsRectangle();
    return {std::min(r.llx, r.urx), std::min(r.lly, r.ury), std::max(r.llx, r.urx), std::max(r.lly, r.ury)};
}

// Each page's boxes, turn, unit and viewports as readers take them: a crop box defaults to
// the media box, the others to the crop box; a whole turn brought into 0 to 359, any other
// as the file gives it.
std::vector<std::string> spaces_of(const std::filesystem::path& pdf)
{
    QPDF q;
    q.processFile(pdf.string().c_str());
    std::vector<std::string> out;
    for (QPDFPageObjectHelper page : QPDFPageDocumentHelper(q).getAllPages()) {
        const auto media = box_of(page.getAttribute("/MediaBox", false), {0, 0, 612, 792});
        const auto crop = box_of(page.getAttribute("/CropBox", false), media);
        std::string space = "media " + corners_text(media) + " crop " + corners_text(crop);
        for (const char* key : {"/BleedBox", "/TrimBox", "/ArtBox"})
            space += std::string(" ") + (key + 1) + " " +
                     corners_text(box_of(page.getObjectHandle().getKey(key), crop));
        QPDFObjectHandle turn = page.getAttribute("/Rotate", false);
        space += " turn " + (turn.isInteger() ? std::to_string((turn.getIntValueAsInt() % 360 + 360) % 360)
                             : turn.isNumber() ? turn.unparse()
                                               : std::string("0"));
        QPDFObjectHandle unit = page.getObjectHandle().getKey("/UserUnit");
        space += " unit " + std::to_string(unit.isNumber() ? unit.getNumericValue() : 1.0);
        if (QPDFObjectHandle viewports = page.getObjectHandle().getKey("/VP"); viewports.isArray())
            for (QPDFObjectHandle viewport : viewports.aitems())
                space += " viewport " + corners_text(box_of(viewport.getKey("/BBox"), {}));
        out.push_back(space);
    }
    return out;
}

// Each page's annotations as "subtype name rect", the rectangle's numbers rounded to a
// hundredth of a point.
std::vector<std::string> annotations_of(const std::filesystem::path& pdf)
{
    QPDF q;
    q.processFile(pdf.string().c_str());
    std::vector<std::string> out;
    int number = 0;
    for (QPDFPageObjectHelper page : QPDFPageDocumentHelper(q).getAllPages()) {
        ++number;
        for (QPDFAnnotationObjectHelper a : page.getAnnotations()) {
            std::ostringstream line;
            line << "page " << number << " " << a.getSubtype();
            if (QPDFObjectHandle name = a.getObjectHandle().getKey("/T"); name.isString())
                line << " " << name.getUTF8Value();
            const auto r = a.getRect();
            for (const double v : {r.llx, r.lly, r.urx, r.ury})
                line << " " << std::lround(v * 100) / 100.0;
            out.push_back(line.str());
        }
    }
    return out;
}

class OptimizePlacement : public pagetools_test::page_tool_test {};

// Every option, alone and together, prints each page of the fixtures where the input printed
// it (Ghostscript and MuPDF, as they print: each sixth of an inch within 40 of 255 on every
// plate), its annotations and form fields included; keeps every box, its turn and its unit;
// and converts every page (none is kept as the input has it).
TEST_F(OptimizePlacement, EveryOptionPrintsTurnedAndMovedPagesWithTheirAnnotationsInPlace)
{
    const struct {
        const char* name;
        std::vector<fixture_page> pages;
    } fixtures[] = {
        {"placed", placed_pages()},
        {"form", form_pages()},
    };
    const struct {
        const char* what;
        bool flatten, gray, outlines, low_res;
    } options[] = {
        {"outlines", false, false, true, false},
        {"low resolution", false, false, false, true},
        {"flatten", true, false, false, false},
        {"grey", false, true, false, false},
        {"grey and outlines", false, true, true, false},
        {"outlines and low resolution", false, false, true, true},
        {"flatten and outlines", true, false, true, false},
        {"every option", true, true, true, true},
    };
    constexpr int dpi = 72, block = dpi / 6, most = 40;
    for (const auto& f : fixtures) {
        const QString input = path(QString(f.name) + ".pdf");
        {
            QFile file(input);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray::fromStdString(fixture_pdf(f.pages)));
        }
        ASSERT_TRUE(pagetools_test::qpdf_clean(input)) << f.name;
        const std::filesystem::path in = input.toStdString();
        const renders shown[2] = {mupdf_printed(in, dpi, false), mupdf_printed(in, dpi, true)};
        const renders printed[2] = {ghostscript_printed(in, in.parent_path() / "in", dpi, false),
                                    ghostscript_printed(in, in.parent_path() / "in-grey", dpi, true)};
        ASSERT_EQ(printed[0].size(), f.pages.size()) << f.name;
        const std::vector<std::string> spaces = spaces_of(in);
        const std::vector<std::string> annotations = annotations_of(in);
        for (const auto& o : options) {
            const std::string what = std::string(f.name) + ", " + o.what;
            pagetools::optimize_settings s;
            s.flatten = o.flatten;
            s.convert_gray = o.gray;
            s.text_outline = o.outlines;
            s.low_res = o.low_res;
            s.image_res = 150;
            s.jpeg_quality = 80;
            const auto r = pagetools::optimize_pages(s, core::shared_pdf_engine(), input, {}, {input});
            ASSERT_TRUE(r.ok) << what << ": " << r.error.toStdString();
            for (const QString& warning : r.warnings)
                EXPECT_FALSE(warning.contains("kept as the input has")) << what << ": " << warning.toStdString();
            EXPECT_TRUE(pagetools_test::qpdf_clean(r.output)) << what;
            const std::filesystem::path out = r.output.toStdString();
            if (o.outlines) {
                EXPECT_EQ(vexa_test::font_count(out), 0) << what << ": every page's text is drawn as outlines";
            }

            EXPECT_EQ(spaces_of(out), spaces) << what;
            // The annotations and fields stay where they were; flattened, the square is drawn
            // into the page and the form with it (a field that does not print is left out).
            EXPECT_EQ(annotations_of(out), o.flatten ? std::vector<std::string>{} : annotations) << what;

            const renders shown_out = mupdf_printed(out, dpi, o.gray);
            const renders printed_out = ghostscript_printed(out, out.parent_path() / "out", dpi, o.gray);
            ASSERT_EQ(shown_out.size(), f.pages.size()) << what;
            ASSERT_EQ(printed_out.size(), f.pages.size()) << what;
            for (std::size_t page = 0; page < f.pages.size(); ++page) {
                EXPECT_LE(worst_block(shown[o.gray][page], shown_out[page], block), most)
                    << what << ", page " << page + 1 << ", as MuPDF prints it";
                EXPECT_LE(worst_block(printed[o.gray][page], printed_out[page], block), most)
                    << what << ", page " << page + 1 << ", as Ghostscript prints it";
            }
        }
    }
}

} // namespace

namespace {

// A page turned by no quarter turn is turned otherwise by Ghostscript than by viewers (and
// viewers differ among themselves): it is converted all the same, and keeps its /Rotate as
// the input has it, so that it prints as the input's page does in each of them.
TEST_F(OptimizePlacement, APageTurnedByNoQuarterTurnIsConvertedAndTurnsAsTheInputDoes)
{
    const QString input = path("askew.pdf");
    std::vector<fixture_page> pages;
    for (const char* turn : {"45", "135", "-45", "359"})
        pages.push_back(placed_page("/MediaBox [-20 30 592 822] /CropBox [-10 40 582 812] /Rotate " + std::string(turn)));
    {
        QFile file(input);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(fixture_pdf(named_by_page(pages))));
    }
    pagetools::optimize_settings s;
    s.text_outline = true;
    const auto r = pagetools::optimize_pages(s, core::shared_pdf_engine(), input, {}, {input});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    for (const QString& warning : r.warnings)
        EXPECT_FALSE(warning.contains("kept as the input has")) << warning.toStdString();
    EXPECT_TRUE(pagetools_test::qpdf_clean(r.output));
    const std::filesystem::path in = input.toStdString(), out = r.output.toStdString();
    EXPECT_EQ(vexa_test::font_count(out), 0) << "every page is drawn as outlines";
    EXPECT_EQ(spaces_of(out), spaces_of(in));
    EXPECT_EQ(annotations_of(out), annotations_of(in));
    const renders shown = mupdf_printed(in, 72, false), shown_out = mupdf_printed(out, 72, false);
    const renders printed = ghostscript_printed(in, in.parent_path() / "in", 72, false);
    const renders printed_out = ghostscript_printed(out, out.parent_path() / "out", 72, false);
    ASSERT_EQ(shown_out.size(), pages.size());
    ASSERT_EQ(printed_out.size(), pages.size());
    for (std::size_t page = 0; page < pages.size(); ++page) {
        EXPECT_LE(worst_block(shown[page], shown_out[page], 12), 40) << "page " << page + 1 << ", as MuPDF prints it";
        EXPECT_LE(worst_block(printed[page], printed_out[page], 12), 40)
            << "page " << page + 1 << ", as Ghostscript prints it";
    }
}

} // namespace
