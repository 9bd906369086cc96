/*
 * Finds and edits dictionary keys and stream data in the raw text of a PDF object, without
 * building a value tree. The key functions first make a masked copy with searchable, whose offsets
 * equal those of the original, then locate a key in the part before "stream" and cut or splice the
 * original text at these offsets. Edits return a new string and leave the input as it was, so a
 * caller chains them by passing on the result. The token searches work on the plain bytes instead
 * and serve to split an object into its parts.
 */
#include "pdfreader/raw_object.h"

#include "pdfreader/text_helpers.h"

namespace pdf_reader {

// A smaller set than is_pdf_delimiter with white space: tab, NUL, brackets and parentheses are not
// in it. It decides what find_token and find_token_back accept beside a match.
bool is_delimiter(unsigned char byte)
{
    return byte == '<' || byte == '/' || byte == '>' || byte == ' ' || byte == '\n' || byte == '\r';
}

namespace {

bool delimited_at(std::string_view data, std::string_view pattern, int64_t at)
{
    // A pattern that brings its own delimiter, such as "/Type", is accepted without a look at the
    // bytes on either side. The pattern must not be empty; both callers rule that out first.
    if (is_delimiter(static_cast<unsigned char>(pattern[0])))
        return true;
    const int64_t size = static_cast<int64_t>(data.size());
    const int64_t after = at + static_cast<int64_t>(pattern.size());
    const bool before_ok = at == 0 || is_delimiter(static_cast<unsigned char>(data[at - 1]));
    const bool after_ok = after >= size || is_delimiter(static_cast<unsigned char>(data[after]));
    return before_ok && after_ok;
}

int64_t forward_search(std::string_view data, std::string_view pattern, int64_t start, bool tokens)
{
    const int64_t size = static_cast<int64_t>(data.size());
    const int64_t n = static_cast<int64_t>(pattern.size());
    if (n == 0 || n > size)
        return -1;
    // The last offset where the whole pattern still fits; staying at or below it keeps the reads
    // here inside the data.
    const int64_t last = size - n;
    int64_t pos = start < 0 ? 0 : start;
    const char first = pattern[0];
    while (true) {
        if (pos >= last)
            return -1; // a pass never starts on (or past) the last possible offset
        while (data[pos] != first) {
            ++pos;
            if (pos > last)
                return -1;
        }
        if (data.compare(pos + 1, n - 1, pattern.substr(1)) == 0 && (!tokens || delimited_at(data, pattern, pos)))
            return pos;
        ++pos;
    }
}

} // namespace

int64_t find_token(std::string_view data, std::string_view pattern, int64_t start)
{
    return forward_search(data, pattern, start, true);
}

int64_t find_bytes_from(std::string_view data, std::string_view pattern, int64_t start)
{
    return forward_search(data, pattern, start, false);
}

int64_t find_token_back(std::string_view data, std::string_view pattern, int64_t start)
{
    const int64_t size = static_cast<int64_t>(data.size());
    const int64_t n = static_cast<int64_t>(pattern.size());
    if (n == 0 || n > size || start < 0)
        return -1;
    // `start` is where the last byte of a match may stand at the latest. Both 0 and a position
    // past the end mean "from the end", which is how object_body calls it.
    int64_t pos = start == 0 || start > size - 1 ? size - 1 : start;
    const char last_char = pattern[n - 1];
    while (true) {
        if (pos <= 0 || pos < n - 1)
            return -1;
        while (data[pos] != last_char) {
            --pos;
            if (pos == n || pos < n - 1)
                return -1;
        }
        // `pos` is on the last byte of the candidate and `m` on its first: with n = 6 and pos =
        // 18, m is 13.
        const int64_t m = pos - n + 1;
        if (data.compare(m, n - 1, pattern.substr(0, n - 1)) != 0) {
            --pos;
            continue;
        }
        bool hit;
        if (is_delimiter(static_cast<unsigned char>(pattern[0])))
            hit = true;
        else if (pos == size - 1)
            hit = m == 0 || is_delimiter(static_cast<unsigned char>(data[m - 1]));
        else
            hit = delimited_at(data, pattern, m);
        if (hit)
            return m;
        // A match refused for its neighbours is left behind whole; the search resumes just before
        // it.
        pos = m - 1;
    }
}

namespace {

// An object's text as the searches below see it: comments are blanks, and with
// `hide_strings` the bytes inside literal strings are "x" as well, so that a
// "%", "/", ">" or "stream" inside a comment or a string neither is found nor
// ends a value. Offsets stay those of the text itself.
std::string searchable(std::string_view text, bool hide_strings)
{
    // Bytes are overwritten in place and never added or removed; the callers rely on this when
    // they apply offsets found here to the original text.
    std::string out(text);
    const std::size_t n = out.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char c = out[i];
        if (c == '%') {
            for (; i < n && out[i] != '\r' && out[i] != '\n'; ++i)
                out[i] = ' ';
        } else if (c == '(') {
            int depth = 1;
            std::size_t j = i + 1;
            for (; j < n; ++j) {
                // A backslash takes the next byte with it, so "\)" does not end the string and
                // "\(" does not nest. The tests read `text`, since `out` may already hold "x" at
                // these places.
                if (text[j] == '\\') {
                    if (hide_strings) {
                        out[j] = 'x';
                        if (j + 1 < n)
                            out[j + 1] = 'x';
                    }
                    ++j;
                    continue;
                }
                if (text[j] == '(')
                    ++depth;
                else if (text[j] == ')' && --depth == 0)
                    break;
                if (hide_strings)
                    out[j] = 'x';
            }
            // Goes on behind the closing parenthesis, or ends the outer loop when the string is
            // never closed.
            i = j;
        } else if (c == '<' && i + 1 < n && out[i + 1] != '<') {
            while (i + 1 < n && out[i + 1] != '>')
                ++i; // a hex string holds no comment
        } else if (c == '<') {
            // Steps over the second "<", which would otherwise look like the start of a hex string
            // and hide comments up to the next ">".
            ++i; // "<<"
        }
    }
    return out;
}

// The length of the dictionary text: everything before the first "stream" in
// any case that stands outside comments and strings.
std::size_t dictionary_length(std::string_view masked)
{
    // Expects text masked with hide_strings, or the word inside a string such as "(stream)" would
    // end the dictionary early. Without the keyword the whole text counts.
    static constexpr std::string_view keyword = "stream";
    for (std::size_t i = 0; i + keyword.size() <= masked.size(); ++i) {
        if (equals_ci(masked.substr(i, keyword.size()), keyword))
            return i;
    }
    return masked.size();
}

// Offsets into the masked dictionary text, which are valid in the original object too because both
// begin at the same byte.
struct located_value {
    bool found = false;
    std::size_t key_end = 0;     // just past the located key text
    std::size_t value_begin = 0; // first byte of the value
    std::size_t value_end = 0;   // just past the value
};

located_value locate(std::string_view dict, std::string_view search)
{
    located_value out;
    const std::size_t hit = dict.find(search);
    if (hit == std::string_view::npos)
        return out;
    out.found = true;
    out.key_end = hit + search.size();
    std::size_t i = out.key_end;
    while (i < dict.size() && static_cast<unsigned char>(dict[i]) <= 32)
        ++i;
    out.value_begin = i;
    // The key is the last thing in the text: it counts as found, with an empty value.
    if (i >= dict.size()) {
        out.value_end = dict.size();
        return out;
    }
    const char open = dict[i];
    if (open == '<' || open == '[') {
        const char close = open == '<' ? '>' : ']';
        // Counts single brackets of the opening kind, so nested values stay whole: in "<</B 1>>"
        // the depth climbs to 2 and reaches 0 at the last ">". Brackets inside strings are already
        // masked.
        int64_t depth = 0;
        std::size_t j = i;
        for (; j < dict.size(); ++j) {
            if (dict[j] == open)
                ++depth;
            else if (dict[j] == close && --depth == 0)
                break;
        }
        out.value_end = j < dict.size() ? j + 1 : dict.size();
        return out;
    }
    // Starts one byte on so that a name value is not ended by its own "/". Other values run to the
    // next "/" or ">", which keeps "5 0 R" together and includes blanks behind it.
    std::size_t j = i + 1;
    while (j < dict.size() && dict[j] != '/' && dict[j] != '>')
        ++j;
    out.value_end = j;
    return out;
}

std::string key_search(std::string_view key)
{
    return "/" + std::string(key);
}

} // namespace

std::string get_dict_value(std::string_view object, std::string_view key)
{
    const std::string masked = searchable(object, true);
    const std::string_view dict = std::string_view(masked).substr(0, dictionary_length(masked));
    // The key "obj" is special: it is searched without "/" and so yields what follows the object
    // header, with line ends left to squeeze_spaces.
    const bool whole = equals_ci(key, "obj");
    const located_value v = locate(dict, whole ? std::string("obj") : key_search(key));
    if (!v.found)
        return {};
    // The value as written, its comments turned into blanks.
    std::string value = searchable(object.substr(v.value_begin, v.value_end - v.value_begin), false);
    if (!whole)
        for (char& c : value)
            if (c == '\r' || c == '\n')
                c = ' ';
    return squeeze_spaces(value);
}

std::string set_dict_value(std::string_view object, std::string_view key, std::string_view value)
{
    const std::string masked = searchable(object, true);
    const located_value v = locate(std::string_view(masked).substr(0, dictionary_length(masked)), key_search(key));
    if (!v.found)
        return add_dict_key(object, key, value);
    // The blanks between key and value are replaced along with the value, so `value` follows the
    // key directly and has to bring any separator it needs.
    std::string out(object.substr(0, v.key_end));
    out.append(value);
    out.append(object.substr(v.value_end));
    return out;
}

std::string remove_dict_key(std::string_view object, std::string_view key)
{
    const std::string search = key_search(key);
    const std::string masked = searchable(object, true);
    const located_value v = locate(std::string_view(masked).substr(0, dictionary_length(masked)), search);
    if (!v.found)
        return std::string(object);
    // key_end lies behind the key text, so taking off the length of the search text gives the
    // position of its "/".
    std::string out(object.substr(0, v.key_end - search.size()));
    out.append(object.substr(v.value_end));
    return out;
}

std::string add_dict_key(std::string_view object, std::string_view key, std::string_view value)
{
    // A key already present anywhere in the object's text, stream data included, leaves the object
    // unchanged, as does text without "<<". The new key goes in front of the existing ones.
    if (equals_ci(key, "obj") || object.find(key_search(key)) != std::string_view::npos)
        return std::string(object);
    const std::size_t open = object.find("<<");
    if (open == std::string_view::npos)
        return std::string(object);
    std::string out(object.substr(0, open + 2));
    out.append("/").append(key).append(" ").append(value);
    out.append(object.substr(open + 2));
    return out;
}

// The prefix ends before "stream" and the stream begins after the low bytes that follow it; the
// keyword and those bytes are in no part, so joining the parts needs them written again. Without
// the keyword `found` stays false and the parts empty.
split_object split_pdf_object(std::string_view object)
{
    split_object out;
    const int64_t keyword = find_token(object, "stream", 0);
    if (keyword < 0)
        return out;
    out.found = true;
    out.prefix.assign(object.substr(0, keyword));
    const int64_t size = static_cast<int64_t>(object.size());
    int64_t data_start = keyword + 6;
    while (data_start < size && static_cast<unsigned char>(object[data_start]) <= 13)
        ++data_start;
    if (data_start > size)
        data_start = size;
    const std::string length_text = get_dict_value(out.prefix, "Length");
    int64_t length;
    // A length given as a reference cannot be resolved from this text alone, so the data is
    // measured up to "endstream", less one byte for the line end: data from 100 and the keyword at
    // 151 give 50.
    if (length_text.find("0 R") != std::string::npos) {
        const int64_t end = find_bytes_from(object, "endstream", data_start);
        length = end < 0 ? size - data_start : end - data_start - 1;
    } else {
        length = leading_int(length_text);
    }
    // An "endstream" directly at the data start gives -1 above. This and the next clamp keep both
    // substr calls within the object.
    if (length < 0)
        length = 0;
    if (length > size - data_start)
        length = size - data_start;
    out.stream.assign(object.substr(data_start, length));
    out.suffix.assign(object.substr(data_start + length));
    return out;
}

// Returns what stands between the header and "endobj", trimmed at both ends: "7 0
// obj\n<<>>\nendobj" gives "<<>>". If either mark is missing, that side reaches to the edge of the
// text.
std::string object_body(std::string_view object)
{
    const int64_t size = static_cast<int64_t>(object.size());
    const int64_t header = find_token(object, "0 obj", 0);
    int64_t first = header < 0 ? 0 : header + 5;
    while (first < size && static_cast<unsigned char>(object[first]) <= 32)
        ++first;
    const int64_t end_keyword = find_token_back(object, "endobj", 0);
    int64_t last = (end_keyword < 0 ? size : end_keyword) - 1;
    while (last >= first && static_cast<unsigned char>(object[last]) <= 32)
        --last;
    // Just white space, or nothing, between the marks; without this the length below could be zero
    // or negative.
    if (last < first)
        return {};
    return std::string(object.substr(first, last - first + 1));
}

} // namespace pdf_reader
