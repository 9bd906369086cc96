// The PDF to JPEG tool: its file and folder names, the writer (which pages, their pixel
// size, density and colour components, the folder choices, refusals, cancel, nothing
// half-written left behind), and the window's run, record and replay.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTimer>
#include <QPointer>
#include <QRegularExpression>

#include <atomic>
#include <numeric>

#include "common/damaged_pdfs.h"
#include "common/photo_pixels.h"
#include "common/screenshots.h"
#include "common/test_support.h"
#include "core/program_state.h"
#include "engine/pdf_engine.h"
#include "engine/picture.h"
#include "engine/render.h"
#include "pagetools/pdf_jpeg/pdf_jpeg_window.h"
#include "page_tool_fixtures.h"

namespace {

using namespace pagetools;

// What a JPEG file's header says: pixel size, colour components and JFIF density.
struct jpeg_header {
    // All four stay 0 when the file cannot be opened or no frame header is found, so a check
    // against an expected size fails on a plain number.
    int width = 0, height = 0, components = 0, density = 0;
};

// Walks the JPEG's marker segments from the front and stops at the frame header, so no picture
// data is decoded. The density comes from the JFIF segment, which stands before the frame header;
// a file without one leaves it 0.
jpeg_header read_header(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray b = f.readAll();
    // Through unsigned char, because plain char may be signed: the marker byte 0xFF would then
    // compare as -1, and a low size byte such as 0xC8 would count as -56 where 200 is meant.
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(b[i]); };
    jpeg_header h;
    // Starts at 2 to step over the two-byte start-of-image marker, which has no length field.
    for (qsizetype i = 2; i + 9 < b.size();) {
        if (byte(i) != 0xFF)
            break;
        const int marker = byte(i + 1);
        // JPEG numbers are big-endian: bytes 0x00 0x10 give 0 << 8 | 16 = 16. The shift binds
        // tighter than the bar, so no brackets are needed.
        const int length = byte(i + 2) << 8 | byte(i + 3);
        // The length 5 takes in the terminating zero, which belongs to the identifier. Marker (2),
        // length (2), identifier (5), version (2) and unit (1) come before the horizontal density,
        // hence i + 12.
        if (marker == 0xE0 && b.mid(i + 4, 5) == QByteArray("JFIF", 5))
            h.density = byte(i + 12) << 8 | byte(i + 13);
        // Baseline, extended and progressive frames share this layout: the sample precision at i +
        // 4, then the height before the width, then the number of components.
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
            h.height = byte(i + 5) << 8 | byte(i + 6);
            h.width = byte(i + 7) << 8 | byte(i + 8);
            h.components = byte(i + 9);
            break;
        }
        // The length counts its own two bytes but not the marker's two. A JFIF segment of length
        // 16 therefore moves i on by 18.
        i += 2 + length;
    }
    return h;
}

// Returns void because ASSERT_TRUE needs that. A failed open ends this helper alone: the calling
// test is marked failed but runs on.
void write_bytes(const QString& file, const std::string& bytes)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << file.toStdString();
    // Written by pointer and size, so zero bytes inside a binary PDF do not end it early.
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// Hidden files are listed too, so that a temporary whose name starts with a dot makes an exact
// comparison fail. Subfolders are not listed, and a folder that does not exist gives an empty
// list.
QStringList files_in(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// A reporter that answers every question with `yes` and keeps what it was asked.
struct answering_reporter {
    QStringList asked;
    QStringList warned;
    // Both flags are read when the question or the cancel check comes, not when make() runs, so a
    // test may set them before or after it.
    bool yes = true;
    bool cancel = false;
    // The callbacks hold a pointer to this object, which must therefore outlive the reporter and
    // stay where it is.
    toolkit::reporter make()
    {
        toolkit::reporter r;
        r.ask_yes_no = [this](const QString& q) {
            asked << q;
            return yes;
        };
        r.warning = [this](const QString& text) { warned << text; };
        r.cancel_check = [this] { return cancel; };
        return r;
    }
};

// Adds a stock input to the page tool fixture; the tests compare whole folder listings, so
// whatever a test puts beside its input has to appear in its expected list.
class PdfJpeg : public pagetools_test::page_tool_test {
protected:
    // An A4 page in points. Its fractional sides show how pixel sizes are rounded, and the twelve
    // default pages call for two-digit numbers in the picture names.
    QString brochure(int pages = 12)
    {
        return pagetools_test::make_pdf(path("brochure.pdf"), pages, {.width = 595.28, .height = 841.89});
    }
};

// The page number is padded with zeros to the digits of the page count, so that names sort in page
// order: page 3 of 9 is 3, of 10 is 03, and page 7 of 120 is 007. The count that matters is the
// document's, not that of the chosen pages.
TEST(PdfJpegNames, FollowThePdfNameAndThePageCount)
{
    struct row {
        const char* input;
        int page, count;
        const char* name;
    };
    // One final ".pdf" is taken off, in either case. Another extension stays in the picture's
    // name, and so does a ".pdf" in the middle.
    const row rows[] = {
        {"/w/plan.pdf", 3, 9, "plan_3.jpg"},
        {"/w/plan.pdf", 3, 10, "plan_03.jpg"},
        {"/w/plan.pdf", 120, 120, "plan_120.jpg"},
        {"/w/plan.pdf", 7, 120, "plan_007.jpg"},
        {"/w/art.ai", 1, 2, "art.ai_1.jpg"},
        {"/w/report.final.pdf", 1, 3, "report.final_1.jpg"},
        {"/w/a.PDF", 1, 1, "a_1.jpg"},
        {"/w/a.pdf.v2.pdf", 2, 4, "a.pdf.v2_2.jpg"},
    };
    for (const row& r : rows)
        EXPECT_EQ(jpeg_name(r.input, r.page, r.count), r.name) << r.input << " " << r.page;
    // The folder name drops the last extension whatever it is: "art.ai" gives "JPEGS from art",
    // while its pictures are called "art.ai_1.jpg".
    EXPECT_EQ(own_jpeg_folder("/w/report.final.pdf"), "/w/JPEGS from report.final");
    EXPECT_EQ(own_jpeg_folder("/w/art.ai"), "/w/JPEGS from art");
}

// The settings left at their defaults matter here: 200 dpi and a folder of its own for the PDF.
// The first part sets neither.
TEST_F(PdfJpeg, ChosenPagesGoToTheirOwnFolderAtTheirPixelSize)
{
    const QString input = brochure();
    pdf_jpeg_settings s;
    // Single pages and a range mixed: five pages out of twelve. Their names keep two digits
    // because the document has twelve pages.
    s.pg_no = "1,5-7,10";
    s.cspace = jpeg_colour::cmyk;
    answering_reporter report;
    const auto r = write_page_jpegs(s, input, {}, report.make());
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const QString folder = path("JPEGS from brochure");
    EXPECT_EQ(files_in(folder), (QStringList{"brochure_01.jpg", "brochure_05.jpg", "brochure_06.jpg", "brochure_07.jpg",
                                             "brochure_10.jpg"}));
    // The result names the last picture written, not the folder.
    EXPECT_EQ(r.output, folder + "/brochure_10.jpg");
    // The folder did not exist before the run, so there was nothing to ask about.
    EXPECT_TRUE(report.asked.isEmpty());
    for (const QString& f : files_in(folder)) {
        const jpeg_header h = read_header(folder + "/" + f);
        // 595.28 * 200 / 72 = 1653.6 and 841.89 * 200 / 72 = 2338.6: both are cut down, not
        // rounded up to 1654 and 2339.
        EXPECT_EQ(h.width, 1653) << f.toStdString();
        EXPECT_EQ(h.height, 2338) << f.toStdString();
        EXPECT_EQ(h.components, 4) << f.toStdString();
    }

    // Components and density by colour space; every page when the list is empty.
    const std::pair<jpeg_colour, int> spaces[] = {{jpeg_colour::rgb, 3}, {jpeg_colour::gray, 1}};
    // The second round writes over the pictures of the first, so each round has to read its
    // headers before the next begins.
    for (const auto& [space, components] : spaces) {
        pdf_jpeg_settings t;
        t.cspace = space;
        // At 72 dpi a point is a pixel, so the 200 x 100 page gives 200 x 100 pixels. Rounded to
        // 73 dpi it would be 202 pixels wide.
        t.jpeg_res = 72.9; // cut to 72
        t.folder_choice = jpeg_folder::current;
        const QString two = pagetools_test::make_pdf(path("two.pdf"), 2, {.width = 200, .height = 100});
        // An empty reporter will do: this run needs no answer from the user and no sign of
        // progress.
        ASSERT_TRUE(write_page_jpegs(t, two, {}, {}).ok);
        for (const char* name : {"two_1.jpg", "two_2.jpg"}) {
            const jpeg_header h = read_header(path(name));
            EXPECT_EQ(h.components, components) << name;
            EXPECT_EQ(h.width, 200);
            EXPECT_EQ(h.height, 100);
            EXPECT_EQ(h.density, 72);
        }
    }
}

// Pages with photos come out at the page's pixel size and as MuPDF's own decoding and
// scaling draws them (as `mutool draw` does), within the noise of the photo's JPEG and of
// the output's, in every colour space; the same with a photo drawn at a tenth of its size.
TEST_F(PdfJpeg, PhotoPagesMatchMuPdfsOwnRenderWithinJpegNoise)
{
    const std::string photo = engine::encode_jpeg(vexa_test::photo_pixels(1200, 800, 3), 92, nullptr).value();
    // Points into photo's own buffer, so photo must stay alive and unchanged until both pages are
    // built.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(photo.data());
    const QString input = path("photos.pdf");
    {
        // The block ends the engine's life before the file is read back by the converter and by
        // the renderer.
        engine::pdf_engine pdf;
        ASSERT_TRUE(pdf.create_document(input.toStdString()));
        // At 150 dpi a width of 300 points is 625 pixels, about half of the photo's 1200; 30
        // points is 62.5 pixels, a reduction of about 19 times. Strong reduction is where two ways
        // of scaling would drift apart most.
        for (const double width : {300.0, 30.0}) {
            pdf.append_page();
            pdf.set_page_width(420);
            pdf.set_page_height(320);
            // The height is two thirds of the width, which keeps the photo's 1200 x 800 shape.
            ASSERT_GE(pdf.insert_image(20, 20, width, width * 2 / 3, std::span(bytes, photo.size())), 0)
                << pdf.last_error();
            // A flat magenta patch beside the photo, given in CMYK, so that the comparison also
            // covers the conversion of plain paint into each output colour space.
            pdf.set_color_space(engine::device_space::cmyk);
            pdf.set_fill_color({0, 1, 0, 0});
            pdf.rectangle(340, 250, 60, 50, engine::paint::fill);
        }
        ASSERT_TRUE(pdf.close_document());
    }
    // Pairs each output colour with the renderer's matching pixel format, so that both sides have
    // the same channels.
    const std::pair<jpeg_colour, engine::pixel_format> spaces[] = {{jpeg_colour::rgb, engine::pixel_format::rgb},
                                                                   {jpeg_colour::gray, engine::pixel_format::gray},
                                                                   {jpeg_colour::cmyk, engine::pixel_format::cmyk}};
    for (const auto& [space, format] : spaces) {
        // The trace puts the colour space, and below it the page, into each failure message;
        // without it a failing comparison would not say which of the six it was.
        SCOPED_TRACE(static_cast<int>(space));
        pdf_jpeg_settings s;
        s.jpeg_res = 150;
        s.cspace = space;
        s.folder_choice = jpeg_folder::current;
        // Each colour space writes the same two file names again, so the pictures are compared
        // inside the loop.
        ASSERT_TRUE(write_page_jpegs(s, input, {}, {}).ok);
        engine::page_renderer mupdf;
        ASSERT_TRUE(mupdf.open(input.toStdString()));
        for (int page = 1; page <= 2; ++page) {
            SCOPED_TRACE(page);
            const auto theirs = mupdf.render(page, 150, format);
            ASSERT_TRUE(theirs);
            engine::picture written;
            ASSERT_TRUE(written.read(path(QStringLiteral("photos_%1.jpg").arg(page)).toStdString()));
            const auto ours = written.pixels();
            ASSERT_TRUE(ours);
            // Size and channels are asserted before the comparison, since a difference taken pixel
            // by pixel means nothing between pictures of different shape.
            ASSERT_EQ(ours->width, theirs->width);
            ASSERT_EQ(ours->height, theirs->height);
            ASSERT_EQ(ours->channels, theirs->channels);
            // For a peak of 255, 32 dB is a root mean square error of about 6.4 levels: room for
            // the noise of two JPEG codings, but not for a shifted picture or swapped channels.
            EXPECT_GE(vexa_test::compare_pixels(*ours, *theirs).psnr, 32.0);
        }
    }
}

// An own folder that is there already is asked about: No leaves it as it is and converts
// nothing; Yes removes it with everything in it, and the new pictures go into it made afresh.
// What cannot be removed is named, then the folder, and nothing is converted; a file of the
// folder's name is no folder and is left alone.
TEST_F(PdfJpeg, AnExistingOwnFolderIsEmptiedOnlyWhenTheUserAgrees)
{
    const QString input = brochure(3);
    const QString folder = path("JPEGS from brochure");
    // Fills the folder with a file and a subfolder that has a file of its own, so that removal has
    // to go below the first level. An assertion that fails in here leaves the lambda only.
    const auto old_files = [&] {
        ASSERT_TRUE(QDir().mkpath(folder + "/older"));
        for (const QString& name : {QString("old.txt"), QString("older/deep.txt")}) {
            QFile old(folder + "/" + name);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        }
    };
    old_files();
    answering_reporter no;
    no.yes = false;
    const auto declined = write_page_jpegs({}, input, {}, no.make());
    // A refusal by the user is told apart from a failure by its empty error: the run is not ok,
    // yet there is nothing to report.
    EXPECT_FALSE(declined.ok);
    EXPECT_TRUE(declined.error.isEmpty());
    EXPECT_EQ(no.asked, QStringList{"Over write " + QDir::toNativeSeparators(folder) + " ?"});
    EXPECT_EQ(files_in(folder), QStringList{"old.txt"});
    EXPECT_EQ(files_in(folder + "/older"), QStringList{"deep.txt"});

    answering_reporter yes;
    ASSERT_TRUE(write_page_jpegs({}, input, {}, yes.make()).ok);
    // Lists folders as well, unlike files_in, because the old subfolder must be gone along with
    // the files.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{"brochure_1.jpg", "brochure_2.jpg", "brochure_3.jpg"}));
    EXPECT_EQ(files_in(path("")), (QStringList{"brochure.pdf"})) << "nothing is left beside it";
    EXPECT_EQ(yes.warned, QStringList{});

    // A file of the folder's name.
    const QString leaflet = pagetools_test::make_pdf(path("leaflet.pdf"), 1);
    QFile in_the_way(path("JPEGS from leaflet"));
    ASSERT_TRUE(in_the_way.open(QIODevice::WriteOnly));
    in_the_way.write("notes");
    // Closed so that the five bytes are on the disk before the converter meets the file and its
    // size is checked.
    in_the_way.close();
    answering_reporter blocked;
    const auto not_a_folder = write_page_jpegs({}, leaflet, {}, blocked.make());
    EXPECT_FALSE(not_a_folder.ok);
    EXPECT_EQ(not_a_folder.error,
              "Unable to create the folder " + QDir::toNativeSeparators(path("JPEGS from leaflet")));
    // Two channels are used: the cause goes to the reporter as a warning while the run is going
    // on, and the outcome is the result's error.
    EXPECT_EQ(blocked.warned, QStringList{"Not a Directory"});
    // Five bytes is "notes": the file was neither emptied nor replaced.
    EXPECT_EQ(QFileInfo(path("JPEGS from leaflet")).size(), 5);

    // A picture that cannot be deleted: those before it are gone, it and those after stay.
    const std::string locked = (folder + "/brochure_2.jpg").toStdString();
    // The immutable attribute makes deletion fail even for root, which plain permissions would
    // not. Setting it takes privileges and a file system that supports it, hence the skip; the
    // checks above have run by then.
    if (vexa_test::run_command({"chattr", "+i", locked}).exit_code != 0)
        GTEST_SKIP() << "cannot lock a file here";
    answering_reporter stuck;
    const auto r = write_page_jpegs({}, input, {}, stuck.make());
    // Unlocked before anything is checked, so that a failed expectation cannot leave behind a file
    // that the clean-up is unable to delete.
    vexa_test::run_command({"chattr", "-i", locked});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "Unable to delete " + QDir::toNativeSeparators(folder));
    EXPECT_EQ(stuck.warned, QStringList{"Aborting process. Unable to delete brochure_2.jpg"});
    // Deletion goes in name order and stops at the first failure: picture 1 is gone, 2 is locked,
    // 3 was not reached. No new picture was written, or 1 would be back.
    EXPECT_EQ(files_in(folder), (QStringList{"brochure_2.jpg", "brochure_3.jpg"}));
}

// The folder of the PDF itself is not emptied as an own folder is: only files with the names of
// the new pictures are replaced, and without a question.
TEST_F(PdfJpeg, OtherFilesBesideThePdfStayAndOldImagesAreReplaced)
{
    const QString input = brochure(2);
    for (const char* name : {"brochure_1.jpg", "keep.jpg"}) {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    pdf_jpeg_settings s;
    s.folder_choice = jpeg_folder::current;
    s.pg_no = "1";
    s.jpeg_res = 20;
    ASSERT_TRUE(write_page_jpegs(s, input, {}, {}).ok);
    EXPECT_EQ(files_in(path("")), (QStringList{"brochure.pdf", "brochure_1.jpg", "keep.jpg"}));
    // 595.28 * 20 / 72 = 165.4, cut to 165. A width at all shows that the three bytes "old" were
    // replaced by a real picture.
    EXPECT_EQ(read_header(path("brochure_1.jpg")).width, 165);
    EXPECT_EQ(vexa_test::read_file(path("keep.jpg").toStdString()), "old");

    // A chosen folder, the same for every input.
    const QString chosen = path("out");
    ASSERT_TRUE(QDir().mkpath(chosen));
    s.folder_choice = jpeg_folder::chosen;
    // An empty page list means every page.
    s.pg_no = "";
    // The third argument is the folder to write to, used with the "chosen" setting. No subfolder
    // named after the PDF is made in it.
    ASSERT_TRUE(write_page_jpegs(s, input, chosen, {}).ok);
    EXPECT_EQ(files_in(chosen), (QStringList{"brochure_1.jpg", "brochure_2.jpg"}));
}

TEST_F(PdfJpeg, RefusalsWriteNothing)
{
    const QString input = brochure(2);
    pagetools_test::make_broken(path("broken.pdf"));
    struct row {
        const char* what;
        QString input;
        pdf_jpeg_settings s;
        // Empty stands for a refusal about the page list, of which the loop checks only the
        // beginning.
        const char* error;
    };
    pdf_jpeg_settings zero;
    zero.jpeg_res = 0.5;
    pdf_jpeg_settings huge;
    // 595.28 * 20000 / 72 = 165355.6, told as 165356, and 841.89 * 20000 / 72 = 233858.3. The size
    // is worked out and refused before any such picture is drawn.
    huge.jpeg_res = 20000;
    pdf_jpeg_settings none;
    // The list is well formed, but none of its pages exists in a document of two.
    none.pg_no = "7-9";
    const row rows[] = {
        {"below 1 dpi", input, zero, "The JPEG resolution must be at least 1 dpi."},
        {"beyond a JPEG's size", input, huge,
         "Page 1 of brochure.pdf would be 165356 x 233858 pixels at 20000 dpi; a JPEG file holds at most 65500 pixels "
         "a side."},
        {"no page chosen", input, none, ""},
        {"not a PDF", path("broken.pdf"), {}, "Unable to open broken.pdf: it is not a readable PDF file."},
        {"missing", path("gone.pdf"), {}, "Unable to open gone.pdf: the file does not exist."},
    };
    for (const row& r : rows) {
        const auto result = write_page_jpegs(r.s, r.input, {}, {});
        EXPECT_FALSE(result.ok) << r.what;
        // Tests the first character: an empty string ends at once.
        if (*r.error)
            EXPECT_EQ(result.error, r.error) << r.what;
        else
            EXPECT_TRUE(result.error.startsWith("The page list")) << result.error.toStdString();
        // The same listing after every row: both inputs are still there and no row left a picture
        // or a temporary for the next.
        EXPECT_EQ(files_in(path("")), (QStringList{"brochure.pdf", "broken.pdf"})) << r.what;
    }
}

// A file cut short: its catalogue and page objects come first, and of the page contents
// only the first three are left. The pages that lost their content are told and written
// as no JPEG; a blank picture would pass for the page. A file with nothing left to convert
// leaves no folder behind.
QByteArray pdf_cut_after(int pages, int contents_kept)
{
    // objects[i] becomes object i + 1. The catalogue is 1, the page tree 2, then come the pages
    // from 3 on and after them their contents: with 8 pages, pages are 3 to 10 and contents 11 to
    // 18.
    QList<QByteArray> objects;
    objects << "<< /Type /Catalog /Pages 2 0 R >>";
    QByteArray kids;
    for (int p = 0; p < pages; ++p)
        kids += QByteArray::number(3 + p) + " 0 R ";
    objects << "<< /Type /Pages /Count " + QByteArray::number(pages) + " /Kids [" + kids + "] >>";
    for (int p = 0; p < pages; ++p)
        objects << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents " +
                       QByteArray::number(3 + pages + p) + " 0 R >>";
    for (int p = 0; p < pages; ++p) {
        const QByteArray ops = "0 0 1 rg 20 20 160 160 re f";
        objects << "<< /Length " + QByteArray::number(ops.size()) + " >>\nstream\n" + ops + "\nendstream";
    }
    QByteArray out = "%PDF-1.4\n";
    // Stops after the contents to keep, which may be at most the number of pages. For 8 pages and
    // 3 contents it writes objects 1 to 13, so pages 4 to 8 point to objects 14 to 18 that are not
    // there.
    for (int i = 0; i < 2 + pages + contents_kept; ++i)
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    // No cross-reference table and no trailer follow, so a reader has to find the objects by
    // scanning the file.
    return out;
}

TEST_F(PdfJpeg, PagesAFileCutShortHasLostAreToldAndNotWritten)
{
    const QString cut = path("cut.pdf");
    {
        // The block closes the file, and so writes out its buffer, before the converter opens it.
        QFile f(cut);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(pdf_cut_after(8, 3));
    }
    pdf_jpeg_settings s;
    s.jpeg_res = 36;
    const auto r = write_page_jpegs(s, cut, {}, {});
    // Losing some pages does not fail the run as long as at least one picture was made.
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // The renderer reads what is left by repairing the file: said first. The pages lost
    // are told together, and the file handed on is the last one written.
    const QString repaired = QString::fromStdString(engine::pdf_engine::repair_note("cut.pdf"));
    EXPECT_EQ(r.warnings, (QStringList{repaired, "Page 4 Error", "Page 5 Error", "Page 6 Error", "Page 7 Error", "Page 8 Error"}));
    EXPECT_EQ(files_in(own_jpeg_folder(cut)), (QStringList{"cut_1.jpg", "cut_2.jpg", "cut_3.jpg"}));
    EXPECT_EQ(r.output, own_jpeg_folder(cut) + "/cut_3.jpg");

    const QString lost = path("lost.pdf");
    {
        QFile f(lost);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(pdf_cut_after(4, 0));
    }
    const auto none = write_page_jpegs(s, lost, {}, {});
    EXPECT_FALSE(none.ok);
    EXPECT_EQ(none.error, "No page of lost.pdf could be converted to JPEG.");
    // Each page is told as well, before the refusal.
    EXPECT_EQ(none.warnings.filter(" Error"),
              (QStringList{"Page 1 Error", "Page 2 Error", "Page 3 Error", "Page 4 Error"}));
    EXPECT_FALSE(QFileInfo::exists(own_jpeg_folder(lost))) << "no empty folder is left";
}

// A page written without what the renderer could not draw is told with what it left out;
// a page drawn whole is not.
TEST_F(PdfJpeg, APageDrawnInPartIsWrittenAndTold)
{
    using vexa_test::lossy_content;
    struct row {
        const char* name;
        lossy_content kind;
        // The beginning of the reason, not the whole message, as the check uses startsWith; this
        // is why the shading row stops in the middle of a bracket.
        const char* told; // null: nothing told
    };
    const row rows[] = {
        {"whole", lossy_content::none, nullptr},
        {"wide", lossy_content::oversized_image,
         "an image of 70000 x 1 pixels is larger than can be drawn (at most 65536 pixels a side)."},
        {"damaged", lossy_content::damaged_flate, "an image's data ends before the image does (padding truncated image)."},
        {"filter", lossy_content::unknown_filter,
         "a stream is coded by a filter that cannot be read (unknown filter name (SquareDecode))."},
        {"shading", lossy_content::broken_shading, "a shading could not be drawn (cannot load shading function"},
    };
    // Each kind gets a PDF of its own name and therefore a folder of its own, so no row meets the
    // pictures of another.
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const QString input = path(QString(r.name) + ".pdf");
        write_bytes(input, vexa_test::lossy_page(r.kind));
        pdf_jpeg_settings s;
        s.jpeg_res = 72;
        answering_reporter report;
        const auto result = write_page_jpegs(s, input, {}, report.make());
        // A page drawn in part still counts as converted: what was left out shows up as a warning,
        // not as an error.
        ASSERT_TRUE(result.ok) << result.error.toStdString();
        const QString jpeg = own_jpeg_folder(input) + "/" + r.name + "_1.jpg";
        EXPECT_EQ(result.output, jpeg);
        EXPECT_EQ(read_header(jpeg).width, 200) << "the page is written";
        if (!r.told) {
            EXPECT_TRUE(result.warnings.isEmpty()) << result.warnings.join('\n').toStdString();
            continue;
        }
        // Exactly one warning, so that the same loss is not told twice.
        ASSERT_EQ(result.warnings.size(), 1) << result.warnings.join('\n').toStdString();
        EXPECT_TRUE(result.warnings[0].startsWith("Page 1 was converted in part, without what could not be drawn: " +
                                                  QString(r.told)))
            << result.warnings[0].toStdString();
    }
}

// Neighbouring pages are not joined into a range: 4 and 5 give two messages. No failed page gives
// an empty list, not an empty message.
TEST(PdfJpegFailures, AreToldOnePageAtATime)
{
    struct row {
        std::vector<int> failed;
        QStringList messages;
    };
    const row rows[] = {
        {{}, {}},
        {{4}, {"Page 4 Error"}},
        {{4, 5}, {"Page 4 Error", "Page 5 Error"}},
        {{2, 7, 120}, {"Page 2 Error", "Page 7 Error", "Page 120 Error"}},
    };
    for (const row& r : rows)
        EXPECT_EQ(failed_pages_messages(r.failed), r.messages) << r.messages.join('/').toStdString();
}

TEST_F(PdfJpeg, AFullDiskFailsTheRunWithItsReasonAndNothingIsHandedOn)
{
    // Forty pages at 150 dpi are meant to need more than 64k, so that the disk runs full in the
    // middle of the run.
    const QString input = brochure(40);
    const QString disk = path("disk");
    ASSERT_TRUE(QDir().mkpath(disk));
    struct disk_case {
        const char* name;
        qint64 filled; // bytes written to the disk before the run
        const char* expected;
    };
    const disk_case cases[] = {
        {"room for a few pages", 0, "some"},
        {"room for none", -1, "none"},
    };
    for (const disk_case& c : cases) {
        SCOPED_TRACE(c.name);
        // The disk is mounted and the run made in a child process, which hands its findings back
        // as text; the checks are made here in the parent.
        const vexa_test::child_result r = vexa_test::in_child([&]() -> std::string {
            // Exit code 77 means that the case could not be set up; the parent turns it into a
            // skip, not a failure.
            if (!vexa_test::mount_small_disk(disk.toStdString(), "64k"))
                _exit(77);
            // Only the sign counts: a negative value asks for a disk with no room left.
            if (c.filled < 0) {
                // Everything the disk holds taken by another file.
                QFile full(disk + "/full.bin");
                if (!full.open(QIODevice::WriteOnly))
                    _exit(77);
                const QByteArray block(4096, 'x');
                // The flush belongs to the condition because QFile buffers its writes: a full disk
                // may show itself only when the buffer goes out.
                while (full.write(block) == block.size() && full.flush()) {
                }
            }
            pdf_jpeg_settings s;
            s.jpeg_res = 150;
            s.folder_choice = jpeg_folder::chosen;
            const auto w = write_page_jpegs(s, input, disk, {});
            QStringList jpegs;
            for (const QString& f : files_in(disk))
                if (f != "full.bin")
                    jpegs << f;
            // An empty output counts as existing, since it promises no file.
            const bool handed_on_exists = w.output.isEmpty() || QFileInfo::exists(w.output);
            std::vector<int> written;
            // "brochure_" has nine characters, and forty pages make two-digit numbers:
            // "brochure_07.jpg" gives 7.
            for (const QString& f : jpegs)
                written.push_back(f.mid(9, 2).toInt()); // brochure_NN.jpg
            // Nine fields parted by bars: outcome, error, warnings, number of pictures, last
            // picture, name handed on, whether that exists, temporaries, and the note of the pages
            // written. The indexes into parts below depend on this order.
            return (w.ok ? "ok" : "refused") + std::string("|") + w.error.toStdString() + "|" +
                   w.warnings.join('/').toStdString() + "|" + std::to_string(jpegs.size()) + "|" +
                   (jpegs.isEmpty() ? "" : jpegs.last().toStdString()) + "|" + QFileInfo(w.output).fileName().toStdString() +
                   "|" + (handed_on_exists ? "exists" : "missing") + "|" +
                   (jpegs.filter(QRegularExpression("^\\.")).isEmpty() ? "no temporaries" : "temporaries left") + "|" +
                   pages_written_note(written).toStdString();
        });
        if (r.exit_code == 77)
            GTEST_SKIP() << "no small disk can be mounted here";
        ASSERT_EQ(r.exit_code, 0);
        const QStringList parts = QString::fromStdString(r.text).split('|');
        // Nine also shows that no message had a bar in it, which would shift the fields after it.
        ASSERT_EQ(parts.size(), 9) << r.text;
        // The run stops at the first page the disk has no room for, with one message that
        // names it: no message for each page.
        EXPECT_EQ(parts[2], "") << "no message of a page of its own";
        if (std::string(c.expected) == "none") {
            EXPECT_EQ(parts[0], "refused");
            EXPECT_EQ(parts[1], "No page of brochure.pdf could be converted to JPEG: the disk is full.");
            EXPECT_EQ(parts[3], "0");
            EXPECT_EQ(parts[5], "") << "nothing handed on";
        } else {
            // Not every page written: the run fails with the reason, naming the first page
            // that did not fit and the pages that were written, which stay; none is handed on.
            EXPECT_EQ(parts[0], "refused") << r.text;
            // More than none and fewer than forty: the disk did run full during the run and not
            // before or after it.
            const int written = parts[3].toInt();
            EXPECT_GT(written, 0);
            EXPECT_LT(written, 40);
            // Captures the number of the page that did not fit and the rest of the error, which
            // must equal the note made separately from the files on the disk.
            const QRegularExpressionMatch m =
                QRegularExpression("^Unable to write brochure_(\\d\\d)\\.jpg: the disk is full\\. (.*)$").match(parts[1]);
            ASSERT_TRUE(m.hasMatch()) << parts[1].toStdString();
            EXPECT_EQ(m.captured(2), parts[8]) << "the note names the pages written";
            // toInt drops the leading zero, as "04" stands as 4 in the note, and the word
            // boundaries keep page 4 from being found inside 14.
            EXPECT_FALSE(parts[8].contains(QRegularExpression("\\b" + QString::number(m.captured(1).toInt()) + "\\b")))
                << "the page that did not fit is not among them";
            EXPECT_EQ(parts[5], "") << "nothing handed on";
        }
        EXPECT_EQ(parts[7], "no temporaries");
    }
}

// Two pages of six are chosen, which separates the bar's scale from the amount of work: its
// maximum is 6, not 2.
TEST_F(PdfJpeg, TheBarRunsOverEveryPageAndTheCaptionTellsOnlyTheConversion)
{
    const QString input = brochure(6);
    QStringList stages;
    std::vector<std::pair<qint64, qint64>> bar;
    toolkit::reporter report;
    // The callbacks write into locals of this test by reference, so the reporter must not be used
    // after it.
    report.stage = [&](const QString& caption) { stages << caption; };
    report.progress = [&](qint64 value, qint64 maximum, bool) { bar.emplace_back(value, maximum); };
    pdf_jpeg_settings s;
    s.jpeg_res = 20;
    s.pg_no = "2,4";
    s.folder_choice = jpeg_folder::current;
    ASSERT_TRUE(write_page_jpegs(s, input, {}, report).ok);
    // One caption for the whole run; it is not repeated for each page.
    EXPECT_EQ(stages, QStringList{"Converting Pages to JPEG"});
    ASSERT_FALSE(bar.empty());
    for (const auto& [value, maximum] : bar)
        EXPECT_EQ(maximum, 6) << "the bar's end is the input's page count";
    EXPECT_EQ(bar.front().first, 2) << "the first page the conversion comes to";
    // Page 4 is the last one converted, yet the bar goes on to 6, so a finished run shows a full
    // bar.
    EXPECT_EQ(bar.back().first, 6) << "the bar ends at the last page";
}

TEST_F(PdfJpeg, ACancelledRunLeavesNoFile)
{
    const QString input = brochure(6);
    answering_reporter report;
    // Set before the run, so the first check already answers yes and no page gets finished.
    report.cancel = true;
    pdf_jpeg_settings s;
    s.folder_choice = jpeg_folder::current;
    const auto r = write_page_jpegs(s, input, {}, report.make());
    // Cancelled has a flag of its own, so that a caller can tell it from a failure and from a
    // question answered with No.
    EXPECT_TRUE(r.cancelled);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(files_in(path("")), QStringList{"brochure.pdf"});
}

TEST_F(PdfJpeg, APageThatCannotBeDrawnWithinItsBoundsIsToldWithTheReasonAndNothingIsWritten)
{
    // A few hundred bytes of JBIG2 claiming billions of pixels, as the page's content or as a
    // picture on it: refused before it is decoded (which took minutes and gigabytes).
    struct row {
        const char* name;
        std::string pdf;
        const char* reason;
    };
    const row rows[] = {
        {"content", vexa_test::jbig2_page(100000, 100000, true), "the page's content is coded as a JBIG2 picture"},
        {"picture", vexa_test::jbig2_page(60000, 60000, false), "a JBIG2 picture on the page claims 3600 million"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const QString input = path(QString(r.name) + ".pdf");
        write_bytes(input, r.pdf);
        pdf_jpeg_settings s;
        s.folder_choice = jpeg_folder::current;
        const auto w = write_page_jpegs(s, input, {}, {});
        EXPECT_FALSE(w.ok);
        // The run's error stays general; the cause stands in the page's warning, after "Page 1
        // Error: ".
        EXPECT_EQ(w.error, "No page of " + QString(r.name) + ".pdf could be converted to JPEG.");
        ASSERT_EQ(w.warnings.size(), 1) << w.warnings.join('/').toStdString();
        EXPECT_TRUE(w.warnings[0].startsWith("Page 1 Error: ") && w.warnings[0].contains(r.reason))
            << w.warnings[0].toStdString();
        EXPECT_EQ(files_in(path("")).filter(".jpg"), QStringList{});
    }
}

TEST_F(PdfJpeg, AStopIsHeardWhileAPageIsDrawn)
{
    // A page that takes minutes to draw at 300 dpi; the stop comes while it is drawn.
    const QString input = path("endless.pdf");
    write_bytes(input, vexa_test::endless_page());
    // Atomic, so that the cancel check may be called from a thread other than the one that sets
    // the stage.
    std::atomic<bool> drawing{false};
    std::atomic<int> asked_while_drawing{0};
    toolkit::reporter report;
    report.stage = [&](const QString&) { drawing = true; };
    // Checks made before the conversion stage answer no and are not counted, because && stops at
    // drawing. After that the first three answer no and the fourth stops the run, so the renderer
    // must ask repeatedly while it draws this one page.
    report.cancel_check = [&] { return drawing && ++asked_while_drawing > 3; };
    pdf_jpeg_settings s;
    s.jpeg_res = 300;
    s.folder_choice = jpeg_folder::current;
    const auto w = write_page_jpegs(s, input, {}, report);
    EXPECT_TRUE(w.cancelled);
    EXPECT_FALSE(w.ok);
    EXPECT_EQ(files_in(path("")), QStringList{"endless.pdf"}) << "nothing written, nothing left half-written";
}

// The own folder is first cleared of dead temporaries and only then looked at: if nothing else is
// in it, there is nothing to ask about.
TEST_F(PdfJpeg, WhatAKilledRunLeftInItsOwnFolderGoesBeforeTheQuestion)
{
    const QString input = brochure(2);
    const QString own = path("JPEGS from brochure");
    ASSERT_TRUE(QDir().mkpath(own));
    // A temporary of a process that has ended (its id is past any process id).
    const QString stale = own + "/.brochure_1.jpg.3ffffff0a1b2.tmp";
    struct row {
        const char* name;
        bool picture_beside; // a picture of a run before stays in the folder
        int questions;
    };
    const row rows[] = {{"only temporaries", false, 0}, {"a picture as well", true, 1}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // Written anew in each round, as the round before has removed it.
        write_bytes(stale, "half a picture");
        if (r.picture_beside)
            write_bytes(own + "/brochure_2.jpg", "a picture");
        answering_reporter report;
        // Set to No for both rows: if the first row did ask, its run would be declined and the
        // check for ok would fail.
        report.yes = false;
        const auto w = write_page_jpegs({}, input, {}, report.make());
        EXPECT_EQ(report.asked.size(), r.questions) << report.asked.join('/').toStdString();
        EXPECT_FALSE(QFileInfo::exists(stale)) << "the killed run's temporary is gone";
        if (r.questions == 0) {
            EXPECT_TRUE(w.ok) << w.error.toStdString();
            EXPECT_EQ(files_in(own), (QStringList{"brochure_1.jpg", "brochure_2.jpg"}));
        } else {
            EXPECT_FALSE(w.ok);
            // The question came after the clean-up, so even a declined run has removed the stale
            // temporary while the picture stayed.
            EXPECT_EQ(files_in(own), QStringList{"brochure_2.jpg"}) << "declined: the folder stays as it was";
        }
        // The first round leaves two pictures here, which would bring up a question in the second
        // for the wrong reason.
        QDir(own).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(own));
    }
}

TEST_F(PdfJpeg, ACancelInTheWindowSaysSoResetsItAndLeavesNoEmptyFolder)
{
    // Many pages at a high resolution keep the run going well past the 30 ms after which the key
    // arrives.
    const QString input = brochure(60);
    auto* w = open<pdf_jpeg>();
    w->jpeg_res()->set_text("300");
    ASSERT_EQ(w->fc, 1) << "each PDF into a folder of its own";
    // Escape arrives while the pages render.
    QTimer::singleShot(30, [w] {
        // Posted, not sent: the event queue takes ownership of the key event and delivers it when
        // the window handles events during the run.
        QCoreApplication::postEvent(w->frame(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    });
    // Returns when the run is over, so the checks below see the window after its reset.
    w->action_button_DropObject({input});
    EXPECT_EQ(answers.messages(), QStringList{"Process aborted."});
    EXPECT_FALSE(w->progress()->isVisible());
    EXPECT_EQ(w->progress()->value(), 0);
    EXPECT_EQ(w->pdf_file()->text(), "");
    EXPECT_EQ(w->action_button()->text(), "Convert Pages to JPEG");
    EXPECT_FALSE(QFileInfo::exists(own_jpeg_folder(input))) << "the folder made for the run is gone";
    EXPECT_EQ(files_in(path("")), QStringList{"brochure.pdf"});
}

// Every control of the form is reached through a member of its own name.
TEST_F(PdfJpeg, EveryControlHasAMemberOfItsName)
{
    // Pairs each name with the member that should return that control, so a control renamed on one
    // side only is noticed.
    auto* w = open<pdf_jpeg>();
    pagetools_test::expect_members_named({{"TabPanel1", w->TabPanel1()},
                                          {"Label1", w->Label1()},
                                          {"Label11", w->Label11()},
                                          {"Label12", w->Label12()},
                                          {"pg_no", w->pg_no()},
                                          {"Label14", w->Label14()},
                                          {"Label15", w->Label15()},
                                          {"jpeg_res", w->jpeg_res()},
                                          {"Label16", w->Label16()},
                                          {"cspace", w->cspace()}});
    EXPECT_EQ(w->Label1()->text(), "PDF Filename");
}

// The window's write_pdf renders the input being processed with the window's choices.
TEST_F(PdfJpeg, WritePdfRendersTheInputBeingProcessed)
{
    const QString plan = pagetools_test::make_pdf(path("plan.pdf"), 3, {.width = 200, .height = 100});
    auto* w = open<pdf_jpeg>();
    w->pg_no()->set_text("2");
    w->jpeg_res()->set_text("36");
    // Calls the window's writing step for one input without the drop or the dialog around it, so
    // page and resolution must come from the fields set above.
    const toolkit::write_result r = pagetools_test::written_for(w, plan);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.output, path("JPEGS from plan/plan_2.jpg"));
    EXPECT_TRUE(QFile::exists(r.output));
    // Page 1 was not chosen, so its absence shows that the page field was read.
    EXPECT_FALSE(QFile::exists(path("JPEGS from plan/plan_1.jpg")));
}

TEST_F(PdfJpeg, TheWindowOpensWithItsDefaultsAndConvertsDroppedFiles)
{
    // Emptied first, so that the value seen next must have been set by opening the window.
    core::pdf_delimiters.clear();
    auto* w = open<pdf_jpeg>();
    EXPECT_EQ(core::pdf_delimiters, "</> \n\r") << "the program's PDF reading delimiters";
    // The layout check lists its complaints; an empty text means there are none.
    EXPECT_EQ(ui::check_layout(*w).join('\n'), "");
    EXPECT_EQ(w->frame()->windowTitle(), "PDF TO JPEG");
    EXPECT_EQ(w->jpeg_res()->text(), "200");
    EXPECT_EQ(w->cspace()->text(), "RGB");
    EXPECT_EQ(w->fc, 1);
    EXPECT_TRUE(w->folder_choice(1)->value());
    EXPECT_FALSE(w->progress()->isVisible());
    vexa_test::save_screenshot(w->frame(), "pdf_jpeg_window");
    // The own folder is preset, so choosing 2 and then 0 shows that fc follows the latest choice.
    w->folder_choice(2)->set_value(true);
    w->folder_choice(0)->set_value(true);
    EXPECT_EQ(w->fc, 0);

    // Three inputs, the last one broken: each failure told, the success message not shown,
    // and with "View Imposed PDF" no earlier file's picture opened in its place.
    const QString a = pagetools_test::make_pdf(path("a.pdf"), 2);
    const QString b = pagetools_test::make_pdf(path("b.pdf"), 1);
    pagetools_test::make_broken(path("c.pdf"));
    w->jpeg_res()->set_text("36");
    core::view_imposed = true;
    w->action_button_DropObject({a, b, path("c.pdf")});
    // view_imposed is a global of the program: put back at once, or later runs in this process
    // would open pictures too.
    core::view_imposed = false;
    // The broken file does not stop the run: a and b are converted, and its failure takes the
    // place of the success message.
    EXPECT_EQ(answers.messages(), QStringList{"Unable to open c.pdf: it is not a readable PDF file."});
    EXPECT_EQ(answers.texts("viewer"), QStringList{});
    EXPECT_TRUE(QFileInfo::exists(path("a_1.jpg")) && QFileInfo::exists(path("a_2.jpg")) &&
                QFileInfo::exists(path("b_1.jpg")));

    // Two good inputs: one message, after the last.
    w->action_button_DropObject({a, b});
    // The answers keep every message since the test began; mid(1) leaves out the one about c.pdf.
    EXPECT_EQ(answers.messages().mid(1), QStringList{"PDF converted to JPEGS"});

    // "Select Folder": the dialog first; a cancel converts nothing and says nothing.
    w->folder_choice(2)->set_value(true);
    // An empty answer stands for a cancelled folder dialog.
    answers.folder_answers.push_back({});
    // Removed so that its absence afterwards proves that nothing was converted; the picture of the
    // earlier run would hide that.
    QFile::remove(path("a_1.jpg"));
    w->action_button_DropObject({a});
    EXPECT_FALSE(QFileInfo::exists(path("a_1.jpg")));
    // Still the two messages from before: the cancel added none.
    EXPECT_EQ(answers.messages().size(), 2);
    ASSERT_EQ(answers.texts("folder"), QStringList{"Destination Folder Selection"});
    EXPECT_EQ(answers.calls().back().request.action_caption, "Select as Destination Folder");
}

// With "View Imposed PDF", a last file whose own folder the user keeps names no picture:
// the last picture of the file before it is opened.
TEST_F(PdfJpeg, ALastFileWhoseFolderIsKeptOpensThePictureOfTheFileBeforeIt)
{
    const QString a = pagetools_test::make_pdf(path("a.pdf"), 2);
    const QString b = pagetools_test::make_pdf(path("b.pdf"), 1);
    auto* w = open<pdf_jpeg>();
    w->jpeg_res()->set_text("36");
    // Makes both folders, so that the next run has to ask about each of them.
    w->action_button_DropObject({a, b});
    // Yes for a, then No for b: a is converted afresh and b names no picture.
    answers.yes_no_answers = {true, false};
    core::view_imposed = true;
    w->action_button_DropObject({a, b});
    core::view_imposed = false;
    // a has two pages, so its last picture is a_2.
    EXPECT_EQ(answers.texts("viewer"), QStringList{path("JPEGS from a/a_2.jpg")});
}

// Tab leads from the convert button through the page field, the resolution, the three
// folder choices and the colour space to HELP.
TEST_F(PdfJpeg, TabLeadsFromTheConvertButtonThroughTheFieldsToHelp)
{
    auto* w = open<pdf_jpeg>();
    EXPECT_TRUE(w->action_button()->focusPolicy() & Qt::TabFocus);
    // Given in the order in which Tab should reach the controls; moving a control in the form's
    // tab chain means changing this list too.
    pagetools_test::expect_focus_order({w->action_button(), w->pg_no(), w->jpeg_res(), w->folder_choice(0), w->folder_choice(1),
                                        w->folder_choice(2), w->cspace(), w->help_button()});
}

TEST_F(PdfJpeg, TheStepIsRecordedAndReplayedWithItsOutputsHandedOn)
{
    const QString a = pagetools_test::make_pdf(path("a.pdf"), 2);
    // The recording goes through globals of the program, so it is closed and dropped further down,
    // before the replay opens a second window.
    core::script_file_out = core::text_file_stream::open_write(path("rec.sts"));
    core::script_mode = "n";
    {
        auto* w = open<pdf_jpeg>();
        w->jpeg_res()->set_text("30");
        answers.open_answers.push_back({a});
        w->action_button()->push();
        EXPECT_EQ(answers.messages(), QStringList{"PDF converted to JPEGS"});
        // The pictures take the place of the input in the program's list, which is how the next
        // step of a script receives them.
        EXPECT_EQ(core::input_files, (QStringList{path("JPEGS from a/a_1.jpg"), path("JPEGS from a/a_2.jpg")}));
        w->close();
        flush();
    }
    // Closed before the file is read back, so that everything recorded is on the disk.
    ASSERT_TRUE(core::script_file_out->close());
    core::script_file_out.reset();
    // The tool's name on one line, then name~value pairs that each end in a bar. cspace 0 is RGB
    // and folder_choice 1 the PDF's own folder: indexes, not captions.
    EXPECT_EQ(vexa_test::read_file(path("rec.sts").toStdString()),
              "pdf_jpeg\r\npg_no~|jpeg_res~30|cspace~0|folder_choice~1|\r\n");

    // Replayed over two files, with a colour space and a folder choice the window
    // lacks: those keep the window's defaults.
    const QString b = pagetools_test::make_pdf(path("b.pdf"), 3);
    // The {p} is replaced by the script variable set below, so the page field shows "2-3".
    replay("pg_no~{p}|jpeg_res~20|cspace~7|folder_choice~5|");
    core::script_var_names = {"p"};
    core::script_var_values = {"2-3"};
    core::input_files = {a, b};
    ui::timer::time_scale = 0.1;
    // A QPointer turns null when the window is destroyed, so the wait below can ask about it
    // safely even after the replay has closed it.
    QPointer<pdf_jpeg> w = open<pdf_jpeg>();
    EXPECT_EQ(w->pg_no()->text(), "2-3");
    EXPECT_EQ(w->cspace()->text(), "RGB");
    EXPECT_EQ(w->fc, 1);
    answers.yes_no_answers.push_back(true); // "JPEGS from a" exists
    ASSERT_TRUE(wait_until([&] { return w.isNull() || w->is_closed(); }));
    // Every picture written goes on: a has no page 3.
    EXPECT_EQ(core::input_files, (QStringList{path("JPEGS from a/a_2.jpg"), path("JPEGS from b/b_2.jpg"),
                                              path("JPEGS from b/b_3.jpg")}));
    // Page 1 came from the recorded run. Agreeing to the question emptied the folder, so only the
    // replay's picture is in it.
    EXPECT_EQ(files_in(path("JPEGS from a")), QStringList{"a_2.jpg"});
    // The one message is that of the recorded run.
    EXPECT_EQ(answers.messages().size(), 1) << "no message during a replay";
    // A page 200 points wide gives 200 * 20 / 72 = 55.6, cut to 55; the 30 dpi of the recorded run
    // would give 83.
    EXPECT_EQ(read_header(path("JPEGS from b/b_3.jpg")).width, 55);

    pdf_jpeg_settings s;
    // Read straight into settings without a window: colour space 9 does not exist and leaves RGB
    // in place, while folder choice 2 is valid and is taken.
    pdf_jpeg_from_record(toolkit::script_record::parse("pg_no~1|jpeg_res~300|cspace~9|folder_choice~2|"), s);
    EXPECT_EQ(s.pg_no, "1");
    EXPECT_EQ(s.jpeg_res, 300);
    EXPECT_EQ(s.cspace, jpeg_colour::rgb);
    EXPECT_EQ(s.folder_choice, jpeg_folder::chosen);
    // Written back, the unknown 9 has become 0: a record made from settings holds the value used,
    // not the one read.
    EXPECT_EQ(pdf_jpeg_record(s).line(toolkit::line_end::bar), "pg_no~1|jpeg_res~300|cspace~0|folder_choice~2|");
}

// The same damaged file is run twice, once by hand with message boxes and once as a replay, where
// the same texts must reach the list of step warnings.
TEST_F(PdfJpeg, FailedPagesAreToldByHandAndInTheReplayWhichHandsOnThePagesWritten)
{
    const QString cut = path("cut.pdf");
    {
        QFile f(cut);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(pdf_cut_after(8, 3));
    }
    const QString repaired = QString::fromStdString(engine::pdf_engine::repair_note("cut.pdf"));
    {
        auto* w = open<pdf_jpeg>();
        w->jpeg_res()->set_text("36");
        core::view_imposed = true;
        w->action_button_DropObject({cut});
        core::view_imposed = false;
        // The success message still comes last, since three pages were converted.
        EXPECT_EQ(answers.messages(), (QStringList{repaired, "Page 4 Error", "Page 5 Error", "Page 6 Error",
                                                   "Page 7 Error", "Page 8 Error", "PDF converted to JPEGS"}));
        // The last page chosen, the one handled last, was not made: no picture is opened.
        EXPECT_EQ(answers.texts("viewer"), QStringList{});
        w->close();
        flush();
    }

    // Folder choice 0 puts the pictures beside the PDF, so the folder left by the run above raises
    // no question.
    replay("pg_no~|jpeg_res~36|cspace~0|folder_choice~0|");
    core::input_files = {cut};
    // A list shared by the whole program: emptied before the replay so that it holds this run's
    // warnings alone, and again at the end for the tests that follow.
    toolkit::step_warnings().clear();
    ui::timer::time_scale = 0.1;
    QPointer<pdf_jpeg> w = open<pdf_jpeg>();
    ASSERT_TRUE(wait_until([&] { return w.isNull() || w->is_closed(); }));
    EXPECT_EQ(core::input_files, (QStringList{path("cut_1.jpg"), path("cut_2.jpg"), path("cut_3.jpg")}))
        << "the files written, and no picture of a page that failed";
    QStringList told;
    for (const toolkit::step_warning& warning : toolkit::step_warnings())
        told << warning.text;
    EXPECT_EQ(told, (QStringList{repaired, "Page 4 Error", "Page 5 Error", "Page 6 Error", "Page 7 Error", "Page 8 Error"}));
    toolkit::step_warnings().clear();
}

TEST_F(PdfJpeg, HelpAndTheStartButtonOpenIt)
{
    auto* w = open<pdf_jpeg>();
    EXPECT_EQ(pagetools_test::help_title(w, "help_pdf_jpeg"), "PDF TO JPEG - Help");
    // Passes the tool's registration function along with its script word, so both ways of opening
    // the window are tried through the same registration.
    expect_start_button_and_script_word_open<pdf_jpeg>(register_pdf_jpeg_tool, "pdf_jpeg");
}

} // namespace
