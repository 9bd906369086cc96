// The Image, PDF and PDF Function fields: pictures in three formats named by the record,
// sized and fitted, clipped; each distinct picture or page stored once in the output;
// missing and damaged files logged while the run goes on.
#include "heap_peak.h"
#include "run_fixtures.h"

#include "engine/picture.h"
#include "engine/render.h"
#include "variable_data/data_file.h"
#include "variable_data/graphic_writers.h"

#include <QFile>
#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>

using namespace vd_test;

namespace {

// A w x h picture of one colour (one value grey, three RGB, four CMYK), written in the
// format its name ends with.
void make_picture(const std::filesystem::path& file, int w, int h, std::vector<std::uint8_t> pixel)
{
    engine::raster r;
    r.width = w;
    r.height = h;
    r.channels = static_cast<int>(pixel.size());
    for (int i = 0; i < w * h; ++i)
        r.pixels.insert(r.pixels.end(), pixel.begin(), pixel.end());
    engine::picture p;
    ASSERT_TRUE(p.from_raster(r));
    ASSERT_TRUE(p.write(file)) << p.last_error();
}

class ImageWriters : public ::testing::Test {
protected:
    void SetUp() override
    {
        one_page_job(job, dir.path(), 400, 300);
        make_picture(dir / "blue.jpg", 300, 200, {0, 0, 255});
        make_picture(dir / "red.png", 200, 300, {255, 0, 0});
        make_picture(dir / "green.tif", 100, 100, {0, 255, 0});
    }
    // Records of one column "Photo", one card page each.
    void records(const QByteArray& lines)
    {
        const QString path = QString::fromStdString((dir / "photos.txt").string());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Photo\r\n" + lines);
        f.close();
        vd::data_read_options o;
        o.field_sep = QStringLiteral(",");
        const vd::data_read_result r = vd::read_data_file(path, o, [](const QString&) { return true; });
        ASSERT_TRUE(r.error.isEmpty());
        job.data_file = path;
        job.records = std::make_shared<vd::record_store>(r.head, r.filedata);
        job.m_pg_qty = QString::number(job.records->count());
    }
    void draw(QList<vd::field_row> fields)
    {
        out = run_checked(job, std::move(fields), result);
        ASSERT_EQ(result.status, "END");
    }
    // RGB at a page point of page `page`, rendered at 72 dpi.
    std::array<int, 3> rgb(int page, double x, double y)
    {
        engine::page_renderer r;
        EXPECT_TRUE(r.open(out.toStdString()));
        const auto pic = r.render(page, 72);
        if (!pic)
            return {-1, -1, -1};
        const std::uint8_t* p = pic->at(static_cast<int>(x), static_cast<int>(pic->height - y));
        return {p[0], p[1], p[2]};
    }
    std::string log() const { return vexa_test::read_file(dir / "error.txt"); }

    vexa_test::temp_dir dir;
    vd::run_job job;
    run_result result;
    QString out;
};

bool is_colour(std::array<int, 3> v, std::array<int, 3> want)
{
    for (int i = 0; i < 3; ++i)
        if (std::abs(v[i] - want[i]) > 40)
            return false;
    return true;
}
const std::array<int, 3> white{255, 255, 255}, blue{0, 0, 255}, red{255, 0, 0}, green{0, 255, 0};

} // namespace

// Each picture is placed in the colour space its header names: a grey JPEG in grey, a CMYK
// one in CMYK, RGB pictures in RGB; a file whose header is not read as RGB.
TEST_F(ImageWriters, APictureIsPlacedInTheColourSpaceItsHeaderNames)
{
    make_picture(dir / "grey.jpg", 8, 4, {100});
    make_picture(dir / "cmyk.JPEG", 8, 4, {30, 150, 0, 60});
    const std::pair<const char*, engine::device_space> cases[] = {
        {"grey.jpg", engine::device_space::gray}, {"cmyk.JPEG", engine::device_space::cmyk},
        {"blue.jpg", engine::device_space::rgb},  {"green.tif", engine::device_space::rgb},
        {"red.png", engine::device_space::rgb},   {"missing.jpg", engine::device_space::rgb},
    };
    for (const auto& [name, space] : cases)
        EXPECT_EQ(vd::picture_space(QString::fromStdString((dir / name).string())), space) << name;
}

TEST_F(ImageWriters, ThreeFormatsSizedFittedAndAnchored)
{
    draw({// 60 wide, the height from the picture: 60 x 40.
          row({"Image", "10", "10", "LB", "0", "60", "0", "blue.jpg", "", "0", "None,None,1,100,100,0", ""}),
          // Fitted into 100 x 100 keeping 2:3: 66.67 x 100, centred on (200, 150).
          row({"Image", "200", "150", "CC", "0", "100", "100", "red.png", "Y", "0", "None,None,1,100,100,0", ""}),
          // Stretched without "Y", anchored by its top-right corner.
          row({"Image", "390", "290", "RT", "0", "80", "20", "green.tif", "", "0", "None,None,1,100,100,0", ""})});
    EXPECT_TRUE(is_colour(rgb(1, 65, 45), blue));
    EXPECT_TRUE(is_colour(rgb(1, 65, 55), white));
    EXPECT_TRUE(is_colour(rgb(1, 75, 15), white));
    EXPECT_TRUE(is_colour(rgb(1, 170, 110), red));
    EXPECT_TRUE(is_colour(rgb(1, 160, 150), white));
    EXPECT_TRUE(is_colour(rgb(1, 200, 195), red));
    EXPECT_TRUE(is_colour(rgb(1, 315, 275), green));
    EXPECT_TRUE(is_colour(rgb(1, 305, 275), white));
    EXPECT_TRUE(is_colour(rgb(1, 315, 265), white));
    EXPECT_EQ(log(), "");
}

// Codes are read without regard to letter case: "y" fits the picture as "Y" does.
TEST_F(ImageWriters, ALowerCaseYFitsThePictureKeepingItsProportions)
{
    draw({row({"Image", "200", "150", "CC", "0", "100", "100", "red.png", "y", "0", "None,None,1,100,100,0", ""})});
    EXPECT_TRUE(is_colour(rgb(1, 200, 150), red));
    EXPECT_TRUE(is_colour(rgb(1, 160, 150), white)); // 66.67 wide, not stretched to 100
}

TEST_F(ImageWriters, EllipseClipAndOutline)
{
    draw({row({"Image", "100", "100", "LB", "0", "150", "100", "blue.jpg", "", "C", "None,1 0 0 0,2,100,100,0", ""})});
    EXPECT_TRUE(is_colour(rgb(1, 175, 150), blue));
    EXPECT_TRUE(is_colour(rgb(1, 104, 104), white)); // the box's corner lies outside the ellipse
    const std::string file = page_content(out);
    EXPECT_EQ(count(file, "/Subtype /Image"), 1);
}

TEST_F(ImageWriters, EachPictureStoredOnceMissingAndDamagedFilesLogged)
{
    QFile bad(QString::fromStdString((dir / "bad.jpg").string()));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("this is not a picture");
    bad.close();
    records("blue\r\nmissing\r\nblue\r\nbad\r\n\r\nred\r\n");
    draw({row({"Image", "10", "10", "LB", "0", "60", "0", "[Photo].jpg", "", "0", "None,None,1,100,100,0", ""}),
          row({"Rectangle", "300", "10", "LB", "0", "20", "20", "", "", "", "0 0 0 1,None,1,100,100,0", ""})});
    // The empty line's card names no picture (its field is skipped), but the record
    // itself is told: every field of it came out empty.
    // The damaged file's line gives the picture library's reason after the name.
    const std::string logged = log();
    const std::string bad_line = "Card 4 Line 1 : Failed to import image : bad.jpg: ";
    const std::size_t at = logged.find(bad_line);
    ASSERT_NE(at, std::string::npos) << logged;
    const std::size_t end = logged.find('\n', at);
    EXPECT_GT(end, at + bad_line.size()) << "a reason";
    EXPECT_EQ(logged.substr(0, at) + logged.substr(end + 1), "Card 2 Line 1 : Image missing.jpg not found\n"
                                                              "Card 5 : Record 5 of photos.txt is empty\n"
                                                              "Card 6 Line 1 : Image red.jpg not found\n");
    EXPECT_EQ(result.errors, 4);
    const std::string file = page_content(out);
    EXPECT_EQ(count(file, "/Subtype /Image"), 1);
    EXPECT_EQ(count(file, "/Type /Page\n") + count(file, "/Type /Page "), 6);
    EXPECT_TRUE(is_colour(rgb(3, 30, 30), blue));
    EXPECT_TRUE(is_colour(rgb(4, 30, 30), white));
}

// A PNG whose header gives w x h pixels, with a few bytes of image data: what a decoder
// reads before it decodes tells the size.
void write_png_header(const std::filesystem::path& file, std::uint32_t w, std::uint32_t h)
{
    const auto be = [](std::uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    const auto chunk = [&](const std::string& type, const std::string& data) {
        const std::string body = type + data;
        const auto crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
        return be(static_cast<std::uint32_t>(data.size())) + body + be(crc);
    };
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) +
                            chunk("IHDR", be(w) + be(h) + std::string("\x08\x02\x00\x00\x00", 5)) +
                            chunk("IDAT", std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) + chunk("IEND", "");
    std::ofstream(file, std::ios::binary) << png;
}

// A photo cut short (a half-copied upload) and one too large to decode are checked as the
// album checks its photos: each card that names one is made without it and logged with the
// reason; the other cards are made and the output reads clean.
TEST_F(ImageWriters, APhotoCutShortOrTooLargeIsLoggedWithTheReasonAndTheOtherCardsMade)
{
    make_picture(dir / "whole.jpg", 300, 200, {0, 0, 255});
    const std::string whole = vexa_test::read_file(dir / "whole.jpg");
    std::ofstream(dir / "half.jpg", std::ios::binary) << whole.substr(0, whole.size() / 2);
    write_png_header(dir / "huge.png", 20000, 20000);
    records("whole.jpg\r\nhalf.jpg\r\nhuge.png\r\nwhole.jpg\r\n");
    draw({row({"Image", "10", "10", "LB", "0", "60", "0", "[Photo]", "", "0", "None,None,1,100,100,0", ""})});
    EXPECT_EQ(log(), "Card 2 Line 1 : Failed to import image : half.jpg: the picture is damaged (Premature end of JPEG "
                     "file)\n"
                     "Card 3 Line 1 : Failed to import image : huge.png: the picture is too large to be placed (20000 x "
                     "20000 pixels)\n");
    EXPECT_EQ(result.errors, 2);
    const std::string file = page_content(out);
    EXPECT_EQ(count(file, "/Subtype /Image"), 1);
    for (const int page : {1, 4})
        EXPECT_TRUE(is_colour(rgb(page, 30, 30), blue)) << page;
    for (const int page : {2, 3})
        EXPECT_TRUE(is_colour(rgb(page, 30, 30), white)) << page;
}

// A large photo is never decoded whole to be placed: a 4000 x 3000 grey JPEG, which
// decoded whole holds 12 million samples (96 MB as the picture library holds them), is
// placed holding far less.
TEST_F(ImageWriters, ALargePhotoIsNotDecodedWholeToBePlaced)
{
    if (!heap_counted())
        GTEST_SKIP() << "the heap is counted in the sanitizer build only";
    make_picture(dir / "large.jpg", 4000, 3000, {128});
    long long peak = 0;
    {
        const heap_peak heap;
        draw({row({"Image", "10", "10", "LB", "0", "60", "0", "large.jpg", "", "0", "None,None,1,100,100,0", ""})});
        peak = heap.peak();
    }
    EXPECT_EQ(log(), "");
    EXPECT_LT(peak, 40LL << 20);
}

// A name is an entry of the template's folder whatever dots it holds; only a path is
// looked for nowhere else.
TEST_F(ImageWriters, ANameWithDotsInARowIsAnEntryOfTheTemplateFolder)
{
    make_picture(dir / "blue..v2.jpg", 300, 200, {0, 0, 255});
    draw({row({"Image", "10", "10", "LB", "0", "60", "0", "blue..v2.jpg", "", "0", "None,None,1,100,100,0", ""}),
          row({"Image", "100", "10", "LB", "0", "60", "0", "x/../blue.jpg", "", "0", "None,None,1,100,100,0", ""})});
    EXPECT_EQ(log(), "Card 1 Line 2 : Image x/../blue.jpg not found\n");
    EXPECT_TRUE(is_colour(rgb(1, 30, 30), blue));
    EXPECT_TRUE(is_colour(rgb(1, 130, 30), white));
}

// A picture no decoder knows by its data (a Targa file, known by its name alone), which the
// engine would not place, is logged and counted with the reason when it is checked; the
// next field is drawn where the page puts it, not turned or moved.
TEST_F(ImageWriters, APictureNoDecoderKnowsByItsDataIsLoggedAndTheNextFieldStandsInPlace)
{
    make_picture(dir / "green.tga", 100, 100, {0, 255, 0});
    draw({row({"Image", "100", "100", "CC", "30", "60", "60", "green.tga", "", "C", "None,0 0 0 1,2,100,100,0", ""}),
          row({"Rectangle", "300", "10", "LB", "0", "20", "20", "", "", "", "0 0 0 1,None,1,100,100,0", ""})});
    EXPECT_EQ(result.told, QStringList{});
    EXPECT_EQ(log().rfind("Card 1 Line 1 : Failed to import image : green.tga: ", 0), 0u) << log();
    EXPECT_EQ(result.errors, 1);
    EXPECT_TRUE(is_colour(rgb(1, 310, 20), {0, 0, 0}));
    EXPECT_TRUE(is_colour(rgb(1, 100, 100), white));
}

// An Image whose name only its template functions empty before the "." is looked for
// and told, as a PDF field's is; an empty picture value leaves the field out unseen.
TEST_F(ImageWriters, ANameTheFunctionsEmptyIsLoggedAsNotFound)
{
    records("blue\r\n\r\n");
    draw({row({"Image", "10", "10", "LB", "0", "60", "0", "@@trim{ }.jpg", "", "0", "None,None,1,100,100,0", ""}),
          row({"Image", "100", "10", "LB", "0", "60", "0", "[Photo].jpg", "", "0", "None,None,1,100,100,0", ""})});
    EXPECT_EQ(log(), "Card 1 Line 1 : Image .jpg not found\n"
                     "Card 2 Line 1 : Image .jpg not found\n"
                     "Card 2 : Record 2 of photos.txt is empty\n");
}

// A "PDF" field asking for a page past the end of its file: each card logs the page as
// the page rows do, and the field draws nothing.
TEST_F(ImageWriters, APdfPagePastTheEndOfItsFileIsLoggedAsNotFound)
{
    {
        engine::pdf_engine pdf;
        ASSERT_TRUE(pdf.create_document(dir / "logo.pdf"));
        pdf.append_page();
        pdf.set_page_width(100);
        pdf.set_page_height(50);
        pdf.rectangle(0, 0, 100, 50, engine::paint::fill);
        ASSERT_TRUE(pdf.close_document());
    }
    records("1\r\n2\r\n");
    draw({row({"PDF", "10", "10", "LB", "0", "0", "40", "logo.pdf([Photo])", "", "", "", ""})});
    EXPECT_EQ(log(), "Card 2 : Page : 2 of PDF logo.pdf not found\n");
    EXPECT_EQ(result.errors, 1);
    EXPECT_EQ(count(page_content(out), "/Subtype /Form"), 1);
}

// A placed PDF whose page content does not decode, or whose page tree leads back to itself,
// cannot be placed: each card that names it is made without it and logged with the
// reason, and the other cards are made; the output reads clean.
TEST_F(ImageWriters, ADamagedPlacedPdfIsLoggedForItsCardsAndTheOtherCardsMade)
{
    make_black_pdf(dir / "logo.pdf", {{100, 50}});
    std::ofstream(dir / "damaged.pdf", std::ios::binary) << undecodable_content_pdf(100, 50);
    std::ofstream(dir / "loop.pdf", std::ios::binary) << vexa_test::classic_pdf(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [2 0 R] /Count 1 >>"});
    records("logo\r\ndamaged\r\nloop\r\nlogo\r\n");
    draw({row({"PDF", "10", "10", "LB", "0", "0", "40", "[Photo].pdf", "", "", "", ""})});
    EXPECT_EQ(log(), "Card 2 Line 1 : Unable to read damaged.pdf: the content of page 1 is damaged: its compressed "
                     "data do not decode\n"
                     "Card 3 Line 1 : Unable to read loop.pdf: Loop detected in /Pages structure (getAllPages)\n");
    EXPECT_EQ(result.errors, 2);
    const std::string file = page_content(out);
    EXPECT_EQ(count(file, "/Type /Page\n") + count(file, "/Type /Page "), 4);
    EXPECT_EQ(count(file, "/Subtype /Form"), 1);
    for (const int page : {1, 4})
        EXPECT_FALSE(is_colour(rgb(page, 30, 30), white)) << page;
    for (const int page : {2, 3})
        EXPECT_TRUE(is_colour(rgb(page, 30, 30), white)) << page;
}

TEST_F(ImageWriters, PdfPagesImportedOncePerDocumentAndSizedByTheirOwnPage)
{
    // logo.pdf: page 1 is 100 x 50, page 2 is 50 x 100.
    make_black_pdf(dir / "logo.pdf", {{100, 50}, {50, 100}});
    records("1\r\n2\r\n1\r\n");
    draw({row({"PDF", "10", "10", "LB", "0", "0", "40", "logo.pdf([Photo])", "", "", "", ""}),
          row({"PDF Function", "200", "150", "CC", "0", "0", "40", "logo.pdf(2)", "", "", "", ""}),
          row({"PDF", "", "", "", "", "", "", "nothing.pdf", "", "", "", ""})});
    EXPECT_EQ(log(), "Card 1 : PDF nothing.pdf not found\nCard 2 : PDF nothing.pdf not found\n"
                     "Card 3 : PDF nothing.pdf not found\n");
    engine::page_renderer r;
    ASSERT_TRUE(r.open(out.toStdString()));
    r.set_colour_management(false);
    const auto page1 = r.render(1, 72, engine::pixel_format::cmyk);
    const auto page2 = r.render(2, 72, engine::pixel_format::cmyk);
    ASSERT_TRUE(page1 && page2);
    auto k = [](const engine::raster& p, double x, double y) { return p.at(int(x), int(p.height - y))[3]; };
    EXPECT_EQ(k(*page1, 85, 45), 255); // page 1 of logo: 80 x 40
    EXPECT_EQ(k(*page1, 95, 45), 0);
    EXPECT_EQ(k(*page2, 25, 45), 255); // page 2 of logo: 20 x 40
    EXPECT_EQ(k(*page2, 35, 45), 0);
    // The function's page 2: 20 x 40 by its own page, centred on (200, 150).
    EXPECT_EQ(k(*page1, 208, 165), 255);
    EXPECT_EQ(k(*page1, 212, 150), 0);
    // The PDF field's two pages once each, however many cards place them, and the
    // function's page the run imported once.
    const std::string file = page_content(out);
    EXPECT_EQ(count(file, "/Subtype /Form"), 3);
}

// A PDF field's "y" fits like "Y"; its "." test looks at the Text before the template
// functions, so a function giving ".PDF" names a file that is looked for (and logged). A
// PDF Function's page is placed only while the file its Text names for the record is there.
TEST_F(ImageWriters, PdfTextsProportionsAndNamesPerRecord)
{
    for (const char* name : {"logo.pdf", "[Photo].pdf", "a.pdf"})
        make_black_pdf(dir / name, {{100, 50}});
    records("a\r\nb\r\n");
    draw({row({"PDF", "10", "10", "LB", "0", "40", "40", "logo.pdf", "y", "", "", ""}),
          row({"PDF", "", "", "", "", "", "", "@@upper{.pdf}", "", "", "", ""}),
          row({"PDF", "", "", "", "", "", "", ".pdf", "", "", "", ""}),
          row({"PDF Function", "200", "150", "LB", "0", "0", "40", "[Photo].pdf", "", "", "", ""})});
    EXPECT_EQ(log(), "Card 1 : PDF .PDF not found\nCard 2 : PDF .PDF not found\nCard 2 : PDF b.pdf not found\n");
    EXPECT_FALSE(is_colour(rgb(1, 30, 25), white)); // the page fitted into 40 x 40: 40 x 20
    EXPECT_TRUE(is_colour(rgb(1, 30, 35), white));
    EXPECT_FALSE(is_colour(rgb(1, 240, 160), white)); // a.pdf is there for card 1
    EXPECT_TRUE(is_colour(rgb(2, 240, 160), white));  // b.pdf is not for card 2
}

// Only a position text beginning with "-" counts from the far edge: one with a blank
// before the minus is a plain (negative) distance from the near edge, for pictures and
// PDF pages alike.
TEST_F(ImageWriters, OnlyALeadingMinusCountsFromTheFarEdge)
{
    make_black_pdf(dir / "black.pdf", {{60, 40}});
    struct probe {
        const char* type;
        const char* file;
        const char* x;
        const char* y;
        double in_x, in_y;   // inside the 60 x 40 box
        double out_x, out_y; // where it would lie counted from the far edge
    };
    const probe cases[] = {
        {"Image", "blue.jpg", " -20", "10", 10, 30, 390, 30},
        {"Image", "blue.jpg", "-20", "10", 390, 30, 10, 30},
        {"Image", "blue.jpg", "100", " -20", 110, 10, 110, 290},
        {"PDF", "black.pdf", " -20", "10", 10, 30, 390, 30},
        {"PDF", "black.pdf", "100", " -20", 110, 10, 110, 290},
        {"PDF", "black.pdf", "100", "-20", 110, 290, 110, 10},
        {"PDF Function", "black.pdf", " -20", "10", 10, 30, 390, 30},
    };
    for (const probe& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " X '" + c.x + "' Y '" + c.y + "'");
        draw({row({c.type, c.x, c.y, "LB", "0", "60", "40", c.file, "", "0", "None,None,1,100,100,0", ""})});
        EXPECT_FALSE(is_colour(rgb(1, c.in_x, c.in_y), white));
        EXPECT_TRUE(is_colour(rgb(1, c.out_x, c.out_y), white));
    }
}

// A header row's own repeat of a picture or a PDF page is bounded like a shape's, and the
// cut is logged; a count within the bound is placed as typed.
TEST_F(ImageWriters, AHeaderRowsRepeatIsCutAndLogged)
{
    {
        engine::pdf_engine pdf;
        ASSERT_TRUE(pdf.create_document(dir / "black.pdf"));
        pdf.append_page();
        pdf.set_page_width(60);
        pdf.set_page_height(40);
        pdf.end_page();
        ASSERT_TRUE(pdf.close_document());
    }
    draw({row({"H_Image", "10+20000,0,0", "10", "LB", "0", "6", "4", "blue.jpg", "", "0", "None,None,1,100,100,0", ""}),
          row({"H_PDF", "10+20000,0,0", "10", "LB", "0", "6", "4", "black.pdf", "", "0", "None,None,1,100,100,0", ""}),
          row({"H_Image", "100+3,50,0", "100", "LB", "0", "30", "20", "blue.jpg", "", "0", "None,None,1,100,100,0", ""})});
    EXPECT_EQ(log(), "Card 1 Line 1 : Copies 20000 cut to 10000\nCard 1 Line 2 : Copies 20000 cut to 10000\n");
    for (const double x : {110.0, 160.0, 210.0})
        EXPECT_TRUE(is_colour(rgb(1, x, 110), blue)) << x;
    EXPECT_TRUE(is_colour(rgb(1, 260, 110), white));
}
