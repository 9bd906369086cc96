#include "engine/page_stream.h"

#include "engine/zlib_codec.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <random>
#include <system_error>
#include <utility>

namespace engine::detail {

namespace {

// Objects an object stream holds at most (the document writer's own figure).
constexpr std::size_t objects_per_stream = 100;
// Larger writes than stdio's default block: fewer system calls.
constexpr std::size_t buffer_size = 256 * 1024;

// The file's own streams (its object streams and cross-reference table) take zlib's best
// compression: they are a few dozen, a tenth smaller so, for a few milliseconds.
constexpr int own_streams_level = 9;
// Except a large cross-reference table: its rows differ little from one another, and zlib's
// best level searches ever longer for matches among them as its window fills (some 30 ms
// for the 64 KiB of 10,000 objects, 55 ms for 18,000, against 3 and 5 ms at the default
// level, for a table a tenth smaller). A table up to this size keeps the best level.
constexpr std::size_t best_level_table_bytes = 16 * 1024;

std::string flate(std::string_view bytes, int level = Z_DEFAULT_COMPRESSION)
{
    zlib_codec::result packed = zlib_codec::compress(bytes, level);
    if (!packed.ok)
        throw std::runtime_error("compressing a stream: " + packed.error);
    return std::move(packed.data);
}

bool is_delimiter_or_odd(unsigned char c)
{
    if (c < 33 || c > 126)
        return true;
    switch (c) {
    case '(': case ')': case '<': case '>': case '[': case ']': case '{': case '}': case '/': case '%': case '#':
        return true;
    default: return false;
    }
}

// The blank PDF needs between two tokens only where neither is a delimiter: before a
// number, a reference or a keyword that follows a name, number or keyword ("/N 36", "1 0 R
// 2 0 R"); none after "<<", "]" or a name that a name, array or dictionary follows
// ("<</Type/Page/MediaBox[0 0 595 842]>>"). What is written is the shortest that reads the same.
void gap(std::string& out)
{
    // A name of no letters ("/") ends in its slash and still needs the blank.
    if (!out.empty() && (!is_delimiter_or_odd(static_cast<unsigned char>(out.back())) || out.back() == '/'))
        out += ' ';
}

void put_number(std::string& out, long long n)
{
    // Every object's number, offset and length passes here: no stdio formatting for them.
    char text[24];
    const char* end = std::to_chars(text, text + sizeof text, n).ptr;
    out.append(text, static_cast<std::size_t>(end - text));
}

void put_reference(std::string& out, int number)
{
    put_number(out, number);
    out += " 0 R";
}

} // namespace

page_stream::page_stream(std::filesystem::path file) : file_(std::move(file)), out_file_(file_)
{
    // Without a name until it is complete where the file system allows, so a run killed
    // midway leaves nothing behind; else under a temporary name beside it.
    if (!out_file_.open() || !(out_ = out_file_.stream()))
        refused(out_file_.error() ? out_file_.error().value() : EIO);
    buffer_ = std::make_unique<char[]>(buffer_size);
    std::setvbuf(out_, buffer_.get(), _IOFBF, buffer_size);
    write("%PDF-1.6\n%\xbf\xf7\xa2\xfe\n");
    tree_ = new_number();
}

page_stream::~page_stream()
{
    if (!finished_)
        abandon();
}

void page_stream::abandon()
{
    out_ = nullptr;
    if (!finished_)
        out_file_.discard();
}

void page_stream::refused(int code) const
{
    throw std::system_error(code, std::generic_category(), file_.string());
}

void page_stream::write(std::string_view bytes)
{
    if (!error_ && out_ && !bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out_) != bytes.size())
        error_ = errno ? errno : EIO;
    offset_ += bytes.size();
}

int page_stream::new_number()
{
    // While pages come, the document's objects take the numbers of the contents' block
    // from its top, the contents from its bottom: none is left unused between them.
    if (contents_next_ < contents_end_)
        return --contents_end_;
    if (!spare_.empty()) {
        const int number = spare_.front();
        spare_.pop_front();
        return number;
    }
    xref_.emplace_back();
    return static_cast<int>(xref_.size());
}

int page_stream::new_content_number()
{
    if (contents_next_ == contents_end_) {
        // Blocks of 4, 8, 16 ... 100: a short document leaves few numbers unused.
        const int size = contents_block_ = std::min(2 * std::max(contents_block_, 2), static_cast<int>(objects_per_stream));
        contents_next_ = static_cast<int>(xref_.size()) + 1;
        contents_end_ = contents_next_ + size;
        xref_.resize(xref_.size() + static_cast<std::size_t>(size)); // free until given
    }
    return contents_next_++;
}

int page_stream::number_table::find(QPDFObjGen object) const
{
    const auto id = static_cast<std::size_t>(object.getObj());
    if (object.getGen() == 0 && id < flat_.size() && flat_[id] != 0)
        return flat_[id];
    if (others_.empty())
        return 0;
    const auto known = others_.find(object);
    return known == others_.end() ? 0 : known->second;
}

void page_stream::number_table::set(QPDFObjGen object, int number)
{
    const auto id = static_cast<std::size_t>(object.getObj());
    // The table grows only as far as the numbers set fill it well.
    if (object.getGen() == 0 && object.getObj() > 0 && id < 2 * flat_set_ + 4096) {
        if (id >= flat_.size())
            flat_.resize(std::max(id + 1, flat_.size() + flat_.size() / 2), 0);
        flat_set_ += flat_[id] == 0;
        flat_[id] = number;
        others_.erase(object);
        return;
    }
    others_[object] = number;
}

int page_stream::number_of(QPDFObjectHandle indirect)
{
    if (auto pending = pending_pages_.find(indirect.getObjGen()); pending != pending_pages_.end())
        return number_pending(pending->second);
    if (const int known = numbers_.find(indirect.getObjGen()))
        return known;
    const int number = new_number();
    numbers_.set(indirect.getObjGen(), number);
    queued_.emplace_back(indirect, number);
    // What a stream's dictionary refers to (a placed page's box and resources) is numbered
    // with it: the numbers given at the end are the longest, and every form would write
    // them out in its dictionary, which no object stream compresses.
    if (indirect.isStream())
        for (auto& [key, value] : indirect.getDict().ditems())
            if (value.isIndirect() && !value.isNull())
                number_of(value);
    return number;
}

int page_stream::number_pending(std::size_t at)
{
    batched& entry = batch_[at];
    if (entry.number == 0) {
        entry.number = new_number();
        kids_[entry.kid] = entry.number;
        if (entry.page.isIndirect()) {
            numbers_.set(entry.page, entry.number);
            pending_pages_.erase(entry.page);
        }
    }
    return entry.number;
}

void page_stream::unparse_name(std::string& out, const std::string& name)
{
    // qpdf holds a name decoded ("/#Sqt1" for the name "#Sqt1"): everything a name may not
    // hold as it stands is written as its #xx escape, "#" included.
    static constexpr char hex[] = "0123456789abcdef";
    out += '/';
    for (std::size_t i = 1; i < name.size(); ++i) {
        // qpdf's reader keeps a "#" of the input that starts no two-digit escape ("/F#1")
        // as a NUL, which no name may hold: it is the "#" it stands for.
        const auto c = name[i] == '\0' ? static_cast<unsigned char>('#') : static_cast<unsigned char>(name[i]);
        if (is_delimiter_or_odd(c)) {
            out += '#';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
}

void page_stream::unparse(std::string& out, QPDFObjectHandle obj)
{
    if (obj.isIndirect()) {
        const int number = number_of(obj);
        gap(out);
        put_reference(out, number);
        return;
    }
    switch (obj.getTypeCode()) {
    case ::ot_boolean:
        gap(out);
        out += obj.getBoolValue() ? "true" : "false";
        break;
    case ::ot_integer:
        gap(out);
        put_number(out, obj.getIntValue());
        break;
    case ::ot_real:
        gap(out);
        out += obj.getRealValue();
        break;
    case ::ot_string: out += obj.unparse(); break; // (...) or <...>
    case ::ot_name: unparse_name(out, obj.getName()); break;
    case ::ot_array:
        // The items taken at once: qpdf's item walk looks each one up twice (a page's
        // media box cost more so than the rest of its dictionary).
        out += '[';
        for (const QPDFObjectHandle& item : obj.getArrayAsVector())
            unparse(out, item);
        out += ']';
        break;
    case ::ot_dictionary:
        out += "<<";
        unparse_dictionary(out, obj);
        out += ">>";
        break;
    default:
        gap(out);
        out += "null";
        break;
    }
}

void page_stream::unparse_dictionary(std::string& out, QPDFObjectHandle dict, std::string_view skip)
{
    // `skip` lists keys left out, each followed by a blank: "/Length /Filter ".
    // The items with nulls among them (qpdf's walk by keys leaves those out).
    for (auto& [key, value] : dict.getDictAsMap()) {
        // A key with a null value is no key; a page written already is a null in the
        // document, but what refers to it (an annotation's /P) refers to the page.
        if (value.isNull() &&
            !(value.isIndirect() && (numbers_.find(value.getObjGen()) != 0 || pending_pages_.count(value.getObjGen()))))
            continue;
        if (!skip.empty()) {
            const std::size_t at = skip.find(key);
            if (at != std::string_view::npos && (at == 0 || skip[at - 1] == ' ') && at + key.size() < skip.size() &&
                skip[at + key.size()] == ' ')
                continue;
        }
        unparse_name(out, key);
        unparse(out, value);
    }
}

int page_stream::add_page(QPDFObjectHandle page)
{
    // What the page refers to is numbered first, its content next; the page itself gets its
    // number when its object stream is written, next to the other pages in it, so that the
    // cross-reference table lists the pages of each object stream together: a table whose
    // rows alternate in kind compresses to twice the size.
    std::string entries;
    unparse_dictionary(entries, page, "/Contents /Parent ");
    const int content = new_content_number();
    std::string lead = "/Contents ";
    put_reference(lead, content);
    put_page(page, lead, entries);
    return content;
}

void page_stream::add_copied_page(QPDFObjectHandle page)
{
    std::string entries;
    unparse_dictionary(entries, page, "/Parent ");
    put_page(page, {}, entries);
}

void page_stream::add_page_at_end(QPDFObjectHandle page)
{
    kids_.push_back(number_of(page));
}

void page_stream::put_page(QPDFObjectHandle page, std::string_view lead, std::string_view entries)
{
    int number = 0;
    if (page.isIndirect())
        if (const int known = numbers_.find(page.getObjGen())) {
            // Referred to before it came: it is written here, not with the document's objects.
            number = known;
            std::erase_if(queued_, [number](const auto& q) { return q.second == number; });
        }
    kids_.push_back(number);
    std::string text = "<<";
    text += lead;
    text += "/Parent ";
    put_reference(text, tree_);
    text += entries;
    text += ">>";
    if (number == 0 && page.isIndirect())
        pending_pages_[page.getObjGen()] = batch_.size();
    batch_.push_back({number, std::move(text), kids_.size() - 1, number == 0 ? page.getObjGen() : QPDFObjGen()});
    if (batch_.size() >= objects_per_stream)
        flush_object_stream();
}

void page_stream::write_content(int number, std::string_view flate_data)
{
    put_stream(number, "/Filter/FlateDecode", flate_data);
}

void page_stream::put_object(int number, std::string text)
{
    batch_.push_back({number, std::move(text), 0, QPDFObjGen()});
    if (batch_.size() >= objects_per_stream)
        flush_object_stream();
}

void page_stream::put_stream(int number, std::string_view dict_text, std::string_view data)
{
    xref_entry& entry = xref_[static_cast<std::size_t>(number - 1)];
    entry.type = 1;
    entry.field = offset_;
    scratch_.clear();
    put_number(scratch_, number);
    scratch_ += " 0 obj\n<<";
    scratch_ += dict_text;
    scratch_ += "/Length ";
    put_number(scratch_, static_cast<long long>(data.size()));
    scratch_ += ">>\nstream\n";
    write(scratch_);
    write(data);
    write("endstream\nendobj\n");
}

void page_stream::flush_object_stream()
{
    if (batch_.empty())
        return;
    for (std::size_t i = 0; i < batch_.size(); ++i)
        number_pending(i);
    const int number = new_number();
    // The offsets first (they follow from the objects' sizes), then each object's text,
    // let go as soon as it is copied: a page tree of a million kids is held twice at most.
    std::string offsets;
    std::size_t body_size = 0;
    for (std::size_t i = 0; i < batch_.size(); ++i) {
        const int object = batch_[i].number;
        put_number(offsets, object);
        offsets += ' ';
        put_number(offsets, static_cast<long long>(body_size));
        offsets += ' ';
        body_size += batch_[i].text.size() + 1;
        xref_entry& entry = xref_[static_cast<std::size_t>(object - 1)];
        entry.type = 2;
        entry.field = static_cast<std::uint64_t>(number);
        entry.index = static_cast<std::uint16_t>(i);
    }
    std::string data;
    data.reserve(offsets.size() + body_size);
    data += offsets;
    for (batched& b : batch_) {
        data += b.text;
        data += '\n';
        std::string().swap(b.text);
    }
    std::string dict = "/Type/ObjStm/N ";
    put_number(dict, static_cast<long long>(batch_.size()));
    dict += "/First ";
    put_number(dict, static_cast<long long>(offsets.size()));
    dict += "/Filter/FlateDecode";
    batch_.clear();
    pending_pages_.clear();
    if (compress_elsewhere_) {
        compress_elsewhere_(number, std::move(dict), std::move(data));
        return;
    }
    put_stream(number, dict, flate(data, own_streams_level));
}

int page_stream::own_level()
{
    return own_streams_level;
}

void page_stream::write_document_object(QPDFObjectHandle obj, int number)
{
    std::string text;
    if (obj.isStream()) {
        QPDFObjectHandle dict = obj.getDict();
        const auto raw = obj.getRawStreamData();
        const std::string_view data(reinterpret_cast<const char*>(raw->getBuffer()), raw->getSize());
        // As the document writer has it: a stream without a filter is compressed, unless it
        // is metadata, which is left readable, or is to be written as it is (one that holds
        // nothing).
        const bool compress = obj.getFilterOnWrite() && dict.getKey("/Filter").isNull() &&
                              !dict.getKey("/Type").isNameAndEquals("/Metadata");
        if (compress) {
            text = "/Filter/FlateDecode";
            unparse_dictionary(text, dict, "/Length /Filter /DecodeParms ");
            put_stream(number, text, flate(data));
        } else {
            unparse_dictionary(text, dict, "/Length ");
            put_stream(number, text, data);
        }
        return;
    }
    switch (obj.getTypeCode()) {
    case ::ot_dictionary:
        text = "<<";
        unparse_dictionary(text, obj);
        text += ">>";
        break;
    case ::ot_array:
        text = '[';
        for (QPDFObjectHandle item : obj.aitems())
            unparse(text, item);
        text += ']';
        break;
    default: {
        // A scalar held as an indirect object: written by its value.
        QPDFObjectHandle value = obj.isNull() ? QPDFObjectHandle::newNull() : obj.shallowCopy();
        unparse(text, value);
    }
    }
    put_object(number, std::move(text));
}

void page_stream::write_images()
{
    // Writing an image numbers what it refers to (its soft mask, an ICC profile): those are
    // queued behind and looked at in turn.
    for (std::size_t i = 0; i < queued_.size();) {
        QPDFObjectHandle obj = queued_[i].first;
        if (!obj.isStream() || !obj.getDict().getKey("/Subtype").isNameAndEquals("/Image")) {
            ++i;
            continue;
        }
        const int number = queued_[i].second;
        queued_.erase(queued_.begin() + static_cast<std::ptrdiff_t>(i));
        write_document_object(obj, number);
    }
}

bool page_stream::write_now(QPDFObjectHandle obj)
{
    const int number = numbers_.find(obj.getObjGen());
    if (number == 0)
        return false;
    // Numbered by the page just added, or by the object written just before: near the end.
    const auto at = std::find_if(queued_.rbegin(), queued_.rend(), [number](const auto& q) { return q.second == number; });
    if (at == queued_.rend())
        return false; // written already
    queued_.erase(std::next(at).base());
    write_document_object(obj, number);
    return true;
}

void page_stream::finish(QPDF& pdf, const std::function<void()>& between_objects)
{
    if (!out_)
        refused(error_ ? error_ : EIO); // abandoned
    compress_elsewhere_ = nullptr; // what is left is written here, at once
    // The pages still waiting for their object stream are numbered now, for the page tree
    // and what refers to them; the content numbers taken and not given go to the
    // document's objects.
    for (std::size_t i = 0; i < batch_.size(); ++i)
        number_pending(i);
    for (int n = contents_next_; n < contents_end_; ++n)
        spare_.push_back(n);
    contents_next_ = contents_end_;
    QPDFObjectHandle root = pdf.getRoot();
    // The document's own page tree holds none of these pages: the one written here takes
    // its place.
    if (QPDFObjectHandle tree = root.getKey("/Pages"); tree.isIndirect())
        numbers_.set(tree.getObjGen(), tree_);
    const int root_number = number_of(root);
    QPDFObjectHandle info = pdf.getTrailer().getKey("/Info");
    const int info_number = info.isDictionary() ? number_of(info.isIndirect() ? info : pdf.makeIndirectObject(info)) : 0;
    while (!queued_.empty()) {
        if (between_objects)
            between_objects();
        auto [obj, number] = std::move(queued_.front());
        queued_.pop_front();
        write_document_object(obj, number);
    }
    std::string tree = "<</Count ";
    put_number(tree, static_cast<long long>(kids_.size()));
    tree += "/Kids[";
    for (int kid : kids_) {
        gap(tree);
        put_reference(tree, kid);
    }
    tree += "]/Type/Pages>>";
    put_object(tree_, std::move(tree));
    flush_object_stream();
    write_xref_and_trailer(root_number, info_number);

    // Named only now that it is whole, in place of a file left under the name before.
    if (error_)
        out_file_.discard();
    else if (!out_file_.put_in_place())
        error_ = out_file_.error().value();
    out_ = nullptr;
    if (error_)
        refused(error_);
    finished_ = true;
}

void page_stream::write_xref_and_trailer(int root, int info)
{
    const int number = new_number();
    const std::uint64_t at = offset_;
    xref_entry& self = xref_[static_cast<std::size_t>(number - 1)];
    self.type = 1;
    self.field = at;
    std::uint64_t largest = at;
    for (const xref_entry& e : xref_)
        largest = std::max(largest, e.field);
    int field_bytes = 1;
    while (field_bytes < 8 && (largest >> (8 * field_bytes)) != 0)
        ++field_bytes;
    // An index within an object stream (at most a hundred) takes one byte; a free entry's
    // generation, 0 here, too.
    const bool wide_index = std::any_of(xref_.begin(), xref_.end(), [](const xref_entry& e) { return e.index > 0xff; });
    const std::size_t index_bytes = wide_index ? 2 : 1;
    const std::size_t columns = 1 + static_cast<std::size_t>(field_bytes) + index_bytes;

    // Rows of (type, field, index), each stored as its difference from the row above (the
    // PNG "Up" predictor), which is what makes such a table compress well. They are
    // compressed as they are made, a block at a time: the table is never held whole.
    constexpr std::size_t rows_block = std::size_t{64} << 10;
    const std::size_t table_bytes = (xref_.size() + 1) * (columns + 1);
    zlib_codec::piece_deflater packer(table_bytes <= best_level_table_bytes ? own_streams_level
                                                                            : Z_DEFAULT_COMPRESSION);
    std::string rows;
    rows.reserve(rows_block + columns + 1);
    std::vector<unsigned char> previous(columns, 0), row(columns);
    const auto add_row = [&](const xref_entry& e) {
        row[0] = static_cast<unsigned char>(e.type);
        for (int b = 0; b < field_bytes; ++b)
            row[1 + static_cast<std::size_t>(b)] =
                static_cast<unsigned char>(e.field >> (8 * (field_bytes - 1 - b)));
        if (wide_index)
            row[columns - 2] = static_cast<unsigned char>(e.index >> 8);
        row[columns - 1] = static_cast<unsigned char>(e.index & 0xff);
        rows += '\x02';
        for (std::size_t i = 0; i < columns; ++i)
            rows += static_cast<char>(static_cast<unsigned char>(row[i] - previous[i]));
        previous.swap(row);
        if (rows.size() >= rows_block) {
            packer.add(rows);
            rows.clear();
        }
    };
    xref_entry zero;
    zero.index = wide_index ? 0xffff : 0;
    add_row(zero);
    for (const xref_entry& e : xref_)
        add_row(e);
    packer.add(rows);
    zlib_codec::result packed = packer.finish();
    if (!packed.ok)
        throw std::runtime_error("compressing a stream: " + packed.error);

    std::random_device random;
    std::string id = "<";
    static constexpr char hex[] = "0123456789abcdef";
    const auto stamp = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    for (int i = 0; i < 16; ++i) {
        const auto byte = static_cast<unsigned>((random() ^ (stamp >> (4 * (i % 16)))) & 0xff);
        id += hex[byte >> 4];
        id += hex[byte & 15];
    }
    id += '>';

    std::string dict = "/Type/XRef/Size ";
    put_number(dict, static_cast<long long>(xref_.size() + 1));
    dict += "/W[1 ";
    put_number(dict, field_bytes);
    dict += wide_index ? " 2]/Root " : " 1]/Root ";
    put_reference(dict, root);
    if (info > 0) {
        dict += "/Info ";
        put_reference(dict, info);
    }
    dict += "/ID[" + id + id + "]/Filter/FlateDecode/DecodeParms<</Columns ";
    put_number(dict, static_cast<long long>(columns));
    dict += "/Predictor 12>>";
    put_stream(number, dict, packed.data);
    std::string tail = "startxref\n";
    put_number(tail, static_cast<long long>(at));
    tail += "\n%%EOF\n";
    write(tail);
}

} // namespace engine::detail
