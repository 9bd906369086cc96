// What an output keeps of the files its pages came from: content streams copied as they
// are, output intents (the first of several, with a warning), page boxes moved with placed
// pages.
#include "engine_fixtures.h"

#include "common/test_support.h"

#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <set>

namespace {

using engine::rect;
using engine_test::page_spec;

// The raw (still encoded) bytes of every stream of a file.
std::set<std::string> raw_streams(const std::filesystem::path& file)
{
    // Files are opened with qpdf itself, not with the engine, so what the engine wrote is judged
    // by a second reader.
    QPDF pdf;
    pdf.processFile(file.string().c_str());
    std::set<std::string> found;
    for (auto& obj : pdf.getAllObjects())
        if (obj.isStream()) {
            // No filter is undone here. A stream that was decoded, joined or compressed again on
            // its way therefore does not count as the same, even if it draws the same.
            auto data = obj.getRawStreamData();
            // The length is passed along because encoded data may hold zero bytes, which would end
            // a plain C string early.
            found.emplace(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
        }
    return found;
}

// The raw bytes of the content streams of page 1 of a file.
std::vector<std::string> page_streams(const std::filesystem::path& file)
{
    QPDF pdf;
    pdf.processFile(file.string().c_str());
    std::vector<std::string> found;
    // getPageContents returns a vector of its own, with one entry per stream whether /Contents is
    // a single stream or an array, so the loop does not depend on the temporary page list. at(0)
    // throws for a file without pages.
    for (auto& s : QPDFPageDocumentHelper(pdf).getAllPages().at(0).getPageContents()) {
        auto data = s.getRawStreamData();
        found.emplace_back(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    }
    return found;
}

// Places page 1 of `in` on a 200 x 200 page of a new output `out`.
bool place_first_page(engine::pdf_engine& pdf, const std::filesystem::path& in, const std::filesystem::path& out)
{
    // open_import_file gives a negative number on failure. Each step runs only if the one before
    // it worked, and the callers print last_error when the result is false.
    if (pdf.open_import_file(in) < 0 || !pdf.create_document(out))
        return false;
    pdf.append_page();
    pdf.set_page_width(200);
    pdf.set_page_height(200);
    // The document is closed only after a successful placement. keep_input_pages is not called
    // here, so pages made by this helper are plain imposed pages; ImposedPagesGetNoBoxesOfTheirs
    // depends on that.
    return pdf.place_template(pdf.import_page(1), 0, 0, 200, 200) && pdf.close_document();
}

TEST(EngineKeep, ContentStreamsThatStandAloneAreCopiedAsTheyAre)
{
    struct stream_case {
        const char* name;
        // One entry per content stream of the page, in drawing order.
        std::vector<std::string> contents;
        // True when all three input streams must turn up byte for byte in the output, false when
        // none of them may.
        bool copied_as_they_are;
    };
    // Read one after another, the three streams of every case paint the same picture: a red square
    // from x = 0 to 50, a green one to 100 and a blue one to 150, all 50 pt high. Only the places
    // where the content is cut differ, so one set of pixel checks serves all cases. State left
    // behind by the last stream does no harm, as no stream follows that could pick it up.
    const std::vector<stream_case> cases = {
        {"three streams each in q ... Q",
         {"q 1 0 0 rg 0 0 50 50 re f Q\n", "q 0 1 0 rg 50 0 50 50 re f Q\n", "q 0 0 1 rg 100 0 50 50 re f Q\n"},
         true},
        {"the last sets state freely",
         {"q 1 0 0 rg 0 0 50 50 re f Q\n", "q 0 1 0 rg 50 0 50 50 re f Q\n", "0 0 1 rg 100 0 50 50 re f\n"},
         true},
        {"the first sets the colour the next uses",
         {"1 0 0 rg 0 0 50 50 re f\n", "0 1 0 rg 50 0 50 50 re f 0 0 1 rg\n", "100 0 50 50 re f\n"},
         false},
        {"a save in one stream, its restore in another",
         {"q 1 0 0 rg\n", "0 0 50 50 re f 0 1 0 rg 50 0 50 50 re f\n", "Q 0 0 1 rg 100 0 50 50 re f\n"},
         false},
        {"operands in one stream, the operator in the next",
         {"1 0 0 rg 0 0 50 50", "re f 0 1 0 rg 50 0 50 50 re f\n", "0 0 1 rg 100 0 50 50 re f\n"},
         false},
    };
    for (const stream_case& c : cases) {
        SCOPED_TRACE(c.name);
        vexa_test::temp_dir dir;
        page_spec p;
        p.media = {0, 0, 200, 200};
        p.contents = c.contents;
        const auto in = engine_test::make_pdf(dir / "in.pdf", {p});
        // A new engine and folder for each case, so no stream of an earlier output can be found by
        // mistake.
        engine::pdf_engine pdf;
        ASSERT_TRUE(place_first_page(pdf, in, dir / "out.pdf")) << pdf.last_error();
        EXPECT_TRUE(engine_test::qpdf_check(dir / "out.pdf").ok);
        const auto written = raw_streams(dir / "out.pdf");
        // Counts the input streams that the output also holds. The three strings of a case differ,
        // so each can add one at most.
        int found = 0;
        for (const std::string& s : page_streams(in))
            found += written.count(s) ? 1 : 0;
        // Nothing in between is accepted: one or two copied streams would mean that a page was
        // joined only in part.
        EXPECT_EQ(found, c.copied_as_they_are ? 3 : 0);
        // Copied or joined, the page shows what the input shows.
        const auto img = engine_test::render(dir / "out.pdf", 1, 72);
        // At 72 dpi one pixel is one point, and y counts upwards from the bottom of the page. The
        // samples are the middles of the three squares (x = 25, 75, 125) and a spot right of them
        // that stays blank.
        EXPECT_TRUE(engine_test::is_red(img.at(25, 25)));
        EXPECT_EQ(img.at(75, 25), (std::array<int, 3>{0, 255, 0}));
        EXPECT_TRUE(engine_test::is_blue(img.at(125, 25)));
        EXPECT_TRUE(engine_test::is_white(img.at(175, 25)));
    }
}

// Gives a file an output intent named `condition`.
void add_output_intent(const std::filesystem::path& file, const std::string& condition)
{
    QPDF pdf;
    pdf.processFile(file.string().c_str());
    // The intent is parsed without its two varying entries, which are added below.
    QPDFObjectHandle intent = QPDFObjectHandle::parse("<< /Type /OutputIntent /S /GTS_PDFX >>");
    intent.replaceKey("/OutputConditionIdentifier", QPDFObjectHandle::newString(condition));
    // The profile is a short text made from the condition, such as "profile GRACoL", so intents
    // with different names also differ in their profile data.
    intent.replaceKey("/DestOutputProfile", QPDFObjectHandle::newStream(&pdf, "profile " + condition));
    // Replaces any list the file has: afterwards it holds exactly this one intent.
    pdf.getRoot().replaceKey("/OutputIntents", QPDFObjectHandle::newArray({intent}));
    // qpdf reads objects from the source file while it writes, so the result goes to a file beside
    // it. Writing over the source directly would destroy data still to be read.
    const std::string copy = file.string() + ".new";
    {
        // The writer lives in a block of its own so that it is done with the copy before the
        // rename.
        QPDFWriter w(pdf, copy.c_str());
        w.write();
    }
    // The changed file takes the old name, so paths the caller already holds stay valid.
    std::filesystem::rename(copy, file);
}

// Gives the condition of the one intent a file has. With none or several it gives the number in
// brackets, such as "(0 intents)", which a case can expect and which makes a failed comparison
// readable.
std::string kept_condition(const std::filesystem::path& file)
{
    QPDF pdf;
    pdf.processFile(file.string().c_str());
    // A missing key reads as a null object, which is not an array and so counts as 0 intents.
    QPDFObjectHandle intents = pdf.getRoot().getKey("/OutputIntents");
    if (!intents.isArray() || intents.getArrayNItems() != 1)
        return "(" + std::to_string(intents.isArray() ? intents.getArrayNItems() : 0) + " intents)";
    return intents.getArrayItem(0).getKey("/OutputConditionIdentifier").getUTF8Value();
}

TEST(EngineKeep, SeveralInputsKeepTheFirstOutputIntentAndSaySoWhenTheyDiffer)
{
    struct intent_case {
        const char* name;
        std::string first, second; // empty: the file has none
        // Compared with what kept_condition returns, so a file without an intent is written here
        // as "(0 intents)".
        std::string kept;
        bool warned;
    };
    // A warning is due only when two intents disagree. An input without one does not disagree: in
    // the third case the second file's intent is kept silently.
    const std::vector<intent_case> cases = {
        {"the same intent", "FOGRA39", "FOGRA39", "FOGRA39", false},
        {"different intents", "FOGRA39", "GRACoL", "FOGRA39", true},
        {"only the second has one", "", "GRACoL", "GRACoL", false},
        {"none", "", "", "(0 intents)", false},
    };
    for (const intent_case& c : cases) {
        SCOPED_TRACE(c.name);
        vexa_test::temp_dir dir;
        page_spec p;
        p.media = {0, 0, 200, 200};
        const auto a = engine_test::make_pdf(dir / "a.pdf", {p});
        const auto b = engine_test::make_pdf(dir / "b.pdf", {p});
        if (!c.first.empty())
            add_output_intent(a, c.first);
        if (!c.second.empty())
            add_output_intent(b, c.second);
        engine::pdf_engine pdf;
        ASSERT_TRUE(pdf.create_document(dir / "out.pdf"));
        // The order matters: `a` is opened and placed first, so its intent is the one to keep.
        // Opening a file also makes it the current input, which is why import_page(1) takes the
        // page from `b` in the second round.
        for (const auto& in : {a, b}) {
            ASSERT_GE(pdf.open_import_file(in), 0);
            pdf.append_page();
            ASSERT_TRUE(pdf.place_template(pdf.import_page(1), 0, 0, 200, 200));
        }
        ASSERT_TRUE(pdf.close_document()) << pdf.last_error();
        EXPECT_EQ(kept_condition(dir / "out.pdf"), c.kept);
        // Read after the close, so a warning raised during the write is counted as well.
        const auto warnings = pdf.take_warnings();
        EXPECT_EQ(warnings.size(), c.warned ? 1u : 0u);
        if (c.warned) {
            // The text has to name the intent that was kept, FOGRA39 in the one case that warns.
            EXPECT_NE(warnings.front().find("FOGRA39"), std::string::npos) << warnings.front();
        }
        EXPECT_TRUE(pdf.take_warnings().empty()) << "handed over once";
    }
}

// Gives the trim box of a page, counted from 1, as left, bottom, right, top. Four times -1 stands
// for "no trim box"; no box expected in these tests has such corners.
std::array<double, 4> trim_of(const std::filesystem::path& file, int page)
{
    QPDF pdf;
    pdf.processFile(file.string().c_str());
    auto box = QPDFPageDocumentHelper(pdf).getAllPages().at(std::size_t(page - 1)).getObjectHandle().getKey("/TrimBox");
    if (!box.isRectangle())
        return {-1, -1, -1, -1};
    auto r = box.getArrayAsRectangle();
    return {r.llx, r.lly, r.urx, r.ury};
}

TEST(EngineKeep, APlacedPagesBoxesMoveWithItThroughTurnsShiftsAndClips)
{
    struct box_case {
        const char* name;
        int rotate;
        // Draws the template whose number it is given; the page is already open and sized.
        std::function<void(engine::pdf_engine&, int)> place;
        // The trim box expected on the output page, in that page's own coordinates.
        std::array<double, 4> trim;
    };
    // The input page is 200 x 100 with its trim box 10 pt inside.
    const std::vector<box_case> cases =
        {
            {"as it is",
             0,
             [](engine::pdf_engine& pdf, int t) { pdf.place_template(t, 0, 0, 200, 100); },
             {10, 10, 190, 90}},
            {"moved and halved",
             0,
             [](engine::pdf_engine& pdf, int t) {
        // Placing 200 x 100 into 100 x 50 halves everything, then the shift is added: left 10 / 2
        // + 20 = 25, bottom 10 / 2 + 30 = 35, right 190 / 2 + 20 = 115, top 90 / 2 + 30 = 75.
        pdf.translate(20, 30);
        pdf.place_template(t, 0, 0, 100, 50);
             },
             {25, 35, 115, 75}},
            {"turned by its /Rotate 90",
             90,
             [](engine::pdf_engine& pdf, int t) { pdf.place_template(t, 0, 0, 100, 200); },
             {10, 10, 90, 190}},
            {"clipped to its left half",
             0,
             [](engine::pdf_engine& pdf, int t) {
        pdf.save_state();
        // The rectangle is not painted; it only supplies the path that clip() uses next, so it has
        // to come first. The clip ends at x = 100, which cuts the right edge of the trim box from
        // 190 to 100 and leaves the other three edges alone.
        pdf.rectangle(0, 0, 100, 100, engine::paint::none);
        pdf.clip(engine::clip_rule::nonzero);
        pdf.place_template(t, 0, 0, 200, 100);
        pdf.restore_state();
             },
             {10, 10, 100, 90}},
                                };
    for (const box_case& c : cases) {
        SCOPED_TRACE(c.name);
        vexa_test::temp_dir dir;
        page_spec p;
        p.media = {0, 0, 200, 100};
        p.trim = rect{10, 10, 190, 90};
        p.rotate = c.rotate;
        const auto in = engine_test::make_pdf(dir / "in.pdf", {p});
        engine::pdf_engine pdf;
        ASSERT_GE(pdf.open_import_file(in), 0);
        ASSERT_TRUE(pdf.create_document(dir / "out.pdf"));
        // Has to be on before the page is placed. Without it the output page gets no trim box, as
        // the next test shows.
        pdf.keep_input_pages();
        pdf.append_page();
        // Turned by 90 degrees, the 200 x 100 page stands 100 wide and 200 high, so the output
        // page swaps its sides too. The trim box, 10 pt inside all round, becomes 10, 10, 90, 190.
        pdf.set_page_width(c.rotate ? 100 : 200);
        pdf.set_page_height(c.rotate ? 200 : 100);
        c.place(pdf, pdf.import_page_upright(1));
        ASSERT_TRUE(pdf.close_document()) << pdf.last_error();
        const auto trim = trim_of(dir / "out.pdf", 1);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(trim[std::size_t(i)], c.trim[std::size_t(i)], 0.01) << i;
    }
}

TEST(EngineKeep, ImposedPagesGetNoBoxesOfTheirs)
{
    vexa_test::temp_dir dir;
    page_spec p;
    p.media = {0, 0, 200, 100};
    p.trim = rect{10, 10, 190, 90};
    const auto in = engine_test::make_pdf(dir / "in.pdf", {p});
    engine::pdf_engine pdf;
    // The same input as above, but placed without keep_input_pages: its trim box must not appear
    // on the output page.
    ASSERT_TRUE(place_first_page(pdf, in, dir / "out.pdf")) << pdf.last_error();
    EXPECT_EQ(trim_of(dir / "out.pdf", 1), (std::array<double, 4>{-1, -1, -1, -1}));
}

TEST(EngineKeep, DamagedOutlinesAndNamesAreLeftOutNotTheOutput)
{
    vexa_test::temp_dir dir;
    page_spec p;
    p.media = {0, 0, 200, 200};
    const auto in = engine_test::make_pdf(dir / "in.pdf", {p, p});
    {
        QPDF pdf;
        pdf.processFile(in.string().c_str());
        QPDFObjectHandle page = pdf.getAllPages().at(1);
        // An outline item that is its own next, and a name tree whose kids are no nodes.
        QPDFObjectHandle item = pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Title (loop) >>"));
        item.replaceKey("/Next", item);
        // Leads to the second page, so that the check at the end can tell a destination carried
        // over correctly from one that falls back to the first page.
        item.replaceKey("/Dest", QPDFObjectHandle::newArray({page, QPDFObjectHandle::newName("/Fit")}));
        QPDFObjectHandle outlines = pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Outlines >>"));
        outlines.replaceKey("/First", item);
        outlines.replaceKey("/Last", item);
        pdf.getRoot().replaceKey("/Outlines", outlines);
        // An integer, a string and a name stand where the tree needs dictionaries.
        pdf.getRoot().replaceKey("/Names", QPDFObjectHandle::parse("<< /Dests << /Kids [1 (x) /y] >> >>"));
        const std::string copy = (dir / "damaged.pdf").string();
        QPDFWriter w(pdf, copy.c_str());
        w.write();
    }
    engine::pdf_engine pdf;
    ASSERT_GE(pdf.open_import_file(dir / "damaged.pdf"), 0);
    ASSERT_TRUE(pdf.create_document(dir / "out.pdf"));
    pdf.keep_input_pages();
    // Both pages have to arrive; the damage concerns the catalog only, not the pages.
    ASSERT_EQ(pdf.import_file_pages(1), 2);
    ASSERT_TRUE(pdf.close_document()) << pdf.last_error();
    EXPECT_TRUE(engine_test::qpdf_check(dir / "out.pdf").ok) << engine_test::qpdf_check(dir / "out.pdf").output;
    QPDF out;
    out.processFile((dir / "out.pdf").string().c_str());
    QPDFObjectHandle first = out.getRoot().getKey("/Outlines").getKey("/First");
    // The item itself survives. Only its endless chain is dropped, not the whole outline.
    ASSERT_TRUE(first.isDictionary());
    EXPECT_EQ(first.getKey("/Title").getUTF8Value(), "loop");
    EXPECT_TRUE(first.getKey("/Next").isNull()) << "the loop is cut";
    // Comparing object numbers proves that the destination is the output's own second page and not
    // a further copy of the input page.
    EXPECT_EQ(first.getKey("/Dest").getArrayItem(0).getObjGen(), out.getAllPages().at(1).getObjGen());
}

// Pages 1 and 3 of three placed on pages of their own, page 1 linking to pages 2 and 3: the
// link to page 2, which the output leaves out, goes from a document written at the end and
// is hidden on a page written as it finished (its list of annotations is in the file
// already); the link to page 3 leads to the output's page 2 either way.
TEST(EngineKeep, ALinkToAPageThePlacedPagesLeaveOutGoesOrIsHidden)
{
    vexa_test::temp_dir dir;
    page_spec p;
    p.media = {0, 0, 200, 200};
    const auto in = engine_test::make_pdf(dir / "in.pdf", {p, p, p});
    {
        QPDF pdf;
        pdf.processFile(in.string().c_str());
        std::vector<QPDFObjectHandle> pages = pdf.getAllPages();
        std::vector<QPDFObjectHandle> links;
        // Indexes from 0, so these are pages 2 and 3. The order of the links is kept in /Annots
        // and decides the order of the results expected below.
        for (int to : {1, 2}) {
            QPDFObjectHandle link =
                QPDFObjectHandle::parse("<< /Type /Annot /Subtype /Link /Rect [10 10 60 60] /Border [0 0 1] >>");
            link.replaceKey("/Dest", QPDFObjectHandle::newArray({pages.at(to), QPDFObjectHandle::newName("/Fit")}));
            links.push_back(pdf.makeIndirectObject(link));
        }
        pages.at(0).replaceKey("/Annots", QPDFObjectHandle::newArray(links));
        const std::string copy = (dir / "linked.pdf").string();
        QPDFWriter w(pdf, copy.c_str());
        w.write();
    }
    for (const bool as_they_finish : {false, true}) {
        SCOPED_TRACE(as_they_finish ? "written as the pages finish" : "written at the end");
        const auto out_file = dir / "out.pdf";
        engine::pdf_engine pdf;
        ASSERT_GE(pdf.open_import_file(dir / "linked.pdf"), 0);
        ASSERT_TRUE(pdf.create_document(out_file));
        pdf.keep_input_pages();
        // Chosen after the document is created and before its first page, so that page 1 is
        // already written when page 3 is placed.
        if (as_they_finish)
            ASSERT_TRUE(pdf.write_pages_as_they_finish());
        // Input page 2 is skipped, so input page 3 becomes output page 2.
        for (int page : {1, 3}) {
            pdf.append_page();
            pdf.set_page_width(200);
            pdf.set_page_height(200);
            ASSERT_TRUE(pdf.place_template(pdf.import_page(page), 0, 0, 200, 200));
        }
        ASSERT_TRUE(pdf.close_document()) << pdf.last_error();
        EXPECT_TRUE(engine_test::qpdf_check(out_file).ok) << engine_test::qpdf_check(out_file).output;
        QPDF out;
        out.processFile(out_file.string().c_str());
        std::vector<QPDFObjectHandle> pages = out.getAllPages();
        std::vector<std::string> links; // each link of page 1: its page or "hidden"
        for (QPDFObjectHandle link : pages.at(0).getKey("/Annots").aitems()) {
            QPDFObjectHandle dest = link.getKey("/Dest");
            // Bit value 2 of /F is the Hidden flag. It is looked at first, so a hidden link is
            // reported as such wherever its /Dest leads. A link without /F reads as null and fails
            // the integer test.
            if (link.getKey("/F").isInteger() && (link.getKey("/F").getIntValue() & 2) != 0)
                links.push_back("hidden");
            else if (dest.isArray() && dest.getArrayItem(0).getObjGen() == pages.at(1).getObjGen())
                links.push_back("page 2");
            else
                links.push_back("elsewhere");
        }
        // Written at the end, the first link is gone and one entry is left. Written as the pages
        // finish, both entries remain and the first is hidden.
        EXPECT_EQ(links, as_they_finish ? (std::vector<std::string>{"hidden", "page 2"})
                                        : (std::vector<std::string>{"page 2"}));
    }
}

// Gives page 1 of a file square annotations with a filled appearance: one per entry of
// `flags` (the annotation's /F), 40 pt wide, side by side from x = 20 at y = 100.
void add_squares(const std::filesystem::path& file, const std::vector<int>& flags)
{
    QPDF pdf;
    pdf.processFile(file.string().c_str());
    QPDFObjectHandle page = pdf.getAllPages().at(0);
    std::vector<QPDFObjectHandle> annots;
    double x = 20;
    for (int f : flags) {
        // The appearance is 40 x 40, the size of the /Rect given below, so it is shown unscaled
        // and merely moved into place.
        QPDFObjectHandle ap = QPDFObjectHandle::newStream(&pdf, "0 0 1 rg 0 0 40 40 re f");
        ap.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
        ap.getDict().replaceKey("/BBox", QPDFObjectHandle::parse("[0 0 40 40]"));
        QPDFObjectHandle a = QPDFObjectHandle::parse("<< /Type /Annot /Subtype /Square >>");
        a.replaceKey("/Rect", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(x, 100, x + 40, 140)));
        a.replaceKey("/F", QPDFObjectHandle::newInteger(f));
        a.replaceKey("/AP", QPDFObjectHandle::newDictionary());
        a.getKey("/AP").replaceKey("/N", ap);
        annots.push_back(pdf.makeIndirectObject(a));
        // Leaves 10 pt between squares. With four flags they start at x = 20, 70, 120 and 170, and
        // their middles lie at 40, 90, 140 and 190; the last one runs past the edge of a 200 pt
        // page.
        x += 50;
    }
    page.replaceKey("/Annots", QPDFObjectHandle::newArray(annots));
    const std::string copy = file.string() + ".new";
    {
        QPDFWriter w(pdf, copy.c_str());
        w.write();
    }
    std::filesystem::rename(copy, file);
}

TEST(EngineKeep, APlacedPagePrintsItsPrintableAnnotationsOverItsContentCopiedAsItIs)
{
    vexa_test::temp_dir dir;
    page_spec p;
    p.media = {0, 0, 200, 200};
    // A red band over the lowest 60 pt. It stays clear of the squares at y = 100 to 140, so an
    // annotation that is not printed leaves white there.
    p.contents = {"1 0 0 rg 0 0 200 60 re f\n"};
    const auto in = engine_test::make_pdf(dir / "in.pdf", {p});
    // Print; no flag; Print and Hidden; Print and Invisible.
    add_squares(in, {4, 0, 4 | 2, 4 | 1});
    engine::pdf_engine pdf;
    ASSERT_TRUE(place_first_page(pdf, in, dir / "out.pdf")) << pdf.last_error();
    EXPECT_TRUE(engine_test::qpdf_check(dir / "out.pdf").ok);
    EXPECT_TRUE(raw_streams(dir / "out.pdf").count(page_streams(in).front()))
        << "the page's content is copied still encoded";
    // With no annotation left in the output, the blue square seen below can only come from the
    // page's own drawing.
    EXPECT_EQ(engine_test::qpdf_json(dir / "out.pdf").find("/Annots"), std::string::npos);
    const auto img = engine_test::render(dir / "out.pdf", 1, 72);
    EXPECT_TRUE(engine_test::is_red(img.at(100, 30)));
    EXPECT_TRUE(engine_test::is_blue(img.at(40, 120))) << "printable";
    // The middles of the three squares that lack Print or carry Hidden or Invisible beside it.
    for (double x : {90.0, 140.0, 190.0})
        EXPECT_TRUE(engine_test::is_white(img.at(x, 120))) << "not printed at " << x;
}

} // namespace
