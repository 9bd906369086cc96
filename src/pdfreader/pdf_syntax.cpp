/*
 * Reads PDF object syntax into pdf_value trees and writes such trees back as text. A pdf_parser
 * walks one byte view with a single position: read_value resets its target and calls read, which
 * picks a branch by the first byte and calls itself for array items and dictionary values. After a
 * failed read_value the position may stand inside the broken value, except that a plain keyword is
 * left unread for peek_keyword and take_keyword. The writer goes the other way, with write_into
 * recursing over the same tree and adding blanks just where two tokens would run together. Both
 * halves rest on the same byte classes, so a change to is_pdf_space or is_pdf_delimiter alters
 * reading and writing alike.
 */
#include "pdfreader/pdf_syntax.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "pdfreader/text_helpers.h"

namespace pdf_reader {

bool is_pdf_space(unsigned char byte)
{
    return byte == 0 || byte == 9 || byte == 10 || byte == 12 || byte == 13 || byte == 32;
}

bool is_pdf_delimiter(unsigned char byte)
{
    switch (byte) {
    case '(':
    case ')':
    case '<':
    case '>':
    case '[':
    case ']':
    case '{':
    case '}':
    case '/':
    case '%':
        return true;
    default:
        return false;
    }
}

namespace {

// Whatever is neither white space nor a delimiter counts as regular, including control bytes such
// as 0x01 and bytes from 0x80 up, so names and keywords may hold them.
bool is_regular(unsigned char byte)
{
    return !is_pdf_space(byte) && !is_pdf_delimiter(byte);
}

// The -1 for other bytes lies outside 0 to 15, so callers can test the sign before they combine
// two digits.
int hex_digit(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

/// A PDF number: optional sign, digits with at most one point, at least one digit.
bool is_number_text(std::string_view t)
{
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        ++i;
    // The two flags decide the odd cases: "-.5" and "4." pass, while "+", "." and "" have no
    // digit, "1.2.3" has a second point and "1e5" holds a letter.
    bool digit = false, point = false;
    for (; i < t.size(); ++i) {
        if (t[i] >= '0' && t[i] <= '9')
            digit = true;
        else if (t[i] == '.' && !point)
            point = true;
        else
            return false;
    }
    return digit;
}

// Stricter than is_number_text: no sign and no point, as object and generation numbers are
// written. "+5" and "1.0" are numbers but fail here.
bool is_whole_text(std::string_view t)
{
    return !t.empty() && t.find_first_not_of("0123456789") == std::string_view::npos;
}

} // namespace

// ---- the value -------------------------------------------------------------

pdf_value pdf_value::make_number(double value)
{
    pdf_value v;
    v.type = kind::number;
    // The value is rounded to the default four decimals here, so as_number later gives the rounded
    // figure: 0.12345678 is kept as "0.1235".
    v.text = pdf_number_text(value);
    return v;
}

pdf_value pdf_value::make_integer(int64_t value)
{
    pdf_value v;
    v.type = kind::number;
    // Goes straight from the integer to text, since a detour through double would lose digits
    // above 2^53.
    v.text = std::to_string(value);
    return v;
}

pdf_value pdf_value::make_name(std::string name)
{
    pdf_value v;
    v.type = kind::name;
    v.text = std::move(name);
    return v;
}

// The generation keeps its default of 0, so the reference is written as "number 0 R".
pdf_value pdf_value::make_reference(int64_t number, bool already_output)
{
    pdf_value v;
    v.type = kind::reference;
    v.number = number;
    v.output_number = already_output;
    return v;
}

pdf_value pdf_value::make_array(std::vector<pdf_value> items)
{
    pdf_value v;
    v.type = kind::array;
    v.items = std::move(items);
    return v;
}

pdf_value pdf_value::make_dictionary()
{
    pdf_value v;
    v.type = kind::dictionary;
    return v;
}

double pdf_value::as_number() const
{
    return type == kind::number ? leading_double(text) : 0;
}

const pdf_value* pdf_value::get(std::string_view key) const
{
    if (type != kind::dictionary)
        return nullptr;
    // A key written twice: the last one counts, as most readers take it.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (it->key == key)
            return &it->value;
    return nullptr;
}

pdf_value* pdf_value::get(std::string_view key)
{
    // as_const selects the const overload, which does the search; without it this method would
    // call itself without end. Dropping const again is legitimate because the object was reached
    // through a non-const pointer.
    return const_cast<pdf_value*>(std::as_const(*this).get(key));
}

// Replaces the entry that get finds, so with a duplicated key the last one changes and its place
// in the order stays. The type is not touched here: the value must already be a dictionary,
// because get finds nothing in other kinds and write_into writes entries for dictionaries alone.
void pdf_value::set(std::string_view key, pdf_value value)
{
    if (pdf_value* known = get(key)) {
        *known = std::move(value);
        return;
    }
    entries.push_back(pdf_entry{std::string(key), std::move(value)});
}

void pdf_value::erase(std::string_view key)
{
    // Removes every entry with the key. Were just the last of two duplicates dropped, get would
    // begin to return the earlier one.
    std::erase_if(entries, [&](const pdf_entry& e) { return e.key == key; });
}

// ---- the parser ------------------------------------------------------------

void pdf_parser::skip_space()
{
    while (pos_ < data_.size()) {
        const auto c = static_cast<unsigned char>(data_[pos_]);
        if (is_pdf_space(c)) {
            ++pos_;
        } else if (c == '%') {
            // Stops on the line end without taking it; the outer loop then skips it as white space
            // and goes on, so several comment lines in a row are passed in one call.
            while (pos_ < data_.size() && data_[pos_] != '\r' && data_[pos_] != '\n')
                ++pos_;
        } else {
            return;
        }
    }
}

std::string_view pdf_parser::read_regular()
{
    const std::size_t start = pos_;
    while (pos_ < data_.size() && is_regular(static_cast<unsigned char>(data_[pos_])))
        ++pos_;
    return data_.substr(start, pos_ - start);
}

// The position is put back to the start of the word, not to where the call began, so white space
// and comments before it stay skipped. The view points into the parser's data and lives no longer
// than that data.
std::string_view pdf_parser::peek_keyword()
{
    skip_space();
    const std::size_t start = pos_;
    const std::string_view word = read_regular();
    pos_ = start;
    return word;
}

void pdf_parser::take_keyword()
{
    skip_space();
    read_regular();
}

// The position moves on even when the result is false, so a caller that wants to try something
// else has to remember it and seek back. The two numbers are written on success alone.
bool pdf_parser::read_object_header(int64_t& number, int64_t& generation)
{
    skip_space();
    const std::string_view n = read_regular();
    skip_space();
    const std::string_view g = read_regular();
    skip_space();
    const std::string_view obj = read_regular();
    // The words are whole runs of regular bytes, so "7 0 obj<<" is accepted because "<" ends the
    // run, while "7 0 object" is not.
    if (!is_whole_text(n) || !is_whole_text(g) || obj != "obj")
        return false;
    number = leading_int(n);
    generation = leading_int(g);
    return true;
}

std::string pdf_parser::read_name()
{
    // pos_ is on "/".
    ++pos_;
    std::string out;
    while (pos_ < data_.size() && is_regular(static_cast<unsigned char>(data_[pos_]))) {
        const char c = data_[pos_];
        // An escape needs two more bytes in the data: "A#20B" becomes "A B". If they are missing
        // or are not hex digits, the "#" is taken as an ordinary byte and the following bytes are
        // read in their turn.
        if (c == '#' && pos_ + 2 < data_.size()) {
            const int hi = hex_digit(static_cast<unsigned char>(data_[pos_ + 1]));
            const int lo = hex_digit(static_cast<unsigned char>(data_[pos_ + 2]));
            // A name holds no NUL, not even escaped: the "#" of a "#00" stands for itself,
            // as one that starts no escape does (and is written "#23" again).
            if (hi >= 0 && lo >= 0 && hi + lo > 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                pos_ += 3;
                continue;
            }
        }
        out.push_back(c);
        ++pos_;
    }
    return out;
}

bool pdf_parser::read_literal_string(std::string& out)
{
    // pos_ is on "(".
    ++pos_;
    // Unescaped parentheses nest and belong to the string, so "(a(b)c)" yields "a(b)c" and just
    // the last ")" brings the depth to 0.
    int depth = 1;
    while (pos_ < data_.size()) {
        const char c = data_[pos_++];
        if (c == '\\') {
            if (pos_ >= data_.size())
                return false;
            const char e = data_[pos_++];
            switch (e) {
            case 'n': out.push_back('\n'); break;
            case 'r': out.push_back('\r'); break;
            case 't': out.push_back('\t'); break;
            case 'b': out.push_back('\b'); break;
            case 'f': out.push_back('\f'); break;
            case '\r':
                if (pos_ < data_.size() && data_[pos_] == '\n')
                    ++pos_;
                break; // a line continued: no byte
            case '\n': break;
            default:
                if (e >= '0' && e <= '7') {
                    int value = e - '0';
                    // Takes at most two further octal digits. "\0534" gives 0, 5, then 5 * 8 + 3 =
                    // 43, which is "+", and the "4" follows as a byte of its own. "\777" makes
                    // 511, which the mask below cuts to 255.
                    for (int k = 0; k < 2 && pos_ < data_.size() && data_[pos_] >= '0' && data_[pos_] <= '7'; ++k)
                        value = value * 8 + (data_[pos_++] - '0');
                    out.push_back(static_cast<char>(value & 0xff));
                } else {
                    out.push_back(e); // "\(", "\)", "\\" and unknown escapes: the byte itself
                }
            }
            // Skips the parenthesis handling below, so an escaped "(" or ")" leaves the depth
            // alone.
            continue;
        }
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (--depth == 0)
                return true;
        } else if (c == '\r') {
            // An end of line inside a string reads as one line feed.
            if (pos_ < data_.size() && data_[pos_] == '\n')
                ++pos_;
            out.push_back('\n');
            continue;
        }
        out.push_back(c);
    }
    return false;
}

bool pdf_parser::read_hex_string(std::string& out)
{
    // pos_ is on "<".
    ++pos_;
    // Holds the first digit of a pair until the second arrives; -1 means that none is waiting.
    // White space between the two digits does not disturb it.
    int pending = -1;
    while (pos_ < data_.size()) {
        const auto c = static_cast<unsigned char>(data_[pos_++]);
        if (c == '>') {
            // An odd last digit counts as if a 0 followed: "<486>" gives the bytes 0x48 and 0x60.
            if (pending >= 0)
                out.push_back(static_cast<char>(pending * 16));
            return true;
        }
        if (is_pdf_space(c))
            continue;
        const int d = hex_digit(c);
        if (d < 0)
            return false;
        if (pending < 0) {
            pending = d;
        } else {
            out.push_back(static_cast<char>(pending * 16 + d));
            pending = -1;
        }
    }
    return false;
}

// Looks ahead after a whole number for a generation and a lone "R", and rewinds if they are not
// there. In "[12 0 20]" the try after 12 reads "0" and "20", fails and goes back, so that 0 and 20
// are read as items of their own.
bool pdf_parser::reference_follows(int64_t& generation)
{
    const std::size_t start = pos_;
    skip_space();
    const std::string_view g = read_regular();
    if (is_whole_text(g)) {
        skip_space();
        if (read_regular() == "R") {
            generation = leading_int(g);
            return true;
        }
    }
    pos_ = start;
    return false;
}

bool pdf_parser::read_value(pdf_value& out)
{
    // Starts from a fresh null value, as read sets just the fields of the kind it meets and
    // appends to items and entries.
    out = pdf_value{};
    return read(out, 0);
}

bool pdf_parser::read(pdf_value& out, int depth)
{
    // The outermost value has depth 0 and depth 101 is refused. This bounds the recursion, and
    // with it the stack, whatever the input nests.
    if (depth > max_depth)
        return false;
    skip_space();
    if (pos_ >= data_.size())
        return false;
    const char c = data_[pos_];
    if (c == '/') {
        out.type = pdf_value::kind::name;
        out.text = read_name();
        return true;
    }
    if (c == '(') {
        out.type = pdf_value::kind::string;
        return read_literal_string(out.text);
    }
    if (c == '<') {
        // Has to be tested before the hex string, since both begin with "<".
        if (pos_ + 1 < data_.size() && data_[pos_ + 1] == '<') {
            pos_ += 2;
            out.type = pdf_value::kind::dictionary;
            while (true) {
                skip_space();
                if (pos_ >= data_.size())
                    return false;
                if (data_[pos_] == '>') {
                    if (pos_ + 1 < data_.size() && data_[pos_ + 1] == '>') {
                        pos_ += 2;
                        return true;
                    }
                    return false;
                }
                if (data_[pos_] != '/')
                    return false; // a key that is no name
                std::string key = read_name();
                pdf_value value;
                // A key without a value fails here: in "<</A>>" the nested read meets ">" and
                // returns false.
                if (!read(value, depth + 1))
                    return false;
                // Duplicate keys are all kept in their order; get settles which one counts, and
                // writing gives them all back.
                out.entries.push_back(pdf_entry{std::move(key), std::move(value)});
            }
        }
        out.type = pdf_value::kind::string;
        out.hex = true;
        return read_hex_string(out.text);
    }
    if (c == '[') {
        ++pos_;
        out.type = pdf_value::kind::array;
        while (true) {
            skip_space();
            if (pos_ >= data_.size())
                return false;
            if (data_[pos_] == ']') {
                ++pos_;
                return true;
            }
            pdf_value item;
            if (!read(item, depth + 1))
                return false;
            out.items.push_back(std::move(item));
        }
    }
    if (!is_regular(static_cast<unsigned char>(c)))
        return false; // ")", ">", "]", "{" or "}" where a value should begin
    const std::size_t start = pos_;
    const std::string_view word = read_regular();
    if (is_number_text(word)) {
        int64_t generation = 0;
        // Just an unsigned whole number can open a reference, so "-1 0 R" reads as the number -1
        // and leaves "0" for the next read.
        if (is_whole_text(word) && reference_follows(generation)) {
            out.type = pdf_value::kind::reference;
            out.number = leading_int(word);
            out.generation = generation;
            return true;
        }
        out.type = pdf_value::kind::number;
        out.text.assign(word);
        return true;
    }
    if (word == "true" || word == "false") {
        out.type = pdf_value::kind::boolean;
        out.text.assign(word);
        return true;
    }
    // Nothing to set: `out` arrives freshly constructed, and its kind is null from the start.
    if (word == "null")
        return true;
    pos_ = start; // a keyword ("endobj", "stream", "R" ...) is no value
    return false;
}

// Trusts the given length only if "endstream" confirms it, and otherwise searches for the keyword.
// A negative length goes straight to the search, so a caller with no known length can pass -1.
// `end` is set on success alone.
bool stream_extent(std::string_view data, std::size_t start, int64_t length, std::size_t& end)
{
    constexpr std::string_view keyword = "endstream";
    if (start > data.size())
        return false;
    // Compares with the bytes left instead of adding length to start, as a huge length could
    // overflow the sum. The check above keeps the subtraction from wrapping.
    if (length >= 0 && static_cast<uint64_t>(length) <= data.size() - start) {
        std::size_t after = start + static_cast<std::size_t>(length);
        while (after < data.size() && is_pdf_space(static_cast<unsigned char>(data[after])))
            ++after;
        if (data.substr(after, keyword.size()) == keyword) {
            end = start + static_cast<std::size_t>(length);
            return true;
        }
    }
    const std::size_t found = data.find(keyword, start);
    if (found == std::string_view::npos)
        return false;
    std::size_t stop = found;
    // The line feed goes first and the carriage return second, so CR LF is removed as a pair, yet
    // no more than one line end goes: "ab\n\n" keeps its first line feed. The tests against
    // `start` keep an empty stream from ending before it begins.
    if (stop > start && data[stop - 1] == '\n')
        --stop;
    if (stop > start && data[stop - 1] == '\r')
        --stop;
    end = stop;
    return true;
}

// ---- the writer ------------------------------------------------------------

namespace {

void write_name(std::string& out, std::string_view name)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    out.push_back('/');
    for (const char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        // "#" itself is escaped, or read_name would take it and the next two bytes for an escape.
        // The name "A B" is written "/A#20B".
        if (c < 0x21 || c > 0x7e || c == '#' || is_pdf_delimiter(c)) {
            out.push_back('#');
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 15]);
        } else {
            out.push_back(ch);
        }
    }
}

void write_string(std::string& out, const pdf_value& v)
{
    if (v.hex) {
        static constexpr char digits[] = "0123456789ABCDEF";
        out.push_back('<');
        // Two digits for each byte make the count even, so read_hex_string never has to pad the
        // last one.
        for (const char ch : v.text) {
            const auto c = static_cast<unsigned char>(ch);
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 15]);
        }
        out.push_back('>');
        return;
    }
    out.push_back('(');
    for (const char c : v.text) {
        switch (c) {
        case '(': out += "\\("; break;
        case ')': out += "\\)"; break;
        case '\\': out += "\\\\"; break;
        // A raw carriage return would come back as a line feed, because read_literal_string folds
        // line ends; the escape keeps the byte.
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        default: out.push_back(c);
        }
    }
    out.push_back(')');
}

/// Whether a value written after `out` needs a blank in front of it: a
/// number, keyword or reference would join a regular character before it.
bool needs_separator(const std::string& out, const pdf_value& next)
{
    if (out.empty())
        return false;
    if (out.back() != '/' && !is_regular(static_cast<unsigned char>(out.back())))
        return false; // "/" alone ends an empty name, which a regular byte would lengthen
    // The other kinds start with "/", "(", "<" or "[", which end the token before them. So "/K"
    // and the name V become "/K/V", but "/K" and the number 5 need "/K 5".
    return next.type == pdf_value::kind::number || next.type == pdf_value::kind::boolean ||
           next.type == pdf_value::kind::null || next.type == pdf_value::kind::reference;
}

void write_into(std::string& out, const pdf_value& v)
{
    switch (v.type) {
    case pdf_value::kind::null: out += "null"; break;
    case pdf_value::kind::boolean: out += v.text; break;
    case pdf_value::kind::number: out += v.text; break;
    case pdf_value::kind::string: write_string(out, v); break;
    case pdf_value::kind::name: write_name(out, v.text); break;
    case pdf_value::kind::reference:
        out += std::to_string(v.number) + " " + std::to_string(v.generation) + " R";
        break;
    case pdf_value::kind::array:
        out.push_back('[');
        for (const pdf_value& item : v.items) {
            if (needs_separator(out, item))
                out.push_back(' ');
            write_into(out, item);
        }
        out.push_back(']');
        break;
    case pdf_value::kind::dictionary:
        out += "<<";
        for (const pdf_entry& e : v.entries) {
            write_name(out, e.key);
            if (needs_separator(out, e.value))
                out.push_back(' ');
            write_into(out, e.value);
        }
        out += ">>";
        break;
    }
}

} // namespace

std::string write_value(const pdf_value& value)
{
    std::string out;
    write_into(out, value);
    return out;
}

std::string pdf_number_text(double value, int decimals)
{
    // PDF has no notation for infinity or NaN.
    if (!std::isfinite(value))
        return "0";
    std::string out = fixed(value, decimals);
    // Zeros are trimmed only behind a point; without this test "100" written with no decimals
    // would shrink to "1". "612.0000" loses its zeros and then the bare point.
    if (out.find('.') != std::string::npos) {
        while (out.back() == '0')
            out.pop_back();
        if (out.back() == '.')
            out.pop_back();
    }
    // A small negative value such as -0.00001 rounds to zero but keeps its sign until here.
    if (out == "-0")
        out = "0";
    return out;
}

} // namespace pdf_reader
