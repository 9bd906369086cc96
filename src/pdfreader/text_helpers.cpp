#include "pdfreader/text_helpers.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace pdf_reader {

std::string squeeze_spaces(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    bool pending_space = false;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            pending_space = !out.empty();
            continue;
        }
        if (pending_space)
            out.push_back(' ');
        pending_space = false;
        out.push_back(c);
    }
    return out;
}

int64_t leading_int(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    constexpr int64_t max = std::numeric_limits<int64_t>::max();
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const int digit = text[i] - '0';
        if (value > (max - digit) / 10)
            value = max;
        else
            value = value * 10 + digit;
    }
    return negative ? -value : value;
}

double leading_double(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
        ++i;
    std::size_t j = i;
    if (j < text.size() && (text[j] == '-' || text[j] == '+'))
        ++j;
    bool digits = false;
    while (j < text.size() && ((text[j] >= '0' && text[j] <= '9') || text[j] == '.')) {
        digits = digits || text[j] != '.';
        ++j;
    }
    if (!digits)
        return 0;
    std::string number(text.substr(i, j - i));
    if (number[0] == '+')
        number.erase(0, 1);
    // from_chars wants a digit or '-' first; ".5" and "-.5" need a leading zero.
    if (!number.empty() && number[0] == '.')
        number.insert(0, "0");
    else if (number.size() > 1 && number[0] == '-' && number[1] == '.')
        number.insert(1, "0");
    double value = 0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec == std::errc::result_out_of_range)
        return number[0] == '-' ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
    if (result.ec != std::errc())
        return 0;
    return std::isfinite(value) ? value : 0;
}

std::string_view field(std::string_view text, std::size_t k)
{
    std::size_t index = 1;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(' ', start);
        if (index == k)
            return text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (end == std::string_view::npos)
            return {};
        start = end + 1;
        ++index;
    }
}

std::vector<std::string_view> split_blanks(std::string_view text)
{
    std::vector<std::string_view> out;
    if (text.empty())
        return out;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(' ', start);
        out.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return out;
        start = end + 1;
    }
}

std::string replace_all(std::string_view text, std::string_view from, std::string_view to)
{
    std::string out;
    if (from.empty())
        return std::string(text);
    std::size_t start = 0;
    while (true) {
        const std::size_t hit = text.find(from, start);
        if (hit == std::string_view::npos) {
            out.append(text.substr(start));
            return out;
        }
        out.append(text.substr(start, hit - start));
        out.append(to);
        start = hit + from.size();
    }
}

std::string remove_chars(std::string_view text, std::string_view chars)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (chars.find(c) == std::string_view::npos)
            out.push_back(c);
    return out;
}

namespace {
char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
} // namespace

bool equals_ci(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

std::string without_pdf_extension(std::string_view name)
{
    if (name.size() >= 4 && equals_ci(name.substr(name.size() - 4), ".pdf"))
        name.remove_suffix(4);
    return std::string(name);
}

bool contains_ci(std::string_view text, std::string_view part)
{
    if (part.empty())
        return true;
    if (part.size() > text.size())
        return false;
    for (std::size_t i = 0; i + part.size() <= text.size(); ++i)
        if (equals_ci(text.substr(i, part.size()), part))
            return true;
    return false;
}

int64_t add_sat(int64_t a, int64_t b)
{
    constexpr int64_t max = std::numeric_limits<int64_t>::max();
    if (b > 0 && a > max - b)
        return max;
    return a + b;
}

std::string fixed(double value, int decimals)
{
    // With "." whatever the process's locale: content streams read no other point.
    // A zero carries no sign: "-0.000" is written only for a negative value.
    if (value == 0)
        value = 0;
    char buffer[512];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return number_text(value); // more digits than the buffer holds
    return std::string(buffer, result.ptr);
}

std::string number_text(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string zero_padded(int64_t value, int width)
{
    std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) < width)
        digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
    return digits;
}

} // namespace pdf_reader
