// The album run, headless: a folder of photographs in, album PDFs out, checked by what the
// files are (page sizes, placed images, colour spaces, texts, marks, rendered pixels).
#include "album/album_furniture.h"
#include "album_test_support.h"
#include "common/pdf_words.h"
#include "engine/awkward_photo_fixtures.h"
#include "engine/jpeg_markers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <array>
#include <sstream>

#include <gtest/gtest.h>

namespace {

using namespace album_test;

std::string tool(const std::vector<std::string>& argv)
{
    const auto r = vexa_test::run_command(argv);
    EXPECT_EQ(r.exit_code, 0) << argv[0] << ": " << r.output;
    return r.output;
}

// Page sizes in points, from pdfinfo.
std::vector<std::pair<double, double>> page_sizes(const fs::path& pdf)
{
    const QString info = QString::fromStdString(tool({"pdfinfo", "-f", "1", "-l", "999", pdf.string()}));
    static const QRegularExpression size(QStringLiteral("Page\\s+\\d+ size:\\s+([\\d.]+) x ([\\d.]+) pts"));
    std::vector<std::pair<double, double>> out;
    for (auto it = size.globalMatch(info); it.hasNext();) {
        const auto m = it.next();
        out.emplace_back(m.captured(1).toDouble(), m.captured(2).toDouble());
    }
    return out;
}

// The placed images of one page as MuPDF sees them: x, top (from the page's top) and size.
struct placed {
    double x, top, width, height;
};
std::vector<placed> placed_images(const fs::path& pdf, int page)
{
    const QString trace = QString::fromStdString(tool({"mutool", "trace", pdf.string(), std::to_string(page)}));
    static const QRegularExpression image(
        QStringLiteral("<fill_image[^>]*transform=\"([-\\d.e]+) ([-\\d.e]+) ([-\\d.e]+) ([-\\d.e]+) ([-\\d.e]+) ([-\\d.e]+)\""));
    std::vector<placed> out;
    for (auto it = image.globalMatch(trace); it.hasNext();) {
        const auto m = it.next();
        out.push_back({m.captured(5).toDouble(), m.captured(6).toDouble(), m.captured(1).toDouble(),
                       std::abs(m.captured(4).toDouble())});
    }
    return out;
}

// The image XObjects of a file: their dictionaries as qpdf's JSON gives them.
std::vector<QJsonObject> image_objects(const fs::path& pdf)
{
    const auto json = QJsonDocument::fromJson(QByteArray::fromStdString(tool({"qpdf", "--json", pdf.string()})));
    std::vector<QJsonObject> out;
    const auto objects = json.object().value(QStringLiteral("qpdf")).toArray().at(1).toObject();
    for (auto it = objects.begin(); it != objects.end(); ++it) {
        const auto dict = it.value().toObject().value(QStringLiteral("stream")).toObject().value(QStringLiteral("dict")).toObject();
        if (dict.value(QStringLiteral("/Subtype")).toString() == QStringLiteral("/Image"))
            out.push_back(dict);
    }
    return out;
}

// One pixel of a page rendered at 36 dpi, at a point given in points from the top left.
std::array<int, 3> rendered(const fs::path& pdf, int page, double x_pt, double top_pt, const fs::path& scratch)
{
    const fs::path base = scratch / ("page" + std::to_string(page));
    tool({"pdftoppm", "-r", "36", "-f", std::to_string(page), "-l", std::to_string(page), "-singlefile", pdf.string(),
          base.string()});
    const std::string ppm = vexa_test::read_file(base.string() + ".ppm");
    std::istringstream header(ppm);
    std::string magic;
    int w = 0, h = 0, max = 0;
    header >> magic >> w >> h >> max;
    const auto start = static_cast<std::size_t>(header.tellg()) + 1;
    const int px = static_cast<int>(x_pt / 2), py = static_cast<int>(top_pt / 2);
    const auto at = start + (static_cast<std::size_t>(py) * w + px) * 3;
    if (magic != "P6" || px >= w || py >= h || at + 2 >= ppm.size())
        return {-1, -1, -1};
    return {static_cast<unsigned char>(ppm[at]), static_cast<unsigned char>(ppm[at + 1]),
            static_cast<unsigned char>(ppm[at + 2])};
}

std::string page_text(const fs::path& pdf, int page)
{
    return tool({"pdftotext", "-f", std::to_string(page), "-l", std::to_string(page), "-layout", pdf.string(), "-"});
}

bool leftovers(const fs::path& folder)
{
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().extension() == ".part")
            return true;
    return false;
}

class AlbumAcceptance : public ::testing::Test {
protected:
    vexa_test::temp_dir dir;
    fs::path in = dir / "photos";
    fs::path out = dir / "out";
    album::album_job job;

    void SetUp() override
    {
        fs::create_directories(out);
        job = acceptance_job(in, out);
    }
};

TEST_F(AlbumAcceptance, HorizontalAlbumOfTheScenario)
{
    const auto first = run(job);
    ASSERT_EQ(first.status, "END") << first.message;
    EXPECT_TRUE(first.questions.isEmpty());
    EXPECT_EQ(album::completion_report(job, first.result), QStringLiteral("PDF Smith Wedding_All.pdf created with 12 pages."));
    const fs::path pdf = out / "Smith Wedding_All.pdf";
    ASSERT_TRUE(fs::exists(pdf));
    EXPECT_FALSE(leftovers(out));
    tool({"qpdf", "--check", pdf.string()});

    // 1. Six sheets, turned: 450 x 320 mm.
    const auto sizes = page_sizes(pdf);
    ASSERT_EQ(sizes.size(), 6u);
    for (const auto& s : sizes) {
        EXPECT_NEAR(s.first, 1275.59, 0.01);
        EXPECT_NEAR(s.second, 907.09, 0.01);
    }

    // 2. The first photo 22.5 mm from the left, 200 mm wide; its neighbour one cell on.
    const auto sheet1 = placed_images(pdf, 1);
    ASSERT_EQ(sheet1.size(), 2u);
    EXPECT_NEAR(sheet1[0].x, 63.78, 0.02);
    EXPECT_NEAR(sheet1[0].width, 566.93, 0.02);
    EXPECT_NEAR(sheet1[0].height, 566.93, 0.02);
    EXPECT_NEAR(sheet1[1].x, 63.78 + 609.45, 0.05); // + 215 mm
    // The panorama halves: each 3 mm (8.5 pt) wider, reaching into the binding margin.
    const auto sheet6 = placed_images(pdf, 6);
    ASSERT_EQ(sheet6.size(), 2u);
    for (const auto& half : sheet6) {
        EXPECT_NEAR(half.width, 566.93 + 8.5, 0.05);
        EXPECT_NEAR(half.height, 566.93, 0.02);
    }
    EXPECT_NEAR(sheet6[0].x, 63.78 - 8.5, 0.05);

    // 3. Every image DCT, encoded once at its placed size; CMYK kept with the inverted Decode;
    // the PNG flattened (no soft mask).
    const auto images = image_objects(pdf);
    ASSERT_EQ(images.size(), 12u);
    int cmyk = 0, widest = 0;
    for (const auto& im : images) {
        EXPECT_EQ(im.value(QStringLiteral("/Filter")).toString(), QStringLiteral("/DCTDecode"));
        EXPECT_FALSE(im.contains(QStringLiteral("/SMask")));
        widest = std::max(widest, im.value(QStringLiteral("/Width")).toInt());
        if (im.value(QStringLiteral("/ColorSpace")).toString() == QStringLiteral("/DeviceCMYK")) {
            ++cmyk;
            const auto decode = im.value(QStringLiteral("/Decode")).toArray();
            ASSERT_EQ(decode.size(), 8);
            EXPECT_EQ(decode.at(0).toInt(), 1);
            EXPECT_EQ(decode.at(1).toInt(), 0);
        }
    }
    EXPECT_EQ(cmyk, 1);
    EXPECT_EQ(widest, 1575); // 200 mm at 200 ppi; the 3200-pixel photo brought down to it

    // The CMYK photo (page 8, sheet 4 right) renders cyan; the sideways photo (page 9, sheet 5
    // left) shows its mark at the top left; the PNG's border (page 10) is white.
    const double top = 907.09 - (158.74 + 22.68 + 566.93); // photo top from the page's top
    const auto cyan = rendered(pdf, 4, 63.78 + 609.45 + 280, top + 280, dir.path());
    EXPECT_LT(cyan[0], 90);
    EXPECT_GT(cyan[2], 180);
    const auto mark = rendered(pdf, 5, 63.78 + 20, top + 20, dir.path());
    EXPECT_GT(mark[0], 200);
    EXPECT_LT(mark[1], 80);
    const auto plain = rendered(pdf, 5, 63.78 + 500, top + 500, dir.path());
    EXPECT_GT(plain[1], 200);
    const auto border = rendered(pdf, 5, 63.78 + 609.45 + 20, top + 20, dir.path());
    EXPECT_GT(border[0], 230);
    EXPECT_GT(border[1], 230);
    EXPECT_GT(border[2], 230);
    const auto middle = rendered(pdf, 5, 63.78 + 609.45 + 283, top + 283, dir.path());
    EXPECT_LT(middle[0], 60);
    EXPECT_GT(middle[2], 180);

    // 4. Descriptions of sheet 2: album, "3 of 12" and customer; the sheet line.
    const std::string text2 = page_text(pdf, 2);
    EXPECT_NE(text2.find("Smith Wedding"), std::string::npos) << text2;
    EXPECT_NE(text2.find("3 of 12"), std::string::npos) << text2;
    EXPECT_NE(text2.find("4 of 12"), std::string::npos) << text2;
    EXPECT_NE(text2.find("Smith\n"), std::string::npos) << text2;
    EXPECT_NE(text2.find("1234 2/6"), std::string::npos) << text2;

    // 5. Marks: red crop marks 0.5 pt, four OPA discs, the outline through the gutter.
    const std::string trace = tool({"mutool", "trace", pdf.string(), "1"});
    EXPECT_NE(trace.find("<stroke_path linewidth=\".5\" miterlimit=\"10\" linecap=\"0,0,0\" linejoin=\"0\" "
                         "colorspace=\"DeviceCMYK\" color=\"0 1 1 0\""),
              std::string::npos);
    const auto marks = trace.find("color=\"0 1 1 0\"");
    EXPECT_LT(trace.find("<moveto", marks), trace.find("</stroke_path>", marks)) << "the crop marks' path is empty";
    const auto opa = rendered(pdf, 1, 14.17, 907.09 - 41.1, dir.path());
    EXPECT_LT(opa[0], 60);
    EXPECT_NE(trace.find("x=\"637.8\""), std::string::npos) << "no outline line at the gutter's middle";

    // 6. Run again: the question; No ends the job and keeps the file.
    const std::string before = vexa_test::read_file(pdf);
    album::album_job again = job;
    again.pdf_pages_saved = first.result.printed_added;
    EXPECT_EQ(again.pdf_pages_saved.size(), 12);
    const auto refused = run(again, {false});
    EXPECT_EQ(refused.status, "ERROR");
    EXPECT_EQ(refused.message, "Job Aborted by user.");
    ASSERT_EQ(refused.questions.size(), 1);
    EXPECT_EQ(refused.questions[0],
              QStringLiteral("1,2,3,4,5,6,7,8,9,10,11,12 already printed. Continue with the Job ?"));
    EXPECT_EQ(vexa_test::read_file(pdf), before);

    // CANCEL during the run: "Process aborted.", no partial file, the earlier one intact.
    const auto cancelled = run(again, {true}, [](album::kept_report& report) {
        if (report.cells() >= 3)
            report.cancel();
    });
    EXPECT_EQ(cancelled.status, "ERROR");
    EXPECT_EQ(cancelled.message, "Process aborted.");
    EXPECT_EQ(vexa_test::read_file(pdf), before);
    EXPECT_FALSE(leftovers(out));
}

TEST_F(AlbumAcceptance, SplitImagesAreSavedUpright)
{
    job.m_save_split = true;
    fs::create_directories(out / "Split_Jpegs" / "old");
    photo_test::write(out / "Split_Jpegs" / "stale.jpg", "x");
    // The horizontal album empties an old folder without a question.
    const auto r = run(job, {});
    ASSERT_EQ(r.status, "END") << r.message;
    EXPECT_TRUE(r.questions.isEmpty()) << r.questions.join('|').toStdString();
    EXPECT_FALSE(fs::exists(out / "Split_Jpegs" / "stale.jpg"));
    EXPECT_FALSE(fs::exists(out / "Split_Jpegs" / "old"));
    for (int page = 1; page <= 12; ++page) {
        SCOPED_TRACE(page);
        engine::picture p;
        ASSERT_TRUE(p.read(out / "Split_Jpegs" / ("Page_" + std::to_string(page) + ".jpg"))) << p.last_error();
        EXPECT_LE(p.orientation(), 1);
        if (page == 9) {
            auto px = p.pixels();
            ASSERT_TRUE(px);
            EXPECT_GT(px->pixels[(20 * px->width + 20) * 3], 200); // the mark, top left
            EXPECT_LT(px->pixels[(20 * px->width + 20) * 3 + 1], 80);
        }
        if (page == 11) {
            EXPECT_EQ(p.width(), 400 + 6); // half the panorama and its 3 mm at 51 ppi
        }
    }
    // The vertical album asks; refusing to clear the folder ends the job and keeps its files.
    photo_test::write(out / "Split_Jpegs" / "keep.jpg", "x");
    job.m_hor_ver = QStringLiteral("Ver");
    const auto refused = run(job, {false});
    ASSERT_EQ(refused.questions.size(), 1);
    EXPECT_EQ(refused.questions[0], QStringLiteral("Over write ") +
                                        QString::fromStdString((out / "Split_Jpegs").string()) + QStringLiteral(" ?"));
    EXPECT_EQ(refused.status, "ERROR");
    EXPECT_EQ(refused.message, "Job aborted by user");
    EXPECT_TRUE(fs::exists(out / "Split_Jpegs" / "keep.jpg"));
}

// An old Split_Jpegs folder whose contents cannot all go: the user is told the item that
// stayed, then the run stops with the folder's path.
TEST_F(AlbumAcceptance, AnOldSplitFolderThatCannotGoStopsTheRun)
{
    job.m_save_split = true;
    fs::create_directories(out / "Split_Jpegs" / "old");
    const fs::path locked = out / "Split_Jpegs" / "old" / "kept.jpg";
    photo_test::write(locked, "x");
    if (vexa_test::run_command({"chattr", "+i", locked.string()}).exit_code != 0)
        GTEST_SKIP() << "cannot lock a file here";
    const auto r = run(job);
    vexa_test::run_command({"chattr", "-i", locked.string()});
    EXPECT_EQ(r.status, "ERROR");
    EXPECT_EQ(r.message, "Unable to delete " + (out / "Split_Jpegs").string());
    EXPECT_EQ(r.told, QStringList{"Aborting process. Unable to delete kept.jpg"});
    EXPECT_TRUE(fs::exists(locked));
}

// The split images are decoded at full size and written again: a CMYK photo without Adobe's
// marker keeps its inks there and on its page, and an arithmetic-coded photo is written in
// codes PDF's DCT filter reads.
TEST_F(AlbumAcceptance, SplitImagesOfAwkwardPhotosKeepTheirInks)
{
    job.m_save_split = true;
    photo_test::write(in / "p08_cmyk.jpg", awkward::jpeg(photo_test::solid(400, 400, {255, 0, 0, 0}), {.adobe = false}));
    photo_test::write(in / "p01.jpg", awkward::jpeg(photo_test::solid(400, 400, {230, 40, 40}), {.arithmetic = true}));
    const auto r = run(job, {true});
    ASSERT_EQ(r.status, "END") << r.message;
    const std::string split = vexa_test::read_file(out / "Split_Jpegs" / "Page_8.jpg");
    const auto inks = awkward::inks_at(split, 200, 200);
    ASSERT_EQ(inks.size(), 4u);
    EXPECT_GT(inks[0], 230);
    EXPECT_LT(inks[1] + inks[2] + inks[3], 60);
    const fs::path pdf = out / "Smith Wedding_All.pdf";
    const double top = 907.09 - (158.74 + 22.68 + 566.93);
    const auto cyan = rendered(pdf, 4, 63.78 + 609.45 + 280, top + 280, dir.path());
    EXPECT_LT(cyan[0], 90);
    EXPECT_GT(cyan[2], 180);
    const auto red = rendered(pdf, 1, 63.78 + 280, top + 280, dir.path());
    EXPECT_GT(red[0], 180);
    EXPECT_LT(red[1], 90);
    const std::string bytes = vexa_test::read_file(pdf);
    for (std::size_t at = bytes.find("\xff\xd8\xff"); at != std::string::npos; at = bytes.find("\xff\xd8\xff", at + 3))
        EXPECT_FALSE(engine::jpeg_markers::scan(bytes.data() + at, bytes.size() - at).arithmetic) << at;
}

TEST_F(AlbumAcceptance, VerticalAlbumOfTheSamePhotos)
{
    job.m_hor_ver = QStringLiteral("Ver");
    const auto r = run(job);
    ASSERT_EQ(r.status, "END") << r.message;
    const fs::path pdf = out / "Smith Wedding_All.pdf";
    tool({"qpdf", "--check", pdf.string()});
    // Cells 208 x 210 mm: turned sheet 450 x 320 with two columns, grid 14.5 mm from the left.
    const auto sizes = page_sizes(pdf);
    ASSERT_EQ(sizes.size(), 6u);
    EXPECT_NEAR(sizes[0].first, 1275.59, 0.01);
    EXPECT_NEAR(sizes[0].second, 907.09, 0.01);
    const auto sheet1 = placed_images(pdf, 1);
    ASSERT_EQ(sheet1.size(), 2u);
    EXPECT_NEAR(sheet1[0].x, 41.1 + 22.68, 0.02);          // grid + bottom description strip
    EXPECT_NEAR(sheet1[0].top, 907.09 - 155.91 - 566.93, 0.05); // binding margin above ("o" page)
    EXPECT_NEAR(sheet1[0].width, 566.93, 0.02);
    EXPECT_NEAR(sheet1[1].x, 41.1 + 22.68 + 603.78, 0.05);
    // The panorama's halves are cut across the height and reach 3 mm into the binding margin.
    const auto sheet6 = placed_images(pdf, 6);
    ASSERT_EQ(sheet6.size(), 2u);
    EXPECT_NEAR(sheet6[0].height, 566.93 + 8.5, 0.05);
    EXPECT_NEAR(sheet6[0].width, 566.93, 0.05);
    const std::string text = page_text(pdf, 2);
    EXPECT_NE(text.find("1234 2/6"), std::string::npos) << text;
    const auto images = image_objects(pdf);
    EXPECT_EQ(images.size(), 12u);
    // The upright photo 9 shows its mark at the top left here too.
    const double top = 907.09 - 155.91 - 566.93;
    const auto mark = rendered(pdf, 5, 63.78 + 20, top + 20, dir.path());
    EXPECT_GT(mark[0], 200);
    EXPECT_LT(mark[1], 80);
}

// The first sheet of a vertical album whose first photo is listed 210 mm wide: 595.28 pt
// across a 566.93 pt picture area (X = -14.17), with `fill` as its page's fill.
fs::path vertical_album_with_a_wide_photo(album::album_job job, const fs::path& out, const QString& fill)
{
    job.m_hor_ver = QStringLiteral("Ver");
    job.images[0].m_width = 210;
    job.pages[0].m_v4 = fill;
    const auto r = run(job);
    EXPECT_EQ(r.status, "END") << r.message;
    const fs::path pdf = out / "Smith Wedding_All.pdf";
    const auto sheet1 = placed_images(pdf, 1);
    EXPECT_EQ(sheet1.size(), 2u);
    if (!sheet1.empty())
        EXPECT_NEAR(sheet1[0].x, 41.1 + 22.68 - 14.17, 0.05);
    return pdf;
}

// A vertical album's photo listed wider than its album page overhangs the picture area into
// the page's own description strip, as far as the edge of its cell and no further.
TEST_F(AlbumAcceptance, AVerticalPhotoListedWiderThanItsPageReachesItsCellsEdge)
{
    const fs::path pdf = vertical_album_with_a_wide_photo(job, out, QStringLiteral("(0 0 0 0)"));
    const auto sheet1 = placed_images(pdf, 1);
    ASSERT_EQ(sheet1.size(), 2u);
    EXPECT_NEAR(sheet1[0].width, 595.28, 0.05);
    const double across = sheet1[0].top + 100; // clear of the strip's texts
    const auto in_strip = rendered(pdf, 1, 41.1 + 16, across, dir.path()); // 8.5 pt and on: photo
    EXPECT_GT(in_strip[0], 200);
    EXPECT_LT(in_strip[1], 80);
    const auto in_gutter = rendered(pdf, 1, 41.1 + 589.61 + 7, across, dir.path()); // past the cell
    EXPECT_GT(in_gutter[1], 200) << "nothing prints past the cell";
}

// The fill beside such a photo follows its overhang: the side strips run along the photo's
// whole width, so the fill under and over a photo that is wider but lower than its page
// spans the photo's width, inside its cell.
TEST_F(AlbumAcceptance, AVerticalFillRunsAsWideAsAPhotoWiderThanItsPage)
{
    job.m_desc.clear(); // the strip keeps its margin, with no text in it
    job.m_cut_marks = false;
    job.images[0].m_height = 180; // 510.24 pt of 566.93: 28.35 pt of fill under and over it
    const fs::path pdf = vertical_album_with_a_wide_photo(job, out, QStringLiteral("(0 0 0 1)"));
    const auto sheet1 = placed_images(pdf, 1);
    ASSERT_EQ(sheet1.size(), 2u);
    const double under = sheet1[0].top + sheet1[0].height + 14; // within the fill under the photo
    struct probe {
        const char* where;
        double x;
    };
    for (const probe& p : {probe{"under the photo's overhang", 41.1 + 15}, probe{"under the picture area", 41.1 + 40}}) {
        const auto pixel = rendered(pdf, 1, p.x, under, dir.path());
        EXPECT_LT(pixel[0], 80) << p.where;
        EXPECT_LT(pixel[1], 80) << p.where;
    }
    // Past the cell's edge nothing is painted.
    const auto beyond = rendered(pdf, 1, 41.1 - 2.5, under, dir.path());
    EXPECT_GT(beyond[1], 200);
    tool({"qpdf", "--check", pdf.string()});
}

// Both albums encode every photo at the job's JPEG Quality, also the photos of quality 90 and
// 95 that are placed at their own pixels with nothing to turn or cut.
TEST_F(AlbumAcceptance, EveryPhotoIsEncodedAtTheJobsJpegQuality)
{
    job.m_max_quality = 40;
    for (const char* direction : {"Hor", "Ver"}) {
        SCOPED_TRACE(direction);
        job.m_hor_ver = QString::fromLatin1(direction);
        const auto r = run(job);
        ASSERT_EQ(r.status, "END") << r.message;
        const std::string bytes = vexa_test::read_file(out / "Smith Wedding_All.pdf");
        int photos = 0;
        for (std::size_t at = bytes.find("\xff\xd8\xff"); at != std::string::npos; at = bytes.find("\xff\xd8\xff", at + 3)) {
            if (!engine::jpeg_markers::scan(bytes.data() + at, bytes.size() - at).frame)
                continue;
            ++photos;
            EXPECT_EQ(photo_test::dc_quantiser(bytes, at), 20) << "the JPEG at byte " << at;
        }
        EXPECT_EQ(photos, 12);
    }
}

TEST_F(AlbumAcceptance, BrokenPhotosStopTheRunWithTheirNameAndLeaveNoFile)
{
    struct row {
        const char* name;
        std::string bytes;
    };
    const std::string good = vexa_test::read_file(in / "p01.jpg");
    const row rows[] = {{"zero.jpg", ""},
                        {"notes.jpg", "plain text, not a photograph"},
                        {"cut.jpg", good.substr(0, good.size() / 2)},
                        {"gone.jpg", "-"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        album::album_job broken = job;
        const fs::path file = in / r.name;
        if (r.bytes != "-")
            photo_test::write(file, r.bytes);
        broken.images[4].file = QString::fromStdString(file.string());
        const auto result = run(broken);
        EXPECT_EQ(result.status, "ERROR");
        EXPECT_NE(result.message.find(r.name), std::string::npos) << result.message;
        EXPECT_FALSE(fs::exists(out / "Smith Wedding_All.pdf"));
        EXPECT_FALSE(leftovers(out));
        EXPECT_TRUE(result.result.printed_added.isEmpty());
    }
    // A blank album page (no file) is no fault: its cell stays empty.
    album::album_job blank = job;
    blank.images[4].file.clear();
    const auto r = run(blank);
    ASSERT_EQ(r.status, "END") << r.message;
    EXPECT_EQ(placed_images(out / "Smith Wedding_All.pdf", 3).size(), 1u);
}

// An earlier output that cannot be replaced (here a folder of that name) stops the run
// before anything is written or the split-image folder is emptied, naming the file and
// that a folder stands there.
TEST_F(AlbumAcceptance, AnEarlierOutputThatCannotBeReplacedStopsTheRun)
{
    for (const char* layout : {"Hor", "Ver"}) {
        SCOPED_TRACE(layout);
        const fs::path blocked = out / "Smith Wedding_All.pdf";
        fs::create_directories(blocked);
        photo_test::write(blocked / "kept.txt", "someone's file");
        fs::create_directories(out / "Split_Jpegs");
        photo_test::write(out / "Split_Jpegs" / "Page_1.jpg", "an earlier run's");
        album::album_job held = job;
        held.m_hor_ver = QString::fromLatin1(layout);
        held.m_save_split = true;
        const auto r = run(held, {true});
        EXPECT_EQ(r.status, "ERROR");
        EXPECT_EQ(r.message, "Unable to write Smith Wedding_All.pdf: a folder of that name stands in its place.");
        EXPECT_TRUE(fs::exists(blocked / "kept.txt"));
        EXPECT_TRUE(fs::exists(out / "Split_Jpegs" / "Page_1.jpg"));
        EXPECT_FALSE(leftovers(out));
        fs::remove_all(blocked);
    }
}

TEST_F(AlbumAcceptance, OneOutputPerSheetWithoutCombine)
{
    job.m_combine_jpegs = false;
    job.user_text = QStringLiteral("p01");
    const auto r = run(job, {}, {}, 0);
    ASSERT_EQ(r.status, "END") << r.message;
    EXPECT_EQ(r.result.written.size(), 6);
    EXPECT_EQ(album::completion_report(job, r.result), QStringLiteral("6 PDFs created."));
    for (const char* name : {"p01.pdf", "p03.pdf", "p05.pdf", "p07.pdf", "p09_exif6.pdf", "p11_pano_1.pdf"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(fs::exists(out / name));
        EXPECT_EQ(page_sizes(out / name).size(), 1u);
    }
}

} // namespace

namespace {

TEST_F(AlbumAcceptance, FillsBackgroundsPrintFolderAndNotes)
{
    job.colour_names = {QStringLiteral("Cyan"), QStringLiteral("None")};
    job.colour_values = {QStringLiteral("1 0 0 0"), QStringLiteral("None")};
    job.images[0].m_width = 150; // a 150 mm photo on a 200 mm page: coloured strips beside it
    job.pages[0].m_v4 = QStringLiteral("Cyan");
    job.pages[0].m_v5 = QStringLiteral("(0 0 0 .5)");
    job.pages[1].m_v4 = QStringLiteral("missing.jpg");
    job.pages[1].m_v7 = QString::fromStdString((in / "missing.jpg").string());
    job.pages[2].m_v4 = QStringLiteral("Violet"); // not in the list: no fill
    const fs::path print = dir / "print";
    fs::create_directories(print);
    job.m_print_folder_name = QString::fromStdString(print.string());
    const auto r = run(job);
    ASSERT_EQ(r.status, "END") << r.message;
    const fs::path pdf = out / "Smith Wedding_All.pdf";
    EXPECT_EQ(vexa_test::read_file(print / "Smith Wedding_All.pdf"), vexa_test::read_file(pdf));
    EXPECT_FALSE(leftovers(print));
    const auto report = album::completion_report(job, r.result).split('\n');
    ASSERT_EQ(report.size(), 2);
    EXPECT_EQ(report[0], QStringLiteral("PDF Smith Wedding_All.pdf created with 12 pages."));
    EXPECT_TRUE(report[1].contains(QStringLiteral("missing.jpg"))) << report[1].toStdString();
    // Sheet 1: the half-black sheet, then the cyan strips, the photo 150 mm wide and centred.
    const std::string trace = tool({"mutool", "trace", pdf.string(), "1"});
    const auto sheet = trace.find("color=\"0 0 0 .5\"");
    const auto strips = trace.find("color=\"1 0 0 0\"");
    ASSERT_NE(sheet, std::string::npos);
    ASSERT_NE(strips, std::string::npos);
    EXPECT_LT(sheet, strips);
    const auto photos = placed_images(pdf, 1);
    ASSERT_EQ(photos.size(), 2u);
    EXPECT_NEAR(photos[0].width, 425.2, 0.05);
    EXPECT_NEAR(photos[0].x, 63.78 + 70.87, 0.05);
    EXPECT_EQ(tool({"mutool", "trace", pdf.string(), "2"}).find("color=\"1 0 0 0\""), std::string::npos);
}

// A sheet's background comes from the page-info row of the sheet's own index and covers the
// whole sheet from its lower-left corner: a listed colour name as a CMYK rectangle, a picture
// name (".JPG" too) as the picture from the hidden path stretched over the sheet. A sheet
// whose first cell is empty (the back of a single page) gets none.
TEST_F(AlbumAcceptance, SheetBackgroundsCoverTheirSheet)
{
    job.colour_names = {QStringLiteral("Cyan")};
    job.colour_values = {QStringLiteral("1 0 0 0")};
    job.m_opa_cnc = 0;
    job.m_cut_marks = job.m_sheet_outline = false;
    job.pages[0].m_v5 = QStringLiteral("cover.JPG");
    job.pages[0].m_v8 = job.images[1].file;
    job.pages[1].m_v5 = QStringLiteral("Cyan");
    job.m_duplex = true;
    job.m_select_pages = QStringLiteral(",1,2,3,");
    job.m_select_pages_actual = QStringLiteral("1,2,3");
    const fs::path pdf = out / "Smith Wedding_1_2_3.pdf";
    const auto r = run(job);
    ASSERT_EQ(r.status, "END") << r.message;
    // The front holds 1 and 3, its back 2 beside an empty first cell.
    const auto sizes = page_sizes(pdf);
    ASSERT_EQ(sizes.size(), 2u);
    const double W = 1275.59, H = 907.09;
    EXPECT_NEAR(sizes[0].first, W, 0.01);
    // Sheet 1: the picture over the whole sheet, under the photographs.
    const auto sheet1 = placed_images(pdf, 1);
    ASSERT_EQ(sheet1.size(), 3u);
    EXPECT_NEAR(sheet1[0].x, 0, 0.01);
    EXPECT_NEAR(sheet1[0].top, 0, 0.01);
    EXPECT_NEAR(sheet1[0].width, W, 0.01);
    EXPECT_NEAR(sheet1[0].height, H, 0.01);
    // Sheet 2 (row 2 says "Cyan"): its first cell is empty, so no background.
    const std::string back = tool({"mutool", "trace", pdf.string(), "2"});
    EXPECT_EQ(back.find("color=\"1 0 0 0\""), std::string::npos) << back;

    // Without backs the second sheet (pages 3 and 4) takes row 2: a cyan rectangle of the
    // whole sheet, in device CMYK.
    job.m_duplex = false;
    job.m_select_pages = QStringLiteral(",1,2,3,4,");
    job.m_select_pages_actual = QStringLiteral("1,2,3,4");
    ASSERT_EQ(run(job).status, "END");
    const std::string second = tool({"mutool", "trace", (out / "Smith Wedding_1_2_3_4.pdf").string(), "2"});
    const auto fill = second.find("<fill_path winding=\"eofill\" colorspace=\"DeviceCMYK\" color=\"1 0 0 0\"");
    ASSERT_NE(fill, std::string::npos) << second;
    const std::string rectangle = second.substr(fill, second.find("</fill_path>", fill) - fill);
    for (const char* corner : {"<moveto x=\"0\" y=\"0\"/>", "<lineto x=\"1275.59\" y=\"907.09\"/>"})
        EXPECT_NE(rectangle.find(corner), std::string::npos) << rectangle;
    EXPECT_LT(fill, second.find("<fill_image")); // under the photographs
}

// A print folder chosen in the window while the album is being written is the one the
// finished album is copied to.
TEST_F(AlbumAcceptance, APrintFolderChosenDuringTheRunGetsTheAlbum)
{
    const fs::path first = dir / "print_first", later = dir / "print_later";
    fs::create_directories(first);
    fs::create_directories(later);
    auto shown = std::make_shared<album::shared_text>();
    shown->set(QString::fromStdString(first.string()));
    job.m_print_folder_name = shown->get();
    job.print_folder_now = shown;
    struct choosing_report : album::kept_report {
        std::shared_ptr<album::shared_text> field;
        QString chosen;
        void progress(std::int64_t cells) override
        {
            kept_report::progress(cells);
            field->set(chosen);
        }
    } report;
    report.field = shown;
    report.chosen = QString::fromStdString(later.string());
    album::ask_before_run(job, [](const QString&) { return true; });
    album::album_result result;
    album::run_album(job, report, result);
    ASSERT_EQ(report.status(), album::kept_report::state::finished) << report.message().toStdString();
    EXPECT_TRUE(fs::exists(later / "Smith Wedding_All.pdf"));
    EXPECT_FALSE(fs::exists(first / "Smith Wedding_All.pdf"));
}

// A mark kind or sides chosen in the window while the album is being written are the ones
// the following sheets' marks get: a left OPA disc on the first sheet, none once "NONE"
// (or the sides "Right") is chosen.
TEST_F(AlbumAcceptance, AMarkKindOrSidesChosenDuringTheRunMarkTheFollowingSheets)
{
    struct choice {
        std::shared_ptr<const album::shared_count> album::album_job::*now;
        std::int64_t (album::album_job::*start)() const;
        std::int64_t later;
    };
    for (const choice& c : {choice{&album::album_job::opa_cnc_now, &album::album_job::mark_kind, 0},
                            choice{&album::album_job::lr_now, &album::album_job::mark_lr, 2}}) {
        SCOPED_TRACE(c.later);
        auto shown = std::make_shared<album::shared_count>();
        job.opa_cnc_now = job.lr_now = nullptr;
        shown->set((job.*c.start)());
        job.*c.now = shown;
        struct choosing_report : album::kept_report {
            std::shared_ptr<album::shared_count> shown;
            std::int64_t later = 0;
            void progress(std::int64_t cells) override
            {
                kept_report::progress(cells);
                if (cells >= 3) // the second sheet's first cell: the first sheet is finished
                    shown->set(later);
            }
        } report;
        report.shown = shown;
        report.later = c.later;
        album::ask_before_run(job, [](const QString&) { return true; });
        album::album_result result;
        album::run_album(job, report, result);
        ASSERT_EQ(report.status(), album::kept_report::state::finished) << report.message().toStdString();
        const fs::path pdf = out / "Smith Wedding_All.pdf";
        EXPECT_LT(rendered(pdf, 1, 14.17, 907.09 - 41.1, dir.path())[0], 60);
        for (int sheet = 2; sheet <= 6; ++sheet)
            EXPECT_GT(rendered(pdf, sheet, 14.17, 907.09 - 41.1, dir.path())[0], 200) << "sheet " << sheet;
    }
}

// Each layout has its own run: album_hor_Run lays the pages out side by side and
// album_ver_Run one above the other, as run_album does for the menu's "Hor" and "Ver".
TEST_F(AlbumAcceptance, EachLayoutHasItsOwnRun)
{
    using run_fn = void (*)(const album::album_job&, album::run_report&, album::album_result&,
                            const album::run_options&);
    const struct {
        const char* layout;
        run_fn named;
    } cases[] = {{"Hor", &album::album_hor_Run}, {"Ver", &album::album_ver_Run}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        job.m_hor_ver = QString::fromLatin1(c.layout);
        const auto by_menu = run(job);
        ASSERT_EQ(by_menu.status, "END") << by_menu.message;
        const fs::path pdf = out / "Smith Wedding_All.pdf";
        const auto expected = page_sizes(pdf);
        std::vector<std::vector<placed>> expected_photos;
        for (std::size_t page = 1; page <= expected.size(); ++page)
            expected_photos.push_back(placed_images(pdf, static_cast<int>(page)));
        fs::remove(pdf);
        // The menu names the other layout: the named run keeps its own.
        job.m_hor_ver = QString::fromLatin1(c.layout == std::string("Hor") ? "Ver" : "Hor");
        album::kept_report report;
        album::album_result result;
        c.named(job, report, result, {});
        ASSERT_EQ(report.status(), album::kept_report::state::finished) << report.message().toStdString();
        ASSERT_EQ(page_sizes(pdf), expected);
        for (std::size_t page = 1; page <= expected.size(); ++page) {
            const auto photos = placed_images(pdf, static_cast<int>(page));
            ASSERT_EQ(photos.size(), expected_photos[page - 1].size()) << "sheet " << page;
            for (std::size_t i = 0; i < photos.size(); ++i) {
                const placed& want = expected_photos[page - 1][i];
                EXPECT_NEAR(photos[i].x, want.x, 0.01) << "sheet " << page;
                EXPECT_NEAR(photos[i].top, want.top, 0.01) << "sheet " << page;
                EXPECT_NEAR(photos[i].width, want.width, 0.01) << "sheet " << page;
                EXPECT_NEAR(photos[i].height, want.height, 0.01) << "sheet " << page;
            }
        }
        fs::remove(pdf);
    }
}

// The list's "None" has no four numbers: its sheet is painted with no ink over the whole
// sheet, first of all; a name the list does not hold paints nothing.
TEST_F(AlbumAcceptance, SheetColourNoneIsASheetOfNoInk)
{
    for (const char* hor_ver : {"Hor", "Ver"}) {
        SCOPED_TRACE(hor_ver);
        job.m_hor_ver = QString::fromLatin1(hor_ver);
        job.colour_names = {QStringLiteral("Cyan"), QStringLiteral("None")};
        job.colour_values = {QStringLiteral("1 0 0 0"), QStringLiteral("None")};
        job.pages[0].m_v5 = QStringLiteral("None");
        job.pages[1].m_v5 = QStringLiteral("Violet");
        const auto r = run(job);
        ASSERT_EQ(r.status, "END") << r.message;
        const fs::path pdf = out / "Smith Wedding_All.pdf";
        const auto sizes = page_sizes(pdf);
        ASSERT_GE(sizes.size(), 2u);
        const std::string first = tool({"mutool", "trace", pdf.string(), "1"});
        const auto fill = first.find("<fill_path");
        ASSERT_NE(fill, std::string::npos) << first;
        const std::string element = first.substr(fill, first.find('>', fill) - fill);
        EXPECT_NE(element.find("colorspace=\"DeviceCMYK\" color=\"0 0 0 0\""), std::string::npos) << element;
        EXPECT_LT(fill, first.find("<fill_image")) << "the sheet colour comes before the photos";
        const std::string second = tool({"mutool", "trace", pdf.string(), "2"});
        EXPECT_GT(second.find("<fill_path"), second.find("<fill_image")) << "an unknown name paints nothing";
        fs::remove(pdf);
    }
}

TEST_F(AlbumAcceptance, ADescriptionTheFontCannotShowIsReportedOnceNotPerPage)
{
    // U+4E2D is in no font the tests use; the description numbers each page.
    job.m_desc = QStringLiteral("[album] \u4E2D^[pageof]^[customer]^^^^^[order] [sheet]/[sheets]^");
    const auto r = run(job);
    ASSERT_EQ(r.status, "END") << r.message;
    EXPECT_EQ(vexa_test::run_command({"qpdf", "--check", (out / "Smith Wedding_All.pdf").string()}).exit_code, 0);
    const auto report = album::completion_report(job, r.result).split('\n');
    ASSERT_EQ(report.size(), 2) << report.join('\n').toStdString();
    EXPECT_EQ(report[0], QStringLiteral("PDF Smith Wedding_All.pdf created with 12 pages."));
    EXPECT_TRUE(report[1].contains(QStringLiteral("\"Smith Wedding \u4E2D")) &&
                report[1].contains(QStringLiteral("(U+4E2D)")) && report[1].contains(QStringLiteral("DejaVu Sans")))
        << report[1].toStdString();
}

// A default page's barcode whose data the code cannot hold is told in the report by its page
// and value; the album is written all the same.
TEST_F(AlbumAcceptance, ABarcodeThatCannotBeEncodedIsReported)
{
    job.images[0].m_default = QStringLiteral("Defaultf");
    job.m_dp_textf = QStringLiteral("[bc]\u0416-[order]");
    const auto r = run(job);
    ASSERT_EQ(r.status, "END") << r.message;
    const auto report = album::completion_report(job, r.result).split('\n');
    ASSERT_EQ(report.size(), 2) << report.join('\n').toStdString();
    EXPECT_EQ(report[0], QStringLiteral("PDF Smith Wedding_All.pdf created with 12 pages."));
    EXPECT_TRUE(report[1].startsWith(QStringLiteral("The Code 128 barcode \"\u0416-1234\" on page 1 could not be drawn")))
        << report[1].toStdString();
}

class DuplexAlbum : public AlbumAcceptance {
protected:
    // The album as a duplex job with a 5 mm left margin; its one output.
    fs::path run_with_left_margin()
    {
        job.m_duplex = true;
        job.pgo = album::page_sides(job.total_pages(), true);
        job.m_left_margin = QStringLiteral("5");
        const auto r = run(job);
        EXPECT_EQ(r.status, "END") << r.message;
        return out / "Smith Wedding_All.pdf";
    }
};

// A duplex album with a left margin: the backs' grid is mirrored, so it keeps the margin
// from the right edge and each leaf's two pages back each other.
TEST_F(DuplexAlbum, BacksAreMirrored)
{
    const fs::path pdf = run_with_left_margin();
    // Front: pages 1 and 3, "o" pages, binding on the left of each cell.
    const auto front = placed_images(pdf, 1);
    ASSERT_EQ(front.size(), 2u);
    EXPECT_NEAR(front[0].x, 14.17 + 28.35, 0.05);
    // Back: pages 4 and 2 ("e" pages, binding on the right), the grid from 56.69.
    const auto back = placed_images(pdf, 2);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_NEAR(back[0].x, 56.69, 0.05);
    EXPECT_NEAR(back[1].x, 56.69 + 609.45, 0.05);
    const std::string text = page_text(pdf, 2);
    EXPECT_LT(text.find("4 of 12"), text.find("2 of 12")) << text;
}

// "One Side" plans a duplex album with fronts only, but every second sheet keeps the
// mirrored grid of a back: page 3 starts as far from the right edge as page 1 from the left.
TEST_F(DuplexAlbum, OneSideSheetsMirrorEverySecondGrid)
{
    job.m_one_side = true;
    const fs::path pdf = run_with_left_margin();
    const auto first = placed_images(pdf, 1), second = placed_images(pdf, 2);
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_NEAR(first[0].x, 14.17 + 28.35, 0.05);  // page 1, an "o" page
    EXPECT_NEAR(second[0].x, 56.69 + 28.35, 0.05); // page 3, on the mirrored grid
    EXPECT_LT(page_text(pdf, 2).find("3 of 12"), page_text(pdf, 2).find("4 of 12"));
}

} // namespace

namespace {

// "Rotate" by column turns the second column's cells on the first sheet and the first
// column's on the second; the rendering intent covers the cells, not the sheet furniture.
TEST_F(AlbumAcceptance, HeadToHeadCellsAndRenderingIntent)
{
    job.m_head = true;
    job.m_row_col = QStringLiteral("Column");
    job.m_render = QStringLiteral("Perceptual");
    const auto r = run(job);
    ASSERT_EQ(r.status, "END") << r.message;
    const fs::path pdf = out / "Smith Wedding_All.pdf";
    const auto first = placed_images(pdf, 1), second = placed_images(pdf, 2);
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_GT(first[0].width, 0);
    EXPECT_LT(first[1].width, 0); // turned through 180 degrees
    EXPECT_LT(second[0].width, 0);
    EXPECT_GT(second[1].width, 0);
    const std::string trace = tool({"mutool", "trace", pdf.string(), "1"});
    // MuPDF numbers the intents 0 perceptual, 1 relative colorimetric (the default).
    EXPECT_NE(trace.find("<fill_image alpha=\"1\" colorspace=\"DeviceRGB\" ri=\"0\""), std::string::npos);
    const auto sheet_line = trace.rfind("<fill_text");
    ASSERT_NE(sheet_line, std::string::npos);
    EXPECT_NE(trace.find("ri=\"1\"", sheet_line), std::string::npos);
}

// Side by side the chosen rendering intent ends with the sheet's cells; one page above the
// other it holds over the whole sheet, its sheet line included.
TEST_F(AlbumAcceptance, RenderingIntentOfTheSheetLine)
{
    job.m_render = QStringLiteral("Perceptual");
    for (const auto& [layout, intent] : {std::pair{"Hor", "ri=\"1\""}, std::pair{"Ver", "ri=\"0\""}}) {
        SCOPED_TRACE(layout);
        job.m_hor_ver = QString::fromLatin1(layout);
        const auto r = run(job);
        ASSERT_EQ(r.status, "END") << r.message;
        const std::string trace = tool({"mutool", "trace", (out / "Smith Wedding_All.pdf").string(), "1"});
        const auto sheet_line = trace.rfind("<fill_text");
        ASSERT_NE(sheet_line, std::string::npos);
        const std::string element = trace.substr(sheet_line, trace.find('>', sheet_line) - sheet_line);
        EXPECT_NE(element.find(intent), std::string::npos) << element;
    }
}

// The pages' furniture is drawn in CMYK in both layouts. The sheet line takes CMYK side
// by side; one above the other it keeps the sheet's own colour space (the engine's RGB),
// so its colour markers give RGB colours there. The marks' inks are CMYK either way.
TEST_F(AlbumAcceptance, ColourSpaceOfTheSheetLineAndMarks)
{
    job.m_desc = QStringLiteral("[album]^[pageof]^[customer]^^^^^[order] [r][sheet]/[sheets]^");
    struct layout_case {
        const char* layout;
        const char* black; // the sheet line's leading black
        const char* red;   // its "[r]"
    };
    const layout_case cases[] = {
        {"Hor", "colorspace=\"DeviceCMYK\" color=\"0 0 0 1\"", "colorspace=\"DeviceCMYK\" color=\"0 1 1 0\""},
        {"Ver", "colorspace=\"DeviceRGB\" color=\"0 0 0\"", "colorspace=\"DeviceRGB\" color=\"1 0 0\""},
    };
    const auto element = [](const std::string& trace, std::size_t at) {
        return trace.substr(at, trace.find('>', at) - at);
    };
    for (const layout_case& c : cases) {
        SCOPED_TRACE(c.layout);
        job.m_hor_ver = QString::fromLatin1(c.layout);
        const auto r = run(job);
        ASSERT_EQ(r.status, "END") << r.message;
        const fs::path pdf = out / "Smith Wedding_All.pdf";
        tool({"qpdf", "--check", pdf.string()});
        const std::string trace = tool({"mutool", "trace", pdf.string(), "1"});
        const auto red = trace.rfind("<fill_text");
        ASSERT_NE(red, std::string::npos);
        const auto black = trace.rfind("<fill_text", red - 1);
        ASSERT_NE(black, std::string::npos);
        EXPECT_NE(element(trace, black).find(c.black), std::string::npos) << element(trace, black);
        EXPECT_NE(element(trace, red).find(c.red), std::string::npos) << element(trace, red);
        const auto first = trace.find("<fill_text");
        EXPECT_NE(element(trace, first).find("colorspace=\"DeviceCMYK\" color=\"0 0 0 1\""), std::string::npos)
            << "the page descriptions: " << element(trace, first);
        EXPECT_NE(trace.find("colorspace=\"DeviceCMYK\" color=\"0 0 0 0\""), std::string::npos) << "the marks' rings";
        EXPECT_LT(rendered(pdf, 1, 14.17, 907.09 - 41.1, dir.path())[0], 60) << "the OPA disc";
    }
}

} // namespace

namespace {

TEST_F(AlbumAcceptance, OneOutputPerSubstrate)
{
    job.m_separate_substrate = true;
    job.groups = {QStringLiteral("1 2 3 4 "), QStringLiteral(""), QStringLiteral("5 6 7 8 9 10 11 12 ")};
    job.group_names = {QStringLiteral("Matt"), QStringLiteral("Unused"), QStringLiteral("Gloss")};
    const auto r = run(job);
    ASSERT_EQ(r.status, "END") << r.message;
    EXPECT_EQ(r.result.out_files, 2); // the substrate no page uses gives no file
    EXPECT_EQ(album::completion_report(job, r.result), QStringLiteral("2 PDFs created for Smith Wedding."));
    EXPECT_EQ(page_sizes(out / "Smith Wedding_Matt.pdf").size(), 2u);
    EXPECT_EQ(page_sizes(out / "Smith Wedding_Gloss.pdf").size(), 4u);
    EXPECT_FALSE(fs::exists(out / "Smith Wedding_Unused.pdf"));
    EXPECT_EQ(r.result.printed_added.size(), 12);
}

// "Others" once every page of a group was printed leaves that group without sheets: it
// writes no file (a PDF of no pages), says so, and the groups after it are written.
TEST_F(AlbumAcceptance, AGroupWithNothingLeftToPrintWritesNoFile)
{
    job.m_select_pages_actual = QStringLiteral("Others");
    job.pdf_pages_saved = job.m_select_pages.mid(1, job.m_select_pages.size() - 2).split(QLatin1Char(','));
    auto r = run(job);
    ASSERT_EQ(r.status, "END") << r.message;
    EXPECT_TRUE(r.questions.isEmpty());
    EXPECT_TRUE(r.result.written.isEmpty());
    EXPECT_EQ(album::completion_report(job, r.result), QStringLiteral("0 PDFs created."));
    EXPECT_TRUE(fs::is_empty(out));

    job.m_separate_substrate = true;
    job.groups = {QStringLiteral("1 2 3 4 "), QStringLiteral("5 6 7 8 9 10 11 12 ")};
    job.group_names = {QStringLiteral("Matt"), QStringLiteral("Gloss")};
    job.pdf_pages_saved = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")};
    r = run(job);
    ASSERT_EQ(r.status, "END") << r.message;
    EXPECT_EQ(album::completion_report(job, r.result), QStringLiteral("1 PDF created for Smith Wedding."));
    EXPECT_FALSE(fs::exists(out / "Smith Wedding_Matt.pdf"));
    EXPECT_EQ(page_sizes(out / "Smith Wedding_Gloss.pdf").size(), 4u);
}

// The run asks nothing: its questions are asked before it starts, in the order it meets
// them, and asking writes and removes nothing. A No stops the run where its question
// stood: the groups before it are written.
TEST_F(AlbumAcceptance, QuestionsAreAskedBeforeTheRunInTheOrderItMeetsThem)
{
    job.m_separate_substrate = true;
    job.groups = {QStringLiteral("1 2 3 4 "), QStringLiteral(""), QStringLiteral("5 6 7 8 9 10 11 12 ")};
    job.group_names = {QStringLiteral("Matt"), QStringLiteral("Unused"), QStringLiteral("Gloss")};
    job.pdf_pages_saved = {QStringLiteral("2"), QStringLiteral("6"), QStringLiteral("7")};
    job.m_save_split = true;
    fs::create_directories(out / "Split_Jpegs");
    photo_test::write(out / "Split_Jpegs" / "keep.jpg", "x");
    QStringList asked;
    std::deque<bool> answers;
    const auto ask = [&](album::album_job& asked_job, std::deque<bool> given) {
        asked.clear();
        answers = std::move(given);
        album::ask_before_run(asked_job, [&](const QString& question) {
            asked << question;
            const bool yes = answers.front();
            answers.pop_front();
            return yes;
        });
    };
    // The vertical album asks about the old split-image folder where it meets it.
    album::album_job vertical = job;
    vertical.m_hor_ver = QStringLiteral("Ver");
    ask(vertical, {true, true, false});
    EXPECT_EQ(asked, QStringList({QStringLiteral("2 already printed. Continue with the Job ?"),
                                  QStringLiteral("Over write ") + QString::fromStdString((out / "Split_Jpegs").string()) +
                                      QStringLiteral(" ?"),
                                  QStringLiteral("6,7 already printed. Continue with the Job ?")}));
    EXPECT_EQ(vertical.declined_group, 2);
    EXPECT_TRUE(vertical.clear_split_folder);
    // The horizontal album does not ask about it.
    ask(job, {true, false});
    EXPECT_EQ(asked, QStringList({QStringLiteral("2 already printed. Continue with the Job ?"),
                                  QStringLiteral("6,7 already printed. Continue with the Job ?")}));
    EXPECT_EQ(job.declined_group, 2);
    EXPECT_TRUE(fs::exists(out / "Split_Jpegs" / "keep.jpg")) << "asking removes nothing";
    EXPECT_FALSE(fs::exists(out / "Smith Wedding_Matt.pdf")) << "asking writes nothing";

    album::kept_report report;
    album::album_result result;
    album::run_album(job, report, result);
    EXPECT_EQ(report.status(), album::kept_report::state::failed);
    EXPECT_EQ(report.message(), QStringLiteral("Job Aborted by user."));
    EXPECT_TRUE(fs::exists(out / "Smith Wedding_Matt.pdf"));
    EXPECT_FALSE(fs::exists(out / "Smith Wedding_Gloss.pdf"));
    EXPECT_FALSE(fs::exists(out / "Split_Jpegs" / "keep.jpg")) << "the horizontal album empties the folder unasked";

    // Asked again, a No to the first question stops the asking there.
    asked.clear();
    album::ask_before_run(job, [&](const QString& question) {
        asked << question;
        return false;
    });
    EXPECT_EQ(asked, QStringList{QStringLiteral("2 already printed. Continue with the Job ?")});
    EXPECT_EQ(job.declined_group, 0);
    EXPECT_FALSE(job.clear_split_folder);
}

// A vertical album asks, in each page group on its grid and right after that group's
// "already printed" question, for the placeholders its texts still hold; each group is drawn
// with its texts as that asking left them. A No stops the asking; the horizontal album asks
// nothing of them.
TEST_F(AlbumAcceptance, AVerticalAlbumAsksForLeftPlaceholdersGroupByGroup)
{
    job.m_hor_ver = QStringLiteral("Ver");
    job.m_separate_substrate = true;
    job.groups = {QStringLiteral("1 2 3 4 "), QStringLiteral("5 6 7 8 9 10 11 12 ")};
    job.group_names = {QStringLiteral("Matt"), QStringLiteral("Gloss")};
    job.pdf_pages_saved = {QStringLiteral("6")};
    job.m_desc = QStringLiteral("^^^^^^^[order] {client}^");
    job.m_dp_textf = QStringLiteral("For {client}");
    QStringList met;
    std::deque<QString> values;
    std::deque<bool> yes;
    const auto ask = [&](album::album_job& asked) {
        met.clear();
        album::ask_before_run(
            asked,
            [&](const QString& question) {
                met << question;
                const bool answer = yes.front();
                yes.pop_front();
                return answer;
            },
            [&](const QString& text, const QString& title) {
                met << title;
                const QString value = values.front();
                values.pop_front();
                return value.isEmpty() ? text : QString(text).replace(QStringLiteral("{client}"), value); // "": Cancel
            });
    };
    struct asking_case {
        const char* what;
        QString hor_ver;
        std::deque<bool> yes;
        QStringList met;
    };
    const QString printed = QStringLiteral("6 already printed. Continue with the Job ?");
    const asking_case cases[] = {
        {"Cancel in the first group, Yes and values in the second", QStringLiteral("Ver"), {true},
         {QStringLiteral("Data for Job Description"), QStringLiteral("Data for Default Page Front"), printed,
          QStringLiteral("Data for Job Description"), QStringLiteral("Data for Default Page Front")}},
        {"No in the second group", QStringLiteral("Ver"), {false},
         {QStringLiteral("Data for Job Description"), QStringLiteral("Data for Default Page Front"), printed}},
        {"horizontal", QStringLiteral("Hor"), {true}, {printed}},
    };
    for (const asking_case& c : cases) {
        SCOPED_TRACE(c.what);
        album::album_job asked = job;
        asked.m_hor_ver = c.hor_ver;
        values = {QString(), QString(), QStringLiteral("Jones"), QStringLiteral("Jones")};
        yes = c.yes;
        ask(asked);
        EXPECT_EQ(met, c.met);
        EXPECT_EQ(asked.m_desc, job.m_desc) << "the job keeps its texts";
    }

    album::album_job asked = job;
    values = {QString(), QString(), QStringLiteral("Jones"), QStringLiteral("Jones")};
    yes = {true};
    ask(asked);
    ASSERT_EQ(asked.filled_from_group.size(), 2u);
    EXPECT_EQ(asked.filled_from_group.at(1).desc, QStringLiteral("^^^^^^^[order] Jones^"));
    EXPECT_EQ(asked.filled_from_group.at(1).dp_textf, QStringLiteral("For Jones"));
    album::kept_report report;
    album::album_result result;
    album::run_album(asked, report, result);
    ASSERT_EQ(report.status(), album::kept_report::state::finished) << report.message().toStdString();
    const std::string matt = page_text(out / "Smith Wedding_Matt.pdf", 1);
    const std::string gloss = page_text(out / "Smith Wedding_Gloss.pdf", 1);
    EXPECT_NE(matt.find("1234 {client}"), std::string::npos) << matt;
    EXPECT_NE(gloss.find("1234 Jones"), std::string::npos) << gloss;
}

// Without an album size every album page gets a sheet of its own image's cell.
TEST_F(AlbumAcceptance, SheetsSizedFromTheirImages)
{
    job.m_alb_wd.clear();
    job.m_alb_ht.clear();
    job.images[0].m_width = job.images[0].m_height = 100;
    const auto r = run(job);
    ASSERT_EQ(r.status, "END") << r.message;
    // A sheet as large as its album page has no room for the cut marks or the sheet line.
    EXPECT_EQ(album::completion_report(job, r.result),
              QStringLiteral("PDF Smith Wedding_All.pdf created with 12 pages.\n") + album::cut_marks_off_sheet_note() +
                  QLatin1Char('\n') + album::sheet_line_left_out_note());
    const auto sizes = page_sizes(out / "Smith Wedding_All.pdf");
    ASSERT_EQ(sizes.size(), 12u);
    // Each as wide as its album page and the 10 mm binding margin, and as high as the page and
    // the 8 mm description margin: the sheet holds the cell placed on it.
    EXPECT_NEAR(sizes[0].first, 311.81, 0.01);
    EXPECT_NEAR(sizes[1].first, 595.28, 0.01);
    EXPECT_NEAR(sizes[11].second, 589.61, 0.01); // the second half of the panorama
}

// A page rendered at 72 dpi once, its pixels read by the point from the page's top left.
class page_render {
public:
    page_render(const fs::path& pdf, int page, const fs::path& scratch)
    {
        const fs::path base = scratch / ("whole" + std::to_string(page));
        tool({"pdftoppm", "-r", "72", "-f", std::to_string(page), "-l", std::to_string(page), "-singlefile",
              pdf.string(), base.string()});
        ppm_ = vexa_test::read_file(base.string() + ".ppm");
        std::istringstream header(ppm_);
        std::string magic;
        int max = 0;
        header >> magic >> width_ >> height_ >> max;
        start_ = magic == "P6" ? static_cast<std::size_t>(header.tellg()) + 1 : ppm_.size();
    }
    // {-1, -1, -1} off the rendered page.
    std::array<int, 3> at(double x_pt, double top_pt) const
    {
        const int px = static_cast<int>(std::floor(x_pt)), py = static_cast<int>(std::floor(top_pt));
        const auto where = start_ + (static_cast<std::size_t>(py) * width_ + px) * 3;
        if (px < 0 || py < 0 || px >= width_ || py >= height_ || where + 2 >= ppm_.size())
            return {-1, -1, -1};
        return {static_cast<unsigned char>(ppm_[where]), static_cast<unsigned char>(ppm_[where + 1]),
                static_cast<unsigned char>(ppm_[where + 2])};
    }

private:
    std::string ppm_;
    int width_ = 0, height_ = 0;
    std::size_t start_ = 0;
};

// The ends of every stroked segment of a page, in points from the page's top left.
struct segment {
    double x0, y0, x1, y1;
};
std::vector<segment> stroked_segments(const fs::path& pdf, int page)
{
    const QString trace = QString::fromStdString(tool({"mutool", "trace", pdf.string(), std::to_string(page)}));
    static const QRegularExpression path(QStringLiteral("<stroke_path[^>]*transform=\"([-\\d.e]+) ([-\\d.e]+) "
                                                        "([-\\d.e]+) ([-\\d.e]+) ([-\\d.e]+) ([-\\d.e]+)\"[^>]*>"
                                                        "(.*?)</stroke_path>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression point(QStringLiteral("<(moveto|lineto) x=\"([-\\d.e]+)\" y=\"([-\\d.e]+)\""));
    std::vector<segment> out;
    for (auto it = path.globalMatch(trace); it.hasNext();) {
        const auto m = it.next();
        double t[6];
        for (int i = 0; i < 6; ++i)
            t[i] = m.captured(i + 1).toDouble();
        double last_x = 0, last_y = 0;
        for (auto p = point.globalMatch(m.captured(7)); p.hasNext();) {
            const auto q = p.next();
            const double ux = q.captured(2).toDouble(), uy = q.captured(3).toDouble();
            const double x = t[0] * ux + t[2] * uy + t[4], y = t[1] * ux + t[3] * uy + t[5];
            if (q.captured(1) == QLatin1String("lineto"))
                out.push_back({last_x, last_y, x, y});
            last_x = x, last_y = y;
        }
    }
    return out;
}

// A sheet sized from its image is as large as the cell placed on it: with a binding margin
// and a description margin the photo (and a panorama half's extension), its crop marks and
// its description lie whole on the sheet; without margins the sheet is the album page.
TEST_F(AlbumAcceptance, SheetsSizedFromTheirImagesHoldTheirWholeCell)
{
    struct sized_case {
        const char* what;
        const char* hor_ver;
        double bind, desc, extend; // mm
        double width, height;       // every sheet, points
    };
    // Without a binding margin there is no room for the panorama's extension beside its page.
    const sized_case cases[] = {
        {"side by side, binding 10 and description 8 mm", "Hor", 10, 8, 3, 595.28, 589.61},
        {"side by side, no margins", "Hor", 0, 0, 0, 566.93, 566.93},
        {"one above the other, binding 10 and description 8 mm", "Ver", 10, 8, 3, 589.61, 595.28},
        {"one above the other, no margins", "Ver", 0, 0, 0, 566.93, 566.93},
    };
    job.m_alb_wd.clear();
    job.m_alb_ht.clear();
    for (const sized_case& c : cases) {
        SCOPED_TRACE(c.what);
        album::album_job sized = job;
        sized.m_hor_ver = QString::fromLatin1(c.hor_ver);
        sized.m_bind_margin = c.bind;
        sized.m_desc_margin = c.desc;
        sized.m_extend_image = c.extend;
        const auto r = run(sized);
        ASSERT_EQ(r.status, "END") << r.message;
        ASSERT_EQ(r.result.written.size(), 1);
        const fs::path pdf = r.result.written.front().toStdString();
        tool({"qpdf", "--check", pdf.string()});
        const auto sizes = page_sizes(pdf);
        ASSERT_EQ(sizes.size(), 12u);
        for (const auto& s : sizes) {
            EXPECT_NEAR(s.first, c.width, 0.01);
            EXPECT_NEAR(s.second, c.height, 0.01);
        }
        // The first photo and both panorama halves (they reach into the binding margin).
        for (int page : {1, 11, 12}) {
            SCOPED_TRACE(page);
            const auto photos = placed_images(pdf, page);
            ASSERT_EQ(photos.size(), 1u);
            const placed& p = photos.front();
            EXPECT_GE(p.x, -0.02);
            EXPECT_GE(p.top, -0.02);
            EXPECT_LE(p.x + p.width, c.width + 0.02);
            EXPECT_LE(p.top + p.height, c.height + 0.02);
            // Each corner of the photo prints, in the photo's colours, not the paper's.
            const page_render shown(pdf, page, dir.path());
            for (const auto& [x, top] : {std::pair{p.x + 4, p.top + 4}, std::pair{p.x + p.width - 4, p.top + 4},
                                         std::pair{p.x + 4, p.top + p.height - 4},
                                         std::pair{p.x + p.width - 4, p.top + p.height - 4}}) {
                const auto pixel = shown.at(x, top);
                EXPECT_GE(pixel[0], 0) << "corner " << x << ", " << top << " is off the sheet";
                EXPECT_LT(std::min({pixel[0], pixel[1], pixel[2]}), 150) << "corner " << x << ", " << top;
            }
            // The crop marks start on the sheet: none lies wholly beyond its edges.
            const auto marks = stroked_segments(pdf, page);
            EXPECT_FALSE(marks.empty());
            const auto on_sheet = [&](double x, double y) {
                return x >= -0.02 && x <= c.width + 0.02 && y >= -0.02 && y <= c.height + 0.02;
            };
            for (const segment& s : marks)
                EXPECT_TRUE(on_sheet(s.x0, s.y0) || on_sheet(s.x1, s.y1))
                    << "mark " << s.x0 << "," << s.y0 << " to " << s.x1 << "," << s.y1;
            // The page's description is on the sheet; without a description margin the page has
            // no text on the sheet (the sheet line would print over its photo and is left out).
            const auto words = vexa_test::pdf_words(pdf, page);
            EXPECT_EQ(words.empty(), c.desc == 0);
            for (const auto& w : words)
                EXPECT_TRUE(w.x_min >= -0.5 && w.y_min >= -0.5 && w.x_max <= c.width + 0.5 && w.y_max <= c.height + 0.5)
                    << w.text.toStdString() << " at " << w.x_min << ", " << w.y_min << " to " << w.x_max << ", "
                    << w.y_max;
        }
    }
}

// A vertical album without an album size puts every album page on a sheet of its own, in
// image order, whatever Repeat Pages and the page selection say.
TEST_F(AlbumAcceptance, AVerticalAlbumWithoutAlbumSizeGivesEachPageItsSheetAlsoWithRepeatPages)
{
    job.m_hor_ver = QStringLiteral("Ver");
    job.m_alb_wd.clear();
    job.m_alb_ht.clear();
    job.m_repeat_pages = true;
    job.m_select_pages = QStringLiteral(",1,2,");
    job.m_select_pages_actual = QStringLiteral("1,2");
    job.images[0].m_width = job.images[0].m_height = 100;
    const auto r = run(job);
    ASSERT_EQ(r.status, "END") << r.message;
    const auto sizes = page_sizes(out / "Smith Wedding_1_2.pdf");
    ASSERT_EQ(sizes.size(), static_cast<std::size_t>(job.total_pages()));
    // Each sheet is its own image's cell: the image with the 8 mm description margin across
    // and the 10 mm binding margin down (a 320 x 450 sheet of the grid otherwise).
    EXPECT_NEAR(sizes[0].first, 306.14, 0.01);
    EXPECT_NEAR(sizes[0].second, 311.81, 0.01);
}

} // namespace

namespace {

// A selection naming a page the album does not have leaves that cell empty.
TEST_F(AlbumAcceptance, UnknownPagesLeaveTheirCellsEmpty)
{
    job.m_select_pages = QStringLiteral(",1,99,2,");
    job.m_select_pages_actual = QStringLiteral("1,99,2");
    for (bool combine : {true, false}) {
        SCOPED_TRACE(combine);
        job.m_combine_jpegs = combine;
        job.user_text = combine ? QStringLiteral("Smith Wedding~1234~Smith") : QStringLiteral("p01");
        const auto r = run(job);
        ASSERT_EQ(r.status, "END") << r.message;
        EXPECT_EQ(r.result.written.size(), combine ? 1 : 2);
        EXPECT_EQ(placed_images(fs::path(r.result.written.front().toStdString()), 1).size(), 1u);
    }
}

} // namespace

namespace {

// A spread listed larger than its album pages, with a colour fill: the strips under and over
// it are as wide as the photo and its extension, yet, like the photo, they stay on their own
// album page and never run across the gutter onto the next page or off the sheet.
TEST_F(AlbumAcceptance, FillStripsBesideAnOverhangingSpreadStayOnTheirPage)
{
    job.colour_names = {QStringLiteral("Black")};
    job.colour_values = {QStringLiteral("0 0 0 1")};
    job.images[10].m_width = 500; // 708.66 pt a half on a 566.93 pt page
    job.images[10].m_height = 180; // 510.24 pt: 28.35 pt of fill under and over it
    job.pages[10].m_v4 = job.pages[11].m_v4 = QStringLiteral("Black");
    const auto r = run(job);
    ASSERT_EQ(r.status, "END") << r.message;
    const fs::path pdf = out / "Smith Wedding_All.pdf";
    tool({"qpdf", "--check", pdf.string()});
    const auto halves = placed_images(pdf, 6);
    ASSERT_EQ(halves.size(), 2u);
    EXPECT_NEAR(halves[0].x, 35.43 + 28.35 - 8.5, 0.05);
    EXPECT_NEAR(halves[0].width, 708.66 + 8.5, 0.05);
    const double strip = 907.09 - (158.74 + 22.68 + 14); // within the strip under the photos
    struct probe {
        const char* where;
        double x;
        bool black;
    };
    for (const probe& p : {probe{"under the left half", 35.43 + 300, true},
                           probe{"under the right half", 644.88 + 300, true},
                           probe{"in the gutter", 633, false},
                           probe{"in the right page's binding margin", 655, false},
                           probe{"past the right page", 1250, false}}) {
        const auto pixel = rendered(pdf, 6, p.x, strip, dir.path());
        if (p.black)
            EXPECT_LT(pixel[1], 80) << p.where;
        else
            EXPECT_GT(pixel[1], 200) << p.where;
    }
}

} // namespace

namespace {

// A spread's extension wider than its binding margin reaches no further than the page's
// cell: not across the gutter onto the page beside it, nor into the sheet's margin; the
// run says that the photos were cut there.
TEST_F(AlbumAcceptance, AnExtensionWiderThanTheBindingMarginStaysInItsCell)
{
    job.m_auto_rotate = false;
    job.m_sh_wd = QStringLiteral("450");
    job.m_sh_ht = QStringLiteral("320");
    job.m_gutter_x = 2;
    job.m_extend_image = 15; // the binding margin is 10 mm
    job.m_sheet_outline = false; // it would run through the gutter
    const auto r = run(job);
    ASSERT_EQ(r.status, "END") << r.message;
    const fs::path pdf = out / "Smith Wedding_All.pdf";
    tool({"qpdf", "--check", pdf.string()});
    // Sheet 6 holds the panorama: its left half in the cell from 14 to 224 mm, its right half
    // in the cell from 226 mm; both are "o" pages, their binding margins on their left.
    const double mm = 72 / 25.4, upper = 100 * mm; // a row through the panorama's upper half
    const page_render sheet(pdf, 6, dir.path());
    struct probe {
        const char* where;
        double x_mm;
        bool blue, white;
    };
    for (const probe& p : {probe{"left of the first cell, in the sheet's margin", 11, false, true},
                           probe{"in the first cell's binding margin", 20, false, false},
                           probe{"at the right edge of the left half", 222.5, true, false},
                           probe{"in the gutter", 225, false, true}}) {
        const auto pixel = sheet.at(p.x_mm * mm, upper);
        SCOPED_TRACE(p.where);
        if (p.white) {
            EXPECT_GT(std::min({pixel[0], pixel[1], pixel[2]}), 230);
        } else if (p.blue) {
            EXPECT_LT(pixel[0], 80);
            EXPECT_GT(pixel[2], 180);
        } else {
            EXPECT_LT(std::min({pixel[0], pixel[1], pixel[2]}), 150);
        }
    }
    EXPECT_TRUE(r.result.notes.contains(album::extension_cut_note())) << r.result.notes.join('|').toStdString();
    // An extension within the binding margin is drawn whole, and nothing is told.
    job.m_extend_image = 3;
    const auto within = run(job);
    ASSERT_EQ(within.status, "END") << within.message;
    EXPECT_FALSE(within.result.notes.contains(album::extension_cut_note()));
}

// The sheet line belongs to the sheet's foot: a text of it that would print over an album
// page is left out, and so told; the cut marks of pages that reach the sheet's edge lie off
// the sheet, and that is told too. A sheet with room at its foot and around its pages keeps
// both, untold.
TEST_F(AlbumAcceptance, SheetLineAndCutMarksNeedRoomOnTheSheet)
{
    struct room_case {
        const char* what;
        QString sheet_w, sheet_h;
        bool sheet_line, told;
    };
    const room_case cases[] = {
        {"one album page a sheet", QString(), QString(), false, true},
        {"a sheet with margins", QStringLiteral("450"), QStringLiteral("320"), true, false},
    };
    for (const room_case& c : cases) {
        SCOPED_TRACE(c.what);
        album::album_job sized = job;
        sized.m_opa_cnc = 0;
        sized.m_sh_wd = c.sheet_w;
        sized.m_sh_ht = c.sheet_h;
        fs::remove(out / "Smith Wedding_All.pdf");
        const auto r = run(sized);
        ASSERT_EQ(r.status, "END") << r.message;
        const fs::path pdf = out / "Smith Wedding_All.pdf";
        tool({"qpdf", "--check", pdf.string()});
        const std::string text = page_text(pdf, 1);
        EXPECT_NE(text.find("1 of 12"), std::string::npos) << text;
        EXPECT_EQ(text.find("1234 1/") != std::string::npos, c.sheet_line) << text;
        EXPECT_EQ(r.result.notes.contains(album::sheet_line_left_out_note()), c.told)
            << r.result.notes.join('|').toStdString();
        EXPECT_EQ(r.result.notes.contains(album::cut_marks_off_sheet_note()), c.told);
    }
}

} // namespace
