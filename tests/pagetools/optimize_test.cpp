// The OPTIMIZE PDF tool: what each option does to a real file (through Ghostscript), what
// the output keeps for the press, the file that would not get smaller, failures that let
// the run go on, and the window's switch, record and replay.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <cmath>
#include <set>
#include <sstream>

#include "common/screenshots.h"
#include "common/test_support.h"
#include "core/program_state.h"
#include "engine/picture.h"
#include "engine/render.h"
#include "pagetools/optimize/optimize_window.h"
#include "page_tool_fixtures.h"

namespace {

using namespace pagetools;

// A PDF from numbered objects (1 is the catalogue); streams are given as dictionaries and
// data, the Length filled in.
struct pdf_object {
    std::string dict;
    std::string stream{}; // with a stream when not empty
};

QByteArray build_pdf(const std::vector<pdf_object>& objects)
{
    std::string out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n";
        if (objects[i].stream.empty()) {
            out += objects[i].dict + "\nendobj\n";
        } else {
            std::string dict = objects[i].dict;
            dict.insert(dict.rfind(">>"), " /Length " + std::to_string(objects[i].stream.size()) + " ");
            out += dict + "\nstream\n" + objects[i].stream + "\nendstream\nendobj\n";
        }
    }
    const std::size_t xref = out.size();
    out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t offset : offsets) {
        char line[21];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return QByteArray::fromStdString(out);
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
    const auto result = vexa_test::run_command({"pdffonts", file.toStdString()});
    std::istringstream lines(result.output);
    std::string line;
    int count = 0;
    bool table = false;
    while (std::getline(lines, line)) {
        if (table && !line.empty())
            ++count;
        table = table || line.rfind("---", 0) == 0;
    }
    return count;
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
    const auto r = write_optimized(s, core::shared_pdf_engine(), input, {}, {input});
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
        const auto r = write_optimized(s, core::shared_pdf_engine(), input, {}, {input});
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
    const auto r = write_optimized(s, core::shared_pdf_engine(), input, {}, {input});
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

TEST_F(Optimize, AFileThatWouldNotGetSmallerIsLeftAsItWas)
{
    const QString input = pagetools_test::make_pdf(path("small.pdf"), 1);
    optimize_settings s;
    s.low_res = true;
    const auto r = write_optimized(s, core::shared_pdf_engine(), input, {}, {input});
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.output, input) << "the next step gets the file as it was";
    EXPECT_FALSE(QFileInfo::exists(path("small_Optimized.pdf")));
    ASSERT_EQ(r.warnings.size(), 1);
    EXPECT_TRUE(r.warnings[0].startsWith("small.pdf is left as it was: optimized it would be "))
        << r.warnings[0].toStdString();

    // Grey is wanted whatever it costs.
    s.convert_gray = true;
    const auto grey = write_optimized(s, core::shared_pdf_engine(), input, {}, {input});
    EXPECT_TRUE(grey.ok);
    EXPECT_EQ(grey.output, path("small_Optimized.pdf"));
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
        const auto r = write_optimized(s, core::shared_pdf_engine(), input, report, {input});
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
    EXPECT_EQ(pagetools_test::help_title(w, "help_optimize_pdf"), "OPTIMIZE PDF - Help");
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

TEST_F(Optimize, TheStartButtonAndTheScriptWordOpenIt)
{
    expect_start_button_and_script_word_open<optimize_pdf>(register_optimize_pdf_tool, "optimize_pdf");
}

} // namespace
