// Numbers as content-stream text.
#include "engine/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <system_error>

namespace engine::detail {

namespace {
// num() of v by integer arithmetic, for the usual page coordinates: v * 10000 is rounded
// to an integer and printed. 0 when v is too large, or v * 10000 lies so near a rounding
// tie that the product's own rounding might decide it (to_chars then does it exactly).
std::size_t format_num_fast(char* buf, double v)
{
    const double a = std::fabs(v);
    if (!(a < 1e8))
        return 0;
    const double scaled = a * 10000.0;
    const double whole = std::floor(scaled);
    const double frac = scaled - whole;
    if (std::fabs(frac - 0.5) < 0.01)
        return 0;
    const auto r = static_cast<std::uint64_t>(whole) + (frac > 0.5 ? 1 : 0);
    if (r == 0) {
        buf[0] = '0';
        return 1;
    }
    char* out = buf;
    if (v < 0)
        *out++ = '-';
    out = std::to_chars(out, buf + num_capacity, r / 10000).ptr;
    auto decimals = static_cast<unsigned>(r % 10000);
    if (decimals != 0) {
        int digits = 4;
        while (decimals % 10 == 0) {
            decimals /= 10;
            --digits;
        }
        *out++ = '.';
        for (int i = digits - 1; i >= 0; --i) {
            out[i] = static_cast<char>('0' + decimals % 10);
            decimals /= 10;
        }
        out += digits;
    }
    return static_cast<std::size_t>(out - buf);
}
} // namespace

std::size_t format_num(char* buf, double v)
{
    if (!std::isfinite(v))
        v = 0;
    if (const std::size_t n = format_num_fast(buf, v))
        return n;
    auto [end, ec] = std::to_chars(buf, buf + num_capacity, v, std::chars_format::fixed, 4);
    if (ec != std::errc()) {
        buf[0] = '0';
        return 1;
    }
    // Trailing zeros and a bare point go; "-0" becomes "0".
    const bool has_point = std::string_view(buf, end).find('.') != std::string_view::npos;
    while (has_point && end > buf && end[-1] == '0')
        --end;
    if (end > buf && end[-1] == '.')
        --end;
    std::string_view text(buf, static_cast<std::size_t>(end - buf));
    if (text.empty() || text == "-0") {
        buf[0] = '0';
        return 1;
    }
    return text.size();
}

std::string page_list(const std::vector<int>& pages)
{
    std::string text;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (i > 0)
            text += i + 1 == pages.size() ? " and " : ", ";
        text += std::to_string(pages[i]);
    }
    return text;
}

std::string pages_text(const std::vector<int>& pages)
{
    return (pages.size() == 1 ? "Page " : "Pages ") + page_list(pages);
}

std::string pages_kept_text(const std::vector<int>& pages)
{
    return pages_text(pages) + (pages.size() == 1 ? " is kept as the input has it" : " are kept as the input has them");
}

std::string num(double v)
{
    char buf[num_capacity];
    return std::string(buf, format_num(buf, v));
}

void put(std::string& out, double v)
{
    char buf[num_capacity + 1];
    const std::size_t n = format_num(buf, v);
    buf[n] = ' ';
    out.append(buf, n + 1);
}

} // namespace engine::detail
