// Templates: the box rule, raw content copy, exact stretch, rotation and lifetimes.
#include "common/test_support.h"
#include "engine/pdf_engine.h"
#include "engine_fixtures.h"

#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <zlib.h>

#include <thread>

namespace {

using engine::rect;
using engine_test::page_spec;

constexpr double a3_w = 841.89, a3_h = 1190.55;

// The form XObjects placed on an output page, read back with qpdf.
std::vector<QPDFObjectHandle> placed_forms(QPDF& pdf, int page)
{
    std::vector<QPDFObjectHandle> forms;
    auto pages = QPDFPageDocumentHelper(pdf).getAllPages();
    for (auto& [name, obj] : pages.at(page - 1).getFormXObjects())
        forms.push_back(obj);
    return forms;
}

page_spec boxes(rect media, std::optional<rect> crop = {}, std::optional<rect> trim = {})
{
    page_spec p;
    p.media = media;
    p.crop = crop;
    p.trim = trim;
    return p;
}

struct box_case {
    const char* name;
    page_spec page;
    rect expected;
};

TEST(EngineTemplate, BoxIsCropBoxElseMediaBoxNeverTrimBox)
{
    const rect media{0, 0, 600, 800};
    const std::vector<box_case> cases = {
        {"crop box", boxes(media, rect{20, 30, 580, 770}, rect{40, 50, 560, 750}), {20, 30, 580, 770}},
        {"no crop box", boxes(media, std::nullopt, rect{40, 50, 560, 750}), {0, 0, 600, 800}},
        {"crop box under 1 pt wide", boxes(media, rect{10, 10, 10.5, 700}), {0, 0, 600, 800}},
        {"media box off origin", boxes(rect{-50, -60, 550, 740}), {-50, -60, 550, 740}},
        // A viewer shows only where the crop box and the media box meet.
        {"crop box past the media box", boxes(media, rect{-20, 30, 650, 900}), {0, 30, 600, 800}},
        {"crop box beside the media box", boxes(media, rect{700, 0, 900, 800}), {0, 0, 600, 800}},
        {"crop box above the media box", boxes(media, rect{0, 900, 600, 1000}), {0, 0, 600, 800}},
    };
    vexa_test::temp_dir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto in = engine_test::make_pdf(dir / "in.pdf", {c.page});
        engine::pdf_engine pdf;
        ASSERT_GE(pdf.open_import_file(in), 0) << pdf.last_error();
        ASSERT_TRUE(pdf.create_document(dir / "out.pdf"));
        if (c.page.crop && c.page.crop->width() >= 1) { // the crop box as the layouts measure it
            const auto crop = pdf.in_box(1, engine::box_kind::crop);
            ASSERT_TRUE(crop);
            EXPECT_EQ(crop->width() >= 1 ? crop->width() : media.width(), c.expected.width());
        }
        const int t = pdf.import_page(1);
        ASSERT_GE(t, 0) << pdf.last_error();
        EXPECT_DOUBLE_EQ(pdf.template_width(t), c.expected.width());
        EXPECT_DOUBLE_EQ(pdf.template_height(t), c.expected.height());
        pdf.append_page();
        pdf.place_template(t, 0, 0, pdf.template_width(t), pdf.template_height(t));
        ASSERT_TRUE(pdf.close_document()) << pdf.last_error();

        QPDF out;
        out.processFile((dir / "out.pdf").string().c_str());
        auto forms = placed_forms(out, 1);
        ASSERT_EQ(forms.size(), 1u);
        auto bbox = forms[0].getDict().getKey("/BBox").getArrayAsRectangle();
        EXPECT_DOUBLE_EQ(bbox.llx, c.expected.left);
        EXPECT_DOUBLE_EQ(bbox.lly, c.expected.bottom);
        EXPECT_DOUBLE_EQ(bbox.urx, c.expected.right);
        EXPECT_DOUBLE_EQ(bbox.ury, c.expected.top);
    }
}

TEST(EngineTemplate, SingleContentStreamIsCopiedStillCompressed)
{
    vexa_test::temp_dir dir;
    auto in = engine_test::make_pdf(dir / "in.pdf", {page_spec{}});
    engine::pdf_engine pdf;
    ASSERT_GE(pdf.open_import_file(in), 0);
    ASSERT_TRUE(pdf.create_document(dir / "out.pdf"));
    pdf.append_page();
    pdf.place_template(pdf.import_page(1), 0, 0, 595.28, 841.89);
    ASSERT_TRUE(pdf.close_document()) << pdf.last_error();

    QPDF src, out;
    src.processFile(in.string().c_str());
    out.processFile((dir / "out.pdf").string().c_str());
    auto original = QPDFPageDocumentHelper(src).getAllPages()[0].getObjectHandle().getKey("/Contents");
    ASSERT_TRUE(original.getDict().getKey("/Filter").isNameAndEquals("/FlateDecode"));
    auto forms = placed_forms(out, 1);
    ASSERT_EQ(forms.size(), 1u);
    EXPECT_TRUE(forms[0].getDict().getKey("/Filter").isNameAndEquals("/FlateDecode"));
    auto a = original.getRawStreamData();
    auto b = forms[0].getRawStreamData();
    ASSERT_EQ(a->getSize(), b->getSize());
    EXPECT_EQ(std::string(reinterpret_cast<char*>(a->getBuffer()), a->getSize()),
              std::string(reinterpret_cast<char*>(b->getBuffer()), b->getSize()));
}

TEST(EngineTemplate, ResourcesOfAPlacedPageAreNotRecompressed)
{
    vexa_test::temp_dir dir;
    // An image compressed at zlib level 1: recompressing it would change its bytes.
    std::string pixels;
    for (int i = 0; i < 64 * 64; ++i)
        pixels += static_cast<char>((i * 7) % 251);
    uLongf size = compressBound(pixels.size());
    std::string packed(size, '\0');
    ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(pixels.data()),
                        pixels.size(), 1),
              Z_OK);
    packed.resize(size);
    {
        QPDF src;
        src.emptyPDF();
        QPDFObjectHandle image = QPDFObjectHandle::newStream(&src);
        image.replaceStreamData(packed, QPDFObjectHandle::newName("/FlateDecode"), QPDFObjectHandle::newNull());
        image.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
        image.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
        image.getDict().replaceKey("/Width", QPDFObjectHandle::newInteger(64));
        image.getDict().replaceKey("/Height", QPDFObjectHandle::newInteger(64));
        image.getDict().replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceGray"));
        image.getDict().replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
        QPDFObjectHandle page =
            QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 100 100] /Resources << /XObject << >> >> >>");
        page.getKey("/Resources").getKey("/XObject").replaceKey("/Im1", image);
        page.replaceKey("/Contents", QPDFObjectHandle::newStream(&src, "q 100 0 0 100 0 0 cm /Im1 Do Q"));
        src.addPage(src.makeIndirectObject(page), false);
        const std::string name = (dir / "in.pdf").string();
        QPDFWriter w(src, name.c_str());
        w.setCompressStreams(true);
        w.write();
    }
    engine::pdf_engine pdf;
    ASSERT_GE(pdf.open_import_file(dir / "in.pdf"), 0);
    ASSERT_TRUE(pdf.create_document(dir / "out.pdf"));
    pdf.append_page();
    pdf.place_template(pdf.import_page(1), 0, 0, 200, 200);
    ASSERT_TRUE(pdf.close_document()) << pdf.last_error();
    QPDF out;
    out.processFile((dir / "out.pdf").string().c_str());
    auto forms = placed_forms(out, 1);
    ASSERT_EQ(forms.size(), 1u);
    auto image = forms[0].getDict().getKey("/Resources").getKey("/XObject").getKey("/Im1");
    auto raw = image.getRawStreamData();
    EXPECT_EQ(std::string(reinterpret_cast<char*>(raw->getBuffer()), raw->getSize()), packed);
}

TEST(EngineTemplate, PageWithSeveralContentStreamsImportsWhole)
{
    vexa_test::temp_dir dir;
    page_spec p;
    p.media = {0, 0, 200, 200};
    // Split between tokens, as PDF allows: the operands in one stream, the operator in the next.
    p.contents = {"1 0 0 rg 10 10", "50 50 re", "f 0 0 1 rg 140 140 50 50 re f"};
    auto in = engine_test::make_pdf(dir / "in.pdf", {p});
    engine::pdf_engine pdf;
    ASSERT_GE(pdf.open_import_file(in), 0);
    ASSERT_TRUE(pdf.create_document(dir / "out.pdf"));
    pdf.append_page();
    pdf.set_page_width(200);
    pdf.set_page_height(200);
    ASSERT_TRUE(pdf.place_template(pdf.import_page(1), 0, 0, 200, 200));
    ASSERT_TRUE(pdf.close_document()) << pdf.last_error();
    EXPECT_TRUE(engine_test::qpdf_check(dir / "out.pdf").ok);
    auto img = engine_test::render(dir / "out.pdf", 1, 72);
    EXPECT_TRUE(engine_test::is_red(img.at(35, 35)));
    EXPECT_TRUE(engine_test::is_blue(img.at(165, 165)));
    EXPECT_TRUE(engine_test::is_white(img.at(100, 100)));
}

// Four cells of an A3 sheet: plain stretch, rotate_template 90, the crop box, and a turned
// coordinate system; every marker must land where a viewer would show it.
TEST(EngineTemplate, PlacementStretchesExactlyAndRotatesClockwise)
{
    vexa_test::temp_dir dir;
    page_spec a4;
    page_spec cropped;
    cropped.media = {0, 0, 612, 792};
    cropped.crop = rect{20, 20, 592, 772};
    cropped.trim = rect{40, 40, 572, 752};
    auto in = engine_test::make_pdf(dir / "in.pdf", {a4, cropped});
    engine::pdf_engine pdf;
    ASSERT_GE(pdf.open_import_file(in), 0);
    ASSERT_TRUE(pdf.create_document(dir / "out.pdf"));
    pdf.append_page();
    pdf.set_page_width(a3_w);
    pdf.set_page_height(a3_h);
    const double cw = a3_w / 2, ch = a3_h / 2;
    const int t1 = pdf.import_page(1);
    // Bottom-left: stretched non-uniformly into a cell 300 x 200.
    ASSERT_TRUE(pdf.place_template(t1, 10, 10, 300, 200));
    // Bottom-right: turned 90 clockwise; width and height swap.
    const int r90 = pdf.rotate_template(t1, 90);
    ASSERT_GE(r90, 0);
    EXPECT_DOUBLE_EQ(pdf.template_width(r90), pdf.template_height(t1));
    EXPECT_DOUBLE_EQ(pdf.template_height(r90), pdf.template_width(t1));
    ASSERT_TRUE(pdf.place_template(r90, cw, 0, cw, ch));
    // Top-left: the crop box fills the cell (the trim box does not).
    ASSERT_TRUE(pdf.place_template(pdf.import_page(2), 0, ch, cw, ch));
    // Top-right: rotate(90) about a moved origin, then place.
    pdf.save_state();
    pdf.rotate(90, a3_w, ch);
    ASSERT_TRUE(pdf.place_template(t1, 0, 0, ch, cw));
    pdf.restore_state();
    ASSERT_TRUE(pdf.close_document()) << pdf.last_error();
    EXPECT_TRUE(engine_test::qpdf_check(dir / "out.pdf").ok);

    auto img = engine_test::render(dir / "out.pdf", 1, 36);
    using engine_test::is_blue;
    using engine_test::is_red;
    // Stretched: the 20 pt squares become 300/595.28*20 x 200/841.89*20 (about 10 x 4.75).
    EXPECT_TRUE(is_red(img.at(10 + 4, 10 + 2)));
    EXPECT_TRUE(is_blue(img.at(310 - 4, 210 - 2)));
    EXPECT_TRUE(engine_test::is_white(img.at(10 + 20, 10 + 2)));
    // Turned clockwise: the lower-left corner goes to the upper-left, upper-right to lower-right.
    EXPECT_TRUE(is_red(img.at(cw + 6, ch - 6)));
    EXPECT_TRUE(is_blue(img.at(a3_w - 6, 6)));
    // Crop box: its corners are the cell's corners.
    EXPECT_TRUE(is_red(img.at(6, ch + 6)));
    EXPECT_TRUE(is_blue(img.at(cw - 6, a3_h - 6)));
    // Origin moved to (a3_w, ch) and turned anticlockwise: the page's lower-left corner is at
    // the sheet's lower-right of the cell, its x axis running up.
    EXPECT_TRUE(is_red(img.at(a3_w - 6, ch + 6)));
    EXPECT_TRUE(is_blue(img.at(cw + 6, a3_h - 6)));
}

TEST(EngineTemplate, RotatedInputPageImportedUprightLandsUpright)
{
    vexa_test::temp_dir dir;
    for (int rotate : {90, 180, 270, -90}) {
        SCOPED_TRACE(rotate);
        page_spec p;
        p.media = {0, 0, 400, 200};
        p.rotate = rotate;
        auto in = engine_test::make_pdf(dir / "in.pdf", {p});
        // How a viewer shows the input page: the reference for where the markers belong.
        auto shown = engine_test::render(in, 1, 36);
        const bool turned = rotate % 180 != 0;
        const double w = turned ? 200 : 400, h = turned ? 400 : 200;

        engine::pdf_engine pdf;
        ASSERT_GE(pdf.open_import_file(in), 0);
        EXPECT_EQ(pdf.in_rotation(1), rotate);
        ASSERT_TRUE(pdf.create_document(dir / "out.pdf"));
        const int t = pdf.import_page_upright(1);
        ASSERT_GE(t, 0) << pdf.last_error();
        EXPECT_DOUBLE_EQ(pdf.template_width(t), w);
        EXPECT_DOUBLE_EQ(pdf.template_height(t), h);
        pdf.append_page();
        pdf.set_page_width(w + 100);
        pdf.set_page_height(h + 100);
        pdf.place_template(t, 50, 50, w, h);
        ASSERT_TRUE(pdf.close_document()) << pdf.last_error();
        auto out = engine_test::render(dir / "out.pdf", 1, 36);
        int matches = 0;
        for (double fx : {0.02, 0.98})
            for (double fy : {0.04, 0.96}) {
                auto expected = shown.at(fx * w, fy * h);
                auto got = out.at(50 + fx * w, 50 + fy * h);
                EXPECT_EQ(got, expected) << fx << "," << fy;
                matches += engine_test::is_red(got) || engine_test::is_blue(got);
            }
        EXPECT_EQ(matches, 2); // one red and one blue corner were compared
    }
}

// A page whose /UserUnit makes each unit of its space more than a point is measured and
// placed at the size it prints: its template is that size in points, its boxes stay in its
// units, and placed at that size it shows as a viewer shows the page.
TEST(EngineTemplate, PageWithAUserUnitIsPlacedAtTheSizeItPrints)
{
    struct unit_case {
        const char* name;
        double unit;
        int rotate;
        double bad_unit_value; // a /UserUnit that counts as none (0 = not written)
    };
    const unit_case cases[] = {
        {"unit 2", 2, 0, 0},
        {"unit 2.5, turned 90", 2.5, 90, 0},
        {"unit 0.5, turned 270", 0.5, 270, 0},
        {"a negative unit counts as none", 1, 0, -2},
    };
    vexa_test::temp_dir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        page_spec p;
        p.media = {-30, 40, 170, 340}; // 200 x 300 units, off the origin
        p.rotate = c.rotate;
        p.user_unit = c.bad_unit_value != 0 ? c.bad_unit_value : c.unit;
        auto in = engine_test::make_pdf(dir / "in.pdf", {p});
        // How a viewer shows the page, read by fractions of its width and height (a renderer
        // may draw it at its size in units or in points).
        auto shown = engine_test::render(in, 1, 36);
        const double shown_w = shown.width * 72.0 / shown.dpi, shown_h = shown.height * 72.0 / shown.dpi;
        const bool turned = c.rotate % 180 != 0;
        const double w = (turned ? 300 : 200) * c.unit, h = (turned ? 200 : 300) * c.unit;

        engine::pdf_engine pdf;
        ASSERT_GE(pdf.open_import_file(in), 0);
        EXPECT_DOUBLE_EQ(pdf.in_user_unit(1), c.unit);
        const auto media = pdf.in_box(1, engine::box_kind::media);
        ASSERT_TRUE(media);
        EXPECT_DOUBLE_EQ(media->width(), 200); // as stored, in the page's units
        ASSERT_TRUE(pdf.create_document(dir / "out.pdf"));
        const int t = pdf.import_page_upright(1);
        ASSERT_GE(t, 0) << pdf.last_error();
        EXPECT_NEAR(pdf.template_width(t), w, 1e-9);
        EXPECT_NEAR(pdf.template_height(t), h, 1e-9);
        pdf.append_page();
        pdf.set_page_width(w + 100);
        pdf.set_page_height(h + 100);
        ASSERT_TRUE(pdf.place_template(t, 50, 50, w, h));
        ASSERT_TRUE(pdf.close_document()) << pdf.last_error();
        auto out = engine_test::render(dir / "out.pdf", 1, 36);
        int matches = 0;
        for (double fx : {0.02, 0.5, 0.98})
            for (double fy : {0.02, 0.5, 0.98}) {
                auto expected = shown.at(fx * shown_w, fy * shown_h);
                auto got = out.at(50 + fx * w, 50 + fy * h);
                EXPECT_EQ(got, expected) << fx << "," << fy;
                matches += engine_test::is_red(got) || engine_test::is_blue(got);
            }
        EXPECT_EQ(matches, 2); // the red and the blue corner were among those compared
    }
}

TEST(EngineTemplate, SamePageGivesSameTemplateWithinOneDocument)
{
    vexa_test::temp_dir dir;
    auto in = engine_test::make_pdf(dir / "in.pdf", {page_spec{}, page_spec{}});
    engine::pdf_engine pdf;
    ASSERT_GE(pdf.open_import_file(in), 0);
    ASSERT_TRUE(pdf.create_document(dir / "out.pdf"));
    const int a = pdf.import_page(1);
    EXPECT_EQ(pdf.import_page(1), a);
    EXPECT_NE(pdf.import_page(2), a);
    EXPECT_LT(pdf.import_page(3), 0);
    EXPECT_NE(pdf.last_error().find("page 3"), std::string::npos);
    EXPECT_LT(pdf.rotate_template(a, 45), 0);
    EXPECT_LT(pdf.rotate_template(99, 90), 0);
    pdf.append_page();
    for (int i = 0; i < 4; ++i)
        pdf.place_template(pdf.import_page(1), i * 100, 0, 100, 100);
    ASSERT_TRUE(pdf.close_document());
    QPDF out;
    out.processFile((dir / "out.pdf").string().c_str());
    EXPECT_EQ(placed_forms(out, 1).size(), 1u); // one form, placed four times
}

TEST(EngineTemplate, ImportFileOutlivesItsClosingUntilTheOutputIsWritten)
{
    vexa_test::temp_dir dir;
    auto in = engine_test::make_pdf(dir / "in.pdf", {page_spec{}});
    engine::pdf_engine pdf;
    const int f = pdf.open_import_file(in);
    ASSERT_GE(f, 0);
    // A first document is freed: the import file stays open for the next.
    ASSERT_TRUE(pdf.create_document());
    ASSERT_GE(pdf.import_page(1), 0);
    pdf.free_document();
    EXPECT_EQ(pdf.in_page_count(), 1);

    ASSERT_TRUE(pdf.create_document(dir / "out.pdf"));
    const int t = pdf.import_page(1);
    ASSERT_GE(t, 0) << pdf.last_error();
    pdf.append_page();
    pdf.place_template(t, 0, 0, 595.28, 841.89);
    pdf.close_import_file(f); // before the output is written
    EXPECT_LT(pdf.in_page_count(), 0);
    EXPECT_FALSE(pdf.reopen_import_file(f));
    ASSERT_TRUE(pdf.close_document()) << pdf.last_error();
    EXPECT_TRUE(engine_test::qpdf_check(dir / "out.pdf").ok);
    auto img = engine_test::render(dir / "out.pdf", 1, 36);
    EXPECT_TRUE(engine_test::is_red(img.at(10, 10)));
    EXPECT_TRUE(engine_test::is_blue(img.at(585, 832)));
}

TEST(EngineTemplate, EnginesInSeveralThreadsWorkApart)
{
    vexa_test::temp_dir dir;
    auto in = engine_test::make_pdf(dir / "in.pdf", std::vector<page_spec>(8));
    std::vector<std::thread> workers;
    std::vector<int> results(4, 0);
    for (int w = 0; w < 4; ++w) {
        workers.emplace_back([&, w] {
            engine::pdf_engine pdf; // one engine per thread
            if (pdf.open_import_file(in) < 0 || !pdf.create_document(dir / ("out" + std::to_string(w) + ".pdf")))
                return;
            for (int p = 1; p <= pdf.in_page_count(); ++p) {
                if ((p - 1) % 4 == 0)
                    pdf.append_page();
                const int cell = (p - 1) % 4;
                pdf.place_template(pdf.import_page(p), (cell % 2) * 297.64, (cell / 2) * 420.94, 297.64, 420.94);
            }
            results[static_cast<std::size_t>(w)] = pdf.close_document() ? pdf.page_count() : -1;
        });
    }
    for (auto& t : workers)
        t.join();
    for (int w = 0; w < 4; ++w) {
        EXPECT_EQ(results[static_cast<std::size_t>(w)], 2);
        const auto out = dir / ("out" + std::to_string(w) + ".pdf");
        EXPECT_TRUE(engine_test::qpdf_check(out).ok);
        EXPECT_TRUE(engine_test::is_red(engine_test::render(out, 2).at(4, 4)));
    }
}

} // namespace

namespace {

// A page tree whose pages share their nodes, some taking what a node above gives and some
// having their own: the root gives a media box and resources, node A a crop box, node B a
// quarter turn and resources of its own. Pages 1-3 under A (1 turned, 2 its own crop box),
// 4-5 under B (4 its own media box), 6 under B with its own resources and page 7 a damaged
// node: its /Parent leads to a node whose /Parent is page 7 itself.
std::filesystem::path shared_nodes_input(const std::filesystem::path& file)
{
    QPDF pdf;
    pdf.emptyPDF();
    const auto parse = [](const std::string& text) { return QPDFObjectHandle::parse(text); };
    QPDFObjectHandle root = pdf.getRoot().getKey("/Pages");
    root.replaceKey("/MediaBox", parse("[0 0 300 400]"));
    root.replaceKey("/Resources", parse("<< /ExtGState << /G1 << /Type /ExtGState /LW 3 >> >> >>"));
    const auto node = [&](const std::string& text) {
        QPDFObjectHandle n = pdf.makeIndirectObject(parse(text));
        n.replaceKey("/Parent", root);
        return n;
    };
    QPDFObjectHandle a = node("<< /Type /Pages /Kids [] /CropBox [10 10 290 390] >>");
    QPDFObjectHandle b =
        node("<< /Type /Pages /Kids [] /Rotate 90 /Resources << /ExtGState << /G2 << /LW 5 >> >> >> >>");
    const std::vector<std::pair<QPDFObjectHandle, std::string>> pages = {
        {a, "<< /Type /Page /Rotate 180 >>"},
        {a, "<< /Type /Page /CropBox [20 20 280 380] >>"},
        {a, "<< /Type /Page >>"},
        {b, "<< /Type /Page /MediaBox [0 0 200 250] >>"},
        {b, "<< /Type /Page >>"},
        {b, "<< /Type /Page /Resources << /ExtGState << /G3 << /LW 7 >> >> >> >>"},
    };
    for (auto [parent, text] : pages) {
        QPDFObjectHandle page = pdf.makeIndirectObject(parse(text));
        page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, "0 0 1 rg 30 30 50 50 re f\n"));
        page.replaceKey("/Parent", parent);
        parent.getKey("/Kids").appendItem(page);
    }
    QPDFObjectHandle loop = pdf.makeIndirectObject(parse("<< /Type /Pages /Kids [] >>"));
    QPDFObjectHandle seventh = pdf.makeIndirectObject(parse("<< /Type /Page /MediaBox [0 0 100 100] >>"));
    seventh.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, "0 0 1 rg 10 10 20 20 re f\n"));
    seventh.replaceKey("/Parent", loop);
    loop.replaceKey("/Parent", seventh);
    a.replaceKey("/Count", QPDFObjectHandle::newInteger(3));
    b.replaceKey("/Count", QPDFObjectHandle::newInteger(3));
    root.replaceKey("/Kids", QPDFObjectHandle::newArray({a, b, seventh}));
    root.replaceKey("/Count", QPDFObjectHandle::newInteger(7));
    const std::string name = file.string();
    QPDFWriter w(pdf, name.c_str());
    w.write();
    return file;
}

// A box as the engine reads it: its corners in order, none when it is no rectangle.
std::optional<rect> box_of(QPDFObjectHandle box)
{
    if (!box.isRectangle())
        return std::nullopt;
    const auto r = box.getArrayAsRectangle();
    return rect{std::min(r.llx, r.urx), std::min(r.lly, r.ury), std::max(r.llx, r.urx), std::max(r.lly, r.ury)};
}

} // namespace

// Pages that share their nodes of the page tree read what qpdf reads for each of them (the
// nodes are read once for all), and a placed page keeps the resources it inherits.
TEST(EngineTemplate, PagesSharingTreeNodesReadWhatEachInherits)
{
    vexa_test::temp_dir dir;
    const auto in = shared_nodes_input(dir / "in.pdf");
    QPDF reference;
    reference.processFile(in.string().c_str());
    auto expected = QPDFPageDocumentHelper(reference).getAllPages();
    ASSERT_EQ(expected.size(), 7u);

    engine::pdf_engine pdf;
    ASSERT_GE(pdf.open_import_file(in), 0) << pdf.last_error();
    ASSERT_TRUE(pdf.create_document(dir / "out.pdf"));
    const auto as_text = [](std::optional<rect> r) {
        return r ? std::to_string(r->left) + " " + std::to_string(r->bottom) + " " + std::to_string(r->right) + " " +
                       std::to_string(r->top)
                 : std::string("none");
    };
    for (int read = 0; read < 2; ++read) { // the first reading, then the kept one
        for (int page = 1; page <= 7; ++page) {
            SCOPED_TRACE("page " + std::to_string(page) + ", reading " + std::to_string(read + 1));
            QPDFPageObjectHelper& want = expected[std::size_t(page - 1)];
            EXPECT_EQ(as_text(pdf.in_box(page, engine::box_kind::media)),
                      as_text(box_of(want.getAttribute("/MediaBox", false))));
            EXPECT_EQ(as_text(pdf.in_box(page, engine::box_kind::crop)),
                      as_text(box_of(want.getAttribute("/CropBox", false))));
            QPDFObjectHandle turn = want.getAttribute("/Rotate", false);
            EXPECT_EQ(pdf.in_rotation(page), turn.isInteger() ? turn.getIntValueAsInt() : 0);
        }
    }
    for (int page = 1; page <= 7; ++page) {
        pdf.append_page();
        const engine::template_id t = pdf.import_page(page);
        ASSERT_GE(t, 0) << pdf.last_error();
        ASSERT_TRUE(pdf.place_template(t, 0, 0, 100, 100));
    }
    ASSERT_TRUE(pdf.close_document()) << pdf.last_error();

    QPDF out;
    out.processFile((dir / "out.pdf").string().c_str());
    for (int page = 1; page <= 7; ++page) {
        SCOPED_TRACE("placed page " + std::to_string(page));
        auto forms = placed_forms(out, page);
        ASSERT_EQ(forms.size(), 1u);
        QPDFObjectHandle want = expected[std::size_t(page - 1)].getAttribute("/Resources", false);
        EXPECT_EQ(forms[0].getDict().getKey("/Resources").unparseResolved(),
                  want.isDictionary() ? want.unparseResolved() : "<< >>"); // none: an empty one
    }
}
