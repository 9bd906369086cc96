#include "pagetools/join/join_writer.h"

#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "core/target_mark.h"
#include "engine/pdf_engine.h"
#include "imposition/common/text_values.h"
#include "toolkit/page_choice.h"
#include "toolkit/page_sizes.h"
#include "toolkit/placement_check.h"

namespace pagetools {

using namespace imposition;

namespace {

struct slot {
    double width = 0, height = 0;
};

// One input file's join: its page sizes, the groups and what every page of it shares.
class join_run {
public:
    join_run(const join_settings& s, engine::pdf_engine& pdf, int pages)
        : s_(s), pdf_(pdf), pages_(pages), random_(std::random_device{}())
    {
        gx_ = s.g_x.value_or(0);
        gy_ = s.g_y.value_or(0);
        bl = std::abs(s.bleed.value_or(0));
        // The mark length keeps its sign: a positive one runs outwards from the page edge
        // and gets a margin that keeps the marks on the page, a negative one runs into the
        // page (into its bleed) and gets no margin. The picker's row "None" (its first)
        // means no marks and no margin, whatever colour the hidden field holds.
        bll = s.stroke_color_picker != 0 ? s.bleed_len.value_or(0) : 0;
        margin_ = bll > 0 ? bll : 0;
        // With no layout button chosen the pages are laid out by the button acted on last,
        // get no marks, and a gutter fill lies above each page.
        // A colour that names no ink ("None" kept by a cancelled "Custom", "Gradient"):
        // the margin stays, but nothing is stroked (in 0 0 0 0 the marks would cut white
        // into the pages they reach).
        const bool inked = s.stroke_col.is == join_colour::kind::random ||
                           (s.stroke_col.is == join_colour::kind::cmyk &&
                            !imposition::draws_no_mark(s.stroke_col.text));
        marks_ = inked && bll != 0 && s.hor_ver != join_layout::none;
        layout_ = s.hor_ver == join_layout::none ? s.sindex : s.hor_ver;
    }

    void read_sizes()
    {
        sizes_.resize(std::size_t(pages_) + 1);
        for (int p = 1; p <= pages_; ++p) {
            const toolkit::page_size shown = toolkit::read_page_size(pdf_, p);
            sizes_[std::size_t(p)] = {shown.width, shown.height};
        }
    }

    // Writes the joined page of one group.
    void write_page(const page_group& group)
    {
        std::vector<slot> places;
        for (const group_item& i : group)
            places.push_back(slot_of(i));
        double width = 0, height = 0;
        content_size(group, places, width, height);
        pdf_.append_page();
        // A sheet of more than one place (pages, or a page and a blank) carries no placed
        // page's boxes: a RIP would crop the sheet to that page's trim.
        if (std::count_if(group.begin(), group.end(),
                          [](const group_item& i) { return i.kind != group_item_kind::row_break; }) > 1)
            pdf_.keep_own_page_boxes();
        pdf_.set_color_space(engine::device_space::cmyk);
        pdf_.set_page_width(width + 2 * margin_);
        pdf_.set_page_height(height + 2 * margin_);

        const double row_height = tallest(places);
        double x = margin_, y = margin_;
        const int count = int(group.size());
        for (int k = 0; k < count; ++k) {
            const group_item& item = group[std::size_t(k)];
            const slot& sl = places[std::size_t(k)];
            if (item.kind == group_item_kind::row_break) {
                if (layout_ == join_layout::horizontal) {
                    x = margin_;
                    y += row_height + gy_;
                }
                continue;
            }
            if (item.kind == group_item_kind::page && item.page <= pages_) {
                // A negative gutter can push a page past the far edge.
                check_.add({x, y, sl.width, sl.height}, width + 2 * margin_, height + 2 * margin_);
                place(item, x, y);
                // No strip after the group's last item; a page before a row break has one.
                if (k < count - 1)
                    fill_gutter(x, y, sl);
                if (marks_) {
                    // Drawn in the frame of the page's slot.
                    pdf_.save_state();
                    pdf_.translate(x, y);
                    draw_cut_marks(k + 1, count, 0, 0, sl.width, sl.height);
                    pdf_.restore_state();
                }
            }
            if (layout_ == join_layout::horizontal)
                x += sl.width + gx_;
            else if (layout_ == join_layout::vertical)
                y += sl.height + gy_;
        }
    }

    /// What lies off the output pages, as the user is told; empty when all is on them.
    QString placement_warning() const { return check_.warning(); }

    // Bleed in points (never negative) and mark length in points (sign kept; 0 for the
    // colour "None"), as the run reads them; and whether no group holds a row break.
    double bl = 0, bll = 0;
    bool single_row = true;

private:
    // A page item's page as shown; an empty place, or a blank page a pattern added, the
    // size of the last page. Any turn but a half one swaps the slot's sides, an empty
    // place's too.
    slot slot_of(const group_item& i) const
    {
        if (i.kind == group_item_kind::row_break)
            return {};
        const int p = i.kind == group_item_kind::page && i.page <= pages_ ? i.page : pages_;
        const slot size = sizes_[std::size_t(p)];
        return i.angle % 180 != 0 ? slot{size.height, size.width} : size;
    }

    static double tallest(const std::vector<slot>& places)
    {
        double h = 0;
        for (const slot& s : places)
            h = std::max(h, s.height);
        return h;
    }

    void content_size(const page_group& group, const std::vector<slot>& places, double& width, double& height) const
    {
        width = height = 0;
        if (layout_ == join_layout::horizontal) {
            // Rows run upwards, each as tall as the group's tallest slot.
            int rows = 1;
            double row = 0;
            bool first = true;
            for (std::size_t k = 0; k < group.size(); ++k) {
                if (group[k].kind == group_item_kind::row_break) {
                    ++rows;
                    row = 0;
                    first = true;
                    continue;
                }
                row += (first ? 0 : gx_) + places[k].width;
                first = false;
                width = std::max(width, row);
            }
            height = rows * tallest(places) + (rows - 1) * gy_;
            return;
        }
        int placed = 0;
        for (std::size_t k = 0; k < group.size(); ++k) {
            if (group[k].kind == group_item_kind::row_break)
                continue;
            width = std::max(width, places[k].width);
            if (layout_ == join_layout::vertical)
                height += (placed > 0 ? gy_ : 0) + places[k].height;
            else
                height = std::max(height, places[k].height);
            ++placed;
        }
    }

    void place(const group_item& item, double x, double y)
    {
        const slot page = sizes_[std::size_t(item.page)];
        const engine::template_id t = pdf_.import_page_upright(item.page);
        pdf_.save_state();
        pdf_.translate(x, y);
        core::rotate_page_coords(pdf_, item.angle, page.width, page.height);
        pdf_.place_template(t, 0, 0, page.width, page.height);
        pdf_.restore_state();
    }

    std::array<double, 4> colour_of(const join_colour& c)
    {
        if (c.is != join_colour::kind::random)
            return c.cmyk;
        // Tenths, black kept light so a random colour never reads as black.
        std::uniform_int_distribution<int> full(0, 10), light(0, 3);
        const double cyan = full(random_) / 10.0, magenta = full(random_) / 10.0, yellow = full(random_) / 10.0;
        return {cyan, magenta, yellow, light(random_) / 10.0};
    }

    // The strip beside (with "Horizontal" chosen) or above (otherwise) a page that is
    // not the group's last item.
    void fill_gutter(double x, double y, const slot& sl)
    {
        const bool across = s_.hor_ver == join_layout::horizontal;
        if (s_.fill_col.is == join_colour::kind::none || !((across ? gx_ : gy_) > 0))
            return;
        pdf_.set_fill_color(colour_of(s_.fill_col));
        if (across)
            pdf_.rectangle(x + sl.width, y, gx_, sl.height, engine::paint::fill);
        else
            pdf_.rectangle(x, y + sl.height, sl.width, gy_, engine::paint::fill);
    }

    // The marks of the page in the group's item `position` of `count` (1-based; row
    // breaks and blanks count), the page covering width x height from (left, bottom):
    // lines on the extensions of its trim lines (bl inside its edges), from the page edge
    // |bll| long, outwards, or into the page for a negative length. Side by side or
    // overlaid, every page marks its bottom and top, and in a single row the first page
    // its left side and the last its right side (every page both when rows stand above
    // one another); in a column every page marks its left and right sides, the bottom
    // page its bottom and the top page its top. One path, stroked once.
    void draw_cut_marks(int position, int count, double left, double bottom, double width, double height)
    {
        using segment = std::array<double, 4>;
        using pair = std::array<segment, 2>;
        const double b = bl, L = bll, right = left + width, top = bottom + height;
        const pair bottom_pair{segment{left + b, bottom, left + b, bottom - L},
                               segment{right - b, bottom, right - b, bottom - L}};
        const pair top_pair{segment{left + b, top, left + b, top + L}, segment{right - b, top, right - b, top + L}};
        const pair left_pair{segment{left, bottom + b, left - L, bottom + b},
                             segment{left, top - b, left - L, top - b}};
        const pair right_pair{segment{right, bottom + b, right + L, bottom + b},
                              segment{right, top - b, right + L, top - b}};
        std::vector<const pair*> pairs;
        if (s_.hor_ver == join_layout::vertical) {
            pairs = {&left_pair, &right_pair};
            if (position == 1)
                pairs.push_back(&bottom_pair);
            if (position == count)
                pairs.push_back(&top_pair);
        } else {
            pairs = {&bottom_pair, &top_pair};
            if (position == 1 || !single_row)
                pairs.push_back(&left_pair);
            if (position == count || !single_row)
                pairs.push_back(&right_pair);
        }
        pdf_.set_stroke_color(colour_of(s_.stroke_col));
        for (const pair* p : pairs)
            for (const segment& m : *p) {
                pdf_.move_to(m[0], m[1]);
                pdf_.line_to(m[2], m[3]);
            }
        pdf_.paint_path(engine::paint::stroke);
    }

    const join_settings& s_;
    engine::pdf_engine& pdf_;
    int pages_;
    std::mt19937 random_;
    std::vector<slot> sizes_;
    double gx_ = 0, gy_ = 0, margin_ = 0;
    bool marks_ = false;
    join_layout layout_ = join_layout::horizontal;
    toolkit::placement_check check_{QStringLiteral("page"), QStringLiteral("pages"), QStringLiteral("page")};
};

} // namespace

QString joined_message(const QString& output)
{
    return QStringLiteral("Joined file %1 created.").arg(QFileInfo(output).fileName());
}

toolkit::write_result write_joined(const join_settings& s, engine::pdf_engine& pdf, const QString& input,
                                   const toolkit::reporter& report, const QStringList& run_inputs)
{
    toolkit::write_result result;
    result.output = toolkit::output_file_name(input, joined_suffix);
    toolkit::writer_frame frame(pdf, input, result.output);
    const int pages = frame.open(run_inputs, result.error);
    if (pages < 1)
        return result;
    // The joined pages keep the input's document data, outlines, named destinations and
    // links, pointing at the joined page that shows their page.
    frame.keep_input_pages();
    frame.write_pages_as_made();

    report.show_stage(QStringLiteral("Reading PDF page sizes"));
    join_run run(s, pdf, pages);
    run.read_sizes();
    const page_group_plan plan = build_page_groups(s.jpages, pages, s.group_options());
    const std::vector<page_group>& page_groups = plan.groups;
    run.single_row = plan.single_row;
    if (!plan.ok()) {
        result.error = plan.error;
        return result;
    }
    // The last page behind or in front of listed pages: a list of none of them writes
    // the other pages as they are, told.
    toolkit::build_result listed;
    if (plan.uses_chosen_pages)
        toolkit::page_choice(false, s.mpages, pages)
            .tells(input, listed, QStringLiteral("the last page is merged with no page"));
    if (plan.blank_pages > 0)
        report.warn(plan.blank_pages_warning());

    report.show_stage(QStringLiteral("Joining PDF pages"));
    const int total = int(page_groups.size());
    report.show_progress(0, total);
    for (int i = 0; i < total; ++i) {
        report.show_progress(i + 1, total);
        if (report.cancelled()) {
            result.cancelled = true;
            return result;
        }
        run.write_page(page_groups[std::size_t(i)]);
    }
    result.ok = frame.finish(total, result.error);
    result.warnings = plan.warnings + listed.warnings + frame.warnings();
    if (const QString outside = run.placement_warning(); result.ok && !outside.isEmpty())
        result.warnings.prepend(outside);
    return result;
}

} // namespace pagetools
