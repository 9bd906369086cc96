// Saddle Stitch to Perfect: the order of the halves, its refusals, and the round trip
// from a centre-pin book back to the reading order, checked on rendered pages.
#include "pagetools/ss_perfect/ss_perfect_writer.h"

#include "imposition/centre_pin/centre_pin_writer.h"
#include "imposition/centre_pin_test_support.h"

#include <gtest/gtest.h>

#include <QFile>

#include <memory>

#include <qpdf/Buffer.hh>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "engine/pdf_engine.h"

using namespace pagetools;
using namespace centre_pin_test;

namespace {

ss_perfect_settings sewn(const QString& sections, sheet_cut cut = sheet_cut::horizontal)
{
    ss_perfect_settings s;
    s.ss_or_perfect = binding::sewn_sections;
    s.ex_pages = sections;
    s.hor_ver = cut;
    return s;
}

class ss_perfect_writer : public ::testing::Test {
protected:
    QString path(const QString& name) const { return QString::fromStdString((dir_ / name.toStdString()).string()); }

    // A book imposed by the centre-pin writer with no margin, bleed or creep.
    QString imposed(const QString& name, int pages, const imposition::centre_pin_settings& s)
    {
        const imposition::centre_pin_result r = imposition::write_centre_pin(s, pdf_, make_book(path(name), pages));
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        return r.output;
    }

    // Each page of a written file: its size, the input page its colour names, and whether
    // the corner square stands at its lower left (upright) and nowhere else.
    void expect_reading_order(const QString& file, int pages)
    {
        engine::pdf_engine reader;
        ASSERT_GE(reader.open_import_file(file.toStdString()), 0);
        ASSERT_EQ(reader.in_page_count(), pages);
        for (int k = 1; k <= pages; ++k) {
            SCOPED_TRACE(k);
            const auto box = reader.in_box(k, engine::box_kind::media);
            ASSERT_TRUE(box);
            EXPECT_NEAR(box->width(), a5_w, 0.01);
            EXPECT_NEAR(box->height(), a5_h, 0.01);
            const QImage img = render_area(file, k, 36, 0, 0, a5_w, a5_h, a5_h);
            const auto at = [&](double x, double y) { return img.pixelColor(int(x / 2), int((a5_h - y) / 2)); };
            EXPECT_EQ(page_of(at(a5_w / 2, a5_h / 2)), k);
            EXPECT_TRUE(black(at(10, 10)));
            EXPECT_FALSE(black(at(a5_w - 10, a5_h - 10)));
            EXPECT_FALSE(black(at(a5_w - 10, 10)));
        }
    }

    vexa_test::temp_dir dir_;
    engine::pdf_engine pdf_;
};

} // namespace

TEST(ss_perfect_order, halves_are_read_back_as_the_sheets_were_folded)
{
    const auto joined = [](const std::vector<int>& v) {
        QStringList out;
        for (const int p : v)
            out << QString::number(p);
        return out.join(",");
    };
    EXPECT_EQ(joined(printed_pages({8}, sheet_cut::horizontal)), QString("8,1,2,7,6,3,4,5"));
    EXPECT_EQ(joined(printed_pages({8}, sheet_cut::vertical)), QString("1,8,7,2,3,6,5,4"));
    EXPECT_EQ(joined(printed_pages({8, 8}, sheet_cut::horizontal)), QString("8,1,2,7,6,3,4,5,16,9,10,15,14,11,12,13"));
    EXPECT_EQ(joined(printed_pages({6}, sheet_cut::horizontal)), QString("6,1,2,5,4,3"));

    struct row {
        ss_perfect_settings settings;
        int halves;
        std::vector<int> sections;
        const char* error;
    };
    const row rows[] = {
        {{}, 6, {6}, ""},
        {sewn("8x16,1x8+4,1x8"), 144, {16, 16, 16, 16, 16, 16, 16, 16, 8, 8}, ""},
        {sewn("2X8, 16,,1x4"), 20, {8, 8, 4}, ""},
        {sewn(""), 16, {}, "Section Breakup holds 0 pages; the file has 16 half pages."},
        // Sections short of the halves order what they hold; the halves after them go unused.
        {sewn("1x8"), 16, {8}, ""},
        {sewn("3x8"), 16, {}, "Section Breakup holds more pages than the file's 16 half pages."},
        // A fraction of a size carries into the next section: 1 to 8, then 9 to 16.
        {sewn("1x8.5,1x7.5"), 16, {8, 8}, ""},
        {sewn("1x8.5,1x8"), 16, {8, 8}, ""},
        {sewn("2x8.5"), 18, {}, "Pages/Section should be in multiples of 2."},
        {sewn("1x0.5,1x8"), 8, {8}, ""},
        {sewn("1x-4,1x8"), 8, {}, "Pages/Section should be in multiples of 2."},
        {sewn("1x6"), 6, {6}, ""},
        {sewn("2x6,1x4"), 16, {6, 6, 4}, ""},
        {sewn("1x5"), 5, {}, "Pages/Section should be in multiples of 2."},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.error);
        QString error;
        EXPECT_EQ(perfect_sections(r.settings, r.halves, error), r.sections);
        EXPECT_EQ(error, QString(r.error));
    }
}

TEST_F(ss_perfect_writer, a_saddle_stitched_booklet_comes_back_in_reading_order)
{
    imposition::centre_pin_settings cp;
    const toolkit::write_result r = write_perfect({}, pdf_, imposed("book.pdf", 8, cp));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.output, path("book_imposed_perfect.pdf"));
    expect_reading_order(r.output, 8);
}

TEST_F(ss_perfect_writer, one_above_the_other_turns_the_back_cover_back)
{
    imposition::centre_pin_settings cp;
    cp.hor = imposition::fold_layout::vertical;
    cp.last_rotate = true;
    ss_perfect_settings s;
    s.hor_ver = sheet_cut::vertical;
    s.last_rotate = true;
    const toolkit::write_result r = write_perfect(s, pdf_, imposed("cal.pdf", 8, cp));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    expect_reading_order(r.output, 8);
}

TEST_F(ss_perfect_writer, sewn_sections_come_back_in_reading_order)
{
    imposition::centre_pin_settings cp;
    cp.sec_pages = "16";
    cp.min_pages = "8";
    const toolkit::write_result r = write_perfect(sewn("1x16,1x8,1x16"), pdf_, imposed("sewn.pdf", 40, cp));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    expect_reading_order(r.output, 40);

    // A breakup short of the halves writes the pages it holds, in reading order; the
    // halves after its last section are left out.
    QFile::remove(r.output);
    const toolkit::write_result short_plan = write_perfect(sewn("1x16,1x8"), pdf_, path("sewn_imposed.pdf"));
    ASSERT_TRUE(short_plan.ok) << short_plan.error.toStdString();
    expect_reading_order(short_plan.output, 24);
}

// Each half is drawn inside the clip of the whole sheet side from the page's corner, the
// sheet placed at its own size over it: upright, left and right, lower and upper halves.
TEST_F(ss_perfect_writer, every_half_is_placed_inside_the_clip_of_the_whole_side)
{
    const QString input = make_book(path("clip.pdf"), {{839.06, a5_h}, {839.06, a5_h}});
    for (const sheet_cut cut : {sheet_cut::horizontal, sheet_cut::vertical}) {
        SCOPED_TRACE(static_cast<int>(cut));
        ss_perfect_settings s;
        s.hor_ver = cut;
        s.last_rotate = true;
        const toolkit::write_result r = write_perfect(s, pdf_, input);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        QPDF out;
        out.processFile(r.output.toStdString().c_str());
        const auto pages = out.getAllPages();
        ASSERT_EQ(pages.size(), 4u);
        for (QPDFObjectHandle page : pages) {
            Pl_Buffer buffer("content");
            QPDFPageObjectHelper(page).pipeContents(&buffer);
            const std::unique_ptr<Buffer> data(buffer.getBuffer());
            const std::string content(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
            const auto clip = content.find("0 0 839.06 595.28 re\nW n");
            const auto placed = content.find(" Do");
            EXPECT_NE(clip, std::string::npos) << content;
            EXPECT_LT(clip, placed) << content;
        }
    }
}

TEST_F(ss_perfect_writer, sheets_of_another_size_are_refused)
{
    const QString input = make_book(path("mixed.pdf"), {{839.06, a5_h}, {839.36, a5_h}});
    const toolkit::write_result r = write_perfect({}, pdf_, input);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, QString("Cannot impose files with different page sizes. Use Resize module to make all pages the "
                               "same size."));
    EXPECT_FALSE(QFile::exists(path("mixed_perfect.pdf")));
}
