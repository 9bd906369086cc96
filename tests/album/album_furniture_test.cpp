// Page furniture of an album: description markers, description and default-page placement,
// barcodes (decoded with a reader), crop marks and registration marks, checked in what
// MuPDF sees on a page drawn by the engine.
#include "album/album_furniture.h"
#include "common/test_support.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using album::album_job;
using album::furniture_context;
using album::layout;

album_job job_of(std::int64_t pages)
{
    album_job job;
    for (std::int64_t i = 0; i < pages; ++i)
        job.images.push_back({QStringLiteral("/p/%1.jpg").arg(i + 1), 200, 150, 300, 1, {}});
    job.pages.resize(static_cast<std::size_t>(pages));
    job.m_font_name = job.default_font = QStringLiteral("DejaVu Sans");
    job.date_text = [] { return QStringLiteral("18-12-2026"); };
    return job;
}

furniture_context context_of(const album_job& job, const layout& l, std::int64_t page)
{
    furniture_context ctx;
    ctx.job = &job;
    ctx.geometry = &l;
    ctx.c_page = page;
    ctx.c_file = QStringLiteral("photo.jpg");
    ctx.names = {QStringLiteral("Smith Wedding"), QStringLiteral("1234"), QStringLiteral("Smith")};
    return ctx;
}

// A run list written as text: colour switches as "[cmy]c m y k" or "[rgb]r g b".
QStringList runs_of(const album::converted_text& t)
{
    QStringList out;
    for (const auto& r : t.string_parts) {
        if (r.colour) {
            QStringList v;
            for (double d : r.values)
                v << QString::number(d);
            out << (r.values.size() == 4 ? QStringLiteral("[cmy]") : QStringLiteral("[rgb]")) + v.join(' ');
        } else {
            out << r.text;
        }
    }
    return out;
}

TEST(AlbumMarkers, LinesAreConverted)
{
    album_job job = job_of(24);
    layout l;
    auto ctx = context_of(job, l, 5);
    struct row {
        const char* line;
        const char* text;
        const char* runs; // joined by "|"
    };
    const row rows[] = {
        {"x[page] of [pages]", "x5 of 24", "[cmy]0 0 0 1|x|5| of |24|"},
        {"[r]A[k]B", "AB", "[cmy]0 0 0 1|[cmy]0 1 1 0|A|[cmy]0 0 0 1|B"},
        {"[foo]", "", "[cmy]0 0 0 1|"},
        {"[[page]]", "]", "[cmy]0 0 0 1|]"},
        {"a[|]b", "ab", "[cmy]0 0 0 1|a|||b"},
        {"[album] [order] [customer]", "Smith Wedding 1234 Smith",
         "[cmy]0 0 0 1|Smith Wedding| |1234| |Smith|"},
        {"[DATE]", "18-12-2026", "[cmy]0 0 0 1|18-12-2026|"},
        {"open [bracket", "open [bracket", "[cmy]0 0 0 1|open [bracket"},
        {"[filename]", "photo.jpg", "[cmy]0 0 0 1|photo.jpg|"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.line);
        const auto t = album::get_text(ctx, QLatin1String(r.line), true);
        EXPECT_EQ(t.actual_string, QLatin1String(r.text));
        EXPECT_EQ(runs_of(t).join('|'), QLatin1String(r.runs));
    }
    EXPECT_EQ(runs_of(album::get_text(ctx, QStringLiteral("[k][r]"), false)).join('|'),
              QStringLiteral("[rgb]0 0 0|[rgb]0 0 0|[rgb]1 0 0|"));
    // A blank page has no file name: the marker adds nothing at all.
    ctx.c_file.clear();
    EXPECT_EQ(album::get_text(ctx, QStringLiteral("[filename]"), true).string_parts.size(), 2u);
    // "[date]" is the day on which the line is drawn: an album written past midnight
    // shows the new day from then on.
    int day = 18;
    job.date_text = [&day] { return QString::number(day++) + QStringLiteral("-12-2026"); };
    EXPECT_EQ(album::get_text(ctx, QStringLiteral("[date]"), true).actual_string, QStringLiteral("18-12-2026"));
    EXPECT_EQ(album::get_text(ctx, QStringLiteral("[date]"), true).actual_string, QStringLiteral("19-12-2026"));
    // A value that begins with "[" is printed as typed.
    ctx.names.customer = QStringLiteral("[VIP] Smith");
    EXPECT_EQ(album::get_text(ctx, QStringLiteral("[customer]"), true).actual_string, QStringLiteral("[VIP] Smith"));
}

TEST(AlbumMarkers, RunningPages)
{
    album_job job = job_of(24);
    job.m_running = true;
    job.m_select_pages_actual = QStringLiteral("Odd");
    layout l;
    auto ctx = context_of(job, l, 7);
    ctx.r_page = 3;
    ctx.selected = 12;
    EXPECT_EQ(album::get_text(ctx, QStringLiteral("[page]"), true).actual_string, QStringLiteral("7 (3)"));
    EXPECT_EQ(album::get_text(ctx, QStringLiteral("[pageof]"), true).actual_string, QStringLiteral("7 of 24 (3 of 12)"));
    job.m_select_pages_actual = QStringLiteral("ALL");
    EXPECT_EQ(album::get_text(ctx, QStringLiteral("[page]"), true).actual_string, QStringLiteral("7"));
    EXPECT_EQ(album::get_text(ctx, QStringLiteral("[pageof]"), true).actual_string, QStringLiteral("7 of 24"));
    job.m_trans = true; // the page-list rows are read one further on
    job.pages[7].m_v6 = QStringLiteral("row 8");
    EXPECT_EQ(album::get_text(ctx, QStringLiteral("[remarks]"), true).actual_string, QStringLiteral("row 8"));
}

// Draws on a fresh page and returns what MuPDF traces of it.
class drawn_page {
public:
    explicit drawn_page(double w = 850.39, double h = 963.78)
    {
        pdf.create_document(dir / "page.pdf");
        pdf.append_page();
        pdf.set_page_width(w);
        pdf.set_page_height(h);
        pdf.set_color_space(engine::device_space::cmyk);
    }
    std::string trace()
    {
        pdf.close_document();
        return vexa_test::run_command({"mutool", "trace", (dir / "page.pdf").string()}).output;
    }
    fs::path file() const { return dir / "page.pdf"; }

    vexa_test::temp_dir dir;
    engine::pdf_engine pdf;
};

// The coordinates of every moveto/lineto of the trace, as "x,y".
QStringList points(const std::string& trace)
{
    static const QRegularExpression point(QStringLiteral("<(?:moveto|lineto) x=\"([-\\d.]+)\" y=\"([-\\d.]+)\""));
    QStringList out;
    for (auto it = point.globalMatch(QString::fromStdString(trace)); it.hasNext();) {
        const auto m = it.next();
        out << QString::number(m.captured(1).toDouble(), 'f', 2) + QLatin1Char(',') +
                   QString::number(m.captured(2).toDouble(), 'f', 2);
    }
    return out;
}

int count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST(AlbumCropMarks, SegmentsOfBothAlbums)
{
    struct row {
        bool vertical;
        double bm, dm, tdm;
        bool centre;
        const char* side;
        int segments;
        const char* must; // a point that must be among the marks
        bool jpeg_only = false;
        const char* not_at = nullptr; // a point that must not be among them
    };
    const row rows[] = {
        {false, 10, 8, 0, false, "o", 12, "128.35,100.00"},  // binding edge at x + 28.35
        {false, 10, 8, 0, false, "e", 12, "666.93,100.00"},  // even page: at x + W - B
        {false, 10, 8, 0, true, "o", 14, "94.33,122.68"},    // the strip mark left of the page
        {false, 0, 0, 0, false, "o", 10, "100.00,100.00"},
        {true, 0, 0, 0, false, "o", 8, "100.00,100.00"},
        {true, 10, 8, 8, true, "o", 16, "122.68,100.00"},
        // Centre marks: beyond the binding margin on both sides of the album window's
        // pages, in the middle of the whole page on the JPEG-only album's.
        {false, 10, 8, 0, true, "o", 14, "128.35,94.33", false, "397.64,94.33"},
        {false, 10, 8, 0, true, "e", 14, "666.93,94.33", false, "397.64,94.33"},
        {false, 10, 8, 0, true, "o", 14, "397.64,94.33", true},
        {false, 10, 8, 0, true, "e", 14, "397.64,547.87", true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(&r - rows));
        album_job job = job_of(1);
        job.m_centre_mark = r.centre;
        job.jpeg_only = r.jpeg_only;
        job.m_hor_ver = r.vertical ? QStringLiteral("Ver") : QStringLiteral("Hor");
        layout l;
        l.ps_w = 210;
        l.ps_h = 158;
        l.bm = r.bm;
        l.dm = r.dm;
        l.tdm = r.tdm;
        auto ctx = context_of(job, l, 1);
        drawn_page page;
        if (r.vertical)
            album::draw_crop_marks_ver(page.pdf, ctx, 100, 100, QLatin1String(r.side), 5.67);
        else
            album::draw_crop_marks(page.pdf, ctx, 100, 100, QLatin1String(r.side), 5.67);
        const std::string trace = page.trace();
        EXPECT_EQ(count(trace, "<moveto"), r.segments);
        EXPECT_EQ(count(trace, "<stroke_path linewidth=\".5\""), 1);
        EXPECT_NE(trace.find("color=\"0 1 1 0\""), std::string::npos);
        EXPECT_TRUE(points(trace).contains(QLatin1String(r.must))) << points(trace).join(' ').toStdString();
        if (r.not_at) {
            EXPECT_FALSE(points(trace).contains(QLatin1String(r.not_at))) << points(trace).join(' ').toStdString();
        }
    }
}

TEST(AlbumRegistrationMarks, OpaLAndPlus)
{
    album_job job = job_of(1);
    job.m_opa_dia = 4;
    job.m_s_margin = 3;
    job.m_t_margin = 12.5;
    job.m_w_margin = 2;
    layout l;
    l.sh_wd = QStringLiteral("300");
    l.sh_ht = QStringLiteral("340");
    {
        job.m_opa_cnc = 1;
        drawn_page page;
        album::draw_reg_marks(page.pdf, job, l);
        const std::string trace = page.trace();
        // White discs of 11.34 first, then black discs of 5.67, at the four corners.
        const auto p = points(trace);
        for (const char* at : {"25.51,41.10", "847.56,41.10", "25.51,922.68", "847.56,922.68"})
            EXPECT_TRUE(p.contains(QLatin1String(at))) << at;
        for (const char* at : {"19.84,41.10", "841.89,41.10", "19.84,922.68", "841.89,922.68"})
            EXPECT_TRUE(p.contains(QLatin1String(at))) << at;
        EXPECT_LT(trace.find("color=\"0 0 0 0\""), trace.find("color=\"0 0 0 1\""));
    }
    {
        job.m_opa_cnc = 2;
        job.m_t_margin = 13.5;
        job.m_w_margin = 0.35;
        drawn_page page;
        album::draw_reg_marks(page.pdf, job, l);
        const std::string trace = page.trace();
        EXPECT_NE(trace.find("linewidth=\".99\""), std::string::npos);
        const auto p = points(trace);
        EXPECT_TRUE(p.contains(QStringLiteral("8.50,38.27")));
        EXPECT_TRUE(p.contains(QStringLiteral("14.17,38.27")));
        EXPECT_TRUE(p.contains(QStringLiteral("8.50,43.94")));
        EXPECT_EQ(count(trace, "<moveto"), 8);
    }
    {
        job.m_opa_cnc = 3;
        job.m_left_right = "Left";
        job.m_top_bottom = "Bottom"; // only the bottom-left mark
        drawn_page page;
        album::draw_reg_marks(page.pdf, job, l);
        const auto p = points(page.trace());
        EXPECT_EQ(p.size(), 4);
        EXPECT_EQ(p.filter(QRegularExpression(QStringLiteral("^8\\.50,"))).size(), 2); // the upright bar
        EXPECT_EQ(p.filter(QRegularExpression(QStringLiteral(",38\\.27$"))).size(), 2); // the level bar
    }
    {
        job.m_opa_cnc = 0;
        drawn_page page;
        album::draw_reg_marks(page.pdf, job, l);
        EXPECT_TRUE(points(page.trace()).isEmpty());
    }
}

TEST(AlbumDescriptions, SheetLineAndBottomStrip)
{
    album_job job = job_of(12);
    job.m_desc = QStringLiteral("[album]^^[customer]^^^^[order]^^R");
    job.m_desc_loc = QStringLiteral("At Bottom");
    layout l;
    l.ps_w = 210;
    l.ps_h = 208;
    l.bm = 10;
    l.dm = 8;
    l.sh_wd = QStringLiteral("300");
    auto ctx = context_of(job, l, 3);
    drawn_page page;
    album::write_desc(page.pdf, ctx, 0, 0, QStringLiteral("o"));
    album::write_desc(page.pdf, ctx, 0, 0, QStringLiteral("s"));
    const QString trace = QString::fromStdString(page.trace());
    static const QRegularExpression glyph(QStringLiteral("<g unicode=\"(.)\" glyph=\"\\d+\" x=\"([-\\d.]+)\" y=\"([-\\d.]+)\""));
    QMap<QString, QPair<double, double>> first; // the first glyph of each run
    for (auto it = glyph.globalMatch(trace); it.hasNext();) {
        const auto m = it.next();
        if (!first.contains(m.captured(1)))
            first[m.captured(1)] = {m.captured(2).toDouble(), m.captured(3).toDouble()};
    }
    // "o" page: the left text starts 2 mm after the binding margin; the sheet line's left
    // text at 5 mm, its right text ending 5 mm before the sheet's edge.
    ASSERT_TRUE(first.contains(QStringLiteral("S")));
    EXPECT_NEAR(first[QStringLiteral("S")].first, 28.35 + 5.67, 0.01);
    ASSERT_TRUE(first.contains(QStringLiteral("1")));
    EXPECT_NEAR(first[QStringLiteral("1")].first, 14.17, 0.01);
    ASSERT_TRUE(first.contains(QStringLiteral("R")));
    EXPECT_LT(first[QStringLiteral("R")].first, 850.39 - 14.17);
    EXPECT_GT(first[QStringLiteral("R")].first, 850.39 - 14.17 - 10);
    // The bottom text's tops 1 mm under the strip's line (D = 22.68); the sheet line's
    // descenders 2 mm above the sheet's edge.
    EXPECT_LT(first[QStringLiteral("S")].second, 22.68 - 2.83);
    EXPECT_GT(first[QStringLiteral("S")].second, 22.68 - 2.83 - 12);
    EXPECT_GT(first[QStringLiteral("1")].second, 5.67);
    EXPECT_LT(first[QStringLiteral("1")].second, 5.67 + 4);
}

// A vertical album's strips run along the page's left and right edges: their texts are
// turned to run up the page, 2 mm from the page's lower edge and from the binding margin,
// whose side follows the page's side; a binding-margin text stays level.
TEST(AlbumDescriptions, VerticalStripsRunUpThePage)
{
    album_job job = job_of(1);
    job.m_hor_ver = QStringLiteral("Ver");
    job.m_desc = QStringLiteral("Ab^^Cd^Ef^^Gh");
    job.m_font_size = 10;
    layout l;
    l.vertical = true;
    l.ps_w = 216; // 200 mm wide, both 8 mm strips across
    l.ps_h = 160; // 150 mm high, the 10 mm binding margin
    l.bm = 10;
    l.dm = 8;
    l.tdm = 8;
    struct glyph {
        double x, y;
    };
    const double page_height = 963.78; // the test page's
    const auto glyphs = [&](const QString& loc, const QString& side) {
        job.m_desc_loc = loc;
        auto ctx = context_of(job, l, 1);
        drawn_page page;
        album::write_desc(page.pdf, ctx, 0, 0, side);
        // Each glyph's origin on the page: the trace gives it in the text's own space,
        // under its block's transform to the top-down device space.
        static const QRegularExpression item(QStringLiteral(
            "transform=\"([-\\d.]+) ([-\\d.]+) ([-\\d.]+) ([-\\d.]+) ([-\\d.]+) ([-\\d.]+)\"|"
            "<g unicode=\"(.)\" glyph=\"\\d+\" x=\"([-\\d.]+)\" y=\"([-\\d.]+)\""));
        QMap<QString, glyph> at;
        std::array<double, 6> m{1, 0, 0, 1, 0, 0};
        const QString trace = QString::fromStdString(page.trace());
        for (auto it = item.globalMatch(trace); it.hasNext();) {
            const auto hit = it.next();
            if (hit.captured(7).isEmpty()) {
                for (int i = 0; i < 6; ++i)
                    m[static_cast<std::size_t>(i)] = hit.captured(i + 1).toDouble();
                continue;
            }
            const double gx = hit.captured(8).toDouble(), gy = hit.captured(9).toDouble();
            at[hit.captured(7)] = {m[0] * gx + m[2] * gy + m[4], page_height - (m[1] * gx + m[3] * gy + m[5])};
        }
        return at;
    };
    const double H = 453.54, W = 612.28, B = 28.35, D = 22.68, T = 22.68, one = 2.83, two = 5.67;

    auto o = glyphs(QStringLiteral("At Top & Bottom"), QStringLiteral("o"));
    ASSERT_EQ(o.size(), 8);
    // Left texts from 2 mm above the lower edge, running up.
    EXPECT_NEAR(o["A"].y, two, 0.01);
    EXPECT_NEAR(o["E"].y, two, 0.01);
    EXPECT_GT(o["b"].y, o["A"].y);
    EXPECT_NEAR(o["b"].x, o["A"].x, 0.01);
    // The bottom text in the left strip, left of its inner line by 1 mm and its descent;
    // the top text in the right strip, right of its inner line by 1 mm and its ascent.
    EXPECT_LT(o["A"].x, D - one);
    EXPECT_GT(o["A"].x, D - one - 4);
    EXPECT_GT(o["E"].x, W - T + one + 5);
    EXPECT_LT(o["E"].x, W - T + one + 12);
    // Right texts end 2 mm below the binding margin, which is at the top of an "o" page.
    EXPECT_LT(o["d"].y, H - two - B);
    EXPECT_GT(o["d"].y, H - two - B - 10);

    auto e = glyphs(QStringLiteral("At Top & Bottom"), QStringLiteral("e"));
    ASSERT_EQ(e.size(), 8);
    EXPECT_NEAR(e["A"].y, two + B, 0.01); // above the binding margin at the bottom
    EXPECT_LT(e["d"].y, H - two);
    EXPECT_GT(e["d"].y, H - two - 10);

    // In the binding margin the text is level: 2 mm right of the left strip, under the
    // page's upper edge by 1 mm and its ascent on an "o" page.
    l.dm = 0;
    l.tdm = 0;
    auto m = glyphs(QStringLiteral("In Binding Margin"), QStringLiteral("o"));
    ASSERT_EQ(m.size(), 4);
    EXPECT_NEAR(m["A"].x, two, 0.01);
    EXPECT_NEAR(m["b"].y, m["A"].y, 0.01);
    EXPECT_GT(m["b"].x, m["A"].x);
    EXPECT_LT(m["A"].y, H - one - 5);
    EXPECT_GT(m["A"].y, H - one - 12);
}

// "[|]" draws a "|" between its runs; the centred line is placed by the runs' width alone.
TEST(AlbumDescriptions, TheBarOfAMarkerIsDrawnBetweenItsRuns)
{
    album_job job = job_of(1);
    job.m_desc = QStringLiteral("a[|]b^a[|]b");
    job.m_desc_loc = QStringLiteral("At Bottom");
    layout l;
    l.ps_w = 210;
    l.ps_h = 208;
    l.dm = 8;
    auto ctx = context_of(job, l, 1);
    drawn_page page;
    album::write_desc(page.pdf, ctx, 0, 0, QStringLiteral("o"));
    const QString trace = QString::fromStdString(page.trace());
    static const QRegularExpression glyph(QStringLiteral("<g unicode=\"(.)\" glyph=\"\\d+\" x=\"([-\\d.]+)\""));
    QStringList drawn;
    QList<double> xs;
    for (auto it = glyph.globalMatch(trace); it.hasNext();) {
        const auto m = it.next();
        drawn << m.captured(1);
        xs << m.captured(2).toDouble();
    }
    ASSERT_EQ(drawn, (QStringList{"a", "|", "b", "a", "|", "b"})) << trace.toStdString();
    EXPECT_NEAR(xs[0], 5.67, 0.01) << "the left text 2 mm in";
    EXPECT_LT(xs[0], xs[1]);
    EXPECT_LT(xs[1], xs[2]);
    // The centre text starts half the width of "ab" before the page's middle.
    EXPECT_GT(xs[3], 297.64 - 12);
    EXPECT_LT(xs[3], 297.64 - 2);
}

// Draws a default front page text on an A4 album page (8 mm bottom strip); what could not
// be drawn goes to `notes` when given.
void draw_default_front(drawn_page& page, const QString& text, double size, QStringList* notes = nullptr)
{
    album_job job = job_of(1);
    job.m_desc_loc = QStringLiteral("At Bottom");
    job.m_dp_textf = text;
    job.m_dp_sizef = size;
    layout l;
    l.ps_w = 210;
    l.ps_h = 297;
    l.dm = 8;
    auto ctx = context_of(job, l, 1);
    ctx.notes = notes;
    album::write_default(page.pdf, ctx, 0, 0, QStringLiteral("e"), QStringLiteral("f"));
}

// The default front page's barcodes decode to their data with a barcode reader.
TEST(AlbumBarcodes, DefaultPageCodesDecode)
{
    drawn_page page(595.28, 841.89);
    draw_default_front(page, QStringLiteral("[bc]ORDER-[order]^^[qr]A*B"), 10);
    const std::string trace = page.trace();
    // Code 128 at the left: bars from 20 mm, the white box 1 mm around them and the text.
    const auto p = points(trace);
    EXPECT_TRUE(p.contains(QStringLiteral("53.86,43.86"))) << p.join(' ').toStdString();
    EXPECT_TRUE(p.contains(QStringLiteral("464.89,53.86"))) << "the QR Code's white box, 20 mm from the right";
    const auto png = page.dir / "codes";
    ASSERT_EQ(vexa_test::run_command({"pdftoppm", "-r", "300", "-png", "-singlefile", page.file().string(), png.string()})
                  .exit_code,
              0);
    const auto decoded = vexa_test::run_command({"zbarimg", "--quiet", png.string() + ".png"});
    EXPECT_NE(decoded.output.find("CODE-128:ORDER-1234"), std::string::npos) << decoded.output;
    EXPECT_NE(decoded.output.find("QR-Code:A\nB"), std::string::npos) << decoded.output;
}

// Data a barcode cannot hold leaves its white box empty and is told, naming the page and the
// value; barcodes that encode tell nothing.
TEST(AlbumBarcodes, DataTheCodeCannotHoldIsTold)
{
    struct row {
        QString text;
        QString told; // how the note begins; empty: no note
    };
    const std::vector<row> rows{
        {QStringLiteral("[bc]\u0416-12"), QStringLiteral("The Code 128 barcode \"\u0416-12\" on page 1 could not be drawn (")},
        {QStringLiteral("[qr]") + QString(7090, QLatin1Char('9')), QStringLiteral("The QR Code \"9999")},
        {QStringLiteral("[bc]ORDER-[order]^^[qr]A*B"), {}},
    };
    for (const auto& r : rows) {
        drawn_page page(595.28, 841.89);
        QStringList notes;
        draw_default_front(page, r.text, 10, &notes);
        const std::string trace = page.trace();
        if (r.told.isEmpty()) {
            EXPECT_TRUE(notes.isEmpty()) << notes.join('\n').toStdString();
            EXPECT_NE(trace.find("color=\"0 0 0 1\""), std::string::npos) << "the bars are drawn";
            continue;
        }
        ASSERT_EQ(notes.size(), 1) << r.text.left(20).toStdString();
        EXPECT_TRUE(notes[0].startsWith(r.told)) << notes[0].toStdString();
        EXPECT_TRUE(notes[0].endsWith(QStringLiteral("); its box was left empty."))) << notes[0].toStdString();
        // The white box stands; nothing is drawn in black.
        EXPECT_NE(trace.find("color=\"0 0 0 0\""), std::string::npos) << trace;
        EXPECT_EQ(trace.find("color=\"0 0 0 1\""), std::string::npos) << trace;
    }
}

// The text lines after a Code 128 line of a slot are written in the 10 pt font its readable
// text left set; before it, and after a QR Code, in the slot's size.
TEST(AlbumBarcodes, TextAfterACode128LineKeepsItsReadableTextsFont)
{
    drawn_page page(595.28, 841.89);
    draw_default_front(page, QStringLiteral("A|[bc]123|B^^[qr]9|C"), 14);
    const QString trace = QString::fromStdString(page.trace());
    // Each glyph with the size of the text span around it.
    static const QRegularExpression span(QStringLiteral("<span font=\"[^\"]*\" wmode=\"0\" bidi=\"0\" trm=\"([-\\d.]+)"));
    static const QRegularExpression glyph(QStringLiteral("<g unicode=\"(.)\""));
    QMap<QString, double> size_of;
    double size = 0;
    for (const QString& line : trace.split('\n')) {
        if (const auto m = span.match(line); m.hasMatch())
            size = m.captured(1).toDouble();
        if (const auto m = glyph.match(line); m.hasMatch() && !size_of.contains(m.captured(1)))
            size_of[m.captured(1)] = size;
    }
    EXPECT_NEAR(size_of.value("A"), 14, 0.01) << trace.toStdString();
    EXPECT_NEAR(size_of.value("1"), 10, 0.01) << "the readable text";
    EXPECT_NEAR(size_of.value("B"), 10, 0.01) << "after the Code 128";
    EXPECT_NEAR(size_of.value("C"), 14, 0.01) << "a QR Code sets no font";
}

} // namespace
