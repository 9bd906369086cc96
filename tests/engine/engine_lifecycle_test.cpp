// Output document lifecycle and input files: create, pages, boxes, close to a file or memory,
// and every kind of bad input as an error result.
#include "common/test_support.h"
#include "engine/pdf_engine.h"
#include "engine_fixtures.h"

#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <csignal>
#include <fstream>
#include <sys/resource.h>

namespace {

using engine::box_kind;
using engine::rect;
using engine_test::page_spec;

void write_bytes(const std::filesystem::path& file, const std::string& bytes)
{
    // Replaces what the file held. Binary mode keeps the bytes as given, and the stream is closed
    // on return, so the file is complete for the next reader.
    std::ofstream out(file, std::ios::binary);
    out << bytes;
}

TEST(EngineLifecycle, InMemoryDocumentCountsPagesAndWrites)
{
    engine::pdf_engine pdf;
    // Without a path there is no output file; the result is fetched with save_to_memory.
    ASSERT_TRUE(pdf.create_document());
    EXPECT_EQ(pdf.page_count(), 0);
    EXPECT_EQ(pdf.append_page(), 1);
    EXPECT_EQ(pdf.append_page(), 2);
    EXPECT_EQ(pdf.page_count(), 2);
    std::string bytes;
    // Saving works while page 2 is still open and before the document is closed.
    ASSERT_TRUE(pdf.save_to_memory(bytes)) << pdf.last_error();
    // rfind with position 0 can match only at the very start, so this is a "starts with" test.
    EXPECT_EQ(bytes.rfind("%PDF-", 0), 0u);
    EXPECT_TRUE(pdf.close_document());
    // Closing and freeing are separate steps: only after this one does the engine report no
    // document, count 0 pages and refuse a new page with a negative number.
    pdf.free_document();
    EXPECT_FALSE(pdf.has_document());
    EXPECT_EQ(pdf.page_count(), 0);
    EXPECT_LT(pdf.append_page(), 0);
    EXPECT_FALSE(pdf.last_error().empty());
}

TEST(EngineLifecycle, ClosedFileIsCleanWithPagesSizedAndBoxed)
{
    vexa_test::temp_dir dir;
    const auto out = dir / "out.pdf";
    engine::pdf_engine pdf;
    ASSERT_TRUE(pdf.create_document(out));
    pdf.append_page();
    EXPECT_NEAR(pdf.page_width(), 595.28, 0.01); // A4 until set
    EXPECT_NEAR(pdf.page_height(), 841.89, 0.01);
    pdf.set_page_width(1000);
    pdf.set_page_height(700);
    EXPECT_DOUBLE_EQ(pdf.page_width(), 1000);
    ASSERT_TRUE(pdf.set_page_box(box_kind::crop, {10, 10, 990, 690}));
    ASSERT_TRUE(pdf.set_page_box(box_kind::bleed, {5, 5, 995, 695}));
    EXPECT_EQ(pdf.page_box(box_kind::crop)->left, 10);
    // A box that was never set is reported as absent; the crop or media box is not given in its
    // place.
    EXPECT_FALSE(pdf.page_box(box_kind::art));
    // Any multiple of 90 is brought into 0 to 270: -90 + 360 = 270, 450 - 360 = 90, and 360
    // becomes 0.
    for (auto [given, stored] : {std::pair{360, 0}, {-90, 270}, {450, 90}, {180, 180}}) {
        ASSERT_TRUE(pdf.set_page_rotation(given));
        EXPECT_EQ(pdf.page_rotation(), stored) << given;
    }
    // The loop ends on 180. Another value is set here, so the one read back from the file is known
    // to be the last one given.
    pdf.set_page_rotation(90);
    // Starts a second page. The size, boxes and rotation set so far must stay with the first.
    pdf.append_page();
    EXPECT_FALSE(std::filesystem::exists(out)); // written at close only
    ASSERT_TRUE(pdf.close_document()) << pdf.last_error();
    EXPECT_TRUE(std::filesystem::exists(out));
    // No partly written file may be left beside the finished one.
    EXPECT_FALSE(std::filesystem::exists(dir / "out.pdf.part"));
    auto check = engine_test::qpdf_check(out);
    EXPECT_TRUE(check.ok) << check.output;

    // Read back with qpdf to see what is stored in the file, apart from what the engine reports
    // about its own state.
    QPDF q;
    q.processFile(out.string().c_str());
    auto pages = QPDFPageDocumentHelper(q).getAllPages();
    ASSERT_EQ(pages.size(), 2u);
    auto media = pages[0].getMediaBox().getArrayAsRectangle();
    EXPECT_DOUBLE_EQ(media.urx, 1000);
    EXPECT_DOUBLE_EQ(media.ury, 700);
    EXPECT_DOUBLE_EQ(pages[0].getObjectHandle().getKey("/CropBox").getArrayAsRectangle().llx, 10);
    EXPECT_EQ(pages[0].getObjectHandle().getKey("/Rotate").getIntValue(), 90);
}

TEST(EngineLifecycle, WriteFailureIsAnErrorAndKeepsTheOldFile)
{
    vexa_test::temp_dir dir;
    engine::pdf_engine pdf;
    // Creating succeeds although the folder is missing, because the path is not written to before
    // the close. The error therefore shows up there and must name the file.
    ASSERT_TRUE(pdf.create_document(dir / "missing-folder" / "out.pdf"));
    pdf.append_page();
    EXPECT_FALSE(pdf.close_document());
    EXPECT_NE(pdf.last_error().find("out.pdf"), std::string::npos) << pdf.last_error();

    // A file that exists stays as it was when the new one cannot be written completely.
    const auto target = dir / "keep.pdf";
    write_bytes(target, "old contents");
    // The same engine takes a new document after the failed close.
    ASSERT_TRUE(pdf.create_document(target));
    pdf.append_page();
    // No file may grow past 64 bytes while it is written: the new one is cut short.
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Going over the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets the
    // write fail with an error that the engine can report.
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards.
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is stored and checked later: limit and handler must be back in place before an
    // assertion can leave the test or print to a file that falls under the limit.
    const bool written = pdf.close_document();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_FALSE(written);
    EXPECT_EQ(vexa_test::read_file(target), "old contents");
    // Counts the entries of the folder. One means that no partial file stayed behind and that the
    // missing folder of the first half was not created either.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "nothing but the old file";
}

TEST(EngineLifecycle, EditAndDeletePages)
{
    vexa_test::temp_dir dir;
    const auto out = dir / "out.pdf";
    engine::pdf_engine pdf;
    ASSERT_TRUE(pdf.create_document(out));
    for (int i = 0; i < 3; ++i) {
        pdf.append_page();
        pdf.set_page_width(200 + i * 100); // tells the pages apart
        pdf.set_page_height(200);
        pdf.set_fill_color({1.0, 0.0, 0.0});
        pdf.rectangle(0, 0, 100, 100, engine::paint::fill);
        pdf.save_state(); // left open on purpose: closed by the end of the page
    }
    // Page 1 is reopened although two pages came after it, and its width of 200 shows that the
    // right one is open. The state left open on it must not affect what is drawn now.
    ASSERT_TRUE(pdf.edit_page(1));
    EXPECT_EQ(pdf.current_page(), 1);
    EXPECT_DOUBLE_EQ(pdf.page_width(), 200);
    pdf.set_fill_color({0.0, 0.0, 1.0});
    pdf.rectangle(50, 50, 100, 100, engine::paint::fill); // on top of the red square
    ASSERT_TRUE(pdf.end_page());
    // Only three pages exist, so 4 is refused with false.
    EXPECT_FALSE(pdf.edit_page(4));
    ASSERT_TRUE(pdf.delete_page(2));
    // Page 3 existed a moment ago; with one page deleted, 2 is the highest number.
    EXPECT_FALSE(pdf.delete_page(3));
    EXPECT_EQ(pdf.page_count(), 2);
    ASSERT_TRUE(pdf.close_document()) << pdf.last_error();
    EXPECT_TRUE(engine_test::qpdf_check(out).ok);

    auto first = engine_test::render(out, 1, 72);
    // Red covers 0 to 100 and blue 50 to 150 in both directions. The three samples are red alone,
    // the overlap, where the later blue must win, and blue alone.
    EXPECT_TRUE(engine_test::is_red(first.at(25, 25)));
    EXPECT_TRUE(engine_test::is_blue(first.at(75, 75)));
    EXPECT_TRUE(engine_test::is_blue(first.at(125, 125)));
    auto second = engine_test::render(out, 2, 72);
    // The widths were 200, 300 and 400. With the second page gone, 400 has to be found on page 2.
    EXPECT_EQ(second.width, 400); // the third page moved down
}

TEST(EngineLifecycle, BlankPagesShareTheirBoxAndResourcesAndCanStillBeDrawnOn)
{
    vexa_test::temp_dir dir;
    const auto out = dir / "out.pdf";
    engine::pdf_engine pdf;
    ASSERT_TRUE(pdf.create_document(out));
    pdf.append_page(); // left open: the blank pages end it
    pdf.set_page_width(300);
    // Gives the number of the last page added: one page before, three blank ones, so 4.
    EXPECT_EQ(pdf.append_blank_pages(3, {0, 0, 200, 250}), 4);
    EXPECT_EQ(pdf.current_page(), 0) << "no blank page is left open";
    // A blank page edited later gets its own box and content; the others stay blank.
    ASSERT_TRUE(pdf.edit_page(3));
    pdf.set_page_width(400);
    pdf.set_fill_color({1.0, 0.0, 0.0});
    pdf.rectangle(0, 0, 100, 100, engine::paint::fill);
    ASSERT_TRUE(pdf.close_document()) << pdf.last_error();
    EXPECT_TRUE(engine_test::qpdf_check(out).ok) << engine_test::qpdf_check(out).output;

    QPDF read;
    read.processFile(out.string().c_str());
    std::vector<QPDFObjectHandle> pages = read.getAllPages();
    ASSERT_EQ(pages.size(), 4u);
    QPDFObjectHandle box = pages[1].getKey("/MediaBox");
    // The box has to be an object of its own, as only then can several pages refer to it.
    ASSERT_TRUE(box.isIndirect() && box.isRectangle());
    const auto r = box.getArrayAsRectangle();
    EXPECT_DOUBLE_EQ(r.urx, 200);
    EXPECT_DOUBLE_EQ(r.ury, 250);
    // Indexes of pages 2 and 4, the blank pages left untouched; index 2 is the edited page.
    for (std::size_t i : {1u, 3u}) {
        SCOPED_TRACE(i + 1);
        // Equal object numbers mean one shared object, not merely equal values. The crop box
        // refers to the same object as the media box.
        EXPECT_EQ(pages[i].getKey("/MediaBox").getObjGen(), box.getObjGen());
        EXPECT_EQ(pages[i].getKey("/CropBox").getObjGen(), box.getObjGen());
        EXPECT_EQ(pages[i].getKey("/Resources").getObjGen(), pages[1].getKey("/Resources").getObjGen());
        EXPECT_TRUE(pages[i].getKey("/Contents").isNull()) << "a blank page has no content stream";
    }
    // The new width landed in a box of the page's own: written into the shared one, it would have
    // shown up as 400 on pages 2 and 4 too.
    EXPECT_DOUBLE_EQ(pages[2].getKey("/MediaBox").getArrayAsRectangle().urx, 400);
    EXPECT_DOUBLE_EQ(engine_test::render(out, 1, 72).width, 300);
    EXPECT_TRUE(engine_test::is_red(engine_test::render(out, 3, 72).at(25, 25)));
    const auto blank = engine_test::render(out, 4, 72);
    EXPECT_EQ(blank.width, 200);
    EXPECT_EQ(blank.at(25, 25), (std::array<int, 3>{255, 255, 255}));
}

TEST(EngineLifecycle, BadInputFilesAreErrorsWithAClearMessage)
{
    vexa_test::temp_dir dir;
    // Thirty pages with padded contents give a file long enough for the cuts and the wiped stretch
    // below to take real data with them.
    std::vector<page_spec> pages(30);
    for (auto& p : pages)
        p.contents = {std::string(2000, ' ') + engine_test::marker_content(p.media)};
    const auto good = engine_test::make_pdf(dir / "good.pdf", {pages, false, false});
    const std::string bytes = vexa_test::read_file(good);

    struct bad_case {
        const char* name;
        std::string bytes;
        // Name to write the file under; the error message has to contain it.
        const char* file;
        // Part of the message that tells this kind of failure from the others.
        const char* reason;
    };
    std::string broken = bytes;
    // Wipe the middle of the file: page objects and their contents are gone.
    for (std::size_t i = bytes.size() / 4; i < bytes.size() * 3 / 4; ++i)
        broken[i] = 'x';
    const std::vector<bad_case> cases = {
        {"not a PDF", "Hello, this is a text file.\n", "not.pdf", "not a PDF file"},
        {"empty", "", "empty.pdf", "empty"},
        {"truncated", bytes.substr(0, bytes.size() / 2), "truncated.pdf", "damaged"},
        {"truncated header", bytes.substr(0, 20), "truncated header.pdf", "damaged"},
        {"broken", broken, "broken.pdf", "damaged"},
    };
    // One engine goes through all the cases, so a failed open must not get in the way of the next
    // one.
    engine::pdf_engine pdf;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = dir / c.file;
        write_bytes(file, c.bytes);
        EXPECT_LT(pdf.open_import_file(file), 0);
        EXPECT_NE(pdf.last_error().find(c.file), std::string::npos) << pdf.last_error();
        EXPECT_NE(pdf.last_error().find(c.reason), std::string::npos) << pdf.last_error();
        // A failed open leaves no current input, so asking for its page count is an error as well.
        EXPECT_LT(pdf.in_page_count(), 0);
    }
    EXPECT_LT(pdf.open_import_file(dir / "does-not-exist.pdf"), 0);
    EXPECT_NE(pdf.last_error().find("does not exist"), std::string::npos) << pdf.last_error();

    // Encrypted with a user password: refused without it, opened with it.
    const auto locked = dir / "locked.pdf";
    // The qpdf command line tool makes the encrypted copy; its exit code is checked so that a
    // failure there is not taken for one of the engine.
    auto r =
        vexa_test::run_command({"qpdf", "--encrypt", "secret", "owner", "256", "--", good.string(), locked.string()});
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_LT(pdf.open_import_file(locked), 0);
    EXPECT_NE(pdf.last_error().find("password"), std::string::npos) << pdf.last_error();
    const int id = pdf.open_import_file(locked, 0, "secret");
    ASSERT_GE(id, 0) << pdf.last_error();
    // The count of the original file, so the encrypted one was really read.
    EXPECT_EQ(pdf.in_page_count(), 30);

    // Nothing imported from a bad file; the engine goes on working.
    ASSERT_TRUE(pdf.create_document(dir / "out.pdf"));
    // Taken from the encrypted file, which is the current input since it was opened last.
    const int t = pdf.import_page(2);
    ASSERT_GE(t, 0) << pdf.last_error();
    pdf.append_page();
    pdf.place_template(t, 0, 0, 595.28, 841.89);
    ASSERT_TRUE(pdf.close_document()) << pdf.last_error();
    EXPECT_TRUE(engine_test::qpdf_check(dir / "out.pdf").ok);
    EXPECT_TRUE(engine_test::is_red(engine_test::render(dir / "out.pdf", 1).at(10, 10)));
}

TEST(EngineImport, BoxesAsStoredAndInherited)
{
    vexa_test::temp_dir dir;
    page_spec first;
    first.media = {0, 0, 500, 700};
    first.crop = rect{10, 20, 490, 680};
    first.rotate = 270;
    page_spec second; // inherits media box, crop box and rotation from the page tree
    second.trim = rect{30, 40, 470, 660};
    second.bleed = rect{25, 35, 475, 665};
    second.art = rect{50, 60, 450, 640};
    engine_test::file_spec spec{{first, second}, true};
    auto in = engine_test::make_pdf(dir / "in.pdf", spec);

    engine::pdf_engine pdf;
    ASSERT_GE(pdf.open_import_file(in), 0);
    ASSERT_EQ(pdf.in_page_count(), 2);
    // The same values are expected for both pages: page 2 has none of them set in its own spec and
    // must get them from the page tree.
    for (int page : {1, 2}) {
        SCOPED_TRACE(page);
        auto media = pdf.in_box(page, box_kind::media);
        ASSERT_TRUE(media);
        EXPECT_EQ(media->right, 500);
        EXPECT_EQ(media->top, 700);
        auto crop = pdf.in_box(page, box_kind::crop);
        ASSERT_TRUE(crop);
        EXPECT_EQ(crop->left, 10);
        EXPECT_EQ(crop->bottom, 20);
        EXPECT_EQ(pdf.in_rotation(page), 270);
    }
    // Boxes that page 1 does not have are reported as absent, not filled in from its crop or media
    // box.
    EXPECT_FALSE(pdf.in_box(1, box_kind::trim));
    EXPECT_FALSE(pdf.in_box(1, box_kind::art));
    EXPECT_EQ(pdf.in_box(2, box_kind::trim)->left, 30);
    EXPECT_EQ(pdf.in_box(2, box_kind::bleed)->left, 25);
    EXPECT_EQ(pdf.in_box(2, box_kind::art)->top, 640);
    // There is no page 3: the result is empty too, but here an error text has to be set.
    EXPECT_FALSE(pdf.in_box(3, box_kind::media));
    EXPECT_FALSE(pdf.last_error().empty());
}

TEST(EngineImport, WholeFilesAndSinglePagesAsPages)
{
    vexa_test::temp_dir dir;
    // The two inputs differ in page width, 100 and 300, so the widths of the output tell which
    // file each page came from.
    page_spec small;
    small.media = {0, 0, 100, 100};
    page_spec wide;
    wide.media = {0, 0, 300, 100};
    auto a = engine_test::make_pdf(dir / "a.pdf", {small, small, small});
    auto b = engine_test::make_pdf(dir / "b.pdf", {wide, wide});

    engine::pdf_engine pdf;
    const int fa = pdf.open_import_file(a);
    const int fb = pdf.open_import_file(b);
    ASSERT_GE(fb, 0);
    // The file opened last is the current one; reopen_import_file switches back to an earlier one
    // by its number.
    EXPECT_EQ(pdf.current_import_file(), fb);
    ASSERT_TRUE(pdf.create_document(dir / "out.pdf"));
    ASSERT_TRUE(pdf.reopen_import_file(fa));
    // Gives the number of pages brought in, while import_file_page further down gives the page
    // number in the output.
    EXPECT_EQ(pdf.import_file_pages(1), 3);
    ASSERT_TRUE(pdf.reopen_import_file(fb));
    // The output was 100, 100, 100. Inserting from page 2 on makes it 100, 300, 300, 100, 100.
    EXPECT_EQ(pdf.import_file_pages(2), 2); // inserted from page 2 on
    EXPECT_EQ(pdf.import_file_page(1), 6);  // appended
    EXPECT_EQ(pdf.import_file_page(1), 7);  // the same page again
    // The current input has two pages, so there is no page 7 to import.
    EXPECT_LT(pdf.import_file_page(7), 0);
    // Both inputs are closed before the output is written, so the imported pages must not need
    // them to be open any more.
    pdf.close_import_file(fa);
    pdf.close_import_file(fb);
    ASSERT_TRUE(pdf.close_document()) << pdf.last_error();
    EXPECT_TRUE(engine_test::qpdf_check(dir / "out.pdf").ok);

    QPDF q;
    q.processFile((dir / "out.pdf").string().c_str());
    std::vector<double> widths;
    for (auto& p : QPDFPageDocumentHelper(q).getAllPages())
        widths.push_back(p.getMediaBox().getArrayAsRectangle().urx);
    EXPECT_EQ(widths, (std::vector<double>{100, 300, 300, 100, 100, 300, 300}));
}

TEST(EngineImport, EditingACopiedPageLeavesPagesSharingItsResourcesAlone)
{
    vexa_test::temp_dir dir;
    // Two pages sharing one indirect resource dictionary.
    {
        QPDF src;
        src.emptyPDF();
        // Made indirect so that both pages refer to one dictionary: an entry added to it for one
        // page would show on the other.
        QPDFObjectHandle res = src.makeIndirectObject(QPDFObjectHandle::parse("<< >>"));
        for (int i = 0; i < 2; ++i) {
            QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 100 100] >>");
            page.replaceKey("/Resources", res);
            page.replaceKey("/Contents", QPDFObjectHandle::newStream(&src, "0 g 0 0 10 10 re f"));
            src.addPage(src.makeIndirectObject(page), false);
        }
        const std::string name = (dir / "in.pdf").string();
        // The temporary writer is gone at the end of the statement, so the file is finished before
        // the engine opens it.
        QPDFWriter(src, name.c_str()).write();
    }
    // Page 1 drawn on with a resource of its own, page 2 only turned: copied, and in the
    // input's own document.
    for (const bool own : {false, true}) {
        SCOPED_TRACE(own ? "the input's own document" : "copied");
        engine::pdf_engine pdf;
        ASSERT_GE(pdf.open_import_file(dir / "in.pdf"), 0);
        ASSERT_TRUE(pdf.create_document(dir / "out.pdf"));
        // Needs the input opened and the document created, and comes before any page is imported.
        if (own)
            ASSERT_TRUE(pdf.adopt_import_file());
        ASSERT_EQ(pdf.import_file_pages(1), 2);
        ASSERT_TRUE(pdf.edit_page(1));
        engine::ext_gstate half;
        half.fill_alpha = 0.5;
        // Using the graphics state puts an /ExtGState entry into the resources of the page being
        // edited, page 1 here.
        ASSERT_TRUE(pdf.set_ext_gstate(pdf.create_ext_gstate(half)));
        ASSERT_TRUE(pdf.edit_page(2));
        ASSERT_TRUE(pdf.set_page_rotation(90));
        ASSERT_TRUE(pdf.close_document()) << pdf.last_error();
        QPDF q;
        q.processFile((dir / "out.pdf").string().c_str());
        auto pages = QPDFPageDocumentHelper(q).getAllPages();
        // The second argument, false, asks qpdf only to read. With true it would give the page a
        // private copy of a shared dictionary.
        EXPECT_TRUE(pages[0].getAttribute("/Resources", false).hasKey("/ExtGState"));
        // Page 2 must not see the entry made for page 1, whether the pages were copied or belong
        // to the input's own document.
        EXPECT_FALSE(pages[1].getAttribute("/Resources", false).hasKey("/ExtGState"));
        EXPECT_TRUE(pages[1].getObjectHandle().getKey("/Resources").isIndirect())
            << "a page only turned keeps the resources it shares";
        EXPECT_EQ(pages[1].getAttribute("/Rotate", false).getIntValue(), 90);
    }
}

} // namespace
