/*
 * Builds the job list and stock statement as lists of positioned texts and draws them onto PDF
 * pages. job_report and stock_report only fill a report_layout; write_report hands it to
 * report_writer between opening the output and committing it. The writer works down the page with
 * one pen height, y_, and opens a new page when that falls too low. Text is measured in the font
 * last set, so a font has to be set before a width or an ascent is asked for.
 */
#include "pdftools/joblist/list_report.h"

#include "core/text_helpers.h"
#include "core/units.h"
#include "engine/pdf_engine.h"
#include "toolkit/write_result.h"

namespace pdftools {

namespace {

// Every length goes through the program's millimetre-to-point text, so positions land
// on the hundredths of a point the other reports use.
double pt(double mm)
{
    return core::number_value(core::mm_to_points_text(mm));
}

constexpr std::int64_t bold = 0x2BC00000; // the engine's bold weight
constexpr std::int64_t regular = 0x500;   // normal width, regular weight
constexpr double text_size = 10;
constexpr double page_break = 30; // points: no row stands lower
constexpr double fit_width_mm = 120;

// Draws one layout, once. It holds references to the engine and the layout, so both must outlive
// it. y_ starts at 0, under page_break, which makes the first row open page 1 without a special
// case.
class report_writer {
public:
    report_writer(engine::pdf_engine& pdf, const report_layout& layout) : pdf_(pdf), layout_(layout)
    {
        margin_ = pt(10);
    }

    int write()
    {
        for (const report_line& row : layout_.rows) {
            // The test comes before the row is drawn. Job rows start at 115 mm, about 326 points,
            // and go down 14.17 at a time: the 21st stands at about 42.6, and the next would be at
            // 28.4, so it opens a new page.
            if (y_ < page_break)
                begin_page();
            draw(row, regular);
            y_ -= pt(5);
        }
        // Without rows the loop opened no page, and the closing line would have nothing to stand
        // on.
        if (pages_ == 0)
            begin_page();
        // The closing line makes no page break of its own. Under a full page, with its last row at
        // about 42.6 points, it stands two steps lower, at about 14.2.
        y_ -= pt(5);
        font(regular, text_size);
        rule(y_ + pdf_.ascent() + pt(2));
        draw(layout_.closing, bold);
        return pages_;
    }

private:
    void font(std::int64_t style, double size) { pdf_.set_font(layout_.font.toStdString(), style, size, true, 39); }

    // From the 10 mm margin, 190 mm reaches 200 mm, leaving the same margin on the right of the
    // 210 mm page.
    void rule(double y)
    {
        pdf_.move_to(margin_, y);
        pdf_.line_to(margin_ + pt(190), y);
        pdf_.paint_path(engine::paint::stroke);
    }

    void centred(const QString& text, double y)
    {
        const std::string utf8 = text.toStdString();
        pdf_.write_text(pt(105) - pdf_.text_width(utf8) / 2, y, utf8);
    }

    void draw(const report_line& line, std::int64_t style)
    {
        font(style, text_size);
        for (const report_cell& cell : line) {
            // An empty cell still keeps its column free, as each x is counted from the margin and
            // not from the cell before.
            if (cell.text.isEmpty())
                continue;
            const std::string utf8 = cell.text.toStdString();
            double width = pdf_.text_width(utf8);
            const bool shrink = cell.fit && width > pt(fit_width_mm);
            if (shrink) {
                // Width grows in step with size, so a text 150 mm wide at 10 points is set at 10 *
                // 120 / 150 = 8 points. It is then measured again, because a right-aligned cell
                // starts at x less its width.
                font(style, text_size * pt(fit_width_mm) / width);
                width = pdf_.text_width(utf8);
            }
            const double x = margin_ + pt(cell.x_mm);
            pdf_.write_text(cell.right ? x - width : x, y_, utf8);
            // Back to full size, or the later cells of this line would be drawn small too.
            if (shrink)
                font(style, text_size);
        }
    }

    // Starts a page with its title, number and headings, and leaves y_ at the first row, where
    // write() goes on. The font stays bold afterwards; draw() sets its own style for each line.
    void begin_page()
    {
        ++pages_;
        pdf_.append_page();
        pdf_.set_color_space(engine::device_space::cmyk);
        pdf_.set_fill_color({0, 0, 0, 1});
        pdf_.set_page_width(pt(210));
        pdf_.set_page_height(pt(148.5));
        font(bold, text_size);
        centred(layout_.title, pt(135));
        const std::string number = "Page : " + std::to_string(pages_);
        pdf_.write_text(pt(200) - pdf_.text_width(number), pt(135), number);
        if (!layout_.subtitle.isEmpty())
            centred(layout_.subtitle, pt(135) - 12);
        y_ = pt(layout_.headings_mm);
        rule(y_ + pdf_.ascent() + pt(2));
        draw(layout_.headings, bold);
        rule(y_ - pt(2));
        y_ = pt(layout_.first_row_mm);
    }

    engine::pdf_engine& pdf_;
    const report_layout& layout_;
    double margin_ = 0;
    double y_ = 0;
    int pages_ = 0;
};

} // namespace

bool write_report(engine::pdf_engine& pdf, const QString& file, const report_layout& layout, QString& error)
{
    toolkit::writer_frame frame(pdf, QStringList{}, QStringList{file});
    if (!frame.open_all({}, error) || !frame.begin_output(0, error))
        return false;
    const int pages = report_writer(pdf, layout).write();
    // The commit runs only when the output was ended without error; either failure makes the
    // result false.
    return frame.end_output(0, pages, error) && frame.commit(error);
}

report_layout job_report(const costing& c, const QString& title, const QString& font)
{
    report_layout r;
    r.title = title;
    r.font = font;
    r.headings = {{"SL.", 0},          {"FILE NAME", 15},   {"SIDES", 120, true}, {"SHEETS", 140, true},
                  {"RATE", 163, true}, {"VALUE", 190, true}};
    for (const list_row& job : c.jobs)
        r.rows.push_back({{job[0], 6, true},
                          {job[1], 15, false, true},
                          {job[5], 120, true},
                          {job[7], 140, true},
                          {job[8], 163, true},
                          {job[9], 190, true}});
    // Summary rows hold their sides in cell 2, where job rows have them in cell 5. They print no
    // serial number, rate or value.
    for (const list_row& row : c.summary)
        r.rows.push_back({{row[1], 15, false, true}, {row[2], 120, true}, {row[7], 140, true}});
    r.closing = {{"TOTAL ", 15}, {QString::number(c.total_sheets), 140, true}, {money_text(c.total_value), 190, true}};
    return r;
}

// The cells' texts are printed as they stand, with no sums made here. No closing cells are set, so
// the writer ends the statement with a bare rule. Headings and rows stand 5 mm lower than in the
// job list to make room for the subtitle.
report_layout stock_report(const std::vector<stock_row>& rows, const QString& last_report_date, const QString& title,
                           const QString& font)
{
    report_layout r;
    r.title = title;
    r.font = font;
    r.subtitle = "Last Stock Report Date : " + last_report_date;
    r.headings_mm = 120;
    r.first_row_mm = 110;
    r.headings = {{"SL.", 0},          {"SUBSTRATE", 15},    {"OPENING", 100, true}, {"RECEIPT", 120, true},
                  {"USED", 143, true}, {"WASTE", 163, true}, {"CLOSING", 190, true}};
    int serial = 0;
    for (const stock_row& s : rows)
        r.rows.push_back({{QString::number(++serial), 6, true},
                          {s.paper, 15, false, true},
                          {s.opening, 100, true},
                          {s.receipts, 120, true},
                          {s.used, 143, true},
                          {s.waste, 163, true},
                          {s.closing, 190, true}});
    return r;
}

QString job_report_name(const QString& today, const QString& pdfs)
{
    return "SET OF " + today + "  (" + pdfs + " PDFs).pdf";
}

QString stock_report_name(const QString& report_date)
{
    QString date = report_date;
    // A "/" left in the name would be read as a folder separator.
    date.replace(u'/', u'-');
    return "STOCK STATEMENT AS OF " + date;
}

} // namespace pdftools
