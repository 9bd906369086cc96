#include "pagetools/resize/resize_writer.h"

#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>

#include "core/program_state.h"
#include "engine/pdf_engine.h"
#include "engine/picture.h"
#include "engine/render.h"
#include "pagetools/common/page_choice.h"
#include "toolkit/page_sizes.h"

namespace pagetools {

namespace {

// Cut marks start this far (1 mm) off the page's corners.
constexpr double cut_mark_gap = 2.83;
// The slug's lowest parts stand this far (0.25 mm) above the page's bottom edge.
constexpr double slug_lift = 0.71;
// Cut marks are hairlines.
constexpr double cut_mark_width = 0.25;
// The rendered bleed: the resolution of the rendering and the quality of the strips.
constexpr double bleed_dpi = 200;
constexpr int strip_quality = 90;

// The nine anchors of the common size, row by row from the top, as the viewer names them.
const std::array<QString, 9> anchor_words = {"TOP LEFT",    "TOP CENTRE",    "TOP RIGHT",
                                             "CENTRE LEFT", "CENTRE CENTRE", "CENTRE RIGHT",
                                             "BOTTOM LEFT", "BOTTOM CENTRE", "BOTTOM RIGHT"};

struct margins {
    double left = 0, right = 0, top = 0, bottom = 0;
};

// What every writer knows of one input page: its template and its shown size.
using input_page = shown_page;

// A page kept as it is: copied at its own size.
void copy_page(engine::pdf_engine& pdf, const input_page& page)
{
    pdf.append_page();
    pdf.set_color_space(engine::device_space::cmyk);
    pdf.set_page_width(page.w);
    pdf.set_page_height(page.h);
    pdf.place_template(page.t, 0, 0, page.w, page.h);
}

bool begin_page(engine::pdf_engine& pdf, const QString& input, int n, double width, double height,
                toolkit::build_result& out)
{
    if (!(width >= 1 && height >= 1 && std::isfinite(width) && std::isfinite(height))) {
        out.error = "Unable to resize " + QFileInfo(input).fileName() + " : page " + QString::number(n) +
                    " would be less than 1 point wide or high.";
        return false;
    }
    pdf.append_page();
    pdf.set_color_space(engine::device_space::cmyk);
    pdf.set_page_width(width);
    pdf.set_page_height(height);
    return true;
}

// The typed margins of page n: with the page list "Right,Left" even pages take the left
// and right margins the other way round, with "Bottom,Top" the top and bottom ones.
margins typed_margins(const resize_settings& s, int n, bool exchange)
{
    margins m{s.points(side::left), s.points(side::right), s.points(side::top), s.points(side::bottom)};
    if (exchange && n % 2 == 0) {
        if (s.pg_no == "Right,Left")
            std::swap(m.left, m.right);
        if (s.pg_no == "Bottom,Top")
            std::swap(m.top, m.bottom);
    }
    return m;
}

// The fill of the added area: four values, or a new random colour for every page.
std::array<double, 4> fill_colour(const resize_settings& s, core::random_source& random)
{
    if (s.fill_col.random)
        return {double(random.in_range(0, 10)) / 10, double(random.in_range(0, 10)) / 10,
                double(random.in_range(0, 10)) / 10, double(random.in_range(0, 3)) / 10};
    return s.fill_col.cmyk;
}

struct band {
    double x, y, width, height;
};

// Fills the bands around a placed page in the fill colour, in the order given: left and
// right of it the full height of the new page, below and above it the full width; a band
// of no width or height (the page reaches the edge or beyond it) is not drawn.
void fill_bands(engine::pdf_engine& pdf, const resize_settings& s, core::random_source& random,
                const std::array<band, 4>& bands)
{
    if (!s.fills())
        return;
    const auto c = fill_colour(s, random);
    pdf.set_fill_color({c[0], c[1], c[2], c[3]});
    for (const band& b : bands)
        if (b.width > 0 && b.height > 0)
            pdf.rectangle(b.x, b.y, b.width, b.height, engine::paint::fill);
}

core::random_source random_for(const resize_settings& s)
{
    return s.seed ? core::random_source(*s.seed) : core::random_source();
}

// The page loop every writer shares: the pages chosen, the cancel button, and each
// input page read and handed to `step` with whether it is chosen. An empty stage leaves
// the caption the run showed ("Reading PDF") while the pages are built. No writer of
// the tool moves the progress bar.
using page_step = std::function<bool(int n, const input_page& page, bool chosen)>;

bool each_page(const resize_settings& s, engine::pdf_engine& pdf, const toolkit::reporter& report, int count,
               const QString& stage, toolkit::build_result& out, const page_step& step)
{
    // A list of none of the pages copies them all at their own size, told.
    const page_choice chosen(s.sides == resize_pages::all, s.pg_no, count);
    chosen.tells(s.pdf_in, out, QStringLiteral("no page is resized"));
    if (!stage.isEmpty())
        report.show_stage(stage);
    for (int n = 1; n <= count; ++n) {
        if (toolkit::cancelled(report, out))
            return false;
        input_page page;
        if (!import_shown_page(pdf, n, page, out) || !step(n, page, chosen(n)))
            return false;
    }
    return true;
}

bool is_letter_code(const QString& text)
{
    return text.startsWith('W') || text.startsWith('M');
}

const view_page* view_of(const resize_settings& s, int n)
{
    return n >= 1 && n <= int(s.view_table.size()) ? &s.view_table[std::size_t(n - 1)] : nullptr;
}

// ---- margins -------------------------------------------------------------------------

void draw_cut_marks(engine::pdf_engine& pdf, double length, double L, double B, double w, double h)
{
    const double d = cut_mark_gap;
    struct segment {
        double x0, y0, x1, y1;
    };
    const std::array<segment, 8> marks = {
        segment{L - d, B, L - d - length, B}, // lower left
        segment{L, B - d, L, B - d - length},
        segment{L + w + d, B, L + w + d + length, B}, // lower right
        segment{L + w, B - d, L + w, B - d - length},
        segment{L - d, B + h, L - d - length, B + h}, // upper left
        segment{L, B + h + d, L, B + h + d + length},
        segment{L + w + d, B + h, L + w + d + length, B + h}, // upper right
        segment{L + w, B + h + d, L + w, B + h + d + length},
    };
    pdf.set_stroke_color({0, 0, 0, 1});
    pdf.set_line_width(cut_mark_width);
    for (const segment& m : marks) {
        pdf.move_to(m.x0, m.y0);
        pdf.line_to(m.x1, m.y1);
    }
    pdf.paint_path(engine::paint::stroke);
}

void write_slug(engine::pdf_engine& pdf, const resize_settings& s, int n, double W)
{
    QString text = s.desc;
    text.replace("[filename]", QFileInfo(s.pdf_in).fileName());
    text.replace("[date]", s.date);
    text.replace("[page]", QString::number(n));
    pdf.set_font(s.default_font.toStdString(), 0, s.font_size.value_or(0.0));
    pdf.set_fill_color({0, 0, 0, 1});
    const std::string utf8 = text.toStdString();
    pdf.write_text((W - pdf.text_width(utf8)) / 2, -pdf.descent() + slug_lift, utf8);
}

bool write_pdf(const resize_settings& s, engine::pdf_engine& pdf, const toolkit::reporter& report, int count,
               toolkit::build_result& out)
{
    core::random_source random = random_for(s);
    const std::array<side, 4> sides = {side::left, side::right, side::top, side::bottom};
    const bool turn_code = std::any_of(sides.begin(), sides.end(), [&](side d) { return s.text(d) == "R"; });
    const bool table_code = std::any_of(sides.begin(), sides.end(), [&](side d) { return is_letter_code(s.text(d)); });
    // The margins are built and written under the run's own "Reading PDF".
    return each_page(s, pdf, report, count, {}, out, [&](int n, const input_page& page, bool chosen) {
        const view_page* view = view_of(s, n);
        const QString align = view ? view->align : QString();
        if (turn_code && align == "ROTATE") {
            // Turned about its lower-left corner, at its own size.
            if (!begin_page(pdf, s.pdf_in, n, page.w, page.h, out))
                return false;
            if (view->angle != 0)
                pdf.rotate(view->angle, 0, 0);
            pdf.place_template(page.t, 0, 0, page.w, page.h);
            return true;
        }
        if ((table_code && align == "NONE") || !chosen) {
            copy_page(pdf, page);
            return true;
        }
        margins m = typed_margins(s, n, true);
        if (table_code) {
            // "W" or "M": cut back to what the viewer measured, plus the extra on the sides
            // the page's alignment names.
            const auto from_table = [&](side d, double& margin, double measured, bool named) {
                if (is_letter_code(s.text(d)))
                    margin = -(view ? measured : 0.0) + (named ? s.extra(d) : 0.0);
            };
            from_table(side::left, m.left, view ? view->left : 0, align.endsWith("LEFT"));
            from_table(side::right, m.right, view ? view->right : 0, align.endsWith("RIGHT"));
            from_table(side::top, m.top, view ? view->top : 0, align.startsWith("TOP"));
            from_table(side::bottom, m.bottom, view ? view->bottom : 0, align.startsWith("BOTTOM"));
        }
        const double W = m.left + page.w + m.right, H = m.bottom + page.h + m.top;
        if (!begin_page(pdf, s.pdf_in, n, W, H, out))
            return false;
        // Each band is its margin: a margin of 0 or less gets none.
        fill_bands(pdf, s, random,
                   {band{0, 0, m.left, H}, band{m.left + page.w, 0, m.right, H}, band{0, 0, W, m.bottom},
                    band{0, m.bottom + page.h, W, m.top}});
        pdf.place_template(page.t, m.left, m.bottom, page.w, page.h);
        if (s.cut_mark_length.value_or(0.0) > 0)
            draw_cut_marks(pdf, *s.cut_mark_length, m.left, m.bottom, page.w, page.h);
        if (!s.desc.isEmpty())
            write_slug(pdf, s, n, W);
        return true;
    });
}

// ---- common size ---------------------------------------------------------------------

bool write_pdf_set(const resize_settings& s, engine::pdf_engine& pdf, const toolkit::reporter& report, int count,
                   toolkit::build_result& out)
{
    core::random_source random = random_for(s);
    const auto extreme = [](const QString& text) { return text == "max" || text == "min"; };
    double max_wd = 0, max_ht = 0, min_wd = 0, min_ht = 0;
    if (extreme(s.leftm_text) || extreme(s.rightm_text)) {
        // Over every page, chosen or not, as shown.
        for (int n = 1; n <= count; ++n) {
            const auto size = toolkit::read_page_size(pdf, n);
            if (n == 1) {
                max_wd = min_wd = size.width;
                max_ht = min_ht = size.height;
            }
            max_wd = std::max(max_wd, size.width);
            max_ht = std::max(max_ht, size.height);
            min_wd = std::min(min_wd, size.width);
            min_ht = std::min(min_ht, size.height);
        }
    }
    const auto target =
        [](const QString& text, const std::optional<double>& typed, double own, double max, double min) {
        if (text.isEmpty() || !typed)
            return own;
        if (text == "max")
            return max;
        if (text == "min")
            return min;
        return std::abs(*typed);
    };
    double x = 0, y = 0;
    return each_page(s, pdf, report, count, "Resizing PDF pages", out, [&](int n, const input_page& page, bool chosen) {
        const view_page* view = s.mixed_alignments ? view_of(s, n) : nullptr;
        if ((view && view->align == "NONE") || !chosen) {
            copy_page(pdf, page);
            return true;
        }
        const double TW = target(s.leftm_text, s.leftm, page.w, max_wd, min_wd);
        const double TH = target(s.rightm_text, s.rightm, page.h, max_ht, min_ht);
        int anchor = s.anchor_index;
        if (s.mixed_alignments) {
            const auto* word = view ? std::find(anchor_words.begin(), anchor_words.end(), view->align)
                                    : anchor_words.end();
            anchor = word == anchor_words.end() ? -1 : int(word - anchor_words.begin());
        }
        if (anchor >= 0 && anchor <= 8) {
            // Column 0 keeps the left edge, 2 the right; row 0 keeps the top, 2 the bottom.
            const double dx = TW - page.w, dy = TH - page.h;
            x = dx * (anchor % 3) / 2;
            y = dy * (2 - anchor / 3) / 2;
        } // any other word keeps the offsets of the page before
        if (!begin_page(pdf, s.pdf_in, n, TW, TH, out))
            return false;
        // What the page leaves of the common size on each side.
        fill_bands(pdf, s, random,
                   {band{0, 0, x, TH}, band{x + page.w, 0, TW - x - page.w, TH}, band{0, 0, TW, y},
                    band{0, y + page.h, TW, TH - y - page.h}});
        pdf.place_template(page.t, x, y, page.w, page.h);
        return true;
    });
}

// ---- bleed ---------------------------------------------------------------------------

// The bleed margins of page n: the exchange of "Right,Left" and "Bottom,Top" only while
// "Selected" is on. The rendered bleed never leaves a side without a strip.
margins bleed_margins(const resize_settings& s, int n, bool rendered)
{
    margins m = typed_margins(s, n, s.sides == resize_pages::selected);
    if (rendered)
        for (double* v : {&m.left, &m.right, &m.top, &m.bottom})
            if (*v == 0)
                *v = 1;
    return m;
}

// Input page n's trim box as its page is shown (its /Rotate applied), relative to the
// lower-left corner of what shows of it (the crop box, else the media box), cut to what
// shows; nullopt when the page has none.
std::optional<engine::rect> shown_trim_box(const engine::pdf_engine& pdf, int n)
{
    const auto trim = pdf.in_box(n, engine::box_kind::trim);
    auto shown = pdf.in_box(n, engine::box_kind::crop);
    if (!shown || shown->width() < 1)
        shown = pdf.in_box(n, engine::box_kind::media);
    if (!trim || !shown)
        return std::nullopt;
    const double bw = shown->width(), bh = shown->height();
    const int turn = ((pdf.in_rotation(n) % 360) + 360) % 360;
    // A point of the page, from the shown box's corner, turned clockwise like /Rotate.
    const auto turned = [&](double x, double y) {
        const double u = x - shown->left, v = y - shown->bottom;
        switch (turn) {
        case 90: return std::pair{v, bw - u};
        case 180: return std::pair{bw - u, bh - v};
        case 270: return std::pair{bh - v, u};
        default: return std::pair{u, v};
        }
    };
    const auto [x0, y0] = turned(trim->left, trim->bottom);
    const auto [x1, y1] = turned(trim->right, trim->top);
    const double w = turn % 180 ? bh : bw, h = turn % 180 ? bw : bh;
    const double unit = pdf.in_user_unit(n); // boxes count in the page's units, the result in points
    const engine::rect r{std::clamp(std::min(x0, x1), 0.0, w) * unit, std::clamp(std::min(y0, y1), 0.0, h) * unit,
                         std::clamp(std::max(x0, x1), 0.0, w) * unit, std::clamp(std::max(y0, y1), 0.0, h) * unit};
    if (!(r.width() > 0) || !(r.height() > 0))
        return std::nullopt;
    return r;
}

// A bleed page W x H with input page n (w x h as shown) at (L, B): its bleed box is the
// whole page; its trim box is the input's trim box moved with the page, or, for a page
// without one, the page's own edge (as far as it shows), so a RIP finds both.
void set_bleed_boxes(engine::pdf_engine& pdf, int n, const margins& m, double w, double h, double W, double H)
{
    pdf.set_page_box(engine::box_kind::bleed, {0, 0, W, H});
    engine::rect trim{m.left, m.bottom, m.left + w, m.bottom + h};
    if (const auto kept = shown_trim_box(pdf, n))
        trim = {m.left + kept->left, m.bottom + kept->bottom, m.left + kept->right, m.bottom + kept->top};
    pdf.set_page_box(engine::box_kind::trim, {std::max(trim.left, 0.0), std::max(trim.bottom, 0.0),
                                              std::min(trim.right, W), std::min(trim.top, H)});
}

// The eight mirrored copies around a page of w x h at (L, B), for a copy of the whole
// page drawn at (0, 0): mirrored in the edge it touches beside each edge, turned half a
// turn about the corner it touches beside each corner. Each copy is drawn whole, also
// beyond a side without bleed: copies and page meet edge to edge, and the bleed page's
// edges cut off what lies beyond them.
void draw_vector_bleed(engine::pdf_engine& pdf, const input_page& page, const margins& m)
{
    const double L = m.left, B = m.bottom, w = page.w, h = page.h;
    const std::array<engine::matrix, 8> copies = {
        engine::matrix{-1, 0, 0, 1, L + w + w, B},          // right
        engine::matrix{-1, 0, 0, 1, L, B},                  // left
        engine::matrix{1, 0, 0, -1, L, B},                  // bottom
        engine::matrix{1, 0, 0, -1, L, B + h + h},          // top
        engine::matrix{-1, 0, 0, -1, L, B},                 // bottom left
        engine::matrix{-1, 0, 0, -1, L + w + w, B},         // bottom right
        engine::matrix{-1, 0, 0, -1, L + w + w, B + h + h}, // top right
        engine::matrix{-1, 0, 0, -1, L, B + h + h},         // top left
    };
    for (const engine::matrix& mirror : copies) {
        pdf.save_state();
        pdf.concat(mirror);
        pdf.place_template(page.t, 0, 0, w, h);
        pdf.restore_state();
    }
}

// One strip of the rendered bleed: the piece of the rendering (pixels from its top-left
// corner), the rectangle it is drawn into and the matrix that mirrors it into place.
struct picture_strip {
    int width, height, x, y;
    band into;
    engine::matrix mirror;
};

std::array<picture_strip, 8> picture_strips(const margins& m, double w, double h, double W, double H, int iw, int ih)
{
    const double L = m.left, B = m.bottom, R = m.right, T = m.top;
    // A length across the page in pixels of the rendering, and the offset of a piece at
    // the far edge, each truncated on its own.
    const auto across = [&](double v) { return int(v / w * iw); };
    const auto up = [&](double v) { return int(v / h * ih); };
    const auto from_right = [&](double v) { return int(iw - v / w * iw); };
    const auto from_bottom = [&](double v) { return int(ih - v / h * ih); };
    return {
        picture_strip{across(L), ih, 0, 0, {0, B, L, h}, {-1, 0, 0, 1, L, 0}},                  // left
        picture_strip{across(R), ih, from_right(R), 0, {0, B, R, h}, {-1, 0, 0, 1, W, 0}},      // right
        picture_strip{iw, up(B), 0, from_bottom(B), {L, 0, w, B}, {1, 0, 0, -1, 0, B}},         // bottom
        picture_strip{iw, up(T), 0, 0, {L, 0, w, T}, {1, 0, 0, -1, 0, H}},                      // top
        picture_strip{across(L), up(B), 0, from_bottom(B), {0, 0, L, B}, {-1, 0, 0, -1, L, B}}, // bottom left
        picture_strip{across(L), up(T), 0, 0, {0, 0, L, T}, {-1, 0, 0, -1, L, H}},              // top left
        picture_strip{
            across(R), up(B), from_right(R), from_bottom(B), {0, 0, R, B}, {-1, 0, 0, -1, W, B}}, // bottom right
        picture_strip{across(R), up(T), from_right(R), 0, {0, 0, R, T}, {-1, 0, 0, -1, W, H}},    // top right
    };
}

bool draw_picture_bleed(engine::pdf_engine& pdf, const engine::picture& rendering, const margins& m, double w, double h,
                        double W, double H, QString& error)
{
    for (const picture_strip& s : picture_strips(m, w, h, W, H, rendering.width(), rendering.height())) {
        if (s.into.width <= 0 || s.into.height <= 0)
            continue;
        // A bleed under one pixel of the rendering still takes one pixel.
        engine::picture piece(rendering);
        if (!piece.crop(std::max(s.width, 1), std::max(s.height, 1), std::min(s.x, rendering.width() - 1),
                        std::min(s.y, rendering.height() - 1))) {
            error = QString::fromStdString(piece.last_error());
            return false;
        }
        const auto pixels = piece.pixels();
        std::string why;
        const auto jpeg = pixels ? engine::encode_jpeg(*pixels, strip_quality, &why) : std::nullopt;
        if (!jpeg) {
            error = QString::fromStdString(pixels ? why : piece.last_error());
            return false;
        }
        pdf.save_state();
        pdf.concat(s.mirror);
        const int placed = pdf.insert_image(
            s.into.x, s.into.y, s.into.width, s.into.height,
            std::span(reinterpret_cast<const std::uint8_t*>(jpeg->data()), jpeg->size()));
        pdf.restore_state();
        if (placed < 0) {
            error = QString::fromStdString(pdf.last_error());
            return false;
        }
    }
    return true;
}

bool build_bleed(const resize_settings& s, bool rendered, engine::pdf_engine& pdf, const toolkit::reporter& report,
                 int count, toolkit::build_result& out)
{
    const QString name = QFileInfo(s.pdf_in).fileName();
    // The renderer reads the input itself: the rendering is of the page as it is shown, in
    // memory, so no picture file is ever written beside the input.
    engine::page_renderer renderer;
    renderer.set_as_printed(true); // the strips carry what the page prints beside them
    engine::picture rendering;
    int rendered_page = 0;
    const auto render = [&](int n) {
        // The strips are cut from a CMYK picture of the page, whatever its colours.
        const auto pixels = renderer.render(n, bleed_dpi, engine::pixel_format::cmyk);
        if (!pixels || !rendering.from_raster(*pixels)) {
            out.error = "Unable to render page " + QString::number(n) + " of " + name + ".\r" +
                        QString::fromStdString(pixels ? rendering.last_error() : renderer.last_error());
            return false;
        }
        rendered_page = n;
        return true;
    };
    if (rendered && !renderer.open(s.pdf_in.toStdString())) {
        out.error = "Unable to render " + name + ".\r" + QString::fromStdString(renderer.last_error());
        return false;
    }
    const bool built = each_page(s, pdf, report, count, {}, out, [&](int n, const input_page& page, bool chosen) {
        if (!chosen) {
            copy_page(pdf, page);
            return true;
        }
        const margins m = bleed_margins(s, n, rendered);
        const double W = m.left + page.w + m.right, H = m.bottom + page.h + m.top;
        // "Common Bleed" takes every page's strips from page 1's rendering.
        const int wanted = rendered && s.common ? 1 : n;
        if (rendered && rendered_page != wanted && !render(wanted))
            return false;
        if (!begin_page(pdf, s.pdf_in, n, W, H, out))
            return false;
        pdf.place_template(page.t, m.left, m.bottom, page.w, page.h);
        if (!rendered) {
            draw_vector_bleed(pdf, page, m);
        } else {
            QString why;
            if (!draw_picture_bleed(pdf, rendering, m, page.w, page.h, W, H, why)) {
                out.error = "Unable to extend the bleed of page " + QString::number(n) + " of " + name + ".\r" + why;
                return false;
            }
        }
        set_bleed_boxes(pdf, n, m, page.w, page.h, W, H);
        return true;
    });
    if (built)
        report.show_stage("Writing PDF with Bleed");
    return built;
}

// The bleed of vector copies, and the bleed of a rendering's strips.
bool write_pdf_bleed_pdf(const resize_settings& s, engine::pdf_engine& pdf, const toolkit::reporter& report, int count,
                         toolkit::build_result& out)
{
    return build_bleed(s, false, pdf, report, count, out);
}

bool write_pdf_bleed_jpeg(const resize_settings& s, engine::pdf_engine& pdf, const toolkit::reporter& report, int count,
                          toolkit::build_result& out)
{
    return build_bleed(s, true, pdf, report, count, out);
}

} // namespace

QString resize_suffix(resize_mode mode)
{
    return mode == resize_mode::bleed_pdf || mode == resize_mode::bleed_jpeg ? "_bleed.pdf" : "_resized.pdf";
}

toolkit::write_result write_resize(const resize_settings& s, engine::pdf_engine& pdf, const toolkit::reporter& report,
                                   const QStringList& run_inputs)
{
    return write_resize(s, s.mode(), pdf, report, run_inputs);
}

toolkit::write_result write_resize(const resize_settings& s, resize_mode mode, engine::pdf_engine& pdf,
                                   const toolkit::reporter& report, const QStringList& run_inputs)
{
    return toolkit::write_output(pdf, s.pdf_in, resize_suffix(mode), run_inputs,
                                 [&](engine::pdf_engine& pdf, int count, toolkit::build_result& out) {
        bool built = false;
        switch (mode) {
        case resize_mode::margins: built = write_pdf(s, pdf, report, count, out); break;
        case resize_mode::set_size: built = write_pdf_set(s, pdf, report, count, out); break;
        case resize_mode::bleed_pdf: built = write_pdf_bleed_pdf(s, pdf, report, count, out); break;
        case resize_mode::bleed_jpeg: built = write_pdf_bleed_jpeg(s, pdf, report, count, out); break;
        }
        if (!built)
            return false;
        if (mode == resize_mode::set_size)
            report.show_stage("Writing resized PDF");
        out.pages = pdf.page_count();
        return true;
    });
}

} // namespace pagetools
