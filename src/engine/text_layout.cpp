/*
 * Turns text with inline commands into positioned runs in two stages. Parsing strips the commands
 * and leaves characters, each with an index into a list of styles; layout then measures the
 * characters, cuts them into line spans and places each span from the top down. Character, style
 * index and width share one index throughout, so the three sequences must stay equally long.
 * Measuring goes through the caller's callbacks, and no state outlives a call.
 */
#include "engine/text_layout.h"

#include "engine/fonts_face.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace engine {
namespace {

std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

std::optional<double> number(std::string_view s)
{
    s = trim(s);
    // std::from_chars accepts a minus sign but no plus sign, so a plus is removed first.
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text has to be a number: "12pt" gives nullopt, not 12.
    if (ec != std::errc() || end != s.data() + s.size() || s.empty())
        return std::nullopt;
    return v;
}

std::vector<double> numbers(std::string_view s)
{
    std::vector<double> out;
    std::size_t i = 0;
    while (i < s.size()) {
        const std::size_t j = s.find_first_of(" ,\t", i);
        const std::string_view item = s.substr(i, j == std::string_view::npos ? s.npos : j - i);
        if (!trim(item).empty()) {
            auto v = number(item);
            // One bad item voids the list: "0 50 x" gives an empty list, which \FC then ignores,
            // while the empty item in "1,,2" is merely skipped.
            if (!v)
                return {};
            out.push_back(*v);
        }
        if (j == std::string_view::npos)
            break;
        i = j + 1;
    }
    return out;
}

char32_t upper(char32_t c)
{
    return c >= 'a' && c <= 'z' ? c - 32 : c;
}
bool letter(char32_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

void apply_value(text_style& s, std::string_view code, std::string_view value)
{
    if (code == "FT") {
        // The last colon separates the style, so a family name may hold colons itself: "A:B:3" is
        // family "A:B" with style 3. Without a colon the whole value is the name and the style
        // goes back to 0; ":2" keeps the family and sets style 2.
        const std::size_t colon = value.rfind(':');
        const std::string_view name = trim(value.substr(0, colon));
        std::int64_t style = 0;
        if (colon != std::string_view::npos) {
            const std::string_view bits = trim(value.substr(colon + 1));
            std::from_chars(bits.data(), bits.data() + bits.size(), style);
        }
        if (!name.empty())
            s.family = std::string(name);
        s.font_style = style;
    } else if (code == "FS") {
        if (auto v = number(value); v && *v > 0)
            s.size = *v;
    } else if (code == "LD") {
        if (auto v = number(value); v && *v >= 0)
            s.leading = *v;
    } else if (code == "CS") {
        if (auto v = number(value))
            s.char_spacing = *v;
    } else if (code == "FC") {
        auto v = numbers(value);
        // Any other count of values leaves the fill as it was.
        if (v.size() == 1 || v.size() == 3 || v.size() == 4)
            s.fill = std::move(v);
    } else if (code == "TL") {
        if (auto v = number(value); v && *v >= 0)
            s.line_width = *v;
    } else if (code == "TR") {
        if (auto v = number(value); v && *v > 0)
            s.horizontal_scale = *v;
    }
}

void apply_switch(text_style& s, std::string_view code)
{
    if (code == "LE")
        s.align = paragraph_align::left;
    else if (code == "CE")
        s.align = paragraph_align::center;
    else if (code == "RE")
        s.align = paragraph_align::right;
    else if (code == "JU")
        s.align = paragraph_align::justify;
    else if (code == "UL")
        s.underline = true;
    else if (code == "ST")
        s.strikeout = true;
    else if (code == "US")
        s.underline = s.strikeout = false;
}

// Scripts written without spaces between words: a line may break before or after any of them.
bool breaks_anywhere(char32_t c)
{
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

struct line_span {
    std::size_t begin = 0, end = 0; // characters [begin, end), trailing blanks excluded
    std::size_t style = 0;          // style of the first character (or of the line end)
    bool last = false;              // ends a paragraph (not justified)
};

} // namespace

double styled_width(const paragraph_metrics& metrics, const text_style& style, std::u32string_view text)
{
    const double advance = metrics.width(style, text) + style.char_spacing * static_cast<double>(text.size());
    return advance * style.horizontal_scale / 100.0;
}

styled_text parse_formatted(std::u32string_view f, const text_style& start)
{
    styled_text out;
    out.styles.push_back(start);
    text_style current = start;
    bool changed = false;
    // A changed style is stored only when a character needs it, so several commands in a row add
    // one entry and commands at the end of the text add none. styles[0] is the starting style,
    // even when no character uses it.
    auto push = [&](char32_t c) {
        if (changed) {
            out.styles.push_back(current);
            changed = false;
        }
        out.chars += c;
        out.style_of.push_back(out.styles.size() - 1);
    };
    for (std::size_t i = 0; i < f.size(); ++i) {
        const char32_t c = f[i];
        if (c == '\r' || c == '\n') {
            push(U'\n');
            if (c == '\r' && i + 1 < f.size() && f[i + 1] == '\n')
                ++i;
            continue;
        }
        // The shortest command has four characters, hence i + 3. The letter checks also keep the
        // casts to char below within ASCII.
        if (c == '\\' && i + 3 < f.size() && letter(f[i + 1]) && letter(f[i + 2])) {
            const char code_chars[2] = {static_cast<char>(upper(f[i + 1])), static_cast<char>(upper(f[i + 2]))};
            const std::string_view code(code_chars, 2);
            if (f[i + 3] == '#') {
                apply_switch(current, code);
                changed = true;
                i += 3;
                continue;
            }
            if (f[i + 3] == '[') {
                // In "\FS[18]" at i = 0, close is 6 and the value is the 2 characters from 4 on.
                // Without a closing bracket nothing is consumed, and the backslash and what
                // follows are printed.
                const std::size_t close = f.find(U']', i + 4);
                if (close != std::u32string_view::npos) {
                    const std::string value = u32_to_utf8(f.substr(i + 4, close - i - 4));
                    apply_value(current, code, value);
                    changed = true;
                    i = close;
                    continue;
                }
            }
        }
        push(c);
    }
    return out;
}

// Works in three steps: measure each character, break the text into line spans, then place the
// spans downwards until the height runs out. y grows upwards, so later baselines have smaller
// values.
paragraph_layout layout_paragraph(std::u32string_view formatted, const text_style& start_style, double x, double y,
                                  double width, double height, paragraph_align align, const paragraph_metrics& metrics)
{
    text_style start = start_style;
    // The argument replaces the alignment in start_style; commands in the text can still change
    // it.
    start.align = align;
    const styled_text st = parse_formatted(formatted, start);
    const std::u32string& chars = st.chars;
    std::vector<double> w(chars.size(), 0.0);
    for (std::size_t i = 0; i < chars.size(); ++i)
        if (chars[i] != '\n')
            w[i] = styled_width(metrics, st.styles[st.style_of[i]], std::u32string_view(&chars[i], 1));

    // With x = 100 and width = -40 the box is 40 wide and starts at 60.
    const double box = std::abs(width);
    const double left = width < 0 ? x + width : x;

    // Break into lines.
    std::vector<line_span> lines;
    auto add_line = [&](std::size_t b, std::size_t e, std::size_t style_at, bool last) {
        while (e > b && chars[e - 1] == ' ')
            --e;
        line_span l;
        l.begin = b;
        l.end = e;
        // An empty line has no first character, so it takes the style at style_at, its line end,
        // or the last character's style when the text stops there.
        l.style = b < e ? st.style_of[b]
                        : (style_at < chars.size() ? st.style_of[style_at] : (chars.empty() ? 0 : st.style_of.back()));
        l.last = last;
        lines.push_back(l);
    };
    std::size_t s = 0;
    // The bound includes chars.size(), so an empty text still gives one line, and "a\n" gives two,
    // the second empty.
    while (s <= chars.size()) {
        std::size_t e = chars.find(U'\n', s);
        if (e == std::u32string::npos)
            e = chars.size();
        if (box <= 0) {
            add_line(s, e, e, true);
        } else {
            std::size_t i = s;
            // Lets the loop run once for an empty line, where i already equals e.
            bool first = true;
            while (first || i < e) {
                first = false;
                std::size_t j = i;
                double acc = 0;
                std::size_t break_end = std::u32string::npos, break_next = 0;
                bool overflow = false;
                std::size_t end = e, next = e;
                for (; j < e; ++j) {
                    if (j > i && chars[j] != ' ' && chars[j - 1] != ' ' &&
                        (breaks_anywhere(chars[j]) || breaks_anywhere(chars[j - 1]))) {
                        break_end = j;
                        break_next = j;
                    }
                    acc += w[j];
                    // Spaces add to the width but never overflow the line by themselves. The break
                    // ends at the first space of a group and resumes after its last; leading
                    // spaces offer no break.
                    if (chars[j] == ' ') {
                        if (j > i && chars[j - 1] != ' ')
                            break_end = j;
                        if (break_end != std::u32string::npos)
                            break_next = j + 1;
                        continue;
                    }
                    // With a box of 30 and characters 10 wide, "ab cde" overflows at "c" (40) and
                    // breaks after "ab". A word without a break is cut before the character that
                    // overflows. The j > i test leaves at least one character on a line, so a box
                    // narrower than a glyph cannot stall the loop.
                    if (acc > box + 1e-9 && j > i) {
                        overflow = true;
                        if (break_end != std::u32string::npos && break_end > i) {
                            end = break_end;
                            next = break_next;
                        } else {
                            end = j;
                            next = j;
                        }
                        break;
                    }
                }
                if (!overflow) {
                    add_line(i, e, e, true);
                    break;
                }
                while (next < e && chars[next] == ' ')
                    ++next;
                add_line(i, end, end, next >= e);
                i = next;
            }
        }
        if (e >= chars.size())
            break;
        s = e + 1;
    }

    paragraph_layout out;
    double baseline = y;
    bool first_line = true;
    for (const line_span& l : lines) {
        double asc = 0, desc = 0, biggest = 0;
        auto take = [&](std::size_t style_index) {
            const text_style& ts = st.styles[style_index];
            asc = std::max(asc, metrics.ascent(ts));
            desc = std::min(desc, metrics.descent(ts));
            biggest = std::max(biggest, ts.size);
        };
        take(l.style);
        for (std::size_t k = l.begin; k < l.end; ++k)
            if (k == l.begin || st.style_of[k] != st.style_of[k - 1])
                take(st.style_of[k]);
        const text_style& ref = st.styles[l.style];
        // The first character's style sets leading and alignment for the whole line, but automatic
        // leading follows the largest size: 12 and 20 on one line give 24.
        const double leading = ref.leading > 0 ? ref.leading : 1.2 * biggest;
        const double this_baseline = first_line ? y - asc : baseline - leading;
        // Tests the line's descent, not its baseline. With y = 700, height 30, ascent 9, descent
        // -3 and leading 14.4, the second line ends at 673.6 and stays; the third would reach
        // 659.2, below 670, and ends the layout.
        if (height > 0 && this_baseline + desc < y - height - 1e-9) {
            out.complete = false;
            break;
        }
        first_line = false;
        baseline = this_baseline;
        out.bottom = baseline + desc;
        ++out.line_count;

        double line_w = 0;
        int spaces = 0;
        for (std::size_t k = l.begin; k < l.end; ++k) {
            line_w += w[k];
            spaces += chars[k] == ' ' ? 1 : 0;
        }
        double pos = left;
        double extra = 0;
        switch (ref.align) {
        case paragraph_align::left: break;
        // Without a box, x itself is the centre or, for right alignment, the right edge.
        case paragraph_align::center: pos = box > 0 ? left + (box - line_w) / 2 : x - line_w / 2; break;
        case paragraph_align::right: pos = box > 0 ? left + box - line_w : x - line_w; break;
        case paragraph_align::justify:
            // A slack of 50 over 5 spaces widens each by 10. The last line of a paragraph, and a
            // line without spaces, stay at the left.
            if (box > 0 && !l.last && spaces > 0 && line_w < box)
                extra = (box - line_w) / spaces;
            break;
        }
        paragraph_run* run = nullptr;
        for (std::size_t k = l.begin; k < l.end; ++k) {
            // In a justified line each word starts its own run, because the extra space exists
            // only in the positions, not in the run's text or width. The null test comes first, so
            // k - 1 is read only within the line.
            const bool split = run == nullptr || st.style_of[k] != st.style_of[k - 1] ||
                               (extra > 0 && chars[k] != ' ' && chars[k - 1] == ' ');
            if (split) {
                out.runs.push_back({st.styles[st.style_of[k]], {}, pos, baseline, 0});
                // Taken anew after each push_back, which may move the vector's elements.
                run = &out.runs.back();
            }
            run->text += chars[k];
            run->width += w[k];
            pos += w[k] + (chars[k] == ' ' ? extra : 0);
        }
    }
    return out;
}

} // namespace engine
