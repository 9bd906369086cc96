// Pages written to the file as they are finished: the file shows what the document
// written at the end shows, the document keeps nothing of a finished page, and a file
// not finished never takes the output's place.
#include "common/test_support.h"
#include "engine/engine_state.h"
#include "engine/pdf_engine.h"
#include "engine/picture.h"
#include "engine_fixtures.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <numeric>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/Pl_String.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

namespace fs = std::filesystem;

namespace {

// What the pages are drawn from: a card placed on every page, a page whose resource
// names hold "#", and a photograph.
struct inputs {
    fs::path card, hashed, photo;
};

inputs make_inputs(const fs::path& dir)
{
    engine_test::page_spec card;
    card.media = {0, 0, 250, 160};
    card.crop = engine::rect{5, 5, 245, 155};
    engine::raster photo{48, 32, 3, {}};
    for (int i = 0; i < 48 * 32 * 3; ++i)
        photo.pixels.push_back(static_cast<std::uint8_t>(i * 7 % 256));
    EXPECT_TRUE(engine::write_jpeg(photo, dir / "photo.jpg", 85, nullptr));
    return {engine_test::make_pdf(dir / "card.pdf", {card}), engine_test::make_hash_names_pdf(dir / "hashed.pdf"),
            dir / "photo.jpg"};
}

// What the pages use besides their text: placed pages, a spot colour, a graphics state and
// a shading, made once a document.
struct page_parts {
    fs::path photo;
    engine::template_id card = -1, hashed = -1;
    engine::colorspace_id gold = -1;
    engine::gstate_id see_through = -1;
    engine::shading_id shade = -1;
};

void make_parts(engine::pdf_engine& pdf, const inputs& in, page_parts& parts)
{
    ASSERT_GE(pdf.open_import_file(in.card), 0) << pdf.last_error();
    const engine::template_id card = pdf.import_page_upright(1);
    ASSERT_GE(pdf.open_import_file(in.hashed), 0) << pdf.last_error();
    const engine::template_id hashed = pdf.import_page(1);
    const engine::colorspace_id gold = pdf.create_spot_color("Gold", {0, 0.2, 0.8, 0.1});
    engine::ext_gstate half;
    half.fill_alpha = 0.5;
    const engine::gstate_id see_through = pdf.create_ext_gstate(half);
    const engine::shading_id shade =
        pdf.create_axial_shading(0, 0, 100, 0, {255, 0, 0, 0}, {0, 0, 255, 0}, true, true);
    ASSERT_TRUE(card >= 0 && hashed >= 0 && gold >= 0 && see_through >= 0 && shade >= 0) << pdf.last_error();
    parts = {in.photo, card, hashed, gold, see_through, shade};
    // Photographs wait in a file of their own until the document is written.
    engine::image_policy spooled;
    spooled.spool = true;
    pdf.set_image_policy(spooled);
}

// Pages of every kind of thing a page may use: the parts, fonts (finished when the file
// is), text, boxes and turns set on some.
void draw_pages(engine::pdf_engine& pdf, const page_parts& parts, int pages)
{
    const auto& [photo, card, hashed, gold, see_through, shade] = parts;
    const int first = pdf.page_count() + 1;
    for (int p = first; p < first + pages; ++p) {
        ASSERT_EQ(pdf.append_page(), p) << pdf.last_error();
        pdf.set_page_width(300);
        pdf.set_page_height(200 + p % 3);
        pdf.set_color_space(engine::device_space::cmyk);
        pdf.place_template(card, 10, 10, 140, 90);
        pdf.place_template(hashed, 160, 10, 50, 50);
        ASSERT_GE(pdf.set_font(p % 2 ? "DejaVu Sans" : "DejaVu Serif", 0, 10 + p % 4), 0) << pdf.last_error();
        pdf.write_text(20, 150, "Card " + std::to_string(p) + (p % 7 == 0 ? " \xc3\x86r\xc3\xb8" : ""));
        pdf.use_spot_color_space(gold);
        pdf.set_fill_tint(0.1 * (p % 10));
        pdf.rectangle(220, 120, 60, 60, engine::paint::fill);
        pdf.set_color_space(engine::device_space::cmyk);
        pdf.save_state();
        pdf.set_ext_gstate(see_through);
        pdf.rectangle(20, 110, 100, 20, engine::paint::none);
        pdf.clip(engine::clip_rule::nonzero);
        pdf.translate(20, 110);
        pdf.apply_shading(shade);
        pdf.restore_state();
        if (p % 3 == 0) {
            ASSERT_GE(pdf.insert_image(240, 20, 48, 32, photo), 0) << pdf.last_error();
        }
        if (p % 5 == 0)
            pdf.set_page_box(engine::box_kind::trim, {5, 5, 295, 195});
        if (p % 4 == 0)
            pdf.set_page_rotation(90);
    }
}

// An engine whose document goes to `out` as its pages finish, its parts made.
void start_streamed(engine::pdf_engine& pdf, const fs::path& out, const inputs& in, page_parts& parts)
{
    pdf.compress_pages_in_background();
    ASSERT_TRUE(pdf.create_document(out));
    ASSERT_TRUE(pdf.write_pages_as_they_finish());
    make_parts(pdf, in, parts);
}

fs::path write_pages(const fs::path& out, const inputs& in, int pages, bool as_they_finish, bool background)
{
    engine::pdf_engine pdf;
    pdf.compress_pages_in_background(background);
    EXPECT_TRUE(pdf.create_document(out));
    if (as_they_finish) {
        EXPECT_TRUE(pdf.write_pages_as_they_finish()) << pdf.last_error();
    }
    page_parts parts;
    make_parts(pdf, in, parts);
    draw_pages(pdf, parts, pages);
    EXPECT_EQ(pdf.page_count(), pages);
    EXPECT_TRUE(pdf.close_document()) << pdf.last_error();
    return out;
}

// Two files compared by what they show, not by their bytes: from the trailer's catalog
// (and Info) down, the same objects with the same values, streams by their decoded data
// (the filters and lengths are the writer's own), whatever the object numbers and
// whichever objects went into object streams.
class shown_compare {
public:
    // The first difference, with the path to it; empty when there is none.
    std::string difference(QPDF& a, QPDF& b)
    {
        for (const char* key : {"/Root", "/Info"})
            if (std::string why = compare(a.getTrailer().getKey(key), b.getTrailer().getKey(key), key); !why.empty())
                return why;
        return {};
    }

private:
    std::string compare(QPDFObjectHandle a, QPDFObjectHandle b, const std::string& path)
    {
        if (a.isIndirect() && b.isIndirect() && !seen_.insert({a.getObjGen(), b.getObjGen()}).second)
            return {};
        if (a.getTypeCode() != b.getTypeCode())
            return path + ": " + a.getTypeName() + " against " + b.getTypeName();
        if (a.isStream()) {
            // Decoded where qpdf decodes it in general (not a photograph's JPEG data).
            const auto data = [](QPDFObjectHandle s) {
                std::string bytes;
                Pl_String to("stream data", nullptr, bytes);
                if (!s.pipeStreamData(&to, 0, qpdf_dl_generalized)) {
                    const auto raw = s.getRawStreamData();
                    bytes.assign(reinterpret_cast<const char*>(raw->getBuffer()), raw->getSize());
                }
                return bytes;
            };
            if (data(a) != data(b))
                return path + ": the stream's data";
            return compare_keys(a.getDict(), b.getDict(), path, {"/Length", "/Filter", "/DecodeParms"});
        }
        if (a.isDictionary())
            return compare_keys(a, b, path, {});
        if (a.isArray()) {
            if (a.getArrayNItems() != b.getArrayNItems())
                return path + ": arrays of " + std::to_string(a.getArrayNItems()) + " and " +
                       std::to_string(b.getArrayNItems());
            for (int i = 0; i < a.getArrayNItems(); ++i)
                if (std::string why = compare(a.getArrayItem(i), b.getArrayItem(i), path + "[" + std::to_string(i) + "]");
                    !why.empty())
                    return why;
            return {};
        }
        if (a.isNumber() && b.isNumber())
            return std::abs(a.getNumericValue() - b.getNumericValue()) < 1e-9 ? std::string()
                                                                               : path + ": " + a.unparse() + " against " +
                                                                                     b.unparse();
        if (a.isName())
            return a.getName() == b.getName() ? std::string() : path + ": " + a.getName() + " against " + b.getName();
        if (a.isString())
            return a.getStringValue() == b.getStringValue() ? std::string() : path + ": a string";
        return a.unparse() == b.unparse() ? std::string() : path + ": " + a.unparse() + " against " + b.unparse();
    }

    std::string compare_keys(QPDFObjectHandle a, QPDFObjectHandle b, const std::string& path,
                             const std::set<std::string>& left_out)
    {
        std::set<std::string> keys_a, keys_b;
        for (const std::string& k : a.getKeys())
            if (!left_out.count(k))
                keys_a.insert(k);
        for (const std::string& k : b.getKeys())
            if (!left_out.count(k))
                keys_b.insert(k);
        if (keys_a != keys_b)
            return path + ": other keys";
        for (const std::string& k : keys_a)
            if (std::string why = compare(a.getKey(k), b.getKey(k), path + k); !why.empty())
                return why;
        return {};
    }

    std::set<std::pair<QPDFObjGen, QPDFObjGen>> seen_;
};

std::string shown_difference(const fs::path& a, const fs::path& b)
{
    QPDF first, second;
    first.processFile(a.string().c_str());
    second.processFile(b.string().c_str());
    return shown_compare().difference(first, second);
}

struct stream_case {
    const char* name;
    int pages;
    bool background;
};

// One page; more pages than an object stream holds, some compressed meanwhile; the same
// without the worker thread.
const stream_case stream_cases[] = {
    {"one page", 1, true},
    {"250 pages compressed meanwhile", 250, true},
    {"250 pages compressed as each ends", 250, false},
};

TEST(EngineStream, PagesWrittenAsTheyFinishShowWhatTheDocumentWrittenAtTheEndShows)
{
    vexa_test::temp_dir dir;
    const inputs in = make_inputs(dir.path());
    for (const stream_case& c : stream_cases) {
        SCOPED_TRACE(c.name);
        const fs::path at_end = write_pages(dir / "at_end.pdf", in, c.pages, false, c.background);
        const fs::path streamed = write_pages(dir / "streamed.pdf", in, c.pages, true, c.background);
        const auto check = engine_test::qpdf_check(streamed);
        EXPECT_TRUE(check.ok) << check.output;
        EXPECT_EQ(shown_difference(at_end, streamed), "");
        // Object streams and a compressed cross-reference stream: about the size of the
        // file written at the end.
        const std::string bytes = vexa_test::read_file(streamed);
        EXPECT_EQ(bytes.rfind("%PDF-1.6", 0), 0u);
        EXPECT_NE(bytes.find("/ObjStm"), std::string::npos);
        EXPECT_NE(bytes.find("/XRef"), std::string::npos);
        EXPECT_EQ(bytes.find(" re"), std::string::npos); // no content in the clear
        EXPECT_LT(static_cast<double>(bytes.size()), 1.05 * static_cast<double>(fs::file_size(at_end)) + 512);
        for (int page : {1, c.pages}) {
            const engine_test::image expected = engine_test::render(at_end, page, 40);
            ASSERT_GT(expected.width, 0);
            EXPECT_EQ(engine_test::render(streamed, page, 40).rgb, expected.rgb) << "page " << page;
        }
        // The "#" name reads back as the name the placed content uses.
        QPDF read;
        read.processFile(streamed.string().c_str());
        bool found = false;
        QPDFObjectHandle first_page = read.getAllPages().at(0);
        for (auto& [name, form] : first_page.getKey("/Resources").getKey("/XObject").ditems())
            if (QPDFObjectHandle res = form.getDict().getKey("/Resources"); res.isDictionary())
                if (QPDFObjectHandle states = res.getKey("/ExtGState"); states.isDictionary())
                    found = found || states.hasKey("/#Sqt1");
        EXPECT_TRUE(found);
        fs::remove(at_end);
        fs::remove(streamed);
    }
}

// The same pages written as they finish, with their content compressed on the worker
// thread, give the same file every time, however fast the worker keeps up.
TEST(EngineStream, PagesWrittenAsTheyFinishGiveTheSameBytesEveryTime)
{
    vexa_test::temp_dir dir;
    const inputs in = make_inputs(dir.path());
    const std::string first = vexa_test::read_pdf_without_id(write_pages(dir / "first.pdf", in, 300, true, true));
    ASSERT_FALSE(first.empty());
    for (int run = 0; run < 6; ++run) {
        const fs::path again = write_pages(dir / "again.pdf", in, 300, true, true);
        EXPECT_TRUE(vexa_test::read_pdf_without_id(again) == first) << "run " << run;
    }
}

// Photos spooled until the document is written go to the file with the first page that
// shows them, before the pages after it, whether a page is compressed here or on the
// worker; a photo shown again is written once; the file means what the document written
// at the end means.
TEST(EngineStream, SpooledPhotosGoToTheFileWithTheirPage)
{
    vexa_test::temp_dir dir;
    std::vector<std::string> photos;
    for (int i = 0; i < 3; ++i) {
        engine::raster photo{64, 48, 3, {}};
        for (int k = 0; k < 64 * 48 * 3; ++k)
            photo.pixels.push_back(static_cast<std::uint8_t>((k * (7 + i)) % 251));
        photos.push_back(engine::encode_jpeg(photo, 90, nullptr).value_or(std::string()));
    }
    const int shown[] = {0, 1, 0, 2}; // the photo of each page
    for (const bool background : {false, true}) {
        SCOPED_TRACE(background ? "compressed on the worker" : "compressed here");
        const fs::path out = dir / (background ? "worker.pdf" : "here.pdf");
        const fs::path at_end = dir / (background ? "worker_end.pdf" : "here_end.pdf");
        for (const bool streamed : {true, false}) {
            engine::pdf_engine pdf;
            engine::image_policy policy;
            policy.spool = true;
            pdf.set_image_policy(policy);
            pdf.compress_pages_in_background(background);
            ASSERT_TRUE(pdf.create_document(streamed ? out : at_end));
            if (streamed)
                ASSERT_TRUE(pdf.write_pages_as_they_finish());
            for (const int photo : shown) {
                pdf.append_page();
                pdf.set_page_width(200);
                pdf.set_page_height(150);
                const auto* data = reinterpret_cast<const std::uint8_t*>(photos[static_cast<std::size_t>(photo)].data());
                ASSERT_GE(pdf.insert_image(10, 10, 180, 130,
                                           std::span<const std::uint8_t>(data, photos[static_cast<std::size_t>(photo)].size())),
                          0);
            }
            ASSERT_TRUE(pdf.close_document()) << pdf.last_error();
        }
        QPDF file;
        file.processFile(out.string().c_str());
        const auto xref = file.getXRefTable();
        const auto offset = [&](QPDFObjectHandle obj) -> long long {
            const auto it = xref.find(obj.getObjGen());
            return it == xref.end() || it->second.getType() != 1 ? -1 : it->second.getOffset();
        };
        std::vector<QPDFObjectHandle> pages = file.getAllPages();
        ASSERT_EQ(pages.size(), 4u);
        std::set<QPDFObjGen> images;
        for (std::size_t i = 0; i < pages.size(); ++i) {
            QPDFObjectHandle xobjects = pages[i].getKey("/Resources").getKey("/XObject");
            ASSERT_TRUE(xobjects.isDictionary());
            for (auto [name, image] : xobjects.ditems()) {
                images.insert(image.getObjGen());
                EXPECT_GT(offset(image), 0) << name;
                if (i + 1 < pages.size())
                    EXPECT_LT(offset(image), offset(pages[i + 1].getKey("/Contents")))
                        << "the photo of page " << i + 1 << " comes after the next page";
            }
        }
        EXPECT_EQ(images.size(), 3u);
        EXPECT_EQ(shown_difference(at_end, out), "");
    }
}

TEST(EngineStream, TheDocumentKeepsNothingOfAFinishedPage)
{
    vexa_test::temp_dir dir;
    const inputs in = make_inputs(dir.path());
    engine::pdf_engine pdf;
    page_parts parts;
    start_streamed(pdf, dir / "out.pdf", in, parts);
    draw_pages(pdf, parts, 20);
    pdf.end_page();
    QPDF& document = *pdf.state().doc->pdf;
    const int objects = document.getObjectCount();
    draw_pages(pdf, parts, 400);
    pdf.end_page();
    EXPECT_EQ(document.getObjectCount(), objects);
    EXPECT_TRUE(document.getAllPages().empty());
    // Pages and object streams waiting for their compression: a bounded few (enough to
    // cover an object stream, which takes the worker as long as a dozen contents).
    EXPECT_LE(pdf.state().doc->streaming.size(), 32u);
    EXPECT_EQ(pdf.page_count(), 420);
    ASSERT_TRUE(pdf.close_document()) << pdf.last_error();
    EXPECT_EQ(pdf.read_back_page_count(dir / "out.pdf"), 420);
    // The file is complete: nothing more goes into it.
    EXPECT_LT(pdf.append_page(), 0);
    EXPECT_TRUE(pdf.close_document());
    EXPECT_EQ(pdf.read_back_page_count(dir / "out.pdf"), 420);
}

// An input of `pages` pages, each drawing a square where its number puts it; every third
// page in two content streams (placed as a form of forms); the last two pages drawing the
// first page's own content stream (one form for the three).
fs::path make_placed_pages_pdf(const fs::path& file, int pages)
{
    QPDF pdf;
    pdf.emptyPDF();
    QPDFPageDocumentHelper helper(pdf);
    QPDFObjectHandle first_content;
    for (int p = 1; p <= pages; ++p) {
        QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 200 150] >>");
        const std::string square = std::to_string(5 + 6 * (p % 30)) + " " + std::to_string(5 + 4 * (p % 25)) +
                                   " 12 12 re f\n";
        if (p > pages - 2) {
            page.replaceKey("/Contents", first_content);
        } else if (p % 3 == 0) {
            QPDFObjectHandle parts = QPDFObjectHandle::newArray();
            parts.appendItem(QPDFObjectHandle::newStream(&pdf, "q 1 0 0 rg " + square + "Q\n"));
            parts.appendItem(QPDFObjectHandle::newStream(&pdf, "0 0 1 rg 150 100 20 20 re f\n"));
            page.replaceKey("/Contents", parts);
        } else {
            page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, "0 0.5 0 rg " + square));
        }
        if (p == 1)
            first_content = page.getKey("/Contents");
        helper.addPage(pdf.makeIndirectObject(page), false);
    }
    const std::string name = file.string();
    QPDFWriter w(pdf, name.c_str());
    w.write();
    return file;
}

// Sheets placing the input's pages: each page twice on a sheet of its own, then the first
// five again on sheets of their own after all of them.
void place_pages(engine::pdf_engine& pdf, const fs::path& input, int pages, const std::function<void()>& placed)
{
    ASSERT_GE(pdf.open_import_file(input), 0) << pdf.last_error();
    const auto sheet = [&](int page) {
        ASSERT_GT(pdf.append_page(), 0) << pdf.last_error();
        pdf.set_page_width(420);
        pdf.set_page_height(160);
        const engine::template_id t = pdf.import_page(page);
        ASSERT_GE(t, 0) << pdf.last_error();
        ASSERT_TRUE(pdf.place_template(t, 5, 5, 200, 150)) << pdf.last_error();
        ASSERT_TRUE(pdf.place_template(t, 215, 5, 200, 150)) << pdf.last_error();
    };
    for (int p = 1; p <= pages; ++p)
        sheet(p);
    pdf.end_page();
    placed();
    for (int p = 1; p <= 5; ++p)
        sheet(p);
}

// `streamed` passes qpdf's check and shows what `at_end` shows: the same objects reached
// from its pages, and pages `pages` drawn pixel for pixel alike.
void expect_same_showing(const fs::path& at_end, const fs::path& streamed, const std::vector<int>& pages)
{
    const auto check = engine_test::qpdf_check(streamed);
    EXPECT_TRUE(check.ok) << check.output;
    EXPECT_EQ(shown_difference(at_end, streamed), "");
    for (int page : pages) {
        const engine_test::image expected = engine_test::render(at_end, page, 40);
        ASSERT_GT(expected.width, 0);
        EXPECT_EQ(engine_test::render(streamed, page, 40).rgb, expected.rgb) << "page " << page;
    }
}

// The same pages written twice, `make` adding them: into at_end.pdf (the document written
// at the end) and into streamed.pdf (each page as it finishes).
void write_both_ways(const fs::path& dir, const std::function<void(engine::pdf_engine&, bool as_they_finish)>& make)
{
    for (const bool as_they_finish : {false, true}) {
        engine::pdf_engine pdf;
        ASSERT_TRUE(pdf.create_document(dir / (as_they_finish ? "streamed.pdf" : "at_end.pdf")));
        if (as_they_finish)
            ASSERT_TRUE(pdf.write_pages_as_they_finish());
        make(pdf, as_they_finish);
        ASSERT_TRUE(pdf.close_document()) << pdf.last_error();
    }
}

// After `pages` pages copied whole into a document written as its pages finish: the
// document holds no stream and no page of them. The input's own document written so
// (`adopted`) then refuses to take page 2 again: the page itself is in the file.
void expect_holds_no_page(engine::pdf_engine& pdf, int pages, bool adopted)
{
    std::size_t streams = 0, page_objects = 0;
    for (QPDFObjectHandle obj : pdf.state().doc->pdf->getAllObjects()) {
        streams += obj.isStream() ? 1 : 0;
        page_objects += obj.isDictionary() && obj.getKey("/Type").isNameAndEquals("/Page") ? 1 : 0;
    }
    EXPECT_EQ(streams, 0u) << "streams the document still holds after " << pages << " pages";
    EXPECT_EQ(page_objects, 0u) << "pages the document still holds";
    if (!adopted)
        return;
    EXPECT_LT(pdf.import_file_page(2), 0);
    EXPECT_NE(pdf.last_error().find("in the output's file already"), std::string::npos) << pdf.last_error();
}

// Pages copied whole into a document written as its pages finish go to the file at once,
// with what they refer to (their content streams): the document keeps nothing of them but
// their numbers, however many are copied. A content stream that several pages share is
// written with the first and referred to by the others; blank pages go the same way. A page
// copied again is a page of its own that shares what the first copy refers to. The file
// shows what the document written at the end shows.
TEST(EngineStream, APageCopiedWholeGoesToTheFileAtOnce)
{
    vexa_test::temp_dir dir;
    constexpr int pages = 120; // more than an object stream holds
    const fs::path input = make_placed_pages_pdf(dir / "pages.pdf", pages);
    const fs::path at_end = dir / "at_end.pdf", streamed = dir / "streamed.pdf";
    write_both_ways(dir.path(), [&](engine::pdf_engine& pdf, bool as_they_finish) {
        ASSERT_GE(pdf.open_import_file(input), 0) << pdf.last_error();
        for (int p = 1; p <= pages; ++p)
            ASSERT_EQ(pdf.import_file_page(p), p) << pdf.last_error();
        ASSERT_EQ(pdf.append_blank_pages(3, {0, 0, 200, 150}), pages + 3) << pdf.last_error();
        if (as_they_finish)
            expect_holds_no_page(pdf, pages, false);
        // A page copied again, once its first copy is in the file, is a page of its own.
        ASSERT_EQ(pdf.import_file_page(2), pages + 4) << pdf.last_error();
    });
    std::vector<int> all(pages + 4);
    std::iota(all.begin(), all.end(), 1);
    expect_same_showing(at_end, streamed, all);
}

// The input's own document (adopt_import_file) written as its pages are taken: each page
// goes to the file as it is taken, with its content, and the document keeps nothing of it
// (no stream, no page object once every page is taken); a page taken already cannot be
// taken again. The pages it leaves out are not written. The file shows what the document
// written at the end shows, whatever the order.
TEST(EngineStream, TheInputsOwnDocumentGoesToTheFilePageByPage)
{
    vexa_test::temp_dir dir;
    constexpr int pages = 120; // more than an object stream holds
    const fs::path input = make_placed_pages_pdf(dir / "pages.pdf", pages);
    // Into at_end.pdf and streamed.pdf, the input adopted first, `take` then taking pages.
    const auto both_ways = [&](const std::function<void(engine::pdf_engine&, bool as_they_finish)>& take) {
        for (const bool as_they_finish : {false, true}) {
            engine::pdf_engine pdf;
            ASSERT_TRUE(pdf.create_document(dir / (as_they_finish ? "streamed.pdf" : "at_end.pdf")));
            take(pdf, as_they_finish);
            ASSERT_TRUE(pdf.close_document()) << pdf.last_error();
        }
    };
    const auto each_page = [&](engine::pdf_engine& pdf, bool as_they_finish) {
        ASSERT_GE(pdf.open_import_file(input), 0) << pdf.last_error();
        ASSERT_TRUE(pdf.adopt_import_file()) << pdf.last_error();
        if (as_they_finish)
            ASSERT_TRUE(pdf.write_pages_as_they_finish());
        for (int p = pages; p >= 1; --p)
            ASSERT_EQ(pdf.import_file_page(p), pages - p + 1) << pdf.last_error();
        if (as_they_finish)
            expect_holds_no_page(pdf, pages, true);
    };
    const fs::path at_end = dir / "at_end.pdf", streamed = dir / "streamed.pdf";
    both_ways(each_page);
    std::vector<int> all(pages);
    std::iota(all.begin(), all.end(), 1);
    expect_same_showing(at_end, streamed, all);

    // Every third page, the others left out.
    both_ways([&](engine::pdf_engine& pdf, bool as_they_finish) {
        ASSERT_GE(pdf.open_import_file(input), 0) << pdf.last_error();
        ASSERT_TRUE(pdf.adopt_import_file()) << pdf.last_error();
        if (as_they_finish)
            ASSERT_TRUE(pdf.write_pages_as_they_finish());
        for (int p = 1; p <= pages; p += 3)
            ASSERT_EQ(pdf.import_file_page(p), (p + 2) / 3) << pdf.last_error();
    });
    EXPECT_LT(fs::file_size(streamed), fs::file_size(input) / 2) << "the pages left out are not written";
    std::vector<int> kept(pages / 3);
    std::iota(kept.begin(), kept.end(), 1);
    expect_same_showing(at_end, streamed, kept);
}

// A document written as its pages finish writes the form of a placed page with the first
// sheet that places it and keeps nothing of it but its number: the forms do not pile up
// until the file ends. A page placed again later, and a page drawing a content stream that
// an earlier page's form holds already, refer to the form in the file; the file shows
// what the document written at the end shows.
TEST(EngineStream, APlacedPageGoesToTheFileWithTheFirstSheetThatPlacesIt)
{
    vexa_test::temp_dir dir;
    constexpr int pages = 60;
    const fs::path input = make_placed_pages_pdf(dir / "pages.pdf", pages);
    const fs::path at_end = dir / "at_end.pdf", streamed = dir / "streamed.pdf";
    write_both_ways(dir.path(), [&](engine::pdf_engine& pdf, bool as_they_finish) {
        place_pages(pdf, input, pages, [&] {
            if (!as_they_finish)
                return;
            std::size_t streams = 0;
            for (QPDFObjectHandle obj : pdf.state().doc->pdf->getAllObjects())
                streams += obj.isStream() ? 1 : 0;
            EXPECT_EQ(streams, 0u) << "streams the document still holds after " << pages << " sheets";
        });
    });
    expect_same_showing(at_end, streamed, {1, 3, pages - 1, pages, pages + 1, pages + 3});
}

TEST(EngineStream, WhatNeedsTheFinishedPagesIsRefusedAndSaysWhy)
{
    vexa_test::temp_dir dir;
    const inputs in = make_inputs(dir.path());
    {
        std::ofstream(dir / "out.pdf") << "old output";
    }
    engine::pdf_engine pdf;
    ASSERT_TRUE(pdf.create_document(dir / "out.pdf"));
    ASSERT_TRUE(pdf.write_pages_as_they_finish());
    EXPECT_FALSE(pdf.write_pages_as_they_finish()); // once a document
    page_parts parts;
    make_parts(pdf, in, parts);
    draw_pages(pdf, parts, 3);
    std::string bytes;
    const std::vector<std::pair<const char*, std::function<bool()>>> refused = {
        {"edit_page", [&] { return pdf.edit_page(1); }},
        {"delete_page", [&] { return pdf.delete_page(1); }},
        {"save_to_memory", [&] { return pdf.save_to_memory(bytes); }},
        {"render_page", [&] { return pdf.render_page(1).has_value(); }},
        // Pages copied in one by one, or blank pages, go to the file as they come
        // (APageCopiedWholeGoesToTheFileAtOnce); copied in before a page, they cannot.
        {"import_file_pages", [&] { return pdf.import_file_pages(1) >= 0; }},
        {"flatten_annotations", [&] { return pdf.flatten_annotations(); }},
    };
    for (const auto& [what, call] : refused) {
        SCOPED_TRACE(what);
        EXPECT_FALSE(call());
        EXPECT_NE(pdf.last_error().find("finished pages are in its file already"), std::string::npos)
            << pdf.last_error();
    }
    EXPECT_EQ(pdf.page_count(), 3);
    // Dropped unfinished: the file goes, the old output stays as it was.
    pdf.free_document();
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path()))
        names.insert(e.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"card.pdf", "hashed.pdf", "out.pdf", "photo.jpg"}));
    EXPECT_EQ(vexa_test::read_file(dir / "out.pdf"), "old output");

    // Not for a document in memory, nor once it has pages.
    ASSERT_TRUE(pdf.create_document());
    EXPECT_FALSE(pdf.write_pages_as_they_finish());
    ASSERT_TRUE(pdf.create_document(dir / "other.pdf"));
    pdf.append_page();
    EXPECT_FALSE(pdf.write_pages_as_they_finish());
    EXPECT_TRUE(pdf.close_document()) << pdf.last_error();
    EXPECT_TRUE(engine_test::qpdf_check(dir / "other.pdf").ok);
}

// A new folder holding one file, `name`, of `text`.
fs::path folder_holding(const fs::path& folder, const std::string& name, const std::string& text)
{
    fs::create_directory(folder);
    std::ofstream(folder / name) << text;
    return folder;
}

TEST(EngineStream, AFullDiskFailsTheCloseAndPutsNothingInPlace)
{
    vexa_test::temp_dir dir;
    const inputs in = make_inputs(dir.path());
    const fs::path folder = folder_holding(dir / "out", "out.pdf", "old output");
    engine::pdf_engine pdf;
    page_parts parts;
    start_streamed(pdf, folder / "out.pdf", in, parts);
    // The disk fills up while the pages go out: no file may grow past 64 KiB.
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    draw_pages(pdf, parts, 200);
    const bool written = pdf.close_document();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_FALSE(written);
    EXPECT_EQ(pdf.last_write_error(), std::errc::file_too_large);
    EXPECT_NE(pdf.last_error().find("File too large"), std::string::npos) << pdf.last_error();
    EXPECT_EQ(vexa_test::read_file(folder / "out.pdf"), "old output");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1)
        << "a part of the refused file was left";
    pdf.free_document();
}

// Until it is complete the file has no name in its folder, so a run killed midway (which
// takes the unnamed file with it) leaves nothing there, and a part left under the name by
// an earlier run is replaced.
TEST(EngineStream, TheFileIsNamedOnlyWhenComplete)
{
    vexa_test::temp_dir dir;
    const inputs in = make_inputs(dir.path());
    const fs::path folder = folder_holding(dir / "out", "out.pdf.part", "left by a killed run");
    engine::pdf_engine pdf;
    page_parts parts;
    start_streamed(pdf, folder / "out.pdf", in, parts);
    draw_pages(pdf, parts, 300);
    pdf.end_page();
    ASSERT_GT(pdf.page_count(), 0);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"out.pdf.part"}) << "the unfinished file has a name";
    EXPECT_EQ(vexa_test::read_file(folder / "out.pdf.part"), "left by a killed run");
    ASSERT_TRUE(pdf.close_document()) << pdf.last_error();
    names.clear();
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"out.pdf"});
    EXPECT_EQ(pdf.read_back_page_count(folder / "out.pdf"), 300);
    EXPECT_EQ(vexa_test::run_command({"qpdf", "--check", (folder / "out.pdf").string()}).exit_code, 0);
}

// A one-page PDF whose page resources name a graphics state "G#00x": a name may not hold a
// NUL, so qpdf cannot read that entry's key and keeps the state under a key of its own.
fs::path nul_named_state_pdf(const fs::path& file)
{
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /ExtGState << /G#00x 5 0 R >> >> "
        "/Contents 4 0 R >>",
        "<< /Length 41 >>\nstream\nq /G#00x gs 0 0 1 rg 10 10 100 100 re f Q\nendstream",
        "<< /Type /ExtGState /ca 0.5 >>"};
    std::ofstream(file, std::ios::binary) << vexa_test::classic_pdf(objects);
    return file;
}

// Whichever way the output is written, a page placed from such an input gives the warning.
TEST(EngineStream, AnInputWhoseDictionariesCannotBeReadWholeIsToldEitherWayTheOutputIsWritten)
{
    vexa_test::temp_dir dir;
    const fs::path input = nul_named_state_pdf(dir / "named.pdf");
    for (const bool as_they_finish : {false, true}) {
        engine::pdf_engine pdf;
        ASSERT_TRUE(pdf.create_document(dir / "out.pdf"));
        if (as_they_finish) {
            ASSERT_TRUE(pdf.write_pages_as_they_finish());
        }
        ASSERT_GE(pdf.open_import_file(input), 0) << pdf.last_error();
        const engine::template_id placed = pdf.import_page(1);
        ASSERT_GE(placed, 0) << pdf.last_error();
        pdf.append_page();
        ASSERT_TRUE(pdf.place_template(placed, 0, 0, 200, 200)) << pdf.last_error();
        ASSERT_TRUE(pdf.close_document()) << pdf.last_error();
        const std::vector<std::string> warnings = pdf.take_warnings();
        ASSERT_EQ(warnings.size(), 1u) << as_they_finish;
        EXPECT_EQ(warnings[0].rfind("WARNING : named.pdf holds damaged dictionaries", 0), 0u) << warnings[0];
    }
}

// An input qpdf reads only by rebuilding its table (its startxref points a few bytes off):
// whichever way the output is written, it says so, once; so does the next output made of
// the same open file.
TEST(EngineStream, AnInputReadOnlyByRepairIsToldEitherWayTheOutputIsWritten)
{
    vexa_test::temp_dir dir;
    const fs::path input = dir / "repaired.pdf";
    std::ofstream(input, std::ios::binary) << vexa_test::classic_pdf(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>",
         "<< /Length 26 >>\nstream\n0 0 1 rg 10 10 100 100 re f\nendstream"},
        0, 3);
    const std::string warning = "WARNING : repaired.pdf was damaged and has been repaired: parts of it may be missing "
                                "from the output; check the output before it goes to press.";
    for (const bool as_they_finish : {false, true}) {
        engine::pdf_engine pdf;
        ASSERT_GE(pdf.open_import_file(input), 0) << pdf.last_error();
        for (const char* name : {"one.pdf", "two.pdf"}) {
            ASSERT_TRUE(pdf.create_document(dir / name));
            if (as_they_finish) {
                ASSERT_TRUE(pdf.write_pages_as_they_finish());
            }
            const engine::template_id placed = pdf.import_page(1);
            ASSERT_GE(placed, 0) << pdf.last_error();
            pdf.append_page();
            ASSERT_TRUE(pdf.place_template(placed, 0, 0, 200, 200)) << pdf.last_error();
            ASSERT_TRUE(pdf.close_document()) << pdf.last_error();
            EXPECT_EQ(pdf.take_warnings(), std::vector<std::string>{warning}) << as_they_finish << ", " << name;
            EXPECT_EQ(vexa_test::run_command({"qpdf", "--check", (dir / name).string()}).exit_code, 0) << name;
        }
    }
}

} // namespace
