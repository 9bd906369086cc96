/*
 * Builds short pieces of PDF content-stream text and intersects page boxes while they are still
 * text. The drawing helpers only format operators and keep no state, so the caller decides where
 * the pieces go and restores the graphics state after a "cm". The box code compares corners as
 * numbers but passes on their original spelling.
 */
#include "pdfreader/content_ops.h"

#include <array>
#include <cmath>
#include <optional>

#include "pdfreader/text_helpers.h"

namespace pdf_reader {

std::string translate_op(double x, double y)
{
    return "1 0 0 1 " + fixed(x, 3) + " " + fixed(y, 3) + " cm ";
}

std::string line_op(double x1, double y1, double x2, double y2)
{
    return number_text(x1) + " " + number_text(y1) + " m " + number_text(x2) + " " + number_text(y2) + " l s ";
}

// The path runs from the left point over the top, right and bottom and back, in coordinates moved
// by the "cm". For d = 20, r is 10 and k is 5.523, so the first curve has control points (0,
// 15.523) and (4.477, 20) and ends at (10, 20). The factor 0.5523 makes one cubic curve follow a
// quarter circle closely.
std::string circle_path(double cx, double cy, double d)
{
    d = std::fabs(d);
    const double r = d / 2;
    const double k = r * 0.5523;
    auto f = [](double v) { return fixed(v, 3) + " "; };
    std::string out = "1 0 0 1 " + fixed(cx - r, 3) + " " + fixed(cy - r, 3) + " cm\r";
    out += "0 " + f(r) + "m\r";
    out += "0 " + f(r + k) + f(r - k) + f(d) + f(r) + f(d) + "c\r";
    out += f(r + k) + f(d) + f(d) + f(r + k) + f(d) + f(r) + "c\r";
    out += f(d) + f(r - k) + f(r + k) + "0 " + f(r) + "0 c\r";
    out += f(r - k) + "0 0 " + f(r - k) + "0 " + f(r) + "c ";
    return out;
}

namespace {

using corners = std::array<std::string, 4>;

std::optional<corners> read_box(std::string_view box)
{
    if (box.empty())
        return std::nullopt;
    const std::string text = squeeze_spaces(remove_chars(box, "[]"));
    const auto fields = split_blanks(text);
    if (fields.size() < 4)
        return std::nullopt;
    return corners{std::string(fields[0]), std::string(fields[1]), std::string(fields[2]), std::string(fields[3])};
}

} // namespace

std::string intersect_box_text(std::string_view box1, std::string_view box2, std::string_view box3)
{
    corners current = read_box(box1).value_or(corners{"0", "0", "9999999999", "9999999999"});
    for (std::string_view box : {box2, box3}) {
        const auto next = read_box(box);
        if (!next)
            continue;
        // The lower-left corner takes the larger number and the upper-right the smaller: [0 0 595
        // 842] with [10 10 600 800] gives [10 10 595 800].
        for (int i = 0; i < 4; ++i) {
            const double candidate = leading_double((*next)[i]);
            const double now = leading_double(current[i]);
            const bool lower_corner = i < 2;
            if (lower_corner ? candidate > now : candidate < now)
                current[i] = (*next)[i];
        }
    }
    return "[" + current[0] + " " + current[1] + " " + current[2] + " " + current[3] + "]";
}

} // namespace pdf_reader
