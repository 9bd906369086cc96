// Cross-reference readers of the document: classic tables along /Prev, and
// cross-reference streams along /Prev with the object streams they name.
//
// Both walks remember the offsets they have read, so a /Prev that leads back
// to a section already read ends the chain; subsection counts never reach
// past the lines present; rows never past the decoded data or the /Index
// numbers; and the entry lists stay parallel whatever stops a walk.
#include <algorithm>
#include <unordered_set>

#include "pdfreader/document.h"
#include "pdfreader/pdf_syntax.h"
#include "pdfreader/raw_object.h"
#include "pdfreader/text_helpers.h"
#include "pdfreader/zlib_inflate.h"

namespace pdf_reader {

void pdf_reader_state::get_xrefs()
{
    cobjects.clear();
    std::unordered_set<int64_t> cobject_set;
    read_table_sections(cobject_set);
    if (!cobjects.empty())
        unpack_object_streams();
}

void pdf_reader_state::read_table_sections(std::unordered_set<int64_t>& cobject_set)
{
    clear_entries();
    const int64_t size = static_cast<int64_t>(mb.size());
    std::unordered_set<int64_t> visited;
    std::unordered_set<int64_t> hidden_read;
    cpos = xref_start;
    bool first_section = true;
    while (cpos >= 0 && cpos < size && visited.insert(cpos).second) {
        int64_t start_digits = cpos + 4;
        while (start_digits < size && !(mb[start_digits] >= '0' && mb[start_digits] <= '9'))
            ++start_digits;
        if (start_digits >= size)
            return;
        cpos = start_digits;
        const int64_t t = find_token(mb, "trailer", cpos);
        if (t < 0 || !charge(t - cpos))
            return;
        const std::string trailer = cut_trailer(t);
        std::string prev = get_dict_value(trailer, "Prev");
        // A hybrid file's cross-reference stream, for the objects its table leaves out.
        const std::string hidden_text = get_dict_value(trailer, "XRefStm");
        int64_t hidden = hidden_text.empty() ? -1 : leading_int(hidden_text);
        if (trailers_as_pdf) {
            // The whole dictionary, wherever its keys stand.
            pdf_parser parser(mb, static_cast<std::size_t>(t + 7));
            pdf_value dictionary;
            if (parser.read_value(dictionary) && dictionary.is_dictionary() &&
                charge(static_cast<int64_t>(parser.position()) - t)) {
                const pdf_value* p = dictionary.get("Prev");
                prev = p && p->is_number() ? p->text : std::string();
                const pdf_value* x = dictionary.get("XRefStm");
                hidden = x && x->is_number() ? leading_int(x->text) : -1;
            }
        }

        std::string table = mb.substr(cpos, t - cpos);
        std::replace(table.begin(), table.end(), '\n', '~');
        std::replace(table.begin(), table.end(), '\r', '~');
        table = squeeze_spaces(replace_all(table, "~~", "~"));
        std::vector<std::string_view> lines;
        for (std::size_t from = 0;;) {
            const std::size_t sep = table.find('~', from);
            lines.push_back(std::string_view(table).substr(from, sep == std::string::npos ? sep : sep - from));
            if (sep == std::string::npos)
                break;
            from = sep + 1;
        }

        const int64_t line_count = static_cast<int64_t>(lines.size());
        for (int64_t i = 0; i < line_count - 1;) {
            int64_t start = leading_int(field(lines[i], 1));
            if (prev.empty() && i == 0 && equals_ci(field(lines[1], 2), "65535") && equals_ci(field(lines[1], 3), "f"))
                start = 0;
            // A count larger than the lines that follow stops at the last line.
            const int64_t object_count = std::clamp<int64_t>(leading_int(field(lines[i], 2)), 0, line_count - 1 - i);
            for (int64_t k = 0; k < object_count; ++k) {
                ++i;
                const std::string_view entry = lines[i];
                const std::string_view kind = field(entry, 3);
                if (index_of(start) < 0 && (equals_ci(kind, "n") || start == 0)) {
                    if (!add_entry(start, std::string(kind), start == 0 ? 0 : leading_int(field(entry, 1)),
                                   leading_int(field(entry, 2))))
                        return;
                }
                start = add_sat(start, 1);
            }
            ++i;
        }
        if (hidden >= 0 && hidden < size && hidden_read.insert(hidden).second) {
            const int64_t e = find_token(mb, "endobj", hidden);
            if (e > hidden && charge(e - hidden)) {
                const std::string_view object = std::string_view(mb).substr(hidden, e - hidden);
                bool full = false;
                if (equals_ci(get_dict_value(object, "Type"), "/Xref"))
                    xref_stream_rows(object, true, cobject_set, full);
                if (full)
                    return;
            }
        }
        if (first_section) {
            trailer_object = trailer;
            first_section = false;
        }
        if (prev.empty())
            return;
        cpos = leading_int(prev);
    }
}

namespace {

// The stream data of an object text: after "stream" and its line end, up to
// the byte before "endstream"; false when either keyword is missing.
bool stream_data(std::string_view object, bool plain_end_search, std::string_view& data)
{
    const int64_t size = static_cast<int64_t>(object.size());
    int64_t s = find_token(object, "stream", 0);
    if (s < 0)
        return false;
    while (s < size && object[s] != '\r' && object[s] != '\n')
        ++s;
    while (s < size && (object[s] == '\r' || object[s] == '\n'))
        ++s;
    int64_t es = plain_end_search ? -1 : find_token(object, "endstream", s);
    if (es < 0)
        es = find_bytes_from(object, "endstream", s); // "endstream" glued to the data
    if (es < 0)
        return false;
    data = object.substr(s, std::max<int64_t>(0, es - s - 1));
    return true;
}

// The data of a stream without a filter, which may be stored as they stand
// and then hold "endobj" or "endstream" in a string: with a direct /Length
// after which "endstream" follows, they are those bytes. False for any other
// stream, which is then cut at the keywords.
bool stored_stream(std::string_view file, int64_t at, std::string& dict, std::string_view& raw)
{
    const int64_t size = static_cast<int64_t>(file.size());
    const int64_t keyword = find_token(file, "stream", at);
    if (keyword < 0)
        return false;
    const std::string_view head = file.substr(at, keyword - at);
    const std::string length = get_dict_value(head, "Length");
    if (!get_dict_value(head, "Filter").empty() || length.empty() || length.find('R') != std::string::npos)
        return false;
    int64_t start = keyword + 6;
    if (start < size && file[start] == '\r')
        ++start;
    if (start < size && file[start] == '\n')
        ++start;
    const int64_t count = leading_int(length);
    std::size_t end = 0;
    if (count < 0 || !stream_extent(file, static_cast<std::size_t>(start), count, end) ||
        end != static_cast<std::size_t>(start + count))
        return false;
    dict = remove_chars(head, "\n");
    raw = file.substr(start, count);
    return true;
}

uint64_t big_endian(const unsigned char* bytes, int64_t count)
{
    uint64_t value = 0;
    for (int64_t k = 0; k < count; ++k)
        value = (value << 8) | bytes[k];
    return value;
}

} // namespace

bool pdf_reader_state::get_xref_stream()
{
    clear_entries();
    cobjects.clear();
    std::unordered_set<int64_t> cobject_set;
    const int64_t size = static_cast<int64_t>(mb.size());
    std::unordered_set<int64_t> visited;
    cpos = xref_start;
    bool first_stream = true;
    bool entries_full = false;
    while (!entries_full && visited.insert(cpos).second) {
        const int64_t e = cpos >= 0 && cpos < size ? find_token(mb, "endobj", cpos) : -1;
        if (e < 0 || e <= cpos) { // also a Prev before the start or past the end of the file
            messages_.push_back(text::not_standard);
            return false;
        }
        charge(e - cpos);
        const std::string_view object = std::string_view(mb).substr(cpos, e - cpos);
        if (!equals_ci(get_dict_value(object, "Type"), "/Xref")) {
            messages_.push_back(text::not_standard);
            return false;
        }
        if (!get_dict_value(object, "Encrypt").empty()) {
            messages_.push_back(text::encrypted_refused);
            return false;
        }
        if (first_stream)
            trailer_object.assign(object);
        first_stream = false;
        const std::string prev = get_dict_value(object, "Prev");
        if (!xref_stream_rows(object, false, cobject_set, entries_full)) {
            messages_.push_back(text::not_standard);
            return false;
        }
        if (prev.empty())
            break;
        cpos = leading_int(prev);
    }
    unpack_object_streams();
    return true;
}

std::string pdf_reader_state::stream_bytes(std::string_view dictionary, std::string_view raw)
{
    // Stream data are read as zlib data, whatever filter the stream names; data
    // stored without a filter that are no whole zlib stream are taken as they stand.
    if (get_dict_value(dictionary, "Filter").empty() &&
        inflate_check(raw, static_cast<std::size_t>(std::max<int64_t>(limits_.max_stream_output, 0))).how ==
            inflated::end::damaged) {
        charge(static_cast<int64_t>(raw.size()));
        return std::string(raw);
    }
    return inflate_counted(raw);
}

bool pdf_reader_state::xref_stream_rows(std::string_view object, bool hidden, std::unordered_set<int64_t>& cobject_set,
                                bool& entries_full)
{
    const bool predictor = !get_dict_value(object, "DecodeParms").empty();
    const std::string w_text = squeeze_spaces(remove_chars(get_dict_value(object, "W"), "[]"));
    const std::string index_text = squeeze_spaces(remove_chars(get_dict_value(object, "Index"), "[]"));

    // Field widths: the type field may be absent (type 1) and no field is
    // wider than 8 bytes, so a row is never empty and every value fits.
    const int64_t w1 = leading_int(field(w_text, 1));
    const int64_t w2 = leading_int(field(w_text, 2));
    const int64_t w3 = leading_int(field(w_text, 3));
    if (w1 < 0 || w2 < 0 || w3 < 0 || w1 > 8 || w2 > 8 || w3 > 8 || w1 + w2 + w3 == 0)
        return false;
    const int64_t fields_length = w1 + w2 + w3;
    const int64_t row_length = fields_length + (predictor ? 1 : 0);

    // The /Index ranges, walked lazily so that a huge count costs nothing.
    std::vector<std::pair<int64_t, int64_t>> ranges;
    const auto index_fields = split_blanks(index_text);
    for (std::size_t a = 0; a + 1 < index_fields.size(); a += 2)
        ranges.emplace_back(leading_int(index_fields[a]), std::max<int64_t>(0, leading_int(index_fields[a + 1])));
    const bool has_index = !index_fields.empty();
    std::size_t range = 0;
    int64_t within = 0;

    std::string_view raw;
    if (!stream_data(object, false, raw))
        return false;
    const std::string decoded = stream_bytes(object.substr(0, raw.data() - object.data()), raw);
    const auto* bytes = reinterpret_cast<const unsigned char*>(decoded.data());
    const int64_t decoded_size = static_cast<int64_t>(decoded.size());
    std::vector<unsigned char> previous(static_cast<std::size_t>(fields_length), 0);
    std::vector<unsigned char> row(static_cast<std::size_t>(fields_length), 0);

    int64_t l = 0;
    for (int64_t r = 0; r + row_length <= decoded_size; r += row_length, ++l) {
        if (predictor && bytes[r] != 2) {
            messages_.push_back("Error in Row " + std::to_string(l + 1));
            break;
        }
        int64_t number;
        if (has_index) {
            while (range < ranges.size() && within >= ranges[range].second) {
                ++range;
                within = 0;
            }
            if (range >= ranges.size())
                break; // more rows than /Index numbers
            number = add_sat(ranges[range].first, within++);
        } else {
            number = l;
        }
        const unsigned char* fields = bytes + r + (predictor ? 1 : 0);
        for (int64_t k = 0; k < fields_length; ++k) {
            row[k] = predictor ? static_cast<unsigned char>(fields[k] + previous[k]) : fields[k];
            previous[k] = row[k];
        }
        const uint64_t type = w1 == 0 ? 1 : big_endian(row.data(), w1);
        // The stream a hybrid file's table names adds only the objects in use
        // that the table of its section and the newer sections leave out.
        if (hidden && (type == 0 || type > 2 || index_of(number) >= 0))
            continue;
        if (index_of(number) >= 0)
            number = 0;
        const uint64_t value = big_endian(row.data() + w1, w2);
        const int64_t loc = value > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(value);
        const char* kind = type == 1 ? "n" : type == 2 ? "c" : "f";
        if (!add_entry(number, kind, loc, 0)) {
            entries_full = true;
            break;
        }
        if (type == 2 && cobject_set.insert(loc).second)
            cobjects.push_back(loc);
    }
    return true;
}

void pdf_reader_state::unpack_object_streams()
{
    // A stream that cannot be found or cut is skipped: its objects are then
    // reported as not found when asked for.
    const int64_t size = static_cast<int64_t>(mb.size());
    cob_nos.clear();
    cob_obj.clear();
    cob_first_index_.clear();
    int64_t cob_total = 0;
    for (const int64_t c : cobjects) {
        const int64_t index = index_of(c);
        if (index < 0 || (object_free[index].empty() ? 'n' : object_free[index].back() | 0x20) != 'n')
            continue;
        cpos = object_loc[index];
        if (cpos < 0 || cpos >= size)
            continue;
        std::string dict;
        std::string_view raw;
        if (!stored_stream(mb, cpos, dict, raw)) {
            const int64_t e = find_token(mb, "endobj", cpos);
            if (e < 0 || !charge(e - cpos))
                continue;
            const std::string_view object = std::string_view(mb).substr(cpos, e - cpos);
            if (!stream_data(object, true, raw))
                continue;
            dict = remove_chars(object.substr(0, std::min<std::size_t>(object.size(), raw.data() - object.data())),
                                "\n");
        }
        const int64_t first = std::clamp<int64_t>(leading_int(get_dict_value(dict, "First")), 0, INT64_MAX);
        int64_t count = std::max<int64_t>(0, leading_int(get_dict_value(dict, "N")));
        const std::string decoded = stream_bytes(dict, raw);
        const int64_t decoded_size = static_cast<int64_t>(decoded.size());
        std::string header = decoded.substr(0, static_cast<std::size_t>(std::min(first, decoded_size)));
        std::replace(header.begin(), header.end(), '\n', ' ');
        std::replace(header.begin(), header.end(), '\r', ' ');
        header = squeeze_spaces(header);
        const auto fields = split_blanks(header);
        count = std::min<int64_t>(count, static_cast<int64_t>(fields.size() / 2));
        for (int64_t k = 1; k <= count; ++k) {
            if (cob_total >= limits_.max_entries) {
                if (!entries_reported_)
                    messages_.push_back(text::too_many_entries);
                entries_reported_ = true;
                break;
            }
            const int64_t num = leading_int(fields[2 * k - 2]);
            const int64_t begin = std::clamp<int64_t>(add_sat(leading_int(fields[2 * k - 1]), first), 0, decoded_size);
            int64_t end = k < count ? add_sat(leading_int(fields[2 * k + 1]), first) : decoded_size;
            end = std::clamp<int64_t>(end, begin, decoded_size);
            cob_first_index_.emplace(num, cob_nos.size());
            cob_nos.push_back(num);
            cob_obj.push_back(std::to_string(num) + " 0 obj\r" + decoded.substr(begin, end - begin) + "\rendobj");
            ++cob_total;
        }
    }
}

} // namespace pdf_reader
