// The OPTIMIZE PDF tool: what each option does to a real file (through Ghostscript), what
// the output keeps for the press, the file that would not get smaller, failures that let
// the run go on, and the window's switch, record and replay.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <qpdf/Buffer.hh>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <array>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <memory>
#include <numeric>
#include <set>
#include <sstream>

#include "common/screenshots.h"
#include "common/test_support.h"
#include "common/numbered_objects_pdf.h"
#include "common/truetype_font.h"
#include "common/type1_font.h"
#include "core/program_state.h"
#include "engine/optimised_images.h"
#include "engine/pdf_engine.h"
#include "engine/picture.h"
#include "engine/render.h"
#include "engine/zlib_codec.h"
#include "pagetools/optimize/optimize_window.h"
#include "ui/check_captions.h"
#include "page_tool_fixtures.h"

namespace {

using namespace pagetools;

// A PDF from numbered objects (1 is the catalogue); streams are given as dictionaries and
// data, the Length filled in.
using vexa_test::pdf_object;

QByteArray build_pdf(const std::vector<pdf_object>& objects)
{
    return QByteArray::fromStdString(vexa_test::numbered_objects_pdf(objects));
}

// Two Letter pages. Page 1: a 600 x 300 pixel RGB picture in 2 x 1 inches (300 dpi), a red
// box, a 100 % K black box, a line of text, a link to page 2 and a ticked form field
// whose appearance is green. The catalogue has an output intent, an outline and page
// labels; page 1 has a trim box.
QString press_fixture(const QString& path)
{
    std::string picture;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 600; ++x) {
            picture += char((x * 7 + y * 3) % 256);
            picture += char((x * 13) % 256);
            picture += char((y * 5 + x) % 256);
        }
    const std::string content = "q 144 0 0 72 72 600 cm /Im1 Do Q\n"
                                "1 0 0 rg 72 400 100 100 re f\n"
                                "0 0 0 1 k 300 400 100 100 re f\n"
                                "BT /F1 24 Tf 0 g 72 300 Td (Optimise me) Tj ET\n";
    const std::vector<pdf_object> objects = {
        {"<< /Type /Catalog /Pages 2 0 R /Outlines 9 0 R /PageLabels << /Nums [0 << /S /r >>] >> "
         "/OutputIntents [<< /Type /OutputIntent /S /GTS_PDFX /OutputConditionIdentifier (Stand-in) "
         "/DestOutputProfile 11 0 R >>] /AcroForm << /Fields [12 0 R] >> >>"},
        {"<< /Type /Pages /Kids [3 0 R 7 0 R] /Count 2 >>"},
        {"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /TrimBox [9 9 603 783] /Contents 4 0 R "
         "/Resources << /XObject << /Im1 5 0 R >> /Font << /F1 6 0 R >> >> /Annots [8 0 R 12 0 R] >>"},
        {"<< >>", content},
        {"<< /Type /XObject /Subtype /Image /Width 600 /Height 300 /ColorSpace /DeviceRGB /BitsPerComponent 8 >>",
         picture},
        {"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"},
        {"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 13 0 R >>"},
        {"<< /Type /Annot /Subtype /Link /Rect [72 200 200 230] /Border [0 0 0] /Dest [7 0 R /Fit] >>"},
        {"<< /Type /Outlines /First 10 0 R /Last 10 0 R /Count 1 >>"},
        {"<< /Title (Second page) /Parent 9 0 R /Dest [7 0 R /Fit] >>"},
        {"<< /N 3 >>", std::string(200, 'x')},
        {"<< /Type /Annot /Subtype /Widget /FT /Btn /T (tick) /V /On /AS /On /F 4 /Rect [450 600 550 700] "
         "/AP << /N << /On 14 0 R >> >> >>"},
        {"<< >>", "0 0 1 rg 72 72 50 50 re f"},
        {"<< /Type /XObject /Subtype /Form /BBox [0 0 100 100] >>", "0 1 0 rg 0 0 100 100 re f"},
    };
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(build_pdf(objects));
    return path;
}

engine::raster render_page(const QString& file, int page, double dpi = 36)
{
    engine::page_renderer r;
    EXPECT_TRUE(r.open(file.toStdString())) << r.last_error();
    auto picture = r.render(page, dpi, engine::pixel_format::rgb);
    EXPECT_TRUE(picture.has_value()) << r.last_error();
    return picture ? *picture : engine::raster{};
}

// The colour at a point given in PDF points from the page's lower-left corner, at 36 dpi.
std::array<int, 3> colour_at(const engine::raster& r, double x, double y)
{
    const int px = static_cast<int>(x / 2), py = static_cast<int>((792 - y) / 2);
    const auto* p = r.at(px, py);
    return {p[0], p[1], p[2]};
}

struct structure {
    int pages = 0;
    bool intents = false, outlines = false, labels = false, trim = false;
    int widgets = 0, image_width = 0;
};

structure read_structure(const QString& file)
{
    structure s;
    QPDF pdf;
    pdf.processFile(file.toStdString().c_str());
    QPDFObjectHandle root = pdf.getRoot();
    s.intents = root.getKey("/OutputIntents").isArray() && root.getKey("/OutputIntents").getArrayNItems() == 1;
    s.outlines = root.getKey("/Outlines").isDictionary() && root.getKey("/Outlines").getKey("/First").isDictionary();
    s.labels = root.getKey("/PageLabels").isDictionary();
    auto pages = QPDFPageDocumentHelper(pdf).getAllPages();
    s.pages = static_cast<int>(pages.size());
    if (!pages.empty()) {
        s.trim = pages[0].getObjectHandle().getKey("/TrimBox").isArray();
        for (auto& a : pages[0].getAnnotations())
            s.widgets += a.getSubtype() == "/Widget";
        for (auto& [name, image] : pages[0].getImages())
            s.image_width = std::max(s.image_width, image.getDict().getKey("/Width").getIntValueAsInt());
    }
    return s;
}

int font_count(const QString& file)
{
    return vexa_test::font_count(file.toStdString());
}

class Optimize : public pagetools_test::page_tool_test {};

TEST_F(Optimize, EveryOptionAtOnceKeepsWhatThePressNeeds)
{
    const QString input = press_fixture(path("x.pdf"));
    ASSERT_TRUE(pagetools_test::qpdf_clean(input));
    optimize_settings s;
    s.flatten = s.convert_gray = s.text_outline = s.low_res = true;
    s.image_res = 150;
    s.jpeg_quality = 80;
    const auto r = optimize_pages(s, core::shared_pdf_engine(), input, {}, {input});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.output, path("x_Optimized.pdf"));
    EXPECT_EQ(r.warnings.value(0), "x.pdf optimized and saved as x_Optimized.pdf");
    EXPECT_TRUE(pagetools_test::qpdf_clean(r.output));

    const structure out = read_structure(r.output);
    EXPECT_EQ(out.pages, 2);
    EXPECT_TRUE(out.intents) << "the output intent";
    EXPECT_TRUE(out.outlines) << "the outline";
    EXPECT_TRUE(out.labels) << "the page labels";
    EXPECT_TRUE(out.trim) << "the trim box";
    EXPECT_EQ(out.widgets, 0) << "the form field is drawn into the page";
    EXPECT_NEAR(out.image_width, 300, 4) << "the picture at about 150 dpi";
    EXPECT_EQ(font_count(r.output), 0) << "text as outlines";

    const engine::raster page = render_page(r.output, 1);
    for (const auto& [x, y] : {std::pair{122.0, 450.0}, {350.0, 450.0}, {500.0, 650.0}, {300.0, 100.0}}) {
        const auto c = colour_at(page, x, y);
        EXPECT_LE(std::abs(c[0] - c[1]) + std::abs(c[1] - c[2]), 4) << x << "," << y << " is grey";
    }
    EXPECT_LE(colour_at(page, 350, 450)[0], 5) << "100 % K stays solid black";
    EXPECT_LT(colour_at(page, 500, 650)[0], 230) << "the ticked field's appearance shows";
    EXPECT_LT(QFileInfo(r.output).size(), QFileInfo(input).size());
}

// The form field and the link of page 1 as the output has them.
struct kept_annotations {
    int links = 0;
    int fields = 0;           // entries of the form's /Fields
    QStringList widget_names; // /T of the widgets on page 1
    bool widget_is_field = false; // a widget of page 1 is one of the form's fields
    bool link_to_page_2 = false;  // the link leads to the output's own page 2
};

kept_annotations read_annotations(const QString& file)
{
    kept_annotations k;
    QPDF pdf;
    pdf.processFile(file.toStdString().c_str());
    QPDFObjectHandle form = pdf.getRoot().getKey("/AcroForm");
    std::set<QPDFObjGen> fields;
    if (form.isDictionary() && form.getKey("/Fields").isArray())
        for (auto& f : form.getKey("/Fields").aitems())
            fields.insert(f.getObjGen());
    k.fields = static_cast<int>(fields.size());
    auto pages = QPDFPageDocumentHelper(pdf).getAllPages();
    if (pages.empty())
        return k;
    for (auto& a : pages[0].getAnnotations()) {
        QPDFObjectHandle annot = a.getObjectHandle();
        if (a.getSubtype() == "/Link") {
            ++k.links;
            QPDFObjectHandle dest = annot.getKey("/Dest");
            k.link_to_page_2 = pages.size() > 1 && dest.isArray() && dest.getArrayNItems() > 0 &&
                               dest.getArrayItem(0).getObjGen() == pages[1].getObjectHandle().getObjGen();
        }
        if (a.getSubtype() == "/Widget") {
            QPDFObjectHandle field = annot.getKey("/Parent").isDictionary() ? annot.getKey("/Parent") : annot;
            k.widget_names << QString::fromStdString(field.getKey("/T").getUTF8Value());
            k.widget_is_field = k.widget_is_field || fields.count(field.getObjGen()) > 0;
        }
    }
    return k;
}

// Each option alone changes what it is for and keeps the rest: the form field stays a
// field (with its value), the link stays a link. Only "Flatten" draws them into the page.
TEST_F(Optimize, EachOptionAloneKeepsTheFormFieldAndTheLink)
{
    const QString input = press_fixture(path("form.pdf"));
    const struct {
        const char* what;
        bool flatten, gray, outlines, low_res;
    } cases[] = {
        {"grey", false, true, false, false},
        {"outlines", false, false, true, false},
        {"low resolution", false, false, false, true},
        {"flatten", true, false, false, false},
    };
    for (const auto& c : cases) {
        optimize_settings s;
        s.flatten = c.flatten;
        s.convert_gray = c.gray;
        s.text_outline = c.outlines;
        s.low_res = c.low_res;
        s.image_res = 150;
        s.jpeg_quality = 80;
        const auto r = optimize_pages(s, core::shared_pdf_engine(), input, {}, {input});
        ASSERT_TRUE(r.ok) << c.what << ": " << r.error.toStdString();
        ASSERT_EQ(r.output, path("form_Optimized.pdf")) << c.what;
        EXPECT_TRUE(pagetools_test::qpdf_clean(r.output)) << c.what;
        const kept_annotations k = read_annotations(r.output);
        if (c.flatten) {
            EXPECT_TRUE(k.widget_names.isEmpty()) << c.what;
            continue;
        }
        EXPECT_EQ(k.widget_names, QStringList{"tick"}) << c.what;
        EXPECT_TRUE(k.widget_is_field) << c.what << ": the widget is the form's field";
        EXPECT_EQ(k.fields, 1) << c.what;
        EXPECT_EQ(k.links, 1) << c.what;
        EXPECT_TRUE(k.link_to_page_2) << c.what << ": the link leads to a page of the output";
        EXPECT_LT(colour_at(render_page(r.output, 1), 500, 650)[0], 230) << c.what << ": the field shows";
    }
}

// "Flatten" prints what the input prints: a highlight and an underline for the screen only
// stay annotations, not drawn, and the square that prints is drawn into the page.
TEST_F(Optimize, FlattenDrawsOnlyWhatPrints)
{
    const QString input = path("marked.pdf");
    {
        const auto appearance = [](const char* colour) {
            return pdf_object{"<< /Type /XObject /Subtype /Form /BBox [0 0 40 40] >>",
                              std::string(colour) + " rg 0 0 40 40 re f"};
        };
        const std::vector<pdf_object> objects = {
            {"<< /Type /Catalog /Pages 2 0 R >>"},
            {"<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
            {"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Resources << >> "
             "/Annots [5 0 R 6 0 R 7 0 R] >>"},
            {"<< >>", "0 0 0 RG 1 1 198 198 re S"},
            {"<< /Type /Annot /Subtype /Square /F 4 /Rect [20 20 60 60] /AP << /N 8 0 R >> >>"},
            {"<< /Type /Annot /Subtype /Highlight /F 0 /Rect [80 20 120 60] "
             "/QuadPoints [80 60 120 60 80 20 120 20] /AP << /N 9 0 R >> >>"},
            {"<< /Type /Annot /Subtype /Underline /Rect [140 20 180 60] "
             "/QuadPoints [140 60 180 60 140 20 180 20] /AP << /N 10 0 R >> >>"},
            appearance("0 0 1"),
            appearance("1 0 0"),
            appearance("1 0 0"),
        };
        QFile f(input);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(build_pdf(objects));
    }
    optimize_settings s;
    s.flatten = true;
    const auto r = optimize_pages(s, core::shared_pdf_engine(), input, {}, {input});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(pagetools_test::qpdf_clean(r.output));
    const std::string in = input.toStdString(), out = r.output.toStdString();
    const auto printed = vexa_test::ghostscript_plates(in, path("in").toStdString(), 72);
    ASSERT_FALSE(printed.empty());
    EXPECT_TRUE(vexa_test::ghostscript_plates(out, path("out").toStdString(), 72) == printed);
    QPDF q;
    q.processFile(out.c_str());
    std::vector<std::string> kinds;
    for (auto& a : QPDFPageObjectHelper(q.getAllPages().at(0)).getAnnotations())
        kinds.push_back(a.getSubtype());
    EXPECT_EQ(kinds, (std::vector<std::string>{"/Highlight", "/Underline"}));
}

// Grey alone keeps a JPEG picture a JPEG (re-encoded in grey), not a lossless one.
TEST_F(Optimize, GreyKeepsJpegPicturesAsJpeg)
{
    engine::raster photo;
    photo.width = 400;
    photo.height = 300;
    photo.channels = 3;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            for (int c = 0; c < 3; ++c)
                photo.pixels.push_back(static_cast<std::uint8_t>((x * (c + 3) + y * (5 - c) + (x * y) % 97) % 256));
    std::string error;
    const auto jpeg = engine::encode_jpeg(photo, 85, &error);
    ASSERT_TRUE(jpeg) << error;
    const std::vector<pdf_object> objects = {
        {"<< /Type /Catalog /Pages 2 0 R >>"},
        {"<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
        {"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /Contents 4 0 R /Resources << /XObject << /Im1 5 0 R "
         ">> >> >>"},
        {"<< >>", "q 400 0 0 300 0 0 cm /Im1 Do Q"},
        {"<< /Type /XObject /Subtype /Image /Width 400 /Height 300 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
         "/Filter /DCTDecode >>",
         *jpeg},
    };
    const QString input = path("photo.pdf");
    {
        QFile f(input);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(build_pdf(objects));
    }
    optimize_settings s;
    s.convert_gray = true;
    const auto r = optimize_pages(s, core::shared_pdf_engine(), input, {}, {input});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    QPDF pdf;
    pdf.processFile(r.output.toStdString().c_str());
    auto pages = QPDFPageDocumentHelper(pdf).getAllPages();
    ASSERT_EQ(pages.size(), 1u);
    int images = 0;
    for (auto& [name, image] : pages[0].getImages()) {
        ++images;
        QPDFObjectHandle dict = image.getDict();
        QPDFObjectHandle filter = dict.getKey("/Filter");
        const std::string first = filter.isArray() ? filter.getArrayItem(0).unparse() : filter.unparse();
        EXPECT_EQ(first, "/DCTDecode");
        EXPECT_EQ(dict.getKey("/ColorSpace").unparse(), "/DeviceGray");
    }
    EXPECT_EQ(images, 1);
    EXPECT_LT(QFileInfo(r.output).size(), QFileInfo(input).size() * 3 / 2) << "not a lossless copy";
}

// ---- what each option keeps: colours, images, masks

// A one-page PDF (200 x 200 points) drawing `content` with `resources`, the objects from
// number 5 on given by `more`; `catalog` and `page` are more entries of those dictionaries.
QByteArray one_page(const std::string& content, const std::string& resources, const std::vector<pdf_object>& more,
                    const std::string& catalog = "", const std::string& page = "")
{
    std::vector<pdf_object> objects = {
        {"<< /Type /Catalog /Pages 2 0 R" + catalog + " >>"},
        {"<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
        {"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Resources " + resources + page +
         " >>"},
        {"<< >>", content},
    };
    objects.insert(objects.end(), more.begin(), more.end());
    return build_pdf(objects);
}

const std::string lab_space = "[/Lab << /WhitePoint [0.9505 1 1.089] /Range [-128 127 -128 127] >>]";
// Thin black rules across the foot of a page, as a file writes them (not compressed).
std::string rules()
{
    std::string content = "q 0 0 0 1 K 0.25 w\n";
    for (int y = 0; y < 40; ++y)
        content += "10 " + std::to_string(2 + y * 0.5).substr(0, 4) + " m 190 " + std::to_string(2 + y * 0.5).substr(0, 4) +
                   " l S\n";
    return content + "Q\n";
}
const std::string draw_image = rules() + "q 180 0 0 170 10 25 cm /Im1 Do Q";
const std::string image_resources = "<< /XObject << /Im1 5 0 R >> >>";

// A 32 x 32 picture in Lab: blues, lighter to the right, yellower upwards.
QByteArray lab_image_pdf()
{
    std::string pixels;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            pixels += {char(102 + x * 2), char(148), char(68 + y * 3 / 2)};
    return one_page(draw_image, image_resources,
                    {{"<< /Type /XObject /Subtype /Image /Width 32 /Height 32 /BitsPerComponent 8 /ColorSpace " +
                          lab_space + " >>",
                      pixels}});
}

// A 32 x 32 picture of four colours from a palette in Lab.
QByteArray indexed_lab_pdf()
{
    std::string pixels;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            pixels += char((x / 8 + y / 8) % 4);
    return one_page(draw_image, image_resources,
                    {{"<< /Type /XObject /Subtype /Image /Width 32 /Height 32 /BitsPerComponent 8 /ColorSpace [/Indexed " +
                          lab_space + " 3 <6494443CB228508080 1E6CC6>] >>",
                      pixels}});
}

// Red text in a Type 3 font (each glyph a filled square) under a soft mask that shows it
// in full on the left and faintly elsewhere, over a blue bar.
QByteArray masked_type3_pdf()
{
    return one_page(
        rules() + "0 0 1 rg 10 30 180 30 re f /GS1 gs BT 1 0 0 rg /F1 40 Tf 20 80 Td (aaaa) Tj ET",
        "<< /Font << /F1 5 0 R >> /ExtGState << /GS1 7 0 R >> >>",
        {{"<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
          "/CharProcs << /a 6 0 R >> /Encoding << /Type /Encoding /Differences [97 /a] >> /FirstChar 97 "
          "/LastChar 97 /Widths [1000] /Resources << >> >>"},
         {"<< >>", "1000 0 0 0 1000 1000 d1 50 50 900 900 re f"},
         {"<< /Type /ExtGState /SMask << /Type /Mask /S /Luminosity /G 8 0 R >> >>"},
         {"<< /Type /XObject /Subtype /Form /BBox [0 0 200 200] /Group << /S /Transparency /CS /DeviceGray >> >>",
          "0.4 g 0 0 200 200 re f 1 g 20 20 80 160 re f"}});
}

// A 16 x 16 JPEG 2000 picture (red growing to the right, blue fading downwards).
QByteArray jpx_pdf()
{
    return one_page(draw_image, image_resources,
                    {{"<< /Type /XObject /Subtype /Image /Width 16 /Height 16 /Filter /JPXDecode >>",
                      vexa_test::read_file(vexa_test::test_data("optimize/gradient.jp2"))}});
}

// A 64 x 64 JPEG photo under a soft mask of squares, half of them faint.
QByteArray masked_jpeg_pdf()
{
    engine::raster photo{64, 64, 3, {}};
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            for (int c = 0; c < 3; ++c)
                photo.pixels.push_back(static_cast<std::uint8_t>((x * (c + 2) * 2 + y * (4 - c) * 2) % 256));
    std::string error;
    const auto jpeg = engine::encode_jpeg(photo, 80, &error);
    EXPECT_TRUE(jpeg) << error;
    std::string mask;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            mask += char((x / 16 + y / 16) % 2 ? 255 : 60);
    return one_page(draw_image, image_resources,
                    {{"<< /Type /XObject /Subtype /Image /Width 64 /Height 64 /BitsPerComponent 8 /ColorSpace "
                      "/DeviceRGB /Filter /DCTDecode /SMask 6 0 R >>",
                      jpeg.value_or("")},
                     {"<< /Type /XObject /Subtype /Image /Width 64 /Height 64 /BitsPerComponent 8 /ColorSpace "
                      "/DeviceGray >>",
                      mask}});
}

// A netpbm picture (PAM, PPM or PGM, as mutool, pdftoppm and Ghostscript write them).
engine::raster read_netpbm(const std::filesystem::path& file)
{
    const std::string bytes = vexa_test::read_file(file);
    std::istringstream in(bytes);
    engine::raster r;
    std::string magic, word;
    in >> magic;
    int maxval = 0;
    const auto next = [&]() {
        while (in >> word && word[0] == '#')
            std::getline(in, word);
        return word;
    };
    if (magic == "P7") {
        for (std::string key = next(); in && key != "ENDHDR"; key = next()) {
            const std::string value = next();
            if (key == "WIDTH")
                r.width = std::stoi(value);
            else if (key == "HEIGHT")
                r.height = std::stoi(value);
            else if (key == "DEPTH")
                r.channels = std::stoi(value);
            else if (key == "MAXVAL")
                maxval = std::stoi(value);
        }
    } else if (magic == "P6" || magic == "P5") {
        r.width = std::stoi(next());
        r.height = std::stoi(next());
        maxval = std::stoi(next());
        r.channels = magic == "P6" ? 3 : 1;
    }
    in.get();
    const std::size_t size = static_cast<std::size_t>(r.width) * r.height * r.channels;
    const auto at = static_cast<std::size_t>(in.tellg());
    EXPECT_EQ(maxval, 255) << file;
    EXPECT_GE(bytes.size(), at + size) << file;
    if (maxval == 255 && bytes.size() >= at + size)
        r.pixels.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                        bytes.begin() + static_cast<std::ptrdiff_t>(at + size));
    return r;
}

// Page 1 of `pdf` as the press would print it: mutool's plates, Ghostscript's plates
// (both CMYK), and pdftoppm's RGB; or grey by each.
std::vector<engine::raster> prints_of(const QString& pdf, const std::filesystem::path& folder, bool grey)
{
    std::filesystem::create_directories(folder);
    const std::string in = pdf.toStdString();
    const auto m = folder / (grey ? "m.pgm" : "m.pam");
    const auto g = folder / (grey ? "g.pgm" : "g.pam");
    const auto p = folder / "p";
    EXPECT_EQ(vexa_test::run_command({"mutool", "draw", "-q", "-r", "36", "-c", grey ? "gray" : "cmyk", "-o", m.string(),
                                      in, "1"})
                  .exit_code,
              0);
    EXPECT_EQ(vexa_test::run_command({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE",
                                      grey ? "-sDEVICE=pgmraw" : "-sDEVICE=pamcmyk32", "-dUseFastColor=" + std::string(grey ? "true" : "false"), "-r36", "-dFirstPage=1",
                                      "-dLastPage=1", "-sOutputFile=" + g.string(), in})
                  .exit_code,
              0);
    EXPECT_EQ(vexa_test::run_command({"pdftoppm", "-q", "-r", "36", "-f", "1", "-l", "1", "-singlefile",
                                      grey ? "-gray" : "-q", in, p.string()})
                  .exit_code,
              0);
    return {read_netpbm(m), read_netpbm(g), read_netpbm(folder / (grey ? "p.pgm" : "p.ppm"))};
}

// The share of pixels where some plate differs by more than `levels`.
double share_differing(const engine::raster& a, const engine::raster& b, int levels)
{
    if (a.width != b.width || a.height != b.height || a.channels != b.channels || a.pixels.empty())
        return 1;
    std::size_t differing = 0;
    for (std::size_t at = 0; at < a.pixels.size(); at += static_cast<std::size_t>(a.channels)) {
        bool differs = false;
        for (int c = 0; c < a.channels; ++c)
            differs = differs || std::abs(int(a.pixels[at + c]) - int(b.pixels[at + c])) > levels;
        differing += differs;
    }
    return double(differing) / double(a.pixels.size() / static_cast<std::size_t>(a.channels));
}

// The share of pixels of either picture that no pixel of the other within `reach` pixels
// matches (each plate within `levels`): what two renderings print, whatever a renderer's
// placing of a line or a glyph a pixel or two aside.
double share_unmatched(const engine::raster& a, const engine::raster& b, int reach, int levels)
{
    if (a.width != b.width || a.height != b.height || a.channels != b.channels || a.pixels.empty())
        return 1;
    const auto matched = [&](const engine::raster& p, const engine::raster& other, int x, int y) {
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx) {
                const int u = x + dx, v = y + dy;
                if (u < 0 || v < 0 || u >= other.width || v >= other.height)
                    continue;
                bool close = true;
                for (int c = 0; c < p.channels && close; ++c)
                    close = std::abs(int(p.at(x, y)[c]) - int(other.at(u, v)[c])) <= levels;
                if (close)
                    return true;
            }
        return false;
    };
    long unmatched = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            unmatched += !matched(a, b, x, y) || !matched(b, a, x, y);
    return double(unmatched) / double(long(a.width) * a.height);
}

// Page 1 of the output of `r` prints as page 1 of `input` with each renderer, on every plate
// (in grey for `grey`): `exact`ly, or within 24 levels on all but 1 % of the pixels where
// edges and pictures may move a little. With `as_mupdf`, what the other renderers drew of
// the input in their own way the output has as MuPDF draws it: as MuPDF drew it, and by
// the others a pixel or two aside. With `but_mupdf`, MuPDF's prints are not compared. The
// renderings go in `work`.
void expect_prints_as_input(const QString& input, const toolkit::write_result& r, bool grey, bool exact,
                            const std::filesystem::path& work, const std::string& label, bool as_mupdf = false,
                            bool but_mupdf = false)
{
    const auto before = prints_of(input, work / "in", grey);
    const auto after = prints_of(r.output, work / "out", grey);
    const char* renderers[] = {"mutool", "Ghostscript", "pdftoppm"};
    for (std::size_t k = but_mupdf ? 1 : 0; k < before.size(); ++k) {
        if (as_mupdf && k > 0)
            EXPECT_LE(share_unmatched(before[k], after[k], 2, 96), 0.002)
                << label << ", " << renderers[k] << ": " << r.warnings.join(" | ").toStdString();
        else
            EXPECT_LE(share_differing(before[k], after[k], exact ? 8 : 24), exact ? 0.0 : 0.01)
                << label << ", " << renderers[k] << ": " << r.warnings.join(" | ").toStdString();
    }
}

// Each option of the window, and whether a page it leaves must print exactly as it did
// (otherwise edges and pictures may move a little).
struct option {
    const char* name;
    void (*tick)(optimize_settings&);
    bool exact;
};
const option every_option[] = {
    {"none", [](optimize_settings&) {}, true},
    {"flatten", [](optimize_settings& s) { s.flatten = true; }, true},
    {"grey", [](optimize_settings& s) { s.convert_gray = true; }, false},
    {"outlines", [](optimize_settings& s) { s.text_outline = true; }, false},
    {"low_res", [](optimize_settings& s) { s.low_res = true; }, false},
};

// What a run tells of an input written to `output`: that it was optimised and saved and,
// when the output came out larger, so, with both sizes: in KB, or in bytes where both are
// the same number of KB.
QStringList told_outcome(const QString& input, const QString& output)
{
    QStringList told{optimized_message(input, output)};
    const qint64 before = QFileInfo(input).size(), after = QFileInfo(output).size();
    if (after <= before)
        return told;
    const auto kb = [](qint64 bytes) { return (bytes + 1023) / 1024; };
    const bool in_bytes = kb(before) == kb(after);
    const auto size = [&](qint64 bytes) {
        return in_bytes ? QString("%1 bytes").arg(bytes) : QString("%1 KB").arg(kb(bytes));
    };
    told << QString("%1 is %2, larger than %3 (%4).")
                .arg(QFileInfo(output).fileName(), size(after), QFileInfo(input).fileName(), size(before));
    return told;
}

// `bytes` written to the file `file`, whose name it gives back.
QString written(const QString& file, const QByteArray& bytes)
{
    QFile out(file);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    return file;
}

// Each option over pictures and text that Ghostscript's rewriting used to print otherwise
// (Lab colours, Indexed over Lab, soft-masked Type 3 text) or made larger (a JPEG 2000
// picture, a JPEG under a soft mask): the output prints as the input on every plate and in
// RGB, with each renderer, and is no larger unless outlines or a lower resolution were
// asked for. Grey is compared in grey; where the option asks for outlines or a lower
// resolution, edges and pictures may shift a little.
TEST_F(Optimize, EachOptionKeepsColoursAndPicturesAndIsNoLarger)
{
    struct fixture {
        const char* name;
        QByteArray (*make)();
    };
    const fixture fixtures[] = {{"lab", lab_image_pdf},
                                {"indexed_lab", indexed_lab_pdf},
                                {"type3_masked", masked_type3_pdf},
                                {"jpx", jpx_pdf},
                                {"jpeg_masked", masked_jpeg_pdf}};
    for (const fixture& f : fixtures) {
        const QString input = written(path(QString::fromLatin1(f.name) + ".pdf"), f.make());
        ASSERT_EQ(vexa_test::run_command({"qpdf", "--check", input.toStdString()}).exit_code, 0) << f.name;
        for (const option& o : every_option) {
            const std::string label = std::string(f.name) + " / " + o.name;
            optimize_settings s;
            o.tick(s);
            const auto r = optimize_pages(s, core::shared_pdf_engine(), input, {}, {input});
            ASSERT_TRUE(r.ok) << label << ": " << r.error.toStdString();
            // Glyphs drawn as outlines may take more room than the font did, a tiny picture
            // recompressed at the lower resolution more than it had.
            const bool larger = QFileInfo(r.output).size() > QFileInfo(input).size();
            EXPECT_TRUE(!larger || s.text_outline || s.low_res) << label << ": " << r.warnings.join(" | ").toStdString();
            const QStringList told = told_outcome(input, r.output);
            EXPECT_EQ(r.warnings.mid(0, told.size()), told) << label;
            EXPECT_EQ(vexa_test::run_command({"qpdf", "--check", r.output.toStdString()}).exit_code, 0) << label;
            // A picture no option asks to change is the input's: the Lab one keeps its colours.
            if (std::string(f.name) == "lab" && s.text_outline) {
                QPDF pdf;
                pdf.processFile(r.output.toStdString().c_str());
                for (auto& [name, image] : QPDFPageDocumentHelper(pdf).getAllPages().at(0).getImages())
                    EXPECT_EQ(image.getDict().getKey("/ColorSpace").getArrayItem(0).unparse(), "/Lab") << label;
            }
            // A page that grey leaves in colour (a JPEG 2000 picture) is told.
            if (s.convert_gray && !engine::is_gray(render_page(r.output, 1), 8))
                EXPECT_TRUE(r.warnings.join(" ").contains("Page 1 keeps some colour: "))
                    << label << ": " << r.warnings.join(" | ").toStdString();
            // MuPDF without colour management draws a Lab picture in colours it does not have
            // (white and magenta): in grey, its print of the input is no measure.
            const bool lab = std::string(f.name).find("lab") != std::string::npos;
            expect_prints_as_input(input, r, s.convert_gray, o.exact,
                                   path(QString::fromStdString(std::string(f.name) + "_" + o.name)).toStdString(), label,
                                   false, s.convert_gray && lab);
        }
    }
}
// ---- pictures no finer than the target resolution

// An image of `width` x `height` pixels in `space` (a device space, 8 bits a component),
// each component from `value(x, y, component)`, Flate-compressed; `more` adds to its
// dictionary.
pdf_object flate_image(int width, int height, const std::string& space, int (*value)(int, int, int),
                       const std::string& more = {})
{
    const int components = space == "/DeviceCMYK" ? 4 : space == "/DeviceRGB" ? 3 : 1;
    std::string pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < components; ++c)
                pixels += static_cast<char>(value(x, y, c) & 0xFF);
    const auto packed = engine::zlib_codec::compress(pixels);
    EXPECT_TRUE(packed.ok) << packed.error;
    return {"<< /Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height " + std::to_string(height) +
                " /ColorSpace " + space + " /BitsPerComponent 8 /Filter /FlateDecode " + more + " >>",
            packed.data};
}

// A 200 x 200 point page of seven pictures in a grid of 60 point cells, each of a kind
// Ghostscript writes anew: a JPEG 2000 one under a soft mask and an RGB one of the same
// pixel size (16 x 16), a lossless CMYK one, a RunLength grey one and an RGB one under a
// lossless soft mask (24 x 24 each), a JBIG2 one (64 x 48: a ring crossed by a bar,
// tests/data/optimize/ring.jb2, an embedded JBIG2 stream of one MMR-coded generic region)
// and a 400 x 400 grey one, the only one finer than 300 dpi (480 dpi where it is drawn).
QByteArray pictures_pdf()
{
    std::string content;
    for (int i = 0; i < 7; ++i)
        content += "q 60 0 0 60 " + std::to_string(5 + (i % 3) * 65) + " " + std::to_string(135 - (i / 3) * 65) +
                   " cm /Im" + std::to_string(i + 1) + " Do Q\n";
    std::string resources = "<< /XObject <<";
    for (int i = 0; i < 7; ++i)
        resources += " /Im" + std::to_string(i + 1) + " " + std::to_string(5 + i) + " 0 R";
    resources += " >> >>";
    const auto gradient = [](int x, int y, int c) { return c == 0 ? x * 16 : c == 1 ? y * 16 : 255 - x * 8 - y * 8; };
    const auto ramp = [](int x, int y, int) { return 60 + (x + y) * 6; };
    const auto cmyk = [](int x, int y, int c) { return c == 3 ? (x % 6) * 40 : c == 0 ? x * 10 : c == 1 ? y * 10 : 128; };
    const auto bands = [](int x, int y, int) { return (x / 4 + y / 6) % 2 ? 40 : 220; };
    const auto fine = [](int x, int y, int) { return (x / 100 + y / 100) % 2 ? 40 + x / 4 : 230 - y / 4; };
    const std::string jpx = vexa_test::read_file(vexa_test::test_data("optimize/gradient.jp2"));
    const std::string ring = vexa_test::read_file(vexa_test::test_data("optimize/ring.jb2"));
    std::string bands_pixels;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            bands_pixels += static_cast<char>(bands(x, y, 0));
    return one_page(
        content, resources,
        {{"<< /Type /XObject /Subtype /Image /Width 16 /Height 16 /Filter /JPXDecode /SMask 12 0 R >>", jpx},
         flate_image(16, 16, "/DeviceRGB", gradient),
         flate_image(24, 24, "/DeviceCMYK", cmyk),
         {"<< /Type /XObject /Subtype /Image /Width 24 /Height 24 /ColorSpace /DeviceGray /BitsPerComponent 8 "
          "/Filter /RunLengthDecode >>",
          vexa_test::run_length(bands_pixels)},
         flate_image(24, 24, "/DeviceRGB", gradient, "/SMask 13 0 R"),
         {"<< /Type /XObject /Subtype /Image /Width 64 /Height 48 /ColorSpace /DeviceGray /BitsPerComponent 1 "
          "/Filter /JBIG2Decode >>",
          ring},
         flate_image(400, 400, "/DeviceGray", fine), flate_image(16, 16, "/DeviceGray", ramp),
         flate_image(24, 24, "/DeviceGray", ramp)});
}

// A picture as a file holds it: its filter, its encoded bytes and its soft mask's.
struct encoded_picture {
    int width = 0;
    std::string filter, bytes, mask_filter, mask_bytes;
    bool operator==(const encoded_picture&) const = default;
};

std::string encoded_bytes(QPDFObjectHandle stream)
{
    const auto raw = stream.getRawStreamData();
    return std::string(reinterpret_cast<const char*>(raw->getBuffer()), raw->getSize());
}

// The pictures page 1 draws, in the order it draws them.
std::vector<encoded_picture> pictures_drawn(const QString& file)
{
    QPDF pdf;
    pdf.processFile(file.toStdString().c_str());
    const auto drawn = engine::detail::images_drawn(QPDFPageDocumentHelper(pdf).getAllPages().at(0));
    EXPECT_TRUE(drawn.has_value());
    std::vector<encoded_picture> found;
    for (QPDFObjectHandle image : drawn.value_or(std::vector<QPDFObjectHandle>{})) {
        QPDFObjectHandle dict = image.getDict();
        encoded_picture p;
        p.width = dict.getKey("/Width").getIntValueAsInt();
        p.filter = dict.getKey("/Filter").unparse();
        p.bytes = encoded_bytes(image);
        if (QPDFObjectHandle mask = dict.getKey("/SMask"); mask.isStream()) {
            p.mask_filter = mask.getDict().getKey("/Filter").unparse();
            p.mask_bytes = encoded_bytes(mask);
        }
        found.push_back(p);
    }
    return found;
}

// Lower resolution resamples only pictures finer than its target: every other one, of any
// kind (JPEG 2000, lossless CMYK, RunLength, JBIG2, under a soft mask or not), is the
// input's, in its own encoding and bytes; so are all of them with text to outlines, which
// changes no picture. The page prints as it did on every plate.
TEST_F(Optimize, OnlyPicturesFinerThanTheTargetAreResampled)
{
    const QString input = path("pictures.pdf");
    {
        QFile file(input);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pictures_pdf());
    }
    ASSERT_TRUE(pagetools_test::qpdf_clean(input));
    const std::vector<encoded_picture> given = pictures_drawn(input);
    ASSERT_EQ(given.size(), 7u);
    const struct {
        const char* name;
        bool low_res, outlines;
        int dpi;
        bool finest_resampled; // the 400 x 400 picture (480 dpi)
    } cases[] = {
        {"600 dpi", true, false, 600, false},
        {"150 dpi", true, false, 150, true},
        {"outlines", false, true, 72, false},
        {"600 dpi and outlines", true, true, 600, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        optimize_settings s;
        s.low_res = c.low_res;
        s.text_outline = c.outlines;
        s.image_res = c.dpi;
        s.jpeg_quality = 90;
        const auto r = optimize_pages(s, core::shared_pdf_engine(), input, {}, {input});
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_TRUE(pagetools_test::qpdf_clean(r.output));
        EXPECT_FALSE(r.warnings.join(" ").contains("kept as the input")) << r.warnings.join(" | ").toStdString();
        const std::vector<encoded_picture> made = pictures_drawn(r.output);
        ASSERT_EQ(made.size(), given.size());
        for (std::size_t i = 0; i < given.size(); ++i) {
            SCOPED_TRACE("/Im" + std::to_string(i + 1) + " " + given[i].filter);
            if (i == 6 && c.finest_resampled) {
                EXPECT_LT(made[i].width, 400) << "brought down";
                EXPECT_EQ(made[i].filter, "/DCTDecode");
                continue;
            }
            EXPECT_EQ(made[i].filter, given[i].filter);
            EXPECT_EQ(made[i].mask_filter, given[i].mask_filter);
            EXPECT_TRUE(made[i] == given[i]) << "the bytes are the input's";
        }
        const std::filesystem::path work = path(QString("pictures_") + c.name).toStdString();
        const auto before = prints_of(input, work / "in", false);
        const auto after = prints_of(r.output, work / "out", false);
        const char* renderers[] = {"mutool", "Ghostscript", "pdftoppm"};
        for (std::size_t k = 0; k < before.size(); ++k)
            EXPECT_LE(share_differing(before[k], after[k], c.finest_resampled ? 24 : 8),
                      c.finest_resampled ? 0.01 : 0.0)
                << renderers[k];
    }
}

// A page whose red text is in a Type 3 font without resources of its own: each of its two
// glyphs shows a letter of an embedded font (the engine's subset of Liberation Sans) that
// only the page's resources hold, so a glyph finds it through the page; over a blue bar.
// The page's resources hold a third font that nothing names.
QByteArray glyphs_from_the_page_pdf(const std::filesystem::path& scratch)
{
    const auto made = scratch / "embedded_font.pdf";
    {
        engine::pdf_engine pdf;
        EXPECT_TRUE(pdf.create_document(made)) << pdf.last_error();
        pdf.append_page();
        EXPECT_GE(pdf.set_font("Liberation Sans", 0, 12), 0) << pdf.last_error();
        pdf.write_text(10, 10, "AB");
        EXPECT_TRUE(pdf.close_document()) << pdf.last_error();
    }
    QPDF source;
    source.processFile(made.string().c_str());
    QPDFPageObjectHelper made_page = QPDFPageDocumentHelper(source).getAllPages().at(0);
    QPDFObjectHandle fonts = made_page.getObjectHandle().getKey("/Resources").getKey("/Font");
    const QPDFObjectHandle embedded = fonts.getKey(*fonts.getKeys().begin());
    // The glyph codes of "AB": the one hex string the line of text shows.
    Pl_Buffer text("text");
    made_page.pipeContents(&text);
    std::unique_ptr<Buffer> held(text.getBuffer());
    const std::string shown(reinterpret_cast<const char*>(held->getBuffer()), held->getSize());
    const std::size_t open = shown.find('<'), close = shown.find('>', open);
    EXPECT_TRUE(open != std::string::npos && close == open + 9) << shown;
    const std::string codes = open != std::string::npos && close == open + 9 ? shown.substr(open + 1, 8) : "00000000";

    QPDF out;
    out.emptyPDF();
    QPDFObjectHandle font = out.copyForeignObject(embedded);
    const auto glyph = [&](const std::string& code) {
        return QPDFObjectHandle::newStream(&out, "800 0 d0 BT /F2 1000 Tf 0 0 Td <" + code + "> Tj ET");
    };
    QPDFObjectHandle type3 = out.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
        "/Encoding << /Type /Encoding /Differences [97 /a /b] >> /FirstChar 97 /LastChar 98 /Widths [800 800] >>"));
    QPDFObjectHandle glyphs = QPDFObjectHandle::newDictionary();
    glyphs.replaceKey("/a", glyph(codes.substr(0, 4)));
    glyphs.replaceKey("/b", glyph(codes.substr(4, 4)));
    type3.replaceKey("/CharProcs", glyphs);
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    QPDFObjectHandle page_fonts = QPDFObjectHandle::newDictionary();
    page_fonts.replaceKey("/T3", type3);
    page_fonts.replaceKey("/F2", font);
    page_fonts.replaceKey("/F9", out.makeIndirectObject(
                                     QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>")));
    resources.replaceKey("/Font", page_fonts);
    QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 200 200] >>");
    page.replaceKey("/Resources", resources);
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(
                                     &out, rules() + "0 0 1 rg 10 30 180 30 re f BT 1 0 0 rg /T3 40 Tf 20 90 Td "
                                                     "(abab) Tj ET"));
    out.addPage(out.makeIndirectObject(page), false);
    QPDFWriter writer(out);
    writer.setOutputMemory();
    writer.write();
    const auto buffer = writer.getBufferSharedPointer();
    return QByteArray(reinterpret_cast<const char*>(buffer->getBuffer()), static_cast<qsizetype>(buffer->getSize()));
}

// A printable text field with its value in red and no appearance, beside a blue box; the
// form asks for appearances to be made or not.
QByteArray field_without_appearance_pdf(bool needs_appearances)
{
    return one_page("0 0 1 rg 10 150 30 30 re f", "<< >>",
                    {{"<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (Field) /F 4 /Rect [20 50 190 110] "
                      "/DA (/Helv 40 Tf 1 0 0 rg) /P 3 0 R >>"},
                     {"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"}},
                    std::string(" /AcroForm << /Fields [5 0 R] /DA (/Helv 12 Tf 0 g) /DR << /Font << /Helv 6 0 R >> >>") +
                        (needs_appearances ? " /NeedAppearances true" : "") + " >>",
                    " /Annots [5 0 R]");
}

// The font names of page 1's resources.
std::set<std::string> page_font_names(const QString& file)
{
    QPDF pdf;
    pdf.processFile(file.toStdString().c_str());
    std::set<std::string> names;
    QPDFObjectHandle fonts =
        QPDFPageDocumentHelper(pdf).getAllPages().at(0).getObjectHandle().getKey("/Resources").getKey("/Font");
    if (fonts.isDictionary())
        for (const std::string& key : fonts.getKeys())
            names.insert(key);
    return names;
}

// Each option over text a Type 3 font draws with a font it finds through the page, and over
// text fields without an appearance: the output prints as the input on every plate and in
// RGB, with each renderer; only grey, outlines and a lower resolution may move edges a
// little (and grey is compared in grey). With no option, or Flatten alone, the glyphs' font
// is kept and the one nothing names is not. Flattened, a field is drawn into its page as
// MuPDF draws it; with text to outlines, its appearance is MuPDF's drawn as paths.
TEST_F(Optimize, EachOptionKeepsTheFontsOfType3GlyphsAndDrawsFieldsWithoutAppearance)
{
    struct fixture {
        const char* name;
        QByteArray pdf;
        bool field;
    };
    const std::filesystem::path scratch = path("scratch").toStdString();
    std::filesystem::create_directories(scratch);
    const fixture fixtures[] = {
        {"type3_page_fonts", glyphs_from_the_page_pdf(scratch), false},
        {"field", field_without_appearance_pdf(false), true},
        {"field_needed", field_without_appearance_pdf(true), true},
    };
    for (const fixture& f : fixtures) {
        const QString input = written(path(QString::fromLatin1(f.name) + ".pdf"), f.pdf);
        ASSERT_EQ(vexa_test::run_command({"qpdf", "--check", input.toStdString()}).exit_code, 0) << f.name;
        for (const option& o : every_option) {
            const std::string label = std::string(f.name) + " / " + o.name;
            optimize_settings s;
            o.tick(s);
            const auto r = optimize_pages(s, core::shared_pdf_engine(), input, {}, {input});
            ASSERT_TRUE(r.ok) << label << ": " << r.error.toStdString();
            EXPECT_EQ(vexa_test::run_command({"qpdf", "--check", r.output.toStdString()}).exit_code, 0) << label;
            if (!f.field && !s.convert_gray && !s.text_outline && !s.low_res)
                EXPECT_EQ(page_font_names(r.output), (std::set<std::string>{"/F2", "/T3"})) << label;
            if (f.field && s.flatten)
                EXPECT_EQ(read_annotations(r.output).widget_names, QStringList{}) << label << ": drawn into the page";
            expect_prints_as_input(input, r, s.convert_gray, o.exact,
                                   path(QString::fromStdString(std::string(f.name) + "_" + o.name)).toStdString(),
                                   label, f.field && (s.flatten || s.text_outline));
        }
    }
}

// ---- grey on press: only the black plate

// A 200 x 200 point page in a spot colour, PANTONE 485 C (CMYK 0 95 100 0 on its own plate):
// a full and a half tint, a stroke at 80 %, a blend from white to the full tint and a
// duotone picture of black and the spot colour.
QByteArray spot_pdf()
{
    std::string duotone;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            duotone += {static_cast<char>(x * 32), static_cast<char>(255 - y * 32)};
    const std::string pantone = "[/Separation /PANTONE#20485#20C /DeviceCMYK << /FunctionType 2 /Domain [0 1] "
                                "/C0 [0 0 0 0] /C1 [0 0.95 1 0] /N 1 >>]";
    return one_page("/CS1 cs 1 scn 10 110 80 80 re f 0.5 scn 110 110 80 80 re f /CS1 CS 0.8 SCN 6 w 10 100 m 190 100 l S\n"
                    "q 10 10 80 80 re W n /Sh1 sh Q q 80 0 0 80 110 10 cm /Im1 Do Q",
                    "<< /ColorSpace << /CS1 " + pantone + " >> /Shading << /Sh1 << /ShadingType 2 /ColorSpace " +
                        pantone +
                        " /Coords [10 0 90 0] /Function << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> >> >> "
                        "/XObject << /Im1 5 0 R >> >>",
                    {{"<< /Type /XObject /Subtype /Image /Width 8 /Height 8 /BitsPerComponent 8 /ColorSpace [/DeviceN "
                      "[/Black /PANTONE#20485#20C] /DeviceCMYK 6 0 R] >>",
                      duotone},
                     {"<< /FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1 0 1] >>",
                      "{ dup 0.95 mul exch 3 -1 roll 0 4 1 roll }"}});
}

// Three squares in a DeviceN space of the inks Red, Green and Blue.
QByteArray device_n_pdf()
{
    return one_page("/CS1 cs 1 0 0 scn 10 110 80 80 re f 0 1 0 scn 110 110 80 80 re f 0 0 1 scn 60 10 80 80 re f",
                    "<< /ColorSpace << /CS1 [/DeviceN [/Red /Green /Blue] /DeviceRGB 5 0 R] >> >>",
                    {{"<< /FunctionType 4 /Domain [0 1 0 1 0 1] /Range [0 1 0 1 0 1] >>", "{ }"}});
}

// A page blended in RGB (its transparency group's colour space): a 100 % K square and a
// half-transparent CMYK one over it.
QByteArray rgb_group_pdf()
{
    return build_pdf({{"<< /Type /Catalog /Pages 2 0 R >>"},
                      {"<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
                      {"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Group << /S /Transparency "
                       "/CS /DeviceRGB /I true >> /Resources << /ExtGState << /G1 << /ca 0.5 >> >> >> >>"},
                      {"<< >>", "0 0 0 1 k 10 10 120 120 re f /G1 gs 0.6 0.1 0 0.2 k 70 70 120 120 re f"}});
}

// A page with a printable square annotation whose appearance is red and yellow, and a
// ticked check box drawn green, beside a 100 % K square of the page's own.
QByteArray annotated_pdf()
{
    return build_pdf(
        {{"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [7 0 R] >> >>"},
         {"<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
         {"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Resources << >> /Annots [5 0 R 7 0 R] "
          ">>"},
         {"<< >>", "0 0 0 1 k 10 10 60 60 re f"},
         {"<< /Type /Annot /Subtype /Square /Rect [90 90 190 190] /F 4 /C [1 0 0] /AP << /N 6 0 R >> >>"},
         {"<< /Type /XObject /Subtype /Form /BBox [0 0 100 100] >>", "1 0 0 rg 0 0 100 100 re f 0 0 1 0 k 20 20 60 60 re f"},
         {"<< /Type /Annot /Subtype /Widget /FT /Btn /T (tick) /V /On /AS /On /F 4 /Rect [100 10 160 70] "
          "/AP << /N << /On 8 0 R >> >> >>"},
         {"<< /Type /XObject /Subtype /Form /BBox [0 0 60 60] >>", "0 1 0 rg 5 5 50 50 re f"}});
}

// A page with a printable underline whose appearance, as a viewer made it, is the red line
// alone: its box has no height (the line is stroked along its lower edge).
QByteArray thin_underline_pdf()
{
    return one_page(
        "BT /F1 20 Tf 0 g 20 150 Td (Underlined) Tj ET", "<< /Font << /F1 7 0 R >> >>",
        {{"<< /Type /Annot /Subtype /Underline /F 4 /Rect [18 140 120 170] /C [1 0 0] "
          "/QuadPoints [18 170 120 170 18 140 120 140] /AP << /N 6 0 R >> >>"},
         {"<< /Type /XObject /Subtype /Form /BBox [18 140 120 140.005] >>", "1 0 0 RG 2 w 18 140 m 120 140 l S"},
         {"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"}},
        "", " /Annots [5 0 R]");
}

// A plate of Ghostscript's separations (tiffsep, uncompressed): ink from 0 to 255 a pixel.
engine::raster read_plate(const std::filesystem::path& file)
{
    const std::string d = vexa_test::read_file(file);
    const bool little = d.size() > 8 && d[0] == 'I';
    const auto number = [&](std::size_t at, int bytes) {
        std::uint32_t v = 0;
        for (int i = 0; i < bytes; ++i) {
            const std::uint32_t b = static_cast<unsigned char>(d.at(at + static_cast<std::size_t>(i)));
            v |= little ? b << (8 * i) : b << (8 * (bytes - 1 - i));
        }
        return v;
    };
    engine::raster plate;
    plate.channels = 1;
    std::vector<std::uint32_t> offsets, counts;
    const std::size_t ifd = number(4, 4);
    for (std::uint32_t i = 0, n = number(ifd, 2); i < n; ++i) {
        const std::size_t at = ifd + 2 + 12 * i;
        const std::uint32_t tag = number(at, 2), type = number(at + 2, 2), count = number(at + 4, 4);
        const int size = type == 3 ? 2 : 4;
        const auto value = [&](std::uint32_t k) {
            const std::size_t where = count * size <= 4 ? at + 8 : number(at + 8, 4);
            return number(where + k * size, size);
        };
        if (tag == 256)
            plate.width = static_cast<int>(value(0));
        else if (tag == 257)
            plate.height = static_cast<int>(value(0));
        else if (tag == 259) {
            EXPECT_EQ(value(0), 1u) << file << ": uncompressed";
        }
        for (std::uint32_t k = 0; k < count && (tag == 273 || tag == 279); ++k)
            (tag == 273 ? offsets : counts).push_back(value(k));
    }
    for (std::size_t s = 0; s < offsets.size() && s < counts.size(); ++s)
        for (std::uint32_t k = 0; k < counts[s]; ++k)
            plate.pixels.push_back(static_cast<std::uint8_t>(255 - static_cast<unsigned char>(d.at(offsets[s] + k))));
    EXPECT_EQ(plate.pixels.size(), static_cast<std::size_t>(plate.width) * static_cast<std::size_t>(plate.height)) << file;
    return plate;
}

// Page 1 of `pdf` on each plate Ghostscript's separations give it, by the plate's name.
std::map<std::string, engine::raster> plates_of(const QString& pdf, const std::filesystem::path& folder)
{
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    EXPECT_EQ(vexa_test::run_command({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=tiffsep", "-r36",
                                      "-sCompression=none", "-dFirstPage=1", "-dLastPage=1",
                                      "-sOutputFile=" + (folder / "p.tif").string(), pdf.toStdString()})
                  .exit_code,
              0);
    std::map<std::string, engine::raster> plates;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.size() > 7 && name.rfind("p(", 0) == 0)
            plates[name.substr(2, name.size() - 7)] = read_plate(entry.path());
    }
    return plates;
}

// ---- grey of every kind of drawing

// A green-to-red blend from the foot of the page to its head (an axial shading in RGB).
QByteArray axial_pdf()
{
    return one_page("q 0 0 200 200 re W n /Sh1 sh Q",
                    "<< /Shading << /Sh1 << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 0 200] /Function << "
                    "/FunctionType 2 /Domain [0 1] /C0 [0 1 0] /C1 [1 0 0] /N 1 >> /Extend [true true] >> >> >>",
                    {});
}

// Rings from cyan at the centre to yellow (a radial shading in CMYK), filled as a pattern.
QByteArray radial_pdf()
{
    return one_page("/Pattern cs /P1 scn 0 0 200 200 re f",
                    "<< /Pattern << /P1 << /PatternType 2 /Shading << /ShadingType 3 /ColorSpace /DeviceCMYK /Coords "
                    "[100 100 0 100 100 95] /Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0 0] /C1 [0 0 1 0] /N "
                    "1 >> /Extend [true true] >> >> >> >>",
                    {});
}

// Red across the page and green up it (a function shading of a PostScript function).
QByteArray function_shading_pdf()
{
    return one_page("/Sh1 sh",
                    "<< /Shading << /Sh1 << /ShadingType 1 /ColorSpace /DeviceRGB /Domain [0 1 0 1] /Matrix [200 0 0 "
                    "200 0 0] /Function 5 0 R >> >> >>",
                    {{"<< /FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1] >>", "{ 0.5 }"}});
}

// A knockout group blended in RGB: a red and a blue square at 60 %, the blue one knocking
// the red one out where they overlap, over a green band.
QByteArray knockout_pdf()
{
    return one_page("0 1 0 rg 0 0 200 100 re f /Fm1 Do", "<< /XObject << /Fm1 5 0 R >> >>",
                    {{"<< /Type /XObject /Subtype /Form /BBox [0 0 200 200] /Group << /S /Transparency /K true /CS "
                      "/DeviceRGB >> /Resources << /ExtGState << /A << /ca 0.6 >> >> >> >>",
                      "/A gs 1 0 0 rg 20 20 120 120 re f 0 0 1 rg 60 60 120 120 re f"}});
}

// An RGB picture under its own soft mask, on the left, and again under a luminosity mask
// grouped in RGB, on the right, over blue.
QByteArray soft_masked_picture_pdf()
{
    std::string rgb, grey;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            rgb += {char(x * 16), char(255 - x * 16), char(y * 16)};
            grey += char(x * 16 + 15);
        }
    return one_page("0 0 1 rg 0 0 200 200 re f q 90 0 0 180 5 10 cm /Im1 Do Q q /GS1 gs 90 0 0 180 105 10 cm /Im1 Do Q",
                    "<< /XObject << /Im1 5 0 R >> /ExtGState << /GS1 << /SMask << /S /Luminosity /G 7 0 R >> >> >> >>",
                    {{"<< /Type /XObject /Subtype /Image /Width 16 /Height 16 /BitsPerComponent 8 /ColorSpace "
                      "/DeviceRGB /SMask 6 0 R >>",
                      rgb},
                     {"<< /Type /XObject /Subtype /Image /Width 16 /Height 16 /BitsPerComponent 8 /ColorSpace "
                      "/DeviceGray >>",
                      grey},
                     {"<< /Type /XObject /Subtype /Form /BBox [0 0 200 200] /Group << /S /Transparency /CS /DeviceRGB "
                      ">> >>",
                      "0 1 0 rg 100 0 100 200 re f 1 1 1 rg 100 100 100 100 re f"}});
}

// An uncoloured tiling pattern (a chequer) painted red on the page and blue in the
// appearance of a squiggly underline.
QByteArray uncoloured_pattern_pdf()
{
    const std::string resources = "<< /ColorSpace << /CS0 [/Pattern /DeviceRGB] >> /Pattern << /P0 5 0 R >> >>";
    return one_page("/CS0 cs 1 0 0 /P0 scn 10 10 180 80 re f", resources,
                    {{"<< /PatternType 1 /PaintType 2 /TilingType 1 /BBox [0 0 40 40] /XStep 40 /YStep 40 /Resources "
                      "<< >> >>",
                      "0 0 20 20 re f 20 20 20 20 re f"},
                     {"<< /Type /Annot /Subtype /Squiggly /F 4 /Rect [10 110 190 190] /C [0 0 1] /QuadPoints [10 190 "
                      "190 190 10 110 190 110] /AP << /N 7 0 R >> >>"},
                     {"<< /Type /XObject /Subtype /Form /BBox [10 110 190 190] /Resources " + resources + " >>",
                      "/CS0 cs 0 0 1 /P0 scn 10 110 180 80 re f"}},
                    "", " /Annots [6 0 R]");
}

// A coloured tiling pattern (red, green and blue squares) on the page and in the
// appearance of a square annotation.
QByteArray coloured_pattern_pdf()
{
    const std::string resources = "<< /Pattern << /P0 5 0 R >> >>";
    return one_page("/Pattern cs /P0 scn 10 10 180 80 re f", resources,
                    {{"<< /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 40 40] /XStep 40 /YStep 40 /Resources "
                      "<< >> >>",
                      "1 0 0 rg 0 0 20 20 re f 0 1 0 rg 20 20 20 20 re f 0 0 1 rg 20 0 20 20 re f"},
                     {"<< /Type /Annot /Subtype /Square /F 4 /Rect [10 110 190 190] /C [0 1 0] /AP << /N 7 0 R >> >>"},
                     {"<< /Type /XObject /Subtype /Form /BBox [10 110 190 190] /Resources " + resources + " >>",
                      "/Pattern cs /P0 scn 10 110 180 80 re f"}},
                    "", " /Annots [6 0 R]");
}

// Mesh shadings whose vertices carry their colours: two triangles in RGB (red, green and
// blue; green, yellow and blue) over the page, and a Coons patch in CMYK over its right half.
QByteArray meshes_pdf()
{
    const auto vertex = [](int flag, double x, double y, std::initializer_list<int> colour) {
        std::string v(1, char(flag));
        for (const double c : {x, y}) {
            const int at = static_cast<int>(std::lround(c / 200 * 65535));
            v += {char(at >> 8), char(at & 0xFF)};
        }
        for (const int c : colour)
            v += char(c);
        return v;
    };
    const std::string triangles = vertex(0, 0, 0, {255, 0, 0}) + vertex(0, 200, 0, {0, 255, 0}) +
                                  vertex(0, 0, 200, {0, 0, 255}) + vertex(0, 200, 0, {0, 255, 0}) +
                                  vertex(0, 200, 200, {255, 255, 0}) + vertex(0, 0, 200, {0, 0, 255});
    std::string patch(1, '\0');
    const double points[12][2] = {{100, 0},   {100, 66},  {100, 133}, {100, 200}, {133, 200}, {166, 200},
                                  {200, 200}, {200, 133}, {200, 66},  {200, 0},   {166, 0},   {133, 0}};
    for (const auto& point : points)
        patch += vertex(0, point[0], point[1], {}).substr(1);
    for (const char* colour : {"\xff\x00\x00\x00", "\x00\xff\x00\x00", "\x00\x00\xff\x00", "\x00\x00\x00\x80"})
        patch += std::string(colour, 4);
    return one_page("/Sh1 sh /Sh2 sh", "<< /Shading << /Sh1 5 0 R /Sh2 6 0 R >> >>",
                    {{"<< /ShadingType 4 /ColorSpace /DeviceRGB /BitsPerCoordinate 16 /BitsPerComponent 8 /BitsPerFlag 8 "
                      "/Decode [0 200 0 200 0 1 0 1 0 1] >>",
                      triangles},
                     {"<< /ShadingType 6 /ColorSpace /DeviceCMYK /BitsPerCoordinate 16 /BitsPerComponent 8 /BitsPerFlag "
                      "8 /Decode [0 200 0 200 0 1 0 1 0 1 0 1] >>",
                      patch}});
}

// Type 3 glyphs: one that paints its own blue and yellow, one painted in the text's colour,
// set in red and in CMYK.
QByteArray type3_colour_pdf()
{
    return one_page("BT 1 0 0 rg /F1 40 Tf 10 120 Td (abab) Tj ET BT 0 0.5 1 0 k /F1 40 Tf 10 40 Td (baba) Tj ET",
                    "<< /Font << /F1 5 0 R >> >>",
                    {{"<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
                      "/CharProcs << /a 6 0 R /b 7 0 R >> /Encoding << /Type /Encoding /Differences [97 /a /b] >> "
                      "/FirstChar 97 /LastChar 98 /Widths [1000 1000] /Resources << >> >>"},
                     {"<< >>", "1000 0 d0 0 0 1 rg 50 50 900 900 re f 1 1 0 rg 300 300 400 400 re f"},
                     {"<< >>", "1000 0 0 0 1000 1000 d1 100 100 800 800 re f"}});
}

// A square in every kind of colour space: device RGB and CMYK, ICC, calibrated RGB and grey,
// Lab, Indexed, Separation and DeviceN; an inline RGB picture, an Indexed one and an RGB
// stroke.
QByteArray colour_spaces_pdf()
{
    const std::string profile = vexa_test::read_file("/usr/share/color/icc/ghostscript/default_rgb.icc");
    const std::string inline_rgb("\xff\x00\x00\x00\xff\x00\x00\x00\xff\xff\xff\x00", 12);
    return one_page(
        "1 0 0 rg 10 150 56 40 re f 0 0.5 1 0 k 72 150 56 40 re f /ICC cs 0 0.6 0.2 sc 134 150 56 40 re f\n"
        "/Cal cs 0.8 0.2 0.5 sc 10 100 56 40 re f /CalG cs 0.4 sc 72 100 56 40 re f /Lab cs 60 40 -30 sc 134 100 55 40 "
        "re f\n/Ix cs 1 sc 10 50 56 40 re f /Sep cs 0.7 scn 72 50 56 40 re f /DN cs 0.4 0.8 scn 134 50 56 40 re f\n"
        "q 56 0 0 40 10 6 cm BI /W 2 /H 2 /CS /RGB /BPC 8 ID " +
            inline_rgb +
            " EI Q q 56 0 0 40 72 6 cm /Im1 Do Q 0 0 1 RG 8 w 134 24 m 190 24 l S",
        "<< /ColorSpace << /ICC [/ICCBased 5 0 R] /Cal [/CalRGB << /WhitePoint [0.9505 1 1.089] /Gamma [1.8 1.8 1.8] "
        ">>] /CalG [/CalGray << /WhitePoint [0.9505 1 1.089] /Gamma 2.2 >>] /Lab " +
            lab_space +
            " /Ix [/Indexed /DeviceRGB 1 <FF0000 00FF00>] /Sep [/Separation /Spot1 /DeviceCMYK << /FunctionType 2 "
            "/Domain [0 1] /C0 [0 0 0 0] /C1 [0 0.8 0.3 0] /N 1 >>] /DN [/DeviceN [/Cyan /Spot2] /DeviceCMYK 6 0 R] "
            ">> /XObject << /Im1 7 0 R >> >>",
        {{"<< /N 3 /Alternate /DeviceRGB >>", profile},
         {"<< /FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1 0 1] >>", "{ 0 0 }"},
         {"<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace [/Indexed /DeviceRGB 3 "
          "<FF000000FF000000FFFFFF00>] >>",
          std::string("\x00\x01\x02\x03", 4)}});
}

// A CMYK print in grey by the plain formula: white less the plates' weighted sum.
engine::raster grey_of_plates(const engine::raster& plates)
{
    engine::raster grey;
    grey.width = plates.width;
    grey.height = plates.height;
    grey.channels = 1;
    for (std::size_t at = 0; at + 3 < plates.pixels.size(); at += 4) {
        const double ink = 0.3 * plates.pixels[at] + 0.59 * plates.pixels[at + 1] + 0.11 * plates.pixels[at + 2] +
                           plates.pixels[at + 3];
        grey.pixels.push_back(static_cast<std::uint8_t>(255 - std::lround(std::min(ink, 255.0))));
    }
    return grey;
}

// The blocks of a sixth of an inch (6 pixels at 36 dpi) of `b` whose average differs from
// `a`'s by more than `most` of 255: their count.
int blocks_beyond(const engine::raster& a, const engine::raster& b, int most)
{
    if (a.width != b.width || a.height != b.height || a.channels != 1 || b.channels != 1)
        return -1;
    int beyond = 0;
    for (int by = 0; by < a.height; by += 6)
        for (int bx = 0; bx < a.width; bx += 6) {
            long difference = 0, pixels = 0;
            for (int y = by; y < std::min(by + 6, a.height); ++y)
                for (int x = bx; x < std::min(bx + 6, a.width); ++x, ++pixels)
                    difference += long(a.at(x, y)[0]) - long(b.at(x, y)[0]);
            beyond += std::labs(difference) > long(most) * pixels;
        }
    return beyond;
}

// Grey takes every colour to the black plate alone: spot colours and DeviceN inks (in
// fills, strokes, a blend and a duotone picture), a page blended in RGB, the appearances of
// annotations and form fields, which stay annotations and fields, shadings of each kind
// (meshes too), a knockout group, a picture under soft masks, uncoloured and coloured
// patterns on the page and in annotations, Type 3 glyphs and every kind of colour space.
// Every plate but Black is empty; the black plate prints as the input prints in grey; each
// block of a sixth of an inch of the output's grey print (MuPDF's and Ghostscript's) is
// within 40 of 255 of MuPDF's grey print of the input; nothing is told but the outcome.
TEST_F(Optimize, GreyLeavesOnlyTheBlackPlate)
{
    const struct {
        const char* name;
        QByteArray (*make)();
        int annotations;
    } fixtures[] = {
        {"spot", spot_pdf, 0},
        {"device_n", device_n_pdf, 0},
        {"rgb_group", rgb_group_pdf, 0},
        {"annotated", annotated_pdf, 2},
        {"thin_underline", thin_underline_pdf, 1},
        {"axial", axial_pdf, 0},
        {"radial", radial_pdf, 0},
        {"function_shading", function_shading_pdf, 0},
        {"meshes", meshes_pdf, 0},
        {"knockout", knockout_pdf, 0},
        {"soft_masked_picture", soft_masked_picture_pdf, 0},
        {"uncoloured_pattern", uncoloured_pattern_pdf, 1},
        {"coloured_pattern", coloured_pattern_pdf, 1},
        {"type3_colour", type3_colour_pdf, 0},
        {"colour_spaces", colour_spaces_pdf, 0},
    };
    for (const bool low_res : {false, true})
    for (const auto& f : fixtures) {
        SCOPED_TRACE(std::string(f.name) + (low_res ? ", with a lower resolution" : ""));
        const QString input = path(QString(f.name) + ".pdf");
        {
            QFile file(input);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(f.make());
        }
        ASSERT_TRUE(pagetools_test::qpdf_clean(input));
        const std::filesystem::path work = path(QString(f.name) + "_plates").toStdString();
        const auto colour_plates = plates_of(input, work / "in");
        ASSERT_GE(colour_plates.size(), 4u);
        long colour_ink = 0; // the input prints in colour
        for (const auto& [name, plate] : colour_plates)
            if (name != "Black")
                colour_ink += std::accumulate(plate.pixels.begin(), plate.pixels.end(), 0L);
        EXPECT_GT(colour_ink, 0) << "the input prints no colour";
        optimize_settings s;
        s.convert_gray = true;
        s.low_res = low_res;
        s.image_res = 72;
        const auto r = optimize_pages(s, core::shared_pdf_engine(), input, {}, {input});
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.warnings.join(" | ").toStdString(), told_outcome(input, r.output).join(" | ").toStdString());
        EXPECT_TRUE(pagetools_test::qpdf_clean(r.output));
        QPDF pdf;
        pdf.processFile(r.output.toStdString().c_str());
        EXPECT_EQ(QPDFPageDocumentHelper(pdf).getAllPages().at(0).getAnnotations().size(),
                  static_cast<std::size_t>(f.annotations));
        const auto plates = plates_of(r.output, work / "out");
        for (const auto& [name, plate] : plates) {
            if (name == "Black")
                continue;
            const auto most = std::max_element(plate.pixels.begin(), plate.pixels.end());
            EXPECT_TRUE(most == plate.pixels.end() || *most == 0) << name << " plate carries ink";
        }
        // The input in grey, as Ghostscript prints it (by the plain formulas, as grey is made).
        const auto grey = prints_of(input, work / "grey", true)[1];
        ASSERT_TRUE(plates.count("Black"));
        engine::raster black = plates.at("Black");
        for (auto& ink : black.pixels)
            ink = static_cast<std::uint8_t>(255 - ink);
        EXPECT_LE(share_differing(grey, black, 24), 0.01) << "the black plate prints the input's grey";
        // MuPDF's grey of the input, from its plates: its own grey render of a page that
        // names a spot colour paints every colour on it far too dark.
        const auto before = grey_of_plates(prints_of(input, work / "in_plates", false)[0]);
        const auto after = prints_of(r.output, work / "out", true);
        EXPECT_EQ(blocks_beyond(before, after[0], 40), 0) << "MuPDF's grey of the output";
        EXPECT_EQ(blocks_beyond(before, after[1], 40), 0) << "Ghostscript's grey of the output";
    }
}

// ---- outlines: no text left, appearances included

// A filled-in form whose fields are split from their widgets: a text field holding
// "abc potato" in Courier and a ticked check box drawn with a ZapfDingbats cross, beside a
// free-text note in Helvetica, none of the fonts embedded; the form may ask for its
// fields' appearances to be made anew.
QByteArray filled_form_pdf(bool needs_appearances)
{
    return build_pdf(
        {{std::string("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R 7 0 R] /DA (/Cour 10 Tf 0 g) "
                      "/DR << /Font << /Cour 9 0 R /ZaDb 10 0 R >> >>") +
          (needs_appearances ? " /NeedAppearances true" : "") + " >> >>"},
         {"<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
         {"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 4 0 R /Resources << >> "
          "/Annots [6 0 R 8 0 R 11 0 R] >>"},
         {"<< >>", "0 0 0 1 k 10 10 20 20 re f"},
         {"<< /FT /Tx /T (name) /V (abc potato) /DA (/Cour 12 Tf 0 g) /Kids [6 0 R] >>"},
         {"<< /Type /Annot /Subtype /Widget /Parent 5 0 R /F 4 /Rect [40 140 240 170] /P 3 0 R /AP << /N 12 0 R >> >>"},
         {"<< /FT /Btn /T (tick) /V /Yes /Kids [8 0 R] >>"},
         {"<< /Type /Annot /Subtype /Widget /Parent 7 0 R /F 4 /AS /Yes /Rect [40 100 60 120] /P 3 0 R "
          "/MK << /CA (8) >> /DA (/ZaDb 0 Tf 0 g) /AP << /N << /Yes 13 0 R /Off 14 0 R >> >> >>"},
         {"<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding >>"},
         {"<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats >>"},
         {"<< /Type /Annot /Subtype /FreeText /F 4 /Rect [100 40 280 80] /DA (/Helv 14 Tf 0 g) /Contents (free note) "
          "/AP << /N 15 0 R >> >>"},
         {"<< /Type /XObject /Subtype /Form /BBox [0 0 200 30] /Resources << /Font << /Cour 9 0 R >> >> >>",
          "/Tx BMC q BT /Cour 12 Tf 0 g 2 10 Td (abc potato) Tj ET Q EMC"},
         {"<< /Type /XObject /Subtype /Form /BBox [0 0 20 20] /Resources << /Font << /ZaDb 10 0 R >> >> >>",
          "q BT /ZaDb 14 Tf 0 g 4 5 Td (8) Tj ET Q"},
         {"<< /Type /XObject /Subtype /Form /BBox [0 0 20 20] >>", "% off"},
         {"<< /Type /XObject /Subtype /Form /BBox [0 0 180 40] /Resources << /Font << /Helv 16 0 R >> >> >>",
          "q BT /Helv 14 Tf 0 g 4 14 Td (free note) Tj ET Q"},
         {"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"}});
}

// The text MuPDF finds on the pages of `file`, annotations included, without blanks.
std::string extracted_text(const QString& file)
{
    const std::string found = file.toStdString() + ".txt";
    EXPECT_EQ(vexa_test::run_command({"mutool", "draw", "-q", "-F", "txt", "-o", found, file.toStdString()}).exit_code,
              0);
    std::string text;
    for (char c : vexa_test::read_file(found))
        if (!std::isspace(static_cast<unsigned char>(c)))
            text += c;
    return text;
}

// Text to outlines draws the text of form fields and annotations as paths too, alone and
// with grey: no font is left for a press to substitute and no text to extract, the fields
// stay fields and the note a note, and the page prints as it did. A form that asks for its
// fields' appearances to be made anew has them made before, and asks no more (a viewer
// would draw them in a font again).
TEST_F(Optimize, OutlinesTurnTheTextOfFieldsAndAnnotationsIntoPaths)
{
    for (const bool needs : {false, true})
        for (const bool grey : {false, true}) {
            const std::string label = std::string(needs ? "needs appearances" : "filled") + (grey ? ", grey" : "");
            SCOPED_TRACE(label);
            const QString input = written(path(QString("form_%1_%2.pdf").arg(int(needs)).arg(int(grey))),
                                          filled_form_pdf(needs));
            ASSERT_TRUE(pagetools_test::qpdf_clean(input));
            ASSERT_EQ(font_count(input), 3);
            ASSERT_NE(extracted_text(input).find("abcpotato"), std::string::npos);
            optimize_settings s;
            s.text_outline = true;
            s.convert_gray = grey;
            const auto r = optimize_pages(s, core::shared_pdf_engine(), input, {}, {input});
            ASSERT_TRUE(r.ok) << r.error.toStdString();
            // The fonts are not embedded: their text is drawn in the fonts that stand for them.
            const QStringList told = told_outcome(input, r.output)
                                     << "Courier is not embedded: its text is drawn in NimbusMonoPS-Regular."
                                     << "ZapfDingbats is not embedded: its text is drawn in D050000L."
                                     << "Helvetica is not embedded: its text is drawn in NimbusSans-Regular.";
            EXPECT_EQ(r.warnings.join(" | ").toStdString(), told.join(" | ").toStdString());
            EXPECT_TRUE(pagetools_test::qpdf_clean(r.output));
            EXPECT_EQ(font_count(r.output), 0) << vexa_test::run_command({"pdffonts", r.output.toStdString()}).output;
            EXPECT_EQ(extracted_text(r.output), "");
            const kept_annotations kept = read_annotations(r.output);
            EXPECT_EQ(kept.fields, 2);
            EXPECT_EQ(kept.widget_names, (QStringList{"name", "tick"}));
            QPDF pdf;
            pdf.processFile(r.output.toStdString().c_str());
            QPDFObjectHandle needed = pdf.getRoot().getKey("/AcroForm").getKey("/NeedAppearances");
            EXPECT_FALSE(needed.isBool() && needed.getBoolValue());
            EXPECT_EQ(QPDFPageDocumentHelper(pdf).getAllPages().at(0).getAnnotations().size(), 3u);
            if (!needs)
                expect_prints_as_input(input, r, grey, false,
                                       path(QString("form_prints_%1").arg(int(grey))).toStdString(), label);
        }
}

// ---- outlines: papers of several pages

// A paper of `pages` letter pages: a bold heading, eighteen lines of 10 point text, two in
// italics and a blue rule on each, set in three fonts; embedded Type 1 fonts (URW's), or the
// standard fonts Times-Roman, Helvetica-Bold and Times-Italic, not embedded.
QByteArray paper_pdf(int pages, bool embedded)
{
    const char* urw[] = {"NimbusRoman-Regular", "NimbusSans-Bold", "NimbusRoman-Italic"};
    const char* standard[] = {"Times-Roman", "Helvetica-Bold", "Times-Italic"};
    const int font_objects = embedded ? 3 : 1;
    const int first_page = 3 + 3 * font_objects;
    std::string kids, fonts;
    for (int p = 0; p < pages; ++p)
        kids += std::to_string(first_page + 2 * p) + " 0 R ";
    std::vector<pdf_object> objects = {
        {"<< /Type /Catalog /Pages 2 0 R >>"},
        {"<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>"},
    };
    for (int f = 0; f < 3; ++f) {
        const int at = 3 + f * font_objects;
        fonts += " /F" + std::to_string(f) + " " + std::to_string(at) + " 0 R";
        if (!embedded) {
            objects.push_back({std::string("<< /Type /Font /Subtype /Type1 /BaseFont /") + standard[f] +
                               " /Encoding /WinAnsiEncoding >>"});
            continue;
        }
        const std::vector<pdf_object> font = vexa_test::embedded_type1_objects(urw[f], at);
        EXPECT_EQ(font.size(), 3u) << urw[f];
        objects.insert(objects.end(), font.begin(), font.end());
    }
    const char* words[] = {"proof", "plate", "ink", "sheet", "margin", "bleed", "trim", "press", "paper", "fold"};
    for (int p = 0; p < pages; ++p) {
        std::string content = "0 0 0.6 rg 72 740 468 2 re f 0 g BT /F1 14 Tf 72 750 Td (Section " +
                              std::to_string(p + 1) + ") Tj ET\n";
        for (int line = 0; line < 18; ++line) {
            std::string text;
            for (int w = 0; w < 11; ++w)
                text += std::string(words[(p * 7 + line * 3 + w * w) % 10]) + " ";
            content += "BT /F" + std::to_string(line % 9 == 8 ? 2 : 0) + " 10 Tf 72 " + std::to_string(720 - 14 * line) +
                       " Td (" + text + ") Tj ET\n";
        }
        objects.push_back({"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font <<" + fonts +
                               " >> >> /Contents " + std::to_string(first_page + 2 * p + 1) + " 0 R >>"});
        objects.push_back({"<< >>", content});
    }
    return build_pdf(objects);
}

// Ghostscript's ink coverage of each page of `file`: cyan, magenta, yellow and black, each
// fill covering what its outline covers (as at a press's resolution: Ghostscript otherwise
// widens fills by a third of a pixel, which at 150 dpi makes text drawn as outlines heavier).
std::vector<std::array<double, 4>> ink_of(const QString& file)
{
    const auto run = vexa_test::run_command({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=inkcov", "-r150",
                                             "-o", "-", "-c", "0 0 .setfilladjust2", "-f", file.toStdString()});
    EXPECT_EQ(run.exit_code, 0) << run.output;
    std::vector<std::array<double, 4>> pages;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
        std::array<double, 4> ink{};
        std::istringstream values(line);
        if (values >> ink[0] >> ink[1] >> ink[2] >> ink[3])
            pages.push_back(ink);
    }
    return pages;
}

// The worst difference, of 255, between the averages of a sixth-of-an-inch block of MuPDF's
// grey renders (36 dpi) of a page of `a` and the same page of `b`, over every page.
double worst_block(const QString& a, const QString& b, const std::filesystem::path& work, int pages)
{
    std::filesystem::create_directories(work);
    double worst = 0;
    for (int page = 1; page <= pages; ++page) {
        std::vector<engine::raster> renders;
        for (const QString& file : {a, b}) {
            const auto out = work / ("p" + std::to_string(renders.size()) + ".pgm");
            EXPECT_EQ(vexa_test::run_command({"mutool", "draw", "-q", "-r", "36", "-c", "gray", "-o", out.string(),
                                              file.toStdString(), std::to_string(page)})
                          .exit_code,
                      0);
            renders.push_back(read_netpbm(out));
        }
        const engine::raster &x = renders[0], &y = renders[1];
        if (x.width != y.width || x.height != y.height || x.pixels.empty())
            return 255;
        for (int by = 0; by < x.height; by += 6)
            for (int bx = 0; bx < x.width; bx += 6) {
                double sum = 0;
                int count = 0;
                for (int py = by; py < std::min(by + 6, x.height); ++py)
                    for (int px = bx; px < std::min(bx + 6, x.width); ++px, ++count)
                        sum += int(x.at(px, py)[0]) - int(y.at(px, py)[0]);
                worst = std::max(worst, std::abs(sum) / count);
            }
    }
    return worst;
}

// A paper of `pages` A4 pages written by the program's own engine: 36 lines of 10 point
// text in an embedded TrueType font (subset, as a CID font) under a bold heading in another.
QByteArray truetype_paper_pdf(const std::filesystem::path& scratch, int pages)
{
    const auto made = scratch / "truetype_paper.pdf";
    {
        engine::pdf_engine pdf;
        EXPECT_TRUE(pdf.create_document(made)) << pdf.last_error();
        for (int p = 0; p < pages; ++p) {
            pdf.append_page();
            pdf.set_page_width(595.28);
            pdf.set_page_height(841.89);
            EXPECT_GE(pdf.set_font("DejaVu Sans", 1, 14), 0) << pdf.last_error();
            pdf.write_text(50, 790, "Section " + std::to_string(p + 1) + ": the plates of the job");
            EXPECT_GE(pdf.set_font("DejaVu Sans", 0, 10), 0) << pdf.last_error();
            for (int line = 0; line < 36; ++line)
                pdf.write_text(50, 760 - line * 14,
                               "Page " + std::to_string(p + 1) + " line " + std::to_string(line) +
                                   ": a line of body text as a brochure has it.");
        }
        EXPECT_TRUE(pdf.close_document()) << pdf.last_error();
    }
    return QByteArray::fromStdString(vexa_test::read_file(made));
}

// Text to outlines converts every page of a paper, set in embedded Type 1 fonts, in
// standard fonts that are not embedded or in the TrueType fonts the program embeds: no font
// is left, each page prints as the input (each sixth-of-an-inch block of its grey render
// within 40 of 255, the same inks) and no page is kept as it was: glyph edges, also where
// Ghostscript hints small glyphs to whole pixels, are no change. A font not embedded is told
// with the font its text is drawn in.
TEST_F(Optimize, OutlinesConvertEveryPageOfAPaper)
{
    enum class set_in { type1, standard, truetype };
    struct paper_case {
        const char* name;
        set_in fonts;
        int font_count;
        QStringList told;
    };
    const paper_case cases[] = {
        {"embedded Type 1", set_in::type1, 3, {}},
        {"standard fonts not embedded",
         set_in::standard,
         3,
         {"Times-Roman is not embedded: its text is drawn in NimbusRoman-Regular.",
          "Helvetica-Bold is not embedded: its text is drawn in NimbusSans-Bold.",
          "Times-Italic is not embedded: its text is drawn in NimbusRoman-Italic."}},
        {"embedded TrueType", set_in::truetype, 2, {}},
    };
    constexpr int pages = 3;
    for (const paper_case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString input = written(path(QString("paper_%1.pdf").arg(int(c.fonts))),
                                      c.fonts == set_in::truetype ? truetype_paper_pdf(path("").toStdString(), pages)
                                                                  : paper_pdf(pages, c.fonts == set_in::type1));
        ASSERT_TRUE(pagetools_test::qpdf_clean(input));
        ASSERT_EQ(font_count(input), c.font_count);
        optimize_settings s;
        s.text_outline = true;
        const auto r = optimize_pages(s, core::shared_pdf_engine(), input, {}, {input});
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.warnings.join(" | ").toStdString(),
                  (told_outcome(input, r.output) + c.told).join(" | ").toStdString());
        EXPECT_TRUE(pagetools_test::qpdf_clean(r.output));
        EXPECT_EQ(font_count(r.output), 0) << vexa_test::run_command({"pdffonts", r.output.toStdString()}).output;
        EXPECT_LE(worst_block(input, r.output, path(QString("paper_blocks_%1").arg(int(c.fonts))).toStdString(), pages),
                  40);
        const auto before = ink_of(input), after = ink_of(r.output);
        ASSERT_EQ(before.size(), static_cast<std::size_t>(pages));
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t page = 0; page < before.size(); ++page) {
            for (int plate = 0; plate < 3; ++plate)
                EXPECT_NEAR(after[page][plate], before[page][plate], 0.002) << "page " << page + 1 << ", plate " << plate;
            EXPECT_GT(before[page][3], 0.01) << "page " << page + 1;
            EXPECT_NEAR(after[page][3], before[page][3], 0.15 * before[page][3]) << "page " << page + 1;
        }
    }
}

// Six letter pages of what Ghostscript's outlines print as the input printed, and of one
// they do not: a large digit alone (400 points, "0", "6" and "9") in an embedded TrueType
// font; a running head made bold by stroking its glyphs (fill and stroke, 0.3 point) over a
// line of outlined text (stroked, a quarter point); two pictures of 80 x 80 pixels under soft masks, drawn
// 3 points wide beside a caption; and a line in a symbolic TrueType font without an
// encoding, whose codes Ghostscript reads through the font's Macintosh table where MuPDF
// reads them as the font's Unicode ("é" comes out "È").
QByteArray true_losses_pdf()
{
    std::vector<pdf_object> objects = {{"<< /Type /Catalog /Pages 2 0 R >>"}, {}};
    const auto add_font = [&](const std::vector<pdf_object>& font) {
        EXPECT_EQ(font.size(), 3u);
        const std::string ref = std::to_string(objects.size() + 1) + " 0 R";
        objects.insert(objects.end(), font.begin(), font.end());
        return ref;
    };
    const std::string sans = add_font(vexa_test::embedded_truetype_objects("LiberationSans-Regular", 3));
    const std::string symbolic =
        add_font(vexa_test::embedded_truetype_objects("LiberationSans-Regular", static_cast<int>(objects.size()) + 1, 4, ""));
    const std::string bold = add_font(vexa_test::embedded_type1_objects("NimbusSans-Bold", static_cast<int>(objects.size()) + 1));
    const std::string roman =
        add_font(vexa_test::embedded_type1_objects("NimbusRoman-Regular", static_cast<int>(objects.size()) + 1));
    std::string picture, mask;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x) {
            picture += {static_cast<char>(x * 37 % 256), static_cast<char>(y * 91 % 256), static_cast<char>(x * y % 256)};
            mask += static_cast<char>((x - 40) * (x - 40) + (y - 40) * (y - 40) < 1600 ? 255 : 0);
        }
    const std::string mask_ref = std::to_string(objects.size() + 1) + " 0 R";
    objects.push_back({"<< /Type /XObject /Subtype /Image /Width 80 /Height 80 /ColorSpace /DeviceGray "
                       "/BitsPerComponent 8 /Filter /FlateDecode >>",
                       engine::zlib_codec::compress(mask).data});
    const std::string picture_ref = std::to_string(objects.size() + 1) + " 0 R";
    objects.push_back({"<< /Type /XObject /Subtype /Image /Width 80 /Height 80 /ColorSpace /DeviceRGB "
                       "/BitsPerComponent 8 /Filter /FlateDecode /SMask " +
                           mask_ref + " >>",
                       engine::zlib_codec::compress(picture).data});
    const struct {
        std::string resources, content;
    } pages[] = {
        {"/Font << /Sans " + sans + " >>", "BT /Sans 400 Tf 100 200 Td (0) Tj ET"},
        {"/Font << /Sans " + sans + " >>", "BT /Sans 400 Tf 102.22 201.38 Td (6) Tj ET"},
        {"/Font << /Sans " + sans + " >>", "BT /Sans 400 Tf 103.33 202.07 Td (9) Tj ET"},
        {"/Font << /Bold " + bold + " /Roman " + roman + " >>",
         "BT /Bold 8 Tf 2 Tr 0.3 w 60.3 750.2 Td (16:24 Page 13) Tj ET "
         "BT /Roman 10 Tf 1 Tr 0.25 w 60.3 700.2 Td (Proceedings of the conference on the press) Tj ET"},
        {"/Font << /Roman " + roman + " >> /XObject << /Im " + picture_ref + " >>",
         "q 3 0 0 3 100.3 500.2 cm /Im Do Q q 3 0 0 3 300.17 500.71 cm /Im Do Q "
         "BT /Roman 9 Tf 110 500 Td (Figure 3: the plates) Tj ET"},
        {"/Font << /Symbolic " + symbolic + " >>", "BT /Symbolic 36 Tf 72 700 Td (Caf\xe9 \xe0 la cr\xe8me) Tj ET"},
    };
    std::string kids;
    for (const auto& page : pages) {
        kids += std::to_string(objects.size() + 1) + " 0 R ";
        objects.push_back({"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << " + page.resources +
                           " >> /Contents " + std::to_string(objects.size() + 2) + " 0 R >>"});
        objects.push_back({"<< >>", page.content});
    }
    objects[1].dict = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(std::size(pages)) + " >>";
    return build_pdf(objects);
}

// Text to outlines keeps a page only where Ghostscript's outlines print otherwise: a large
// glyph's edges drawn a fraction of a percent of its size away from the font's, glyphs
// stroked as paths rather than as MuPDF strokes a font's glyphs, and small pictures are no
// change, and those pages are converted (each sixth-of-an-inch block of their grey render
// within 40 of 255); the page whose glyphs came out other glyphs is kept, with its font, and
// told.
TEST_F(Optimize, OutlinesKeepAPageOnlyWhereGhostscriptPrintsOtherwise)
{
    const QString input = written(path("losses.pdf"), true_losses_pdf());
    ASSERT_TRUE(pagetools_test::qpdf_clean(input));
    ASSERT_EQ(font_count(input), 4);
    optimize_settings s;
    s.text_outline = true;
    const auto r = optimize_pages(s, core::shared_pdf_engine(), input, {}, {input});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.warnings.join(" | ").toStdString(),
              (told_outcome(input, r.output) +
               QStringList{"Page 6 is kept as the input has it: optimised by Ghostscript, it would print otherwise "
                           "(text missing or moved)."})
                  .join(" | ")
                  .toStdString());
    EXPECT_TRUE(pagetools_test::qpdf_clean(r.output));
    EXPECT_EQ(font_count(r.output), 1) << vexa_test::run_command({"pdffonts", r.output.toStdString()}).output;
    EXPECT_LE(worst_block(input, r.output, path("losses_blocks").toStdString(), 5), 40);
}

// An appearance too large to be drawn on a page of its own (a box of two million points,
// fitted to its annotation's rectangle) is left as it is and told, with what it keeps; grey
// alone, which needs no such drawing, makes it grey where it is.
TEST_F(Optimize, AnAppearanceTooLargeToConvertIsTold)
{
    const QByteArray pdf = one_page(
        "0 0 0 1 k 10 10 20 20 re f", "<< >>",
        {{"<< /Type /Annot /Subtype /Square /F 4 /Rect [20 100 180 160] /AP << /N 6 0 R >> >>"},
         {"<< /Type /XObject /Subtype /Form /BBox [0 0 2000000 750000] /Resources << /Font << /F1 7 0 R >> >> >>",
          "1 0 0 rg 0 0 2000000 750000 re f BT /F1 300000 Tf 0 g 100000 200000 Td (big) Tj ET"},
         {"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"}},
        "", " /Annots [5 0 R]");
    const struct {
        const char* name;
        bool grey, outlines;
        const char* kept;
    } cases[] = {
        {"grey", true, false, nullptr},
        {"outlines", false, true, "text"},
        {"both", true, true, "colours and text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString input = written(path(QString("large_%1.pdf").arg(c.name)), pdf);
        ASSERT_TRUE(pagetools_test::qpdf_clean(input));
        optimize_settings s;
        s.convert_gray = c.grey;
        s.text_outline = c.outlines;
        const auto r = optimize_pages(s, core::shared_pdf_engine(), input, {}, {input});
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_TRUE(pagetools_test::qpdf_clean(r.output));
        if (!c.kept) {
            EXPECT_FALSE(r.warnings.join(" ").contains("too large")) << r.warnings.join(" | ").toStdString();
            QPDF out;
            out.processFile(r.output.toStdString().c_str());
            auto annotations = QPDFPageDocumentHelper(out).getAllPages().at(0).getAnnotations();
            ASSERT_EQ(annotations.size(), 1u);
            const auto drawn = annotations[0].getAppearanceStream("/N").getStreamData(qpdf_dl_all);
            const std::string text(reinterpret_cast<const char*>(drawn->getBuffer()), drawn->getSize());
            EXPECT_EQ(text.find(" rg"), std::string::npos) << text;
            EXPECT_NE(text.find("0.3 g"), std::string::npos) << text;
            continue;
        }
        EXPECT_TRUE(r.warnings.contains(
            QString("Page 1: the appearance of an annotation is too large to be converted and keeps its %1.")
                .arg(c.kept)))
            << r.warnings.join(" | ").toStdString();
    }
}

// An output that comes out larger than its input is told, with the file's name and both
// sizes: a field drawn into its page by Flatten (KB), a page only tidied (bytes).
TEST_F(Optimize, AnOutputLargerThanItsInputIsTold)
{
    struct case_ {
        const char* name;
        QByteArray pdf;
        void (*tick)(optimize_settings&);
        const char* unit;
    };
    const case_ cases[] = {
        {"field", field_without_appearance_pdf(false), [](optimize_settings& s) { s.flatten = true; }, " KB"},
        {"one_page", one_page("0 0 1 rg 10 10 30 30 re f", "<< >>", {}), [](optimize_settings&) {}, " bytes"},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        const QString input = written(path(QString::fromLatin1(c.name) + ".pdf"), c.pdf);
        optimize_settings s;
        c.tick(s);
        const auto r = optimize_pages(s, core::shared_pdf_engine(), input, {}, {input});
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        ASSERT_GT(QFileInfo(r.output).size(), QFileInfo(input).size());
        EXPECT_EQ(r.warnings, told_outcome(input, r.output));
        EXPECT_TRUE(r.warnings.value(1).contains(c.unit)) << r.warnings.join(" | ").toStdString();
    }
}

// Whatever the options, each input is written anew beside itself, bigger or not, and
// only that is told, and whether it came out larger.
TEST_F(Optimize, EveryInputIsWrittenOutWhetherOrNotItGetsSmaller)
{
    const QString input = pagetools_test::make_pdf(path("small.pdf"), 1);
    const auto none = [](optimize_settings&) {};
    const auto low = [](optimize_settings& s) { s.low_res = true; };
    const auto grey = [](optimize_settings& s) { s.low_res = true, s.convert_gray = true; };
    for (void (*tick)(optimize_settings&) : {+none, +low, +grey}) {
        QFile::remove(path("small_Optimized.pdf"));
        optimize_settings s;
        tick(s);
        const auto r = optimize_pages(s, core::shared_pdf_engine(), input, {}, {input});
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.output, path("small_Optimized.pdf"));
        EXPECT_TRUE(QFileInfo::exists(path("small_Optimized.pdf")));
        EXPECT_EQ(r.warnings, told_outcome(input, r.output));
    }
}

// A cancel before Ghostscript starts, or while it works: nothing is written and no
// temporary file is left.
TEST_F(Optimize, ACancelledRunWritesNothing)
{
    const QString input = press_fixture(path("press.pdf"));
    optimize_settings s;
    s.convert_gray = true;
    for (const int at : {1, 2}) {
        SCOPED_TRACE(at == 1 ? "before Ghostscript" : "while Ghostscript works");
        int polls = 0;
        toolkit::reporter report;
        report.cancel_check = [&] { return ++polls >= at; };
        const auto r = optimize_pages(s, core::shared_pdf_engine(), input, report, {input});
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.cancelled);
        EXPECT_GE(polls, at);
        EXPECT_FALSE(QFileInfo::exists(path("press_Optimized.pdf")));
        EXPECT_EQ(QDir(path("")).entryList({"*.tmp", ".*"}, QDir::Files | QDir::Hidden), QStringList{});
    }
}

TEST_F(Optimize, TheWindowToldEachFileAndGoesOnAfterAFailure)
{
    auto* w = open<optimize_pdf>();
    EXPECT_EQ(ui::check_layout(*w).join('\n'), "");
    EXPECT_EQ(w->frame()->windowTitle(), "Optimize PDF");
    EXPECT_EQ(w->image_res()->text(), "72");
    EXPECT_EQ(w->jpeg_quality()->text(), "90");
    EXPECT_FALSE(w->low_res()->value());
    EXPECT_EQ(w->flatten()->text(), "Flatten Annots && Forms") << "shown with one &";
    w->low_res()->set_value(true);
    w->image_res()->set_text("150");
    w->low_res()->set_value(false);
    EXPECT_EQ(w->image_res()->text(), "");
    EXPECT_EQ(w->jpeg_quality()->text(), "90");
    EXPECT_FALSE(w->image_res()->isEnabled());
    w->low_res()->set_value(true);
    EXPECT_EQ(w->image_res()->text(), "72");
    vexa_test::save_screenshot(w->frame(), "optimize_pdf_window");

    const QString a = press_fixture(path("a.pdf"));
    pagetools_test::make_broken(path("broken.pdf"));
    const QString c = press_fixture(path("c.pdf"));
    w->convert_gray()->set_value(true);
    w->action_button_DropObject({a, path("broken.pdf"), c});
    const QStringList told = answers.messages();
    ASSERT_EQ(told.size(), 3) << told.join(" | ").toStdString();
    EXPECT_EQ(told[0], "a.pdf optimized and saved as a_Optimized.pdf");
    EXPECT_TRUE(told[1].startsWith("Unable to Optimize broken.pdf")) << told[1].toStdString();
    EXPECT_EQ(told[2], "c.pdf optimized and saved as c_Optimized.pdf");
    EXPECT_TRUE(QFileInfo::exists(path("c_Optimized.pdf")));
    // By hand too each output takes its input's place; the failed file keeps its own.
    EXPECT_EQ(core::input_files, (QStringList{path("a_Optimized.pdf"), path("broken.pdf"), path("c_Optimized.pdf")}));
    EXPECT_EQ(w->cfn, 2) << "the place of the last file taken";
    EXPECT_EQ(pagetools_test::help_title(w, "help_optimize_pdf"), "OPTIMIZE PDF - Help");
}

// By hand, an output that came out larger than its input is told after the file's outcome.
TEST_F(Optimize, TheWindowTellsAnOutputLargerThanItsInput)
{
    auto* w = open<optimize_pdf>();
    const QString input = written(path("field.pdf"), field_without_appearance_pdf(false));
    w->flatten()->set_value(true);
    w->action_button_DropObject({input});
    const QStringList told = answers.messages();
    ASSERT_EQ(told.size(), 2) << told.join(" | ").toStdString();
    EXPECT_EQ(told, told_outcome(input, path("field_Optimized.pdf")));
}

// While a step is recorded the file field keeps what the last file left in it: the name
// of a file that could be opened (written or not), nothing for one that could not.
TEST_F(Optimize, TheFileFieldNamesOnlyAFileThatOpened)
{
    const QString a = pagetools_test::make_pdf(path("a.pdf"), 1, {});
    pagetools_test::make_broken(path("broken.pdf"));
    QFile empty(path("empty.pdf"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.write(build_pdf({{"<< /Type /Catalog /Pages 2 0 R >>"}, {"<< /Type /Pages /Kids [] /Count 0 >>"}}));
    empty.close();
    const struct {
        const char* last;
        const char* field;
    } cases[] = {
        {"a.pdf", "a.pdf"},
        {"empty.pdf", "empty.pdf"},
        {"broken.pdf", ""},
        {"missing.pdf", ""},
    };
    core::script_file_out = core::text_file_stream::open_write(path("rec.sts"));
    core::script_mode = "n";
    auto* w = open<optimize_pdf>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.last);
        w->action_button_DropObject({a, path(c.last)});
        EXPECT_EQ(w->pdf_file()->text().toStdString(), c.field);
    }
    w->close();
    flush();
    ASSERT_TRUE(core::script_file_out->close());
    core::script_file_out.reset();
}

// With "View Imposed PDF" on, the run ends by opening the output the last file was to
// get, when that file exists: a last file refused after its output was named (here its
// output's name is taken by a folder, or it has no pages while an older output of its
// name lies beside it) views no earlier file's output; one that could not be opened at
// all names no output, and the one before it is viewed.
TEST_F(Optimize, TheViewIsOfTheOutputTheLastFileWasToGet)
{
    const QString a = press_fixture(path("a.pdf"));
    pagetools_test::make_broken(path("broken.pdf"));
    press_fixture(path("d.pdf"));
    ASSERT_TRUE(QDir(path("")).mkdir("d_Optimized.pdf"));
    QFile empty(path("empty.pdf"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.write(build_pdf({{"<< /Type /Catalog /Pages 2 0 R >>"}, {"<< /Type /Pages /Kids [] /Count 0 >>"}}));
    empty.close();
    ASSERT_TRUE(QFile::copy(a, path("empty_Optimized.pdf")));
    const struct {
        const char* last;
        QStringList viewed;
    } cases[] = {
        {"d.pdf", {}},
        {"empty.pdf", {path("empty_Optimized.pdf")}},
        {"broken.pdf", {path("a_Optimized.pdf")}},
        {"missing.pdf", {path("a_Optimized.pdf")}},
    };
    auto* w = open<optimize_pdf>();
    core::view_imposed = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.last);
        const qsizetype viewed = answers.texts("viewer").size(), told = answers.messages().size();
        w->action_button_DropObject({a, path(c.last)});
        EXPECT_EQ(answers.texts("viewer").mid(viewed), c.viewed);
        const QStringList now = answers.messages().mid(told);
        ASSERT_EQ(now.size(), 2) << now.join(" | ").toStdString();
        EXPECT_TRUE(now[1].startsWith(QString("Unable to Optimize ") + c.last)) << now[1].toStdString();
    }
    core::view_imposed = false;
}

TEST_F(Optimize, TheStepIsRecordedAndReplaysLowResolutionFirst)
{
    const QString a = press_fixture(path("a.pdf"));
    core::script_file_out = core::text_file_stream::open_write(path("rec.sts"));
    core::script_mode = "n";
    {
        auto* w = open<optimize_pdf>();
        w->flatten()->set_value(true);
        w->low_res()->set_value(true);
        w->image_res()->set_text("150");
        w->jpeg_quality()->set_text("80");
        answers.open_answers.push_back({a});
        w->action_button()->push();
        EXPECT_EQ(answers.messages(), QStringList{"a.pdf optimized and saved as a_Optimized.pdf"});
        EXPECT_EQ(core::input_files, QStringList{path("a_Optimized.pdf")});
        w->close();
        flush();
    }
    ASSERT_TRUE(core::script_file_out->close());
    core::script_file_out.reset();
    EXPECT_EQ(vexa_test::read_file(path("rec.sts").toStdString()),
              "optimize_pdf\r\nflatten~1|convert_gray~0|text_outline~0|low_res~1|image_res~150|jpeg_quality~80|\r\n");

    const QString b = press_fixture(path("b.pdf"));
    replay("flatten~0|convert_gray~0|text_outline~0|low_res~1|image_res~100|jpeg_quality~70|");
    core::input_files = {b};
    ui::timer::time_scale = 0.1;
    QPointer<optimize_pdf> w = open<optimize_pdf>();
    EXPECT_EQ(w->image_res()->text(), "100");
    EXPECT_EQ(w->jpeg_quality()->text(), "70");
    ASSERT_TRUE(wait_until([&] { return w.isNull() || w->is_closed(); }));
    EXPECT_EQ(core::input_files, QStringList{path("b_Optimized.pdf")});
    EXPECT_EQ(answers.messages().size(), 1) << "nothing told during a replay";
    EXPECT_NEAR(read_structure(path("b_Optimized.pdf")).image_width, 200, 4);
}

// In a replay OK does nothing without files; paused, it relabels the button, and the press
// optimises the handed-over files without a dialog and closes the window.
TEST_F(Optimize, APausedReplayRunsOnTheHandedOverFiles)
{
    const QString a = pagetools_test::make_pdf(path("a.pdf"), 1, {});
    replay("flatten~0|convert_gray~0|text_outline~0|low_res~0|image_res~72|jpeg_quality~90|");
    core::input_files.clear();
    QPointer<optimize_pdf> idle = open<optimize_pdf>();
    idle->script_button_Action();
    ASSERT_FALSE(idle.isNull());
    EXPECT_FALSE(idle->is_closed()) << "no files: the window stays open";
    idle->close();
    flush();

    replay("flatten~0|convert_gray~0|text_outline~0|low_res~0|image_res~72|jpeg_quality~90|");
    core::input_files = {a};
    core::wait_flag = true;
    QPointer<optimize_pdf> w = open<optimize_pdf>();
    w->script_button_Action();
    EXPECT_EQ(w->action_button()->text(), "RESUME");
    EXPECT_FALSE(QFileInfo::exists(path("a_Optimized.pdf")));
    w->action_button()->push();
    EXPECT_TRUE(answers.calls().empty()) << "no dialog, no message";
    EXPECT_TRUE(QFileInfo::exists(path("a_Optimized.pdf")));
    EXPECT_EQ(core::input_files, QStringList{path("a_Optimized.pdf")});
    EXPECT_FALSE(core::wait_flag);
    EXPECT_TRUE(w.isNull() || w->is_closed());
}

// Every control of the form is reached through a member of its own name; a new window's
// file place is 0.
TEST_F(Optimize, EveryControlHasAMemberOfItsName)
{
    auto* w = open<optimize_pdf>();
    EXPECT_EQ(w->cfn, 0);
    const std::vector<std::pair<const char*, QWidget*>> controls = {
        {"TabPanel1", w->TabPanel1()},       {"action_button", w->action_button()},
        {"progress", w->progress()},         {"pdf_file", w->pdf_file()},
        {"Label1", w->Label1()},             {"Label11", w->Label11()},
        {"convert_gray", w->convert_gray()}, {"text_outline", w->text_outline()},
        {"low_res", w->low_res()},           {"Label12", w->Label12()},
        {"image_res", w->image_res()},       {"Label13", w->Label13()},
        {"Label14", w->Label14()},           {"jpeg_quality", w->jpeg_quality()},
        {"Label15", w->Label15()},           {"flatten", w->flatten()},
        {"help_button", w->help_button()},   {"copyright_label", w->copyright_label()},
        {"script_button", w->script_button()}};
    pagetools_test::expect_members_named(controls);
    EXPECT_NE(w->Timer1(), nullptr);
    EXPECT_EQ(w->Label12()->text(), "Resolution");
    EXPECT_EQ(w->Label15()->text(), "%");
}

TEST_F(Optimize, TheStartButtonAndTheScriptWordOpenIt)
{
    expect_start_button_and_script_word_open<optimize_pdf>(register_optimize_pdf_tool, "optimize_pdf");
}

} // namespace

// The drop note stands at the form's place under the action button, two pixels wider on
// either side than the button's 396: what the sentence's ink needs at 11 points. One pixel
// narrower on either side, about the same centre, it would be cut.
TEST_F(Optimize, TheDropNoteIsWidenedOnlyByWhatItsSentenceNeeds)
{
    auto* w = open<optimize_pdf>();
    ui::control* note = w->find("Label11");
    ASSERT_NE(note, nullptr);
    const ui::control_record& r = note->record();
    EXPECT_EQ(QRect(r.left, r.top, r.width, r.height), QRect(250, 453, 400, 20));
    auto note_problems = [&] {
        QStringList mine;
        for (const QString& line : ui::check_captions(*w))
            if (line.startsWith(ui::describe_control(*note)))
                mine << line;
        return mine.join('\n').toStdString();
    };
    EXPECT_EQ(note_problems(), "");
    QWidget* widget = note->widget();
    const QRect at = widget->geometry();
    widget->setGeometry(at.adjusted(1, 0, -1, 0));
    EXPECT_NE(note_problems(), "");
    widget->setGeometry(at);
    w->close();
}
