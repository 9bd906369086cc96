/*
 * Turns object numbers into parsed objects with the cross-reference data the document already
 * holds. A lookup goes from the cache to the table entry, which leads either to the file's bytes
 * or to text taken from an object stream, and both ways end in the same parsing step. That step
 * may ask for another object when a stream's /Length is a reference, so lookups can nest, and the
 * set of numbers being read keeps them from going round. The trailer and the header version are
 * read straight from the file's bytes and are not cached.
 */
#include "pdfreader/object_reader.h"

#include "pdfreader/raw_object.h"
#include "pdfreader/text_helpers.h"

namespace pdf_reader {

const pdf_object* object_reader::get(int64_t number)
{
    if (number <= 0)
        return nullptr;
    // A failed read is kept as an empty entry, so a missing object is neither searched for nor
    // told a second time.
    if (const auto known = cache_.find(number); known != cache_.end())
        return known->second ? &*known->second : nullptr;
    if (!reading_.insert(number).second)
        return nullptr; // asked for while it is being read (a /Length naming its own stream)
    pdf_object object;
    const bool found = read(number, object);
    reading_.erase(number);
    // An object the file does not hold where its table says is told (the work budget
    // spent has its own message).
    if (!found && !doc_.out_of_work()) {
        const int64_t index = doc_.index_of(number);
        const bool is_free = index >= 0 && index < static_cast<int64_t>(doc_.object_free.size()) &&
                             !doc_.object_free[static_cast<std::size_t>(index)].empty() &&
                             (doc_.object_free[static_cast<std::size_t>(index)].back() | 0x20) == 'f';
        doc_.note_object_problem(number, is_free);
    }
    // The slot is taken after the read, which may have added entries of its own. Elements of an
    // unordered_map do not move when it grows, so pointers handed out earlier stay valid.
    auto& slot = cache_[number];
    if (found)
        slot = std::move(object);
    return slot ? &*slot : nullptr;
}

const pdf_value& object_reader::resolve(const pdf_value& value)
{
    if (!value.is_reference())
        return value;
    const pdf_object* object = get(value.number);
    return object ? object->value : null_;
}

const pdf_value& object_reader::value_of(const pdf_value& dictionary, std::string_view key)
{
    const pdf_value* v = dictionary.get(key);
    return v ? resolve(*v) : null_;
}

bool object_reader::read(int64_t number, pdf_object& out)
{
    const int64_t index = doc_.index_of(number);
    if (index < 0 || index >= static_cast<int64_t>(doc_.object_loc.size()))
        return false;
    const std::string& kind = doc_.object_free[static_cast<std::size_t>(index)];
    // An entry without a kind counts as in use. OR with 0x20 makes the letter lower case, so 'F'
    // and 'f' are the same.
    const char last = kind.empty() ? 'n' : static_cast<char>(kind.back() | 0x20);
    if (last == 'f')
        return false;
    if (last == 'c') {
        const int64_t cob = doc_.cob_index_of(number);
        if (cob < 0)
            return false;
        const std::string& text = doc_.cob_obj[static_cast<std::size_t>(cob)];
        if (!doc_.charge(static_cast<int64_t>(text.size())))
            return false;
        if (!read_at(text, 0, number, out))
            return false;
        out.is_stream = false; // an object stream holds no streams
        out.stream.clear();
        return true;
    }
    const int64_t location = doc_.object_loc[static_cast<std::size_t>(index)];
    if (location < 0 || location >= static_cast<int64_t>(doc_.mb.size()))
        return false;
    return read_at(doc_.mb, static_cast<std::size_t>(location), number, out);
}

bool object_reader::read_at(std::string_view data, std::size_t position, int64_t number, pdf_object& out,
                            std::size_t* after)
{
    pdf_parser parser(data, position);
    int64_t found_number = 0, generation = 0;
    // The number found at the position must be the one asked for; a table entry that leads to
    // another object counts as not found.
    if (!parser.read_object_header(found_number, generation) || found_number != number)
        return false;
    if (!parser.read_value(out.value))
        return false;
    const bool charged = doc_.charge(static_cast<int64_t>(parser.position() - position));
    if (!charged)
        return false;
    if (parser.peek_keyword() != "stream" || !out.value.is_dictionary()) {
        if (after)
            *after = parser.position();
        return true;
    }
    parser.take_keyword();
    std::size_t start = parser.position();
    if (start < data.size() && data[start] == '\r')
        ++start;
    if (start < data.size() && data[start] == '\n')
        ++start;
    // -1 stands for an unknown length: no /Length, one that is not a whole number, or a reference
    // that leads back to this stream and so resolves to null.
    int64_t length = -1;
    if (const pdf_value* l = out.value.get("Length")) {
        const pdf_value& resolved = resolve(*l);
        if (resolved.is_number() && resolved.text.find('.') == std::string::npos)
            length = leading_int(resolved.text);
    }
    std::size_t end = 0;
    if (!stream_extent(data, start, length, end))
        return false;
    if (!doc_.charge(static_cast<int64_t>(end - start)))
        return false;
    out.is_stream = true;
    out.stream.assign(data.substr(start, end - start));
    if (after)
        *after = end;
    return true;
}

// 0 can stand for failure because a successful read ends after an "endobj" and so is greater than
// 0.
std::size_t object_reader::stored_end(std::size_t position, int64_t number)
{
    pdf_object object;
    std::size_t after = 0;
    if (!read_at(doc_.mb, position, number, object, &after))
        return 0;
    pdf_parser parser(doc_.mb, after);
    if (object.is_stream) {
        if (parser.peek_keyword() != "endstream")
            return 0;
        parser.take_keyword();
    }
    if (parser.peek_keyword() != "endobj")
        return 0;
    parser.take_keyword();
    return parser.position();
}

pdf_value object_reader::trailer()
{
    const std::string& mb = doc_.mb;
    const int64_t start = doc_.xref_start;
    if (start < 0 || start >= static_cast<int64_t>(mb.size()))
        return {};
    pdf_value out;
    if (mb.compare(static_cast<std::size_t>(start), 4, "xref") == 0) {
        const int64_t keyword = find_token(mb, "trailer", start + 4);
        if (keyword < 0)
            return {};
        pdf_parser parser(mb, static_cast<std::size_t>(keyword + 7));
        if (!parser.read_value(out) || !out.is_dictionary())
            return {};
        return out;
    }
    // A cross-reference stream is an ordinary object at this offset. Only its dictionary is parsed
    // here, and its number is not compared with anything.
    pdf_parser parser(mb, static_cast<std::size_t>(start));
    int64_t number = 0, generation = 0;
    if (!parser.read_object_header(number, generation) || !parser.read_value(out) || !out.is_dictionary())
        return {};
    return out;
}

std::string object_reader::header_version() const
{
    const std::string& mb = doc_.mb;
    // "%PDF-1.7" gives "1.7". The mark must be at the very first byte, and versions 1.0 to 2.9
    // pass.
    if (mb.size() >= 8 && mb.compare(0, 5, "%PDF-") == 0 && mb[5] >= '1' && mb[5] <= '2' && mb[6] == '.' &&
        mb[7] >= '0' && mb[7] <= '9')
        return mb.substr(5, 3);
    return "1.4";
}

} // namespace pdf_reader
