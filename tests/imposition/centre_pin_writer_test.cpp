// The centre-pin writer, checked on what it writes: sheet sizes read back, the pages of
// each half-sheet named by their colour, creep and marks measured on rendered sheets.
#include "imposition/centre_pin/centre_pin_writer.h"

#include "centre_pin_test_support.h"
#include "nup_writer_test_support.h" // readable QString values

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>

#include <regex>

#include "engine/pdf_engine.h"

using namespace imposition;
using namespace centre_pin_test;

namespace {

class centre_pin_writer : public ::testing::Test {
protected:
    QString path(const QString& name) const { return QString::fromStdString((dir_ / name.toStdString()).string()); }

    centre_pin_result run(const centre_pin_settings& s, const QString& input, bool answer = true)
    {
        questions_.clear();
        warnings_.clear();
        toolkit::reporter report;
        report.ask_yes_no = [&](const QString& q) {
            questions_ << q;
            return answer;
        };
        report.warning = [&](const QString& w) { warnings_ << w; };
        report.progress = [&](qint64, qint64, bool visible) { progress_shown_ = progress_shown_ || visible; };
        return write_centre_pin(s, pdf_, input, report);
    }

    // The sizes of every page of a written file.
    static std::vector<std::pair<double, double>> sizes(const QString& file)
    {
        engine::pdf_engine pdf;
        std::vector<std::pair<double, double>> out;
        if (pdf.open_import_file(file.toStdString()) < 0)
            return out;
        for (int i = 1; i <= pdf.in_page_count(); ++i) {
            const auto box = pdf.in_box(i, engine::box_kind::media);
            out.emplace_back(box ? box->width() : 0, box ? box->height() : 0);
        }
        return out;
    }

    // The input page in each half of every output page, "a,b" per side joined by " / ";
    // slot 0 first (left, or lower).
    static QString halves(const QString& file, double sheet_w, double sheet_h, bool vertical, int pages)
    {
        QStringList out;
        for (int k = 1; k <= pages; ++k) {
            const QImage img = render_area(file, k, 9, 0, 0, sheet_w, sheet_h, sheet_h);
            const auto at = [&](double fx, double fy) {
                return page_of(img.pixelColor(int(fx * img.width()), int(fy * img.height())));
            };
            const int a = vertical ? at(0.5, 0.75) : at(0.3, 0.5);
            const int b = vertical ? at(0.5, 0.25) : at(0.7, 0.5);
            out << QString::number(a) + "," + QString::number(b);
        }
        return out.join(" / ");
    }

    static QString text_of(const QString& file, int page)
    {
        const auto r = vexa_test::run_command({"pdftotext", "-f", std::to_string(page), "-l", std::to_string(page),
                                               file.toStdString(), "-"});
        return QString::fromStdString(r.output).simplified();
    }

    // Nothing but the inputs left in the folder.
    QStringList folder() const
    {
        return QDir(QString::fromStdString(dir_.path().string())).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    vexa_test::temp_dir dir_;
    engine::pdf_engine pdf_;
    QStringList questions_, warnings_;
    bool progress_shown_ = false;
};

centre_pin_settings cp1(bool vertical = false)
{
    centre_pin_settings s;
    s.hor = vertical ? fold_layout::vertical : fold_layout::horizontal;
    s.cut_marks = true;
    s.extra = 0;
    s.bleed = 0;
    s.thick = 0.57; // 0.2 mm
    s.desc = "[filename]";
    return s;
}

} // namespace

TEST_F(centre_pin_writer, booklets_creep_one_step_a_sheet_towards_the_fold)
{
    struct row {
        int pages;
        const char* order;
    };
    const row rows[] = {
        {8, "8,1 / 2,7 / 6,3 / 4,5"},
        {12, "12,1 / 2,11 / 10,3 / 4,9 / 8,5 / 6,7"},
        {16, "16,1 / 2,15 / 14,3 / 4,13 / 12,5 / 6,11 / 10,7 / 8,9"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.pages);
        const QString input = make_book(path(QString("book%1.pdf").arg(r.pages)), r.pages);
        const centre_pin_result result = run(cp1(), input);
        ASSERT_TRUE(result.ok) << result.error.toStdString();
        EXPECT_TRUE(questions_.isEmpty());
        EXPECT_EQ(result.output, path(QString("book%1_imposed.pdf").arg(r.pages)));
        EXPECT_EQ(result.sec_details, QString());
        const auto pages = sizes(result.output);
        ASSERT_EQ(pages.size(), static_cast<std::size_t>(r.pages / 2));
        for (const auto& [w, h] : pages) {
            EXPECT_NEAR(w, 861.06, 0.01);
            EXPECT_NEAR(h, 617.28, 0.01);
        }
        EXPECT_EQ(halves(result.output, 861.06, 617.28, false, r.pages / 2), QString(r.order));
        for (int k = 1; k <= r.pages / 2; ++k) {
            SCOPED_TRACE(k);
            const double c = ((k - 1) / 2) * 0.57;
            const span ink = row_ink(result.output, k, 300, 861.06, 617.28);
            EXPECT_NEAR(ink.first, 11 + c, 0.15);
            EXPECT_NEAR(ink.last, 850.06 - c, 0.15);
            EXPECT_TRUE(text_of(result.output, k)
                            .contains(QString("book%1.pdf Section : 1 Sheet : %2").arg(r.pages).arg(k)));
        }
        // Cut marks at the fold's ends, 1 mm off the content and 1 mm long.
        const span fold = column_ink(result.output, 1, 430.53, 617.28, black);
        EXPECT_NEAR(fold.first, 5.34, 0.15);
        EXPECT_NEAR(fold.last, 611.94, 0.15);
        EXPECT_TRUE(nup_test::qpdf_clean(result.output.toStdString()));
    }
}

TEST_F(centre_pin_writer, scaled_creep_narrows_the_pages_and_keeps_the_fold_edge)
{
    centre_pin_settings s = cp1();
    s.creep_scale = true;
    const QString input = make_book(path("book.pdf"), 16);
    const centre_pin_result result = run(s, input);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    const span ink = row_ink(result.output, 7, 300, 861.06, 617.28); // sheet 4
    EXPECT_NEAR(ink.first, 12.71, 0.15);
    EXPECT_NEAR(ink.last, 848.35, 0.15);

    // A large creep shows the squeeze on the page's own content: the corner square of the
    // left page of sheet 2 is drawn (W - c) / W as wide.
    s.thick = 56.69;
    s.cut_marks = false;
    const centre_pin_result big = run(s, make_book(path("big.pdf"), 8));
    ASSERT_TRUE(big.ok) << big.error.toStdString();
    EXPECT_TRUE(warnings_.isEmpty()) << "a large creep that fits is no warning";
    const span square = row_ink(big.output, 3, 15, 839.06, 595.28);
    EXPECT_NEAR(square.first, 56.69, 0.15);
    const QImage strip = render_area(big.output, 3, 720, 0, 15, 200, 0.1, 595.28);
    int dark = 0;
    for (int x = 0; x < strip.width(); ++x)
        dark += black(strip.pixelColor(x, 0)) ? 1 : 0;
    EXPECT_NEAR(dark / 10.0, 30 * (419.53 - 56.69) / 419.53, 0.2);

    // A creep that takes half a page away on the innermost sheet is written as asked, and
    // told, squeezed or shifted; one that would squeeze a page to no width or mirror it is
    // refused.
    const struct {
        const char* name;
        double thick;
        bool squeeze;
        const char* told; // the warning, or the refusal
        bool written;
    } creeps[] = {
        {"half the page squeezed", 209.77, true, "The creep of the innermost sheet (74.00 mm) is more than half the page.",
         true},
        {"half the page shifted", 209.77, false,
         "The creep of the innermost sheet (74.00 mm) is more than half the page.", true},
        {"a whole page shifted", 425.2, false,
         "The creep of the innermost sheet (150.00 mm) is more than half the page.", true},
        {"a whole page squeezed", 425.2, true,
         "The creep of the innermost sheet (150.00 mm) is as wide as the page or wider: its pages would be drawn "
         "with no width, or mirrored.",
         false},
    };
    for (const auto& c : creeps) {
        SCOPED_TRACE(c.name);
        s.thick = c.thick;
        s.creep_scale = c.squeeze;
        QFile::remove(path("huge_imposed.pdf"));
        const centre_pin_result r = run(s, make_book(path("huge.pdf"), 8));
        EXPECT_EQ(r.ok, c.written) << r.error.toStdString();
        EXPECT_EQ(QFile::exists(path("huge_imposed.pdf")), c.written);
        if (c.written) {
            EXPECT_EQ(warnings_ + r.warnings, QStringList{c.told});
            EXPECT_TRUE(nup_test::qpdf_clean(r.output.toStdString()));
            if (c.squeeze) {
                // The corner square of sheet 2's left page, its outer edge moved in by the
                // creep, drawn half as wide.
                const QImage half = render_area(r.output, 3, 720, c.thick - 5, 15, 200, 0.1, 595.28);
                int ink = 0;
                for (int x = 0; x < half.width(); ++x)
                    ink += black(half.pixelColor(x, 0)) ? 1 : 0;
                EXPECT_NEAR(ink / 10.0, 30 * (419.53 - c.thick) / 419.53, 0.2);
            }
        } else {
            EXPECT_EQ(r.error, QString(c.told));
        }
    }
}

TEST_F(centre_pin_writer, one_above_the_other_creeps_along_y_and_can_turn_the_back_cover)
{
    centre_pin_settings s = cp1(true);
    s.last_rotate = true;
    const centre_pin_result result = run(s, make_book(path("cal.pdf"), 8));
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    for (const auto& [w, h] : sizes(result.output)) {
        EXPECT_NEAR(w, 441.53, 0.01);
        EXPECT_NEAR(h, 1212.56, 0.01);
    }
    EXPECT_EQ(halves(result.output, 441.53, 1212.56, true, 4), QString("1,8 / 7,2 / 3,6 / 5,4"));
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        const double c = ((k - 1) / 2) * 0.57;
        const span ink = column_ink(result.output, k, 220, 1212.56);
        EXPECT_NEAR(ink.first, 11 + c, 0.15);
        EXPECT_NEAR(ink.last, 1201.56 - c, 0.15);
    }
    // Page 8 upside down: its corner square at the top right of the upper slot; the lower
    // page and every later page upright.
    const QImage first = render_area(result.output, 1, 36, 0, 0, 441.53, 1212.56, 1212.56);
    const auto at = [&](const QImage& img, double x, double y) {
        return img.pixelColor(int(x / 2), int((1212.56 - y) / 2));
    };
    EXPECT_TRUE(black(at(first, 11 + 419.53 - 10, 1201.56 - 10)));
    EXPECT_FALSE(black(at(first, 11 + 10, 606.28 + 10)));
    EXPECT_TRUE(black(at(first, 11 + 10, 11 + 10)));
    const QImage second = render_area(result.output, 2, 36, 0, 0, 441.53, 1212.56, 1212.56);
    EXPECT_TRUE(black(at(second, 11 + 10, 606.28 + 10)));
}

TEST_F(centre_pin_writer, short_booklets_are_padded_with_blank_pages_when_the_user_agrees)
{
    const QString input = make_book(path("ten.pdf"), 10);
    centre_pin_settings s = cp1();
    s.cut_marks = false;
    s.thick = 0;
    centre_pin_result result = run(s, input, false);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, QString());
    EXPECT_EQ(questions_, QStringList{"Add 2 blank pages at the end and proceed ?"});
    EXPECT_EQ(folder(), QStringList{"ten.pdf"});

    result = run(s, input, true);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(halves(result.output, 839.06, 595.28, false, 6), QString("0,1 / 2,0 / 10,3 / 4,9 / 8,5 / 6,7"));
    // The stage shows in the caption alone: the progress bar is not advanced.
    EXPECT_FALSE(progress_shown_);

    s.before_last = true;
    result = run(s, input);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_TRUE(questions_.isEmpty());
    EXPECT_EQ(halves(result.output, 839.06, 595.28, false, 3), QString("10,1 / 2,0 / 0,3"));
}

TEST_F(centre_pin_writer, blank_sections_count_on_with_the_section_before)
{
    // 17 pages in sections of 4 padded to small sections of 16: positions 18 to 32 are
    // blanks, so sections 6 to 8 hold none of the book. Their sides open nothing: the slug
    // goes on numbering section 5, and their creep (never drawn) does not refuse the run.
    centre_pin_settings s = cp1();
    s.sec_pages = "4";
    s.min_pages = "16";
    s.thick = 150;
    const centre_pin_result result = run(s, make_book(path("short.pdf"), 17));
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    ASSERT_EQ(sizes(result.output).size(), 16u);
    const struct {
        int page;
        const char* slug;
    } rows[] = {{9, "Section : 5 Sheet : 1"}, {11, "Section : 5 Sheet : 3"}, {16, "Section : 5 Sheet : 8"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.page);
        EXPECT_TRUE(text_of(result.output, r.page).contains(QString::fromLatin1(r.slug)))
            << text_of(result.output, r.page).toStdString();
    }
}

TEST_F(centre_pin_writer, sections_restart_the_creep_and_step_their_markers_along_the_fold)
{
    centre_pin_settings s = cp1();
    s.sec_pages = "16";
    s.min_pages = "8";
    s.odd_sec_no = "1";
    s.sec_mark = true;
    s.scut_color = "0 0 0 1";
    s.sm_width = 2.83;
    const centre_pin_result result = run(s, make_book(path("sewn.pdf"), 40));
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_TRUE(questions_.isEmpty());
    EXPECT_EQ(result.sec_details, QString("1x16,1x8,1x16"));
    ASSERT_EQ(sizes(result.output).size(), 20u);
    const QString sides = halves(result.output, 861.06, 617.28, false, 20);
    EXPECT_TRUE(sides.contains("24,17 / 18,23 / 22,19 / 20,21 / 40,25")) << sides.toStdString();

    struct row {
        int page;
        double creep;
        double marker_from, marker_to; // content y; none when equal
    };
    const row rows[] = {
        {1, 0, 0, 198.43}, {3, 0.57, 0, 0}, {9, 0, 198.43, 396.85}, {11, 0.57, 0, 0}, {13, 0, 396.85, 595.28},
        {15, 0.57, 0, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.page);
        EXPECT_NEAR(row_ink(result.output, r.page, 300, 861.06, 617.28).first, 11 + r.creep, 0.15);
        const span marker = column_ink(result.output, r.page, 429.6, 617.28, black);
        if (r.marker_to > 0) {
            EXPECT_NEAR(marker.first, 11 + r.marker_from, 0.15);
            EXPECT_NEAR(marker.last, 11 + r.marker_to, 0.15);
        } else {
            EXPECT_LT(marker.first, 0);
        }
    }
    EXPECT_TRUE(text_of(result.output, 11).contains("Section : 2 Sheet : 3"));
}

TEST_F(centre_pin_writer, turned_pages_are_placed_upright_and_other_sizes_are_refused)
{
    // Page 2 is stored landscape and turned a quarter: shown, it is A5 upright.
    const QString turned =
        make_book(path("turned.pdf"), {{}, {a5_w, a5_h, 90}, {a5_w, a5_h, 270}, {}});
    centre_pin_settings s;
    const centre_pin_result ok = run(s, turned);
    ASSERT_TRUE(ok.ok) << ok.error.toStdString();
    EXPECT_EQ(halves(ok.output, 839.06, 595.28, false, 2), QString("4,1 / 2,3"));
    const QImage back = render_area(ok.output, 2, 36, 0, 0, 839.06, 595.28, 595.28);
    const auto at = [&](double x, double y) { return back.pixelColor(int(x / 2), int((595.28 - y) / 2)); };
    EXPECT_TRUE(black(at(10, 10)));          // page 2's square at its lower left
    EXPECT_TRUE(black(at(419.53 + 10, 10))); // and page 3's (turned the other way)
    EXPECT_FALSE(black(at(419.53 - 10, 10)));

    // A page 0.5 pt wider: refused at tolerance 0, nothing written; it passes at 0.5.
    const QString wider = make_book(path("wider.pdf"), {{}, {a5_w + 0.5, a5_h}, {}, {}});
    const centre_pin_result refused = run(s, wider);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, QString("Cannot impose files with different page sizes. Use Resize module to make all "
                                     "pages the same size."));
    EXPECT_FALSE(QFile::exists(path("wider_imposed.pdf")));
    s.tolerance = 0.5;
    EXPECT_TRUE(run(s, wider).ok);

    // A plan that leaves pages out is refused before anything is written.
    s.custom_sec = "1x4";
    const centre_pin_result short_plan = run(s, make_book(path("eight.pdf"), 8));
    EXPECT_EQ(short_plan.error, QString("Custom Sections hold 4 pages; the file has 8."));
    EXPECT_FALSE(QFile::exists(path("eight_imposed.pdf")));

    // A file that is no PDF stops before any layout, with a reason and nothing written.
    QFile broken(path("broken.pdf"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a pdf");
    broken.close();
    const centre_pin_result unreadable = run({}, path("broken.pdf"));
    EXPECT_FALSE(unreadable.ok);
    EXPECT_FALSE(unreadable.error.isEmpty());
    EXPECT_FALSE(QFile::exists(path("broken_imposed.pdf")));
}

TEST_F(centre_pin_writer, centre_bleed_is_cut_away_at_the_fold)
{
    // 420 x 595 pages one above the other, bleed 3 mm with "Centre", cut marks: the slots
    // are 586.5 high and the upper page is set 8.5 lower, so that its bleed falls outside.
    centre_pin_settings s;
    s.hor = fold_layout::vertical;
    s.cut_marks = true;
    s.bleed = 8.5;
    s.centre_bleed = true;
    const centre_pin_result r = run(s, make_book(path("bleed.pdf"), 4, {420, 595}));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    for (const auto& [w, h] : sizes(r.output)) {
        EXPECT_NEAR(w, 442, 0.01);
        EXPECT_NEAR(h, 1195, 0.01);
    }
    const span ink = column_ink(r.output, 1, 221, 1195);
    EXPECT_NEAR(ink.first, 11, 0.15);
    EXPECT_NEAR(ink.last, 11 + 578 + 595, 0.15);
    // Between the upper page's foot (578) and the fold (586.5) the lower page shows.
    const QImage near_fold = render_area(r.output, 1, 72, 200, 11 + 582, 40, 1, 1195);
    EXPECT_EQ(page_of(near_fold.pixelColor(20, 0)), 1);
    const QImage above_fold = render_area(r.output, 1, 72, 200, 11 + 590, 40, 1, 1195);
    EXPECT_EQ(page_of(above_fold.pixelColor(20, 0)), 4);
    // The fold's cut marks move to the fold, the outer trim marks in by the bleed.
    const span left_marks = row_ink(r.output, 1, 11 + 586.5, 10, 1195);
    EXPECT_NEAR(left_marks.first, 11 - 2.83 - 2.83, 0.2);
    EXPECT_NEAR(column_ink(r.output, 1, 11 + 8.5, 1195, black).first, 11 - 2.83 - 2.83, 0.2);
}

TEST_F(centre_pin_writer, marks_in_no_colour_draw_nothing)
{
    // Side by side, 420 x 595, cut marks and external cut marks 5 mm out: the sheet is
    // 420 x 2 + 2 x 14.17 wide; the marks stand 1 mm and 5 mm off the content.
    centre_pin_settings s;
    s.cut_marks = true;
    s.ecut_marks = true;
    s.extra = 14.17;
    const QString book = make_book(path("marks.pdf"), 4, {420, 595});
    centre_pin_result r = run(s, book);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const double sheet_w = 840 + 2 * 14.17, sheet_h = 595 + 2 * 14.17;
    EXPECT_NEAR(sizes(r.output)[0].first, sheet_w, 0.01);
    // Along the fold's line: the external mark from the sheet's foot, then the cut mark.
    span fold = column_ink(r.output, 1, 14.17 + 420, sheet_h, black);
    EXPECT_NEAR(fold.first, 0, 0.15);
    EXPECT_NEAR(fold.last, sheet_h, 0.15);
    EXPECT_TRUE(text_of(r.output, 1).contains("Section : 1 Sheet : 1"));

    // "None", "Gradient" and "Random": no marks and no slug at all (not white ones over
    // the page), and no section marker painting the fold white.
    for (const char* colour : {"None", "Gradient", "Random"}) {
        SCOPED_TRACE(colour);
        s.cut_color = s.ecut_color = s.scut_color = colour;
        s.sec_mark = true;
        s.sm_width = 2.83;
        r = run(s, book);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        fold = column_ink(r.output, 1, 14.17 + 420, sheet_h, black);
        EXPECT_NEAR(fold.first, 14.17, 0.15) << "only the right page's corner square is black there";
        EXPECT_FALSE(text_of(r.output, 1).contains("Section"));
        const QImage at_fold = render_area(r.output, 1, 144, 14.17 + 419.5, 14.17 + 300, 1, 1, sheet_h);
        EXPECT_GT(page_of(at_fold.pixelColor(0, 0)), 0) << "the left page up to the fold";
    }

    // Cut marks in no colour leave the external cut marks in theirs.
    s.cut_color = "None";
    s.ecut_color = "0 0 0 1";
    s.sec_mark = false;
    r = run(s, book);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    fold = column_ink(r.output, 1, 14.17 + 420, sheet_h, black);
    EXPECT_NEAR(fold.first, 0, 0.15);
    EXPECT_NEAR(fold.last, sheet_h, 0.15);
    EXPECT_FALSE(text_of(r.output, 1).contains("Section"));
}

// Side by side, a bleed above 0 draws the slug without "Cut Marks", 3 points above the
// content's lower edge; one above the other, or with a bleed typed below 0, it does not.
TEST_F(centre_pin_writer, a_bleed_alone_draws_the_slug_side_by_side)
{
    const QString book = make_book(path("bleed.pdf"), 4, {420, 595});
    struct row {
        fold_layout hor;
        double typed;
        bool slug;
    };
    for (const row& c : {row{fold_layout::horizontal, 3, true}, row{fold_layout::horizontal, -3, false},
                         row{fold_layout::vertical, 3, false}}) {
        SCOPED_TRACE(c.typed);
        centre_pin_settings s;
        s.hor = c.hor;
        s.bleed = 8.5;
        s.bleed_typed = c.typed;
        s.desc = "Job";
        const centre_pin_result r = run(s, book);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(text_of(r.output, 1).contains("Job Section : 1 Sheet : 1"), c.slug);
        if (!c.slug)
            continue;
        // The slug's letters stand in the lowest 12 points of the 595-point sheet.
        const auto box = vexa_test::run_command({"pdftotext", "-bbox", "-f", "1", "-l", "1",
                                                 r.output.toStdString(), "-"});
        const auto at = box.output.find(">Job<");
        ASSERT_NE(at, std::string::npos);
        const auto y_max = box.output.rfind("yMax=\"", at);
        ASSERT_NE(y_max, std::string::npos);
        const double bottom = std::stod(box.output.substr(y_max + 6));
        EXPECT_GT(bottom, 595 - 12);
        EXPECT_LE(bottom, 595);
    }
}

// The cut marks and the external cut marks are each one path of ten strokes, drawn in a
// fixed order: for one above the other up the left and then the right edge, side by side
// along the bottom and then the top edge, each stroke from the content outwards or from
// the corner inwards.
TEST_F(centre_pin_writer, cut_marks_and_external_cut_marks_are_drawn_stroke_by_stroke_in_order)
{
    const QString book = make_book(path("marks.pdf"), 4, {420, 595});
    const double g = 2.83, l = 2.83, e = 14.17, W = 420, H = 595;
    using seg = std::array<double, 4>;
    struct row {
        fold_layout hor;
        std::vector<seg> cut, external;
    };
    const row rows[] = {
        {fold_layout::vertical,
         {{-g, 0, -g - l, 0},
          {-g, H, -g - l, H},
          {-g, 2 * H, -g - l, 2 * H},
          {W + g, 0, W + g + l, 0},
          {W + g, H, W + g + l, H},
          {W + g, 2 * H, W + g + l, 2 * H},
          {0, -g, 0, -g - l},
          {W, -g, W, -g - l},
          {0, 2 * H + g, 0, 2 * H + g + l},
          {W, 2 * H + g, W, 2 * H + g + l}},
         {{-e, -e, -e, -e + l},
          {-e, -e, -e + l, -e},
          {-e, H, -e + l, H},
          {-e, 2 * H + e, -e + l, 2 * H + e},
          {-e, 2 * H + e, -e, 2 * H + e - l},
          {W + e, -e, W + e, -e + l},
          {W + e, -e, W + e - l, -e},
          {W + e, H, W + e - l, H},
          {W + e, 2 * H + e, W + e - l, 2 * H + e},
          {W + e, 2 * H + e, W + e, 2 * H + e - l}}},
        {fold_layout::horizontal,
         {{0, -g, 0, -g - l},
          {W, -g, W, -g - l},
          {2 * W, -g, 2 * W, -g - l},
          {0, H + g, 0, H + g + l},
          {W, H + g, W, H + g + l},
          {2 * W, H + g, 2 * W, H + g + l},
          {-g, 0, -g - l, 0},
          {-g, H, -g - l, H},
          {2 * W + g, 0, 2 * W + g + l, 0},
          {2 * W + g, H, 2 * W + g + l, H}},
         {{-e, -e, -e, -e + l},
          {W, -e, W, -e + l},
          {-e, -e, -e + l, -e},
          {-e, H + e, -e + l, H + e},
          {W, H + e, W, H + e - l},
          {-e, H + e, -e, H + e - l},
          {2 * W + e, -e, 2 * W + e, -e + l},
          {2 * W + e, -e, 2 * W + e - l, -e},
          {2 * W + e, H + e, 2 * W + e, H + e - l},
          {2 * W + e, H + e, 2 * W + e - l, H + e}}},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.hor == fold_layout::vertical ? "one above the other" : "side by side");
        centre_pin_settings s = cp1(c.hor == fold_layout::vertical);
        s.thick = 0;
        s.extra = e;
        s.ecut_marks = true;
        const centre_pin_result r = run(s, book);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        // Every "x y m" followed by "x y l" of the first sheet's content, in order.
        const auto qdf = dir_ / "out.qdf";
        vexa_test::run_command({"qpdf", "--qdf", "--object-streams=disable", "--pages", r.output.toStdString(), "1",
                                "--", r.output.toStdString(), qdf.string()});
        const std::string text = vexa_test::read_file(qdf);
        static const std::regex stroke(R"(([-0-9.]+) ([-0-9.]+) m\s+([-0-9.]+) ([-0-9.]+) l)");
        std::vector<seg> drawn;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), stroke); it != std::sregex_iterator(); ++it)
            drawn.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])});
        ASSERT_EQ(drawn.size(), 20u);
        for (std::size_t i = 0; i < 20; ++i) {
            const seg& want = i < 10 ? c.cut[i] : c.external[i - 10];
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(drawn[i][std::size_t(k)], want[std::size_t(k)], 0.006) << "stroke " << i + 1;
        }
    }
}
