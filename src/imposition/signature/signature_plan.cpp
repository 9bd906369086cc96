/*
 * Turns signature settings and the sizes of a file's pages into a finished plan: sheet size,
 * margins, sections, and the place, page number and edge marks of every cell. plan_signature does
 * the work in one pass, with read_template checking the typed page order first. Each section then
 * repeats that order with a page offset that grows as sections are filled. The order of steps
 * matters, since the cell size depends on the template's turns, the margins on the cell size, and
 * the cell positions on the margins. Bad input stops the plan with a message, while doubtful
 * placement only adds warnings.
 */
#include "imposition/signature/signature_plan.h"

#include "imposition/common/placement.h"
#include "imposition/common/text_values.h"
#include "imposition/signature/signature_templates.h"
#include "toolkit/writer_frame.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace imposition {

namespace {

// More cells than this on one side is taken for a typing error.
constexpr std::int64_t max_cells = 1000;

// Which page each section's odd leftover pages are laid aside before: the "Odd Section"
// field ("M" the middle, "L" after the last, empty before the last, else a number).
std::int64_t odd_section_number(const QString& text, std::int64_t sections)
{
    // Five whole sections give 3, so the leftovers are laid aside between sections 2 and 3; four
    // sections also give 3, the exact middle.
    if (text.compare(QStringLiteral("M"), Qt::CaseInsensitive) == 0)
        return sections / 2 + 1;
    if (text.compare(QStringLiteral("L"), Qt::CaseInsensitive) == 0)
        return sections + 1;
    if (text.isEmpty())
        return sections;
    // Text that yields no count becomes 0, which plan_signature refuses because places start at 1.
    return toolkit::parse_count(text).value_or(0);
}

// The checked page order: one list of cells per sheet side, each exactly Rows x Cols long. The
// quarter flag holds for the whole template, because all cells of the plan share one size.
struct template_cells {
    std::vector<QStringList> lines;
    bool quarter = false;
};

// Needs the final number of pages per section, so that number must be settled before the call. On
// failure it sets the error and may leave the result half filled, so the caller must not use it
// then.
bool read_template(const signature_settings& s, std::int64_t cells_per_side, std::int64_t section_pages,
                   template_cells& t, QString& error)
{
    // A ^ in the template text stands for a line break. The replacement works on a copy because it
    // changes the string in place and the settings are const.
    const QStringList lines = signature_side_lines(QString(s.custom).replace(u'^', u'\n'));
    if (lines.isEmpty()) {
        error = QStringLiteral("The template has no page order: type one line of pages per sheet side.");
        return false;
    }
    // One sheet side per line of the page order, whatever the Sides field says.
    bool upright = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QStringList cells = signature_cells(lines[i]);
        // A side takes Rows x Cols cells; cells after them count only when they name a
        // page, which the side would leave out.
        const auto names_a_page = [](const QString& c) { return read_signature_cell(c).page > 0; };
        // With four cells per side, a line of six whose last two name no page is cut to four. If
        // the fifth names a page, the line stays at six and the next check refuses it. Short lines
        // are never padded.
        if (cells.size() > cells_per_side && std::none_of(cells.begin() + cells_per_side, cells.end(), names_a_page))
            cells = cells.mid(0, cells_per_side);
        if (cells.size() != cells_per_side) {
            error = QStringLiteral("Line %1 of the template holds %2 pages; Rows x Cols asks for %3.")
                        .arg(i + 1)
                        .arg(cells.size())
                        .arg(cells_per_side);
            return false;
        }
        for (const QString& c : cells) {
            const signature_cell_text cell = read_signature_cell(c);
            // Sections advance by this many pages, so a higher number would reach into the next
            // section and place its pages twice.
            if (cell.page > section_pages) {
                error = QStringLiteral("Page %1 in line %2 of the template lies beyond the %3 pages of a section.")
                            .arg(c)
                            .arg(i + 1)
                            .arg(section_pages);
                return false;
            }
            // A blank cell has no direction, so it must not count as upright and clash with
            // quarter-turned pages.
            if (cell.page < 1)
                continue;
            const int turn = placed_turn(cell);
            if (turn == 90 || turn == 270)
                t.quarter = true;
            else
                upright = true;
        }
        t.lines.push_back(cells);
    }
    // Tested after all lines, so a mix between two sides is refused just like a mix within one.
    if (t.quarter && upright) {
        error = QStringLiteral("The template turns some pages a quarter turn (R90, R270) and not others: "
                               "turn every page a quarter turn, or none.");
        return false;
    }
    return true;
}

} // namespace

QString signature_size_message()
{
    return QStringLiteral("Cannot impose pages with different page sizes. Please use Scale of Resize module to set it "
                          "right.");
}

// Returns false with the error set when no plan can be made; the plan is then only partly filled.
// The start of the laid-aside pages is needed only for a "Last" run. It is passed by value, so a
// caller may hand in the value stored in the same plan, which the first statement resets.
bool plan_signature(const signature_settings& s, const std::vector<toolkit::page_size>& pages,
                    std::optional<std::int64_t> last_sec_start, signature_plan& p, QString& error)
{
    p = signature_plan{};
    p.page_count = static_cast<std::int64_t>(pages.size());
    // Entry 0 is a filler, so these lists are indexed by page number and the first page is at 1.
    p.p_w.assign(1, 0);
    p.p_h.assign(1, 0);
    p.p_r.assign(1, 0);
    for (const toolkit::page_size& page : pages) {
        p.p_w.push_back(page.width);
        p.p_h.push_back(page.height);
        p.p_r.push_back(page.rotation);
    }
    if (pages.empty()) {
        error = QStringLiteral("The file has no pages to impose.");
        return false;
    }
    // One page size for all, within the tolerance.
    const toolkit::page_size& first = pages.front();
    // Each page is compared with the first, not with its neighbours: at a tolerance of 1, widths
    // of 99 and 101 both pass beside a first page of 100.
    for (const toolkit::page_size& page : pages)
        if (std::abs(page.width - first.width) > s.tolerance || std::abs(page.height - first.height) > s.tolerance) {
            error = signature_size_message();
            return false;
        }
    p.ocol = s.columns.value_or(0);
    p.orow = s.rows.value_or(0);
    if (p.ocol < 1 || p.orow < 1 || p.ocol * p.orow > max_cells) {
        error = QStringLiteral("Rows and Cols must be whole numbers of at least 1 (at most %1 pages on a side).")
                    .arg(max_cells);
        return false;
    }
    p.osecpages = s.sec_pages.value_or(0);
    // An empty or zero field means one side's worth of pages, so a 2 x 2 grid gives sections of 4.
    // A two-sided template naming pages up to 8 needs 8 typed in.
    if (p.osecpages == 0)
        p.osecpages = p.ocol * p.orow;
    if (p.osecpages < 1) {
        error = QStringLiteral("Pages per section must be at least 1.");
        return false;
    }
    template_cells t;
    if (!read_template(s, p.ocol * p.orow, p.osecpages, t, error))
        return false;
    p.lines = static_cast<std::int64_t>(t.lines.size());
    p.quarter_turns = t.quarter;

    // The cell is as large as the last page read.
    p.cw = pages.back().width;
    p.ch = pages.back().height;
    // Pages of 100 x 200 turned by a quarter take cells of 200 x 100.
    if (p.quarter_turns)
        std::swap(p.cw, p.ch);

    if (s.cut_marks) {
        p.bl = s.bleed.value_or(0);
        p.bll = s.bleed_length.value_or(0);
        p.blo = s.bleed_offset.value_or(0);
    }
    // The gaps count in the block and the margins whatever the counts, though a gap
    // opens only after the middle of an even count: three columns keep the margin worked
    // out for one gap.
    p.sgx = std::abs(s.h_gap.value_or(0));
    p.sgy = std::abs(s.v_gap.value_or(0));
    const double block_w = double(p.ocol) * p.cw + p.sgx, block_h = double(p.orow) * p.ch + p.sgy;

    if (!s.sh_wd && !s.sh_ht) {
        // Leaves space for the marks on both sides: two columns of 100 with a gap of 10 and marks
        // reaching 8 give 200 + 10 + 16 = 226, and the centred block then has margins of 8.
        const double room = p.bll + p.blo;
        const double m = s.cut_marks && room > 0 ? room : 0;
        // The counts as typed: a fraction of a cell widens the sheet, not the grid.
        p.osx = s.columns_typed.value_or(double(p.ocol)) * p.cw + p.sgx + 2 * m;
        p.osy = s.rows_typed.value_or(double(p.orow)) * p.ch + p.sgy + 2 * m;
    } else {
        p.osx = s.sh_wd.value_or(0);
        p.osy = s.sh_ht.value_or(0);
    }
    p.plm = (p.osx - block_w) / 2;
    p.pbm = (p.osy - block_h) / 2;
    // A block that does not fit gets one more try with the sheet turned. A 400 x 300 block on a
    // 320 x 450 sheet has a left margin of -40; turned to 450 x 320, the margins are 25 and 10.
    if (p.plm < 0 || p.pbm < 0) {
        std::swap(p.osx, p.osy);
        p.sheet_turned = true;
        p.plm = (p.osx - block_w) / 2;
        p.pbm = (p.osy - block_h) / 2;
        if (p.plm < 0 || p.pbm < 0) {
            error = QStringLiteral("Sheet size is small.");
            return false;
        }
    }
    if (s.plate_names > 0) {
        p.plate = {number_points(s.pl_x, s.unit), number_points(s.pl_y, s.unit), number_points(s.pl_o, s.unit),
                   number_points(s.pl_g, s.unit)};
        // The lowest row must clear the gripper and its own marks. With a gripper of 30 and marks
        // reaching 8, a bottom margin of 20 rises to 38; one of 50 stays unless aligning to the
        // gripper is asked for.
        const double g = p.plate.gripper + p.bll + p.blo;
        if (s.align_gripper || g > p.pbm)
            p.pbm = g;
    }

    // Sections, blank pages and the odd section.
    const std::int64_t n = p.page_count;
    // The offset is the number of pages passed over before the current section. The -1 matches no
    // section, so nothing is laid aside unless a place is set below.
    std::int64_t page_offset = 0, odd_section_no = -1, odd_pages = 0;
    if (s.add_blanks) {
        // Rounds up: 10 pages in sections of 4 make 3 sections and 2 blank pages.
        p.sections = (n + p.osecpages - 1) / p.osecpages;
        p.blank_pages = p.sections * p.osecpages - n;
    } else {
        p.sections = n / p.osecpages;
        if (!s.last_section && p.sections * p.osecpages < n) {
            if (p.sections == 0) {
                error = QStringLiteral("The file has %1 pages, fewer than one section of %2: tick \"Add blank pages "
                                       "at end\" to impose it.")
                            .arg(n)
                            .arg(p.osecpages);
                return false;
            }
            odd_pages = n - p.sections * p.osecpages;
            odd_section_no = odd_section_number(s.odd_section, p.sections);
            if (odd_section_no < 1 || odd_section_no > p.sections + 1) {
                error = QStringLiteral("Odd Section %1 is not a place among the %2 sections (1 to %3): the %4 "
                                       "leftover pages would not be imposed.")
                            .arg(s.odd_section)
                            .arg(p.sections)
                            .arg(p.sections + 1)
                            .arg(odd_pages);
                return false;
            }
            p.odd_warning =
                QStringLiteral("Warning : %1 pages in Section number %2").arg(odd_pages).arg(odd_section_no);
            // The loop lays leftovers aside only after finishing a section, so a place before the
            // first one has to be handled here.
            if (odd_section_no == 1) {
                page_offset = odd_pages;
                p.last_sec_start = 0;
            }
        }
    }
    if (s.last_section) {
        if (!last_sec_start) {
            error = QStringLiteral("No odd section of this file has been laid aside yet: impose it without \"Last\" "
                                   "first.");
            return false;
        }
        page_offset = *last_sec_start;
        p.sections = 1;
    }

    p.sec_marks = read_section_marks(s.sec_width, s.unit);
    // Without a given height, the first placed page sets it: a page 400 high over 8 sections gives
    // marks of 50, each section's starting where the last one ended.
    bool length_fixed = p.sec_marks.sec_mark_height > 0;
    double base = 0;
    std::int64_t side_no = 0;
    p.sides.reserve(static_cast<std::size_t>(p.sections * p.lines));
    // Kept as fractions on purpose: half of 3 is 1.5 and equals no column, while whole-number
    // division would open a gap after column 1.
    const double half_cols = double(p.ocol) / 2, half_rows = double(p.orow) / 2;
    const double room = p.bll + p.blo;
    // The gripper can lift the block of cells past the sheet's top edge. A sheet larger
    // than its plate overhangs the plate, which is the output page: what lies beyond the
    // plate is cut off, and pages it cuts are told.
    toolkit::placement_check check(QStringLiteral("page"), QStringLiteral("pages"));
    plate_check on_plate(p.plate);
    std::int64_t inner_left_out = 0; // page edges whose inner marks would print on a neighbour
    for (std::int64_t section = 1; section <= p.sections; ++section) {
        for (const QStringList& line : t.lines) {
            signature_side side;
            side.section = section;
            side.side_no = ++side_no;
            side.sec_mark_base = base;
            double y = p.pbm;
            qsizetype i = 0;
            for (std::int64_t row = 1; row <= p.orow; ++row) {
                double x = p.plm;
                for (std::int64_t col = 1; col <= p.ocol; ++col) {
                    // The index moves on for blank cells too, so later cells keep their places.
                    // Cells fill the bottom row first, from the left; read_template has made sure
                    // the line is long enough.
                    const signature_cell_text text = read_signature_cell(line[i++]);
                    const std::int64_t k = text.page + page_offset;
                    // Numbers past the last page leave the cell empty, which is how added blank
                    // pages come about, and keep the size lookups below in range.
                    if (text.page > 0 && k <= n) {
                        signature_cell c;
                        c.row = row;
                        c.column = col;
                        c.x = x;
                        c.y = y;
                        c.section_page = text.page;
                        c.page = static_cast<int>(k);
                        c.turn = placed_turn(text);
                        c.width = p.p_w[static_cast<std::size_t>(k)];
                        c.height = p.p_h[static_cast<std::size_t>(k)];
                        // An inner edge is marked only where its marks stay within the gap
                        // beside it and the neighbouring page's bleed, so they never print on
                        // that page's trimmed area.
                        const double gap_right = double(col) == half_cols ? p.sgx : 0;
                        const double gap_left = double(col - 1) == half_cols ? p.sgx : 0;
                        const double gap_top = double(row) == half_rows ? p.sgy : 0;
                        const double gap_bottom = double(row - 1) == half_rows ? p.sgy : 0;
                        // With marks reaching 8 and a bleed of 3, a gap of 5 is just enough, and
                        // an edge without a gap stays unmarked.
                        const auto inner_edge = [&](double gap) { return s.inner && gap + p.bl >= room; };
                        c.mark_left = col == 1 || inner_edge(gap_left);
                        c.mark_right = col == p.ocol || inner_edge(gap_right);
                        c.mark_bottom = row == 1 || inner_edge(gap_bottom);
                        c.mark_top = row == p.orow || inner_edge(gap_top);
                        if (s.inner)
                            inner_left_out += (col > 1 && !c.mark_left) + (col < p.ocol && !c.mark_right) +
                                              (row > 1 && !c.mark_bottom) + (row < p.orow && !c.mark_top);
                        c.section_first = text.page % p.osecpages == 1;
                        c.section_last = text.page % p.osecpages == 0;
                        if (!length_fixed) {
                            p.sec_marks.sec_mark_height = c.height / double(p.sections);
                            length_fixed = true;
                        }
                        side.cells.push_back(c);
                    }
                    x += p.cw;
                    if (double(col) == half_cols)
                        x += p.sgx;
                }
                y += p.ch;
                if (double(row) == half_rows)
                    y += p.sgy;
            }
            // Both checks measure the whole cell, and must run before the side is moved into the
            // plan.
            for (const signature_cell& c : side.cells) {
                check.add({c.x, c.y, p.cw, p.ch}, p.osx, p.osy);
                on_plate.add({c.x, c.y, p.cw, p.ch}, p.osx);
            }
            p.sides.push_back(std::move(side));
        }
        page_offset += p.osecpages;
        // The start is stored before the leftovers are skipped. With 10 pages, sections of 4 and
        // place 2, section 1 ends at offset 4, pages 5 and 6 are laid aside, and section 2 takes
        // pages 7 to 10.
        if (section + 1 == odd_section_no) {
            p.last_sec_start = page_offset;
            page_offset += odd_pages;
        }
        base += p.sec_marks.sec_mark_height;
    }
    p.placement_warning = check.warning();
    p.plate_warning = on_plate.warning();
    if (inner_left_out > 0)
        p.inner_marks_warning = QStringLiteral("Inner cut marks left out on %1 page edges: the gap and bleed there "
                                               "are narrower than the marks' offset and length.")
                                    .arg(inner_left_out);
    return true;
}

} // namespace imposition
