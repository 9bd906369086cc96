/*
 * Checks that a PDF file on disk can be followed from its end to its pages, reading it through a
 * movable window instead of loading it whole. check_written_file builds a checker, whose run()
 * first reads the end of the file and the cross-reference data, then the catalog, then the root of
 * the page tree. That order matters, since each object lookup walks the trailer, sections and
 * stream position stored by the first step. Rows of the cross-reference data are not kept: each
 * lookup passes over them again. Two exception types end the work early and decide between an
 * unsound file and one the check does not follow.
 */
#include "engine/written_file_check.h"

#include "pdfreader/filters.h"
#include "pdfreader/pdf_syntax.h"
#include "pdfreader/text_helpers.h"
#include "pdfreader/zlib_inflate.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace engine::detail {

namespace {

namespace fs = std::filesystem;
using pdf_reader::pdf_parser;
using pdf_reader::pdf_value;

// What ends the check: the file is not sound, or it holds what the check does not follow.
struct file_unsound {
    // Worded to follow the file's name in a sentence, as in "has no catalog"; check_written_file
    // hands it on unchanged as the reason.
    std::string why;
};
// Kept apart from file_unsound because it says nothing against the file: it becomes the verdict
// not_followed, for example for an encrypted file or one with update sections.
struct file_not_followed {
    std::string why;
};

// The least that is read from disk at a time, unless the file ends sooner. A pass over a classic
// table takes 262144 / 20 = 13107 whole rows per window.
constexpr std::size_t window_size = std::size_t{256} << 10;
// The widening loops start at 4096 bytes and multiply by 4, so they reach exactly this size at the
// eighth try and give up if the object still does not fit.
constexpr std::size_t most_object_bytes = std::size_t{64} << 20;  // one object read whole
// Passed to inflate_bounded as its limit; a stream that goes over it is reported as not followed,
// not as damaged.
constexpr std::size_t most_decoded_stream = std::size_t{512} << 20; // one object stream decoded

// The file's bytes through one window, moved and widened as asked.
class file_window {
public:
    // Throws while the checker is still being constructed, so these failures reach the outer
    // handler of check_written_file, where there is no checker to ask for most_held.
    explicit file_window(const fs::path& file) : in_(file, std::ios::binary)
    {
        if (!in_)
            throw file_unsound{"cannot be opened"};
        in_.seekg(0, std::ios::end);
        // tellg gives -1 when the seek or the stream failed, which the test below turns into an
        // unreadable file.
        size_ = static_cast<std::int64_t>(in_.tellg());
        if (size_ < 0)
            throw file_unsound{"cannot be read"};
    }
    std::int64_t size() const { return size_; }
    // Up to `n` bytes from `at` (fewer at the end of the file); valid until the next call.
    std::string_view bytes(std::int64_t at, std::size_t n)
    {
        // A place outside the file gives an empty view, not an error; callers notice by the
        // missing keyword or the short size.
        if (at < 0 || at >= size_)
            return {};
        n = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(n), size_ - at));
        // Served from the buffer without touching the disk when the whole range is in it. After 64
        // bytes were asked for at 1000 in a large file, the buffer holds 1000 to 263143, so 4096
        // bytes at 1064 need no read.
        if (at >= start_ && at + static_cast<std::int64_t>(n) <= start_ + static_cast<std::int64_t>(buffer_.size()))
            return std::string_view(buffer_).substr(static_cast<std::size_t>(at - start_), n);
        // Reads at least a full window even for a small request, so that neighbouring requests hit
        // the buffer, and never past the end of the file.
        const std::size_t take =
            static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(std::max(n, window_size)), size_ - at));
        buffer_.resize(take);
        // A stream with its fail flag set refuses to seek, so the state is reset first.
        in_.clear();
        in_.seekg(at);
        in_.read(buffer_.data(), static_cast<std::streamsize>(take));
        if (in_.gcount() != static_cast<std::streamsize>(take))
            throw file_unsound{"cannot be read"};
        start_ = at;
        return std::string_view(buffer_).substr(0, n);
    }
    // Capacity, not size: resize to a smaller window does not give memory back, so this reflects
    // the widest request so far.
    std::size_t held() const { return buffer_.capacity(); }

private:
    std::ifstream in_;
    std::int64_t size_ = 0;
    std::string buffer_;
    std::int64_t start_ = 0;
};

// Accepts a null pointer, so the result of a dictionary's get can be passed straight in; an absent
// key then counts as not an integer. The test is on the text, so "3.0" is refused although its
// value is whole.
bool is_integer(const pdf_value* v)
{
    return v && v->is_number() && !v->text.empty() && v->text.find('.') == std::string::npos;
}
// Dereferences its argument unchecked: call it only after is_integer has answered true for the
// same value.
std::int64_t integer_of(const pdf_value* v)
{
    return pdf_reader::leading_int(v->text);
}

// A stream's data may be used as they stand or through Flate alone, without a predictor
// unless `predictor_columns` (the cross-reference stream's row width) is given.
bool plain_or_flate(const pdf_value& dict, bool& flate)
{
    // A filter array with one name means the same as the name alone. Arrays of any other length
    // fall through to the name test and are refused, so chains of filters are not followed.
    const pdf_value* filter = dict.get("Filter");
    if (filter && filter->is_array() && filter->items.size() == 1)
        filter = &filter->items[0];
    if (!filter || filter->is_null()) {
        flate = false;
        return true;
    }
    flate = filter->is_name("FlateDecode");
    return flate;
}

// One entry of the cross-reference data.
struct entry {
    int type = 0;          // 0 free, 1 at an offset, 2 in an object stream
    std::int64_t field = 0; // the offset, or the object stream's number
    std::int64_t third = 0; // the generation (type 1), or the index in the object stream
};

// Serves one run over one file. The members describing the cross-reference data are filled by
// read_end_and_cross_references and only read afterwards; the window and the memory mark go on
// changing with every lookup.
class checker {
public:
    explicit checker(const fs::path& file) : file_(file) {}

    written_file_check run()
    {
        written_file_check out;
        read_end_and_cross_references();
        // This is the trailer's Size, so it takes in object 0 and free entries as well as the
        // objects in use.
        out.objects = size_;
        const pdf_value* root = trailer_.get("Root");
        if (!root || !root->is_reference())
            throw file_unsound{"has no catalog"};
        // The catalog is small enough to be read as one value. The page tree's root is not read
        // this way, because its Kids array can name every page of the document.
        const pdf_value catalog = object_value(root->number, root->generation);
        const pdf_value* pages = catalog.is_dictionary() ? catalog.get("Pages") : nullptr;
        if (!pages || !pages->is_reference())
            throw file_unsound{"has no page tree"};
        out.pages = page_tree_count(pages->number, pages->generation);
        out.how = written_file_check::verdict::counted;
        out.most_held = most_held_;
        return out;
    }
    // Still readable after run() has thrown, which is how a failed check reports its memory use.
    std::size_t most_held() const { return most_held_; }

private:
    // Keeps the highest value seen, not a sum. `extra` is what the caller holds beside the window
    // at that moment.
    void note_held(std::size_t extra = 0) { most_held_ = std::max(most_held_, window_.held() + extra); }

    // ---- the end of the file and the cross-reference data --------------------------
    void read_end_and_cross_references()
    {
        if (window_.bytes(0, 5) != "%PDF-")
            throw file_unsound{"has no PDF header"};
        // Only the last 1024 bytes are searched for the end marks; a shorter file is searched from
        // its start.
        const std::int64_t tail_at = std::max<std::int64_t>(0, window_.size() - 1024);
        const std::string tail(window_.bytes(tail_at, static_cast<std::size_t>(window_.size() - tail_at)));
        // The last occurrence counts, since a file that was updated by appending has an earlier
        // one for each former end.
        const std::size_t keyword = tail.rfind("startxref");
        if (keyword == std::string::npos)
            throw file_unsound{"is cut short: its end (startxref) is missing"};
        // Parsing begins after the 9 letters of "startxref", and the end mark is then looked for
        // after the number, so a %%EOF standing before it does not count.
        pdf_parser p(tail, keyword + 9);
        pdf_value offset;
        if (!p.read_value(offset) || !is_integer(&offset))
            throw file_unsound{"gives no place for its cross-reference data"};
        if (tail.find("%%EOF", p.position()) == std::string::npos)
            throw file_unsound{"is cut short: its end mark (%%EOF) is missing"};
        xref_at_ = integer_of(&offset);
        // The data must begin before the startxref keyword. In a file of 5000 bytes the tail
        // begins at 3976; with the keyword at 1000 in the tail, an offset of 4976 or more is
        // refused.
        if (xref_at_ <= 0 || xref_at_ >= tail_at + static_cast<std::int64_t>(keyword))
            throw file_unsound{"gives a place for its cross-reference data outside the file"};
        const std::string_view start = window_.bytes(xref_at_, 64);
        pdf_parser head(start);
        // A classic table opens with the word "xref"; anything else is taken to be the object
        // header of a cross-reference stream, which stream_at then verifies.
        if (head.peek_keyword() == "xref")
            read_table_sections();
        else
            read_xref_stream_dictionary();
        // Both keys point to further cross-reference data elsewhere in the file. The rows read
        // here would then be only a part, and an object absent from them could still exist.
        if (trailer_.get("Prev") || trailer_.get("XRefStm"))
            throw file_not_followed{"has update sections"};
        if (trailer_.get("Encrypt"))
            throw file_not_followed{"is encrypted"};
        const pdf_value* size = trailer_.get("Size");
        if (!is_integer(size) || integer_of(size) < 1)
            throw file_unsound{"gives no size for its cross-reference data"};
        // Must be set before the pass below, whose function compares each row with it.
        size_ = integer_of(size);
        // Every row once: each is well formed, and each object is placed inside the file.
        each_entry([this](std::int64_t number, const entry& e) {
            if (number >= size_)
                throw file_unsound{"lists objects beyond the size its trailer gives"};
            // The first 5 bytes are the header, and objects stand before the cross-reference data.
            // The one exception is a cross-reference stream, which is an object itself and may
            // list its own place; for a classic table xref_number_ stays -1, so no row gets that
            // exception.
            if (e.type == 1 && (e.field < 5 || e.field > xref_at_ || (e.field == xref_at_ && number != xref_number_)))
                throw file_unsound{"places object " + std::to_string(number) + " outside the file"};
            // For type 2 the field is an object number, not an offset, so it is held against the
            // size. Whether that object really is an object stream is tested when something in it
            // is read.
            if (e.type == 2 && (e.field <= 0 || e.field >= size_))
                throw file_unsound{"puts object " + std::to_string(number) + " into an object stream it does not have"};
        });
    }

    // A classic table: its sections' places (their rows are read when needed), and the trailer.
    void read_table_sections()
    {
        // Skips the four letters of "xref"; from here on `at` is the absolute place of the next
        // section header or of the trailer.
        std::int64_t at = xref_at_ + 4;
        while (true) {
            // Enough for the two numbers of a section header or the word "trailer"; the rows
            // themselves are not parsed here.
            const std::string_view text = window_.bytes(at, 256);
            pdf_parser p(text);
            p.skip_space();
            if (p.peek_keyword() == "trailer") {
                p.take_keyword();
                trailer_ = value_at(at + static_cast<std::int64_t>(p.position()), "its trailer");
                if (!trailer_.is_dictionary())
                    throw file_unsound{"has a damaged trailer"};
                return;
            }
            pdf_value first, count;
            if (!p.read_value(first) || !p.read_value(count) || !is_integer(&first) || !is_integer(&count) ||
                integer_of(&first) < 0 || integer_of(&count) < 0)
                throw file_unsound{"has a damaged cross-reference table"};
            // The rows begin on the line after the section's numbers.
            std::size_t row = p.position();
            // Steps over the end of line in whichever form it takes. Rows begin with a digit, so
            // this cannot run into the first one.
            while (row < text.size() && (text[row] == ' ' || text[row] == '\r' || text[row] == '\n'))
                ++row;
            if (row >= text.size() && integer_of(&count) > 0)
                throw file_unsound{"has a damaged cross-reference table"};
            sections_.push_back({integer_of(&first), integer_of(&count), at + static_cast<std::int64_t>(row)});
            // Bounds the memory for sections, which a table of many tiny sections would otherwise
            // let grow with the file.
            if (sections_.size() > 100000)
                throw file_not_followed{"has a cross-reference table of very many sections"};
            // Rows are exactly 20 bytes, so a section is skipped by arithmetic. With `at` 1004 and
            // the text "\n0 3\n" before the rows, row is 5 and the next section begins at 1004 + 5
            // + 60 = 1069.
            at += static_cast<std::int64_t>(row) + 20 * integer_of(&count);
            if (at >= window_.size())
                throw file_unsound{"is cut short inside its cross-reference table"};
        }
    }

    // A cross-reference stream: its dictionary is the trailer; its rows are read when needed.
    void read_xref_stream_dictionary()
    {
        std::int64_t generation = 0;
        pdf_value dict;
        // Stores the stream's own object number too, which the later check of the rows needs to
        // let that object stand at xref_at_.
        stream_at(xref_at_, dict, stream_data_at_, stream_length_, &xref_number_, generation);
        if (!dict.get("Type") || !dict.get("Type")->is_name("XRef"))
            throw file_unsound{"has no cross-reference data where its end says"};
        trailer_ = dict;
        bool flate = false;
        if (!plain_or_flate(dict, flate))
            throw file_not_followed{"has cross-reference data in a filter other than Flate"};
        stream_flate_ = flate;
        const pdf_value* w = dict.get("W");
        if (!w || !w->is_array() || w->items.size() != 3)
            throw file_unsound{"has a damaged cross-reference stream"};
        for (std::size_t i = 0; i < 3; ++i) {
            // At most 8 bytes per field, because each_stream_entry gathers a field in a 64-bit
            // integer.
            if (!is_integer(&w->items[i]) || integer_of(&w->items[i]) < 0 || integer_of(&w->items[i]) > 8)
                throw file_unsound{"has a damaged cross-reference stream"};
            widths_[i] = static_cast<int>(integer_of(&w->items[i]));
        }
        row_bytes_ = static_cast<std::size_t>(widths_[0] + widths_[1] + widths_[2]);
        // Without a predictor the row size is the divisor in take_rows, so it must not be zero.
        if (row_bytes_ == 0)
            throw file_unsound{"has a damaged cross-reference stream"};
        const pdf_value* size = dict.get("Size");
        if (!is_integer(size))
            throw file_unsound{"gives no size for its cross-reference data"};
        // Index holds pairs of first number and count; [0 1 10 5] lists object 0 and objects 10 to
        // 14. Without it the rows run from object 0 up to Size. The place in each section stays 0,
        // as rows of a stream are found by decoding.
        if (const pdf_value* index = dict.get("Index")) {
            if (!index->is_array() || index->items.size() % 2 != 0)
                throw file_unsound{"has a damaged cross-reference stream"};
            for (std::size_t i = 0; i < index->items.size(); i += 2) {
                if (!is_integer(&index->items[i]) || !is_integer(&index->items[i + 1]) ||
                    integer_of(&index->items[i]) < 0 || integer_of(&index->items[i + 1]) < 0)
                    throw file_unsound{"has a damaged cross-reference stream"};
                sections_.push_back({integer_of(&index->items[i]), integer_of(&index->items[i + 1]), 0});
            }
        } else {
            sections_.push_back({0, integer_of(size), 0});
        }
        if (const pdf_value* parms = dict.get("DecodeParms"); parms && parms->is_dictionary()) {
            const pdf_value* predictor = parms->get("Predictor");
            // An absent Predictor means 1, no predictor at all.
            const int kind = is_integer(predictor) ? static_cast<int>(integer_of(predictor)) : 1;
            // Values from 10 up are the PNG predictors. They are handled alike, since each PNG row
            // names its own filter in its first byte.
            if (kind >= 10) {
                const pdf_value* columns = parms->get("Columns");
                const pdf_value* colors = parms->get("Colors");
                const pdf_value* bits = parms->get("BitsPerComponent");
                // take_rows undoes the predictor with one cross-reference row per predictor row,
                // so any stated shape has to agree with that. Colors and BitsPerComponent may be
                // absent, their defaults being 1 and 8.
                if ((columns && (!is_integer(columns) || integer_of(columns) != static_cast<std::int64_t>(row_bytes_))) ||
                    (colors && (!is_integer(colors) || integer_of(colors) != 1)) ||
                    (bits && (!is_integer(bits) || integer_of(bits) != 8)))
                    throw file_not_followed{"has a cross-reference stream whose predictor rows are not its rows"};
                png_rows_ = true;
            } else if (kind != 1) {
                throw file_not_followed{"has a cross-reference stream with a predictor other than PNG's"};
            }
        } else if (parms && !parms->is_null()) {
            throw file_unsound{"has a damaged cross-reference stream"};
        }
    }

    // Every row of the cross-reference data, in the order stored.
    void each_entry(const std::function<void(std::int64_t, const entry&)>& take)
    {
        // A stream's data never begin at 0, so this tells the two forms apart. The function passed
        // as `take` must not use the window: both walks hold on to bytes inside its buffer while
        // they call it, and another request would replace them.
        if (stream_data_at_ > 0)
            each_stream_entry(take);
        else
            each_table_entry(take);
    }

    void each_table_entry(const std::function<void(std::int64_t, const entry&)>& take)
    {
        constexpr std::size_t rows_at_once = window_size / 20;
        for (const section& s : sections_) {
            for (std::int64_t done = 0; done < s.count;) {
                const auto rows = static_cast<std::size_t>(std::min<std::int64_t>(rows_at_once, s.count - done));
                const std::string_view text = window_.bytes(s.at + 20 * done, rows * 20);
                // The window clips at the end of the file, so a short view means that the table
                // promises more rows than the file has.
                if (text.size() != rows * 20)
                    throw file_unsound{"is cut short inside its cross-reference table"};
                for (std::size_t r = 0; r < rows; ++r) {
                    const std::string_view row = text.substr(r * 20, 20);
                    entry e;
                    if (!table_row(row, e))
                        throw file_unsound{"has a damaged cross-reference table"};
                    // Numbers are not stored in the rows; they follow from the section's first
                    // number and the row's position in it.
                    take(s.first + done + static_cast<std::int64_t>(r), e);
                }
                done += static_cast<std::int64_t>(rows);
            }
        }
        note_held();
    }

    // "nnnnnnnnnn ggggg n" and a two-byte end of line.
    static bool table_row(std::string_view row, entry& e)
    {
        for (std::size_t i = 0; i < 18; ++i) {
            const bool digit = row[i] >= '0' && row[i] <= '9';
            // Digits are required at 0 to 9 and 11 to 15, spaces at 10 and 16. Position 17 passes
            // here and is tested as a letter below.
            if ((i == 10 || i == 16) ? row[i] != ' ' : (i < 16 && !digit))
                return false;
        }
        if (row[17] != 'n' && row[17] != 'f')
            return false;
        // The end of line is always two bytes, which is what keeps rows at 20 bytes and the
        // arithmetic on section places valid.
        const std::string_view end = row.substr(18);
        if (end != " \n" && end != " \r" && end != "\r\n")
            return false;
        // "0000000017 00000 n" gives type 1, field 17, third 0. For a free row the field is no
        // offset, and the callers leave it alone.
        e.field = pdf_reader::leading_int(row.substr(0, 10));
        e.third = pdf_reader::leading_int(row.substr(11, 5));
        e.type = row[17] == 'n' ? 1 : 0;
        return true;
    }

    // Decodes the stream piece by piece and hands on each row as soon as it is whole, so memory
    // stays near a few chunks however many objects there are. Bytes of an unfinished row wait in
    // `rows` for the next piece. The pass fails if the rows come out as more or fewer than the
    // sections list.
    void each_stream_entry(const std::function<void(std::int64_t, const entry&)>& take)
    {
        // PNG rows carry one filter byte before their data: widths 1, 2 and 1 give rows of 4
        // bytes, stored as 5.
        const std::size_t stored = row_bytes_ + (png_rows_ ? 1 : 0);
        constexpr std::size_t chunk = std::size_t{64} << 10; // decoded at a time
        std::string rows;                       // decoded bytes not yet taken as rows
        rows.reserve(chunk + stored);
        std::string framed;                     // rows with the row above before them
        framed.reserve(chunk + 2 * stored);
        // Zeros, because PNG filters treat the row above the first one as all zero.
        std::string previous(row_bytes_, '\0'); // the row above, predictor undone
        std::size_t section_index = 0;
        std::int64_t in_section = 0;
        const auto give = [&](std::string_view row) {
            // A loop and not a single step, so that sections with a count of 0 are passed over.
            while (section_index < sections_.size() && in_section >= sections_[section_index].count) {
                ++section_index;
                in_section = 0;
            }
            if (section_index >= sections_.size())
                throw file_unsound{"has more cross-reference rows than its index gives"};
            std::array<std::int64_t, 3> fields{};
            std::size_t at = 0;
            for (int f = 0; f < 3; ++f) {
                // Fields are big-endian. With widths 1, 2, 1 the bytes 01 02 10 00 give type 1,
                // offset 0x0210 = 528 and generation 0.
                for (int b = 0; b < widths_[f]; ++b)
                    fields[static_cast<std::size_t>(f)] =
                        (fields[static_cast<std::size_t>(f)] << 8) | static_cast<unsigned char>(row[at++]);
            }
            entry e;
            // A first width of 0 means that the type is left out, and it then defaults to 1.
            e.type = widths_[0] == 0 ? 1 : static_cast<int>(fields[0]);
            e.field = fields[1];
            e.third = fields[2];
            if (e.type > 2)
                throw file_unsound{"has a cross-reference row of an unknown kind"};
            take(sections_[section_index].first + in_section, e);
            ++in_section;
        };
        std::size_t decoded_capacity = 0;
        const auto take_rows = [&] {
            // Rounds down to whole stored rows. With 65536 bytes and rows of 5, 65535 are taken
            // and 1 byte stays for the next round.
            const std::size_t whole = rows.size() / stored * stored;
            if (whole == 0)
                return;
            if (png_rows_) {
                // A filter byte of 0 means "unchanged", so the previous row passes through the
                // predictor as it is and serves as the row above for this batch. Without it each
                // batch would start again from zeros and its rows would come out wrong.
                framed.assign(1, '\0'); // the row above, stored as it stands, for the first row's "Up"
                framed += previous;
                framed.append(rows, 0, whole);
                pdf_reader::predictor_rows shape;
                shape.predictor = 12;
                shape.columns = static_cast<std::uint32_t>(row_bytes_);
                const std::string decoded = pdf_reader::undo_predictor(framed, shape);
                decoded_capacity = std::max(decoded_capacity, decoded.capacity());
                // Starts at the second decoded row: the first is the previous row put in front
                // above, which was already given.
                for (std::size_t r = row_bytes_; r + row_bytes_ <= decoded.size(); r += row_bytes_)
                    give(std::string_view(decoded).substr(r, row_bytes_));
                // The last decoded row carries the predictor over to the next batch.
                previous.assign(decoded, decoded.size() - row_bytes_, row_bytes_);
            } else {
                for (std::size_t r = 0; r + row_bytes_ <= whole; r += row_bytes_)
                    give(std::string_view(rows).substr(r, row_bytes_));
            }
            rows.erase(0, whole);
            note_held(rows.capacity() + framed.capacity() + decoded_capacity + chunk);
        };
        if (stream_flate_) {
            z_stream z{};
            if (inflateInit(&z) != Z_OK)
                throw file_unsound{"cannot be read (no memory to decode it)"};
            std::string out(chunk, '\0');
            std::int64_t read = 0;
            int code = Z_OK;
            bool out_full = false; // zlib may hold more output for the input it has
            try {
                while (code != Z_STREAM_END) {
                    // New input is fetched only when the old is used up and the last output buffer
                    // was not full. With a full buffer, inflate may still hold output, and it must
                    // be called again without new input.
                    if (z.avail_in == 0 && !out_full) {
                        // The input ran out before the end of the compressed data; the code is
                        // then not Z_STREAM_END and the test after the loop reports it.
                        if (read >= stream_length_)
                            break;
                        const auto n = static_cast<std::size_t>(std::min<std::int64_t>(chunk, stream_length_ - read));
                        const std::string_view in = window_.bytes(stream_data_at_ + read, n);
                        read += static_cast<std::int64_t>(in.size());
                        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
                        z.avail_in = static_cast<uInt>(in.size());
                    }
                    // What is left of the rows fits beside what comes out.
                    const std::size_t room = chunk - rows.size();
                    z.next_out = reinterpret_cast<Bytef*>(out.data());
                    z.avail_out = static_cast<uInt>(room);
                    code = inflate(&z, Z_NO_FLUSH);
                    // Z_BUF_ERROR without input only says that nothing more could be done in this
                    // call, which happens after a buffer that was exactly filled; it is no damage.
                    if (code != Z_OK && code != Z_STREAM_END && !(code == Z_BUF_ERROR && z.avail_in == 0))
                        throw file_unsound{"has damaged cross-reference data"};
                    out_full = z.avail_out == 0;
                    rows.append(out.data(), room - z.avail_out);
                    take_rows();
                }
            } catch (...) {
                // The zlib state is plain C and frees nothing by itself, and take_rows can throw
                // from the row checks or the caller's function.
                inflateEnd(&z);
                throw;
            }
            inflateEnd(&z);
            if (code != Z_STREAM_END)
                throw file_unsound{"has cross-reference data that end early"};
        } else {
            for (std::int64_t read = 0; read < stream_length_;) {
                // Limited by what `rows` still holds, as in the compressed case, so both stay
                // within one chunk.
                const auto n = static_cast<std::size_t>(std::min<std::int64_t>(chunk - rows.size(), stream_length_ - read));
                rows += window_.bytes(stream_data_at_ + read, n);
                read += static_cast<std::int64_t>(n);
                take_rows();
            }
        }
        // Bytes left over at the end are less than a row: the data are not a whole number of rows.
        if (!rows.empty())
            throw file_unsound{"has damaged cross-reference data"};
        std::int64_t listed = 0, given = 0;
        for (std::size_t i = 0; i < sections_.size(); ++i) {
            listed += sections_[i].count;
            if (i < section_index)
                given += sections_[i].count;
        }
        // give moves to the next section only when another row comes, so the current one is
        // counted by in_section. For sections of 1 and 5 rows with 4 rows decoded, given is 1 + 3
        // = 4 against 6 listed.
        if (section_index < sections_.size())
            given += in_section;
        if (given != listed)
            throw file_unsound{"has cross-reference data that end early"};
    }

    // The entries of the given objects (first listed wins); nullopt for those not listed.
    std::vector<std::optional<entry>> entries_of(const std::vector<std::int64_t>& numbers)
    {
        // Costs one full pass whatever the count of numbers, so ask for several at once where
        // possible. Results stand in the order of `numbers`.
        std::vector<std::optional<entry>> found(numbers.size());
        each_entry([&](std::int64_t number, const entry& e) {
            for (std::size_t i = 0; i < numbers.size(); ++i)
                if (numbers[i] == number && !found[i])
                    found[i] = e;
        });
        return found;
    }

    // ---- objects ---------------------------------------------------------------------
    // The value that begins at `at`, read through a window widened until it holds it.
    pdf_value value_at(std::int64_t at, const char* what)
    {
        for (std::size_t n = 4096;; n *= 4) {
            const std::string_view text = window_.bytes(at, n);
            pdf_parser p(text);
            pdf_value v;
            // The value must end before the window does. One that touches the edge may have been
            // cut, as "12" from "123", so it is read again through a wider window.
            if (p.read_value(v) && p.position() < text.size())
                return v;
            // A view shorter than asked for means the end of the file is reached, and widening
            // further would bring nothing new.
            if (text.size() < n || n >= most_object_bytes)
                throw file_unsound{std::string("has a damaged object: ") + what};
        }
    }

    // The object whose header stands at `at`: its dictionary and, for a stream, where its
    // data lie (`data_at` 0 when it is no stream).
    void stream_at(std::int64_t at, pdf_value& dict, std::int64_t& data_at, std::int64_t& length, std::int64_t* number,
                   std::int64_t& generation)
    {
        // The header is a number, a generation and "obj", for which 64 bytes suffice.
        const std::string_view head = window_.bytes(at, 64);
        pdf_parser p(head);
        std::int64_t n = 0;
        if (!p.read_object_header(n, generation))
            throw file_unsound{"has no object where its cross-reference data say"};
        if (number)
            *number = n;
        const std::int64_t value_at_ = at + static_cast<std::int64_t>(p.position());
        dict = value_at(value_at_, "a stream's dictionary");
        // The keyword after the value: found again through a window of its own.
        for (std::size_t w = 4096;; w *= 4) {
            // value_at returns the value without its end, so the value is parsed a second time to
            // reach the keyword behind it.
            const std::string_view text = window_.bytes(value_at_, w);
            pdf_parser q(text);
            pdf_value again;
            if (!q.read_value(again) || q.position() >= text.size()) {
                if (text.size() < w || w >= most_object_bytes)
                    throw file_unsound{"has a damaged object"};
                continue;
            }
            const std::string_view keyword = q.peek_keyword();
            if (keyword != "stream") {
                // Returns before the dictionary test, so for an object that is no stream `dict`
                // can be any kind of value. Callers must look at data_at.
                data_at = 0;
                length = 0;
                return;
            }
            q.take_keyword();
            std::size_t start = q.position();
            // The data begin after CR LF or a single LF; counting the end of line as data would
            // shift every byte and break decoding.
            if (start < text.size() && text[start] == '\r')
                ++start;
            if (start < text.size() && text[start] == '\n')
                ++start;
            data_at = value_at_ + static_cast<std::int64_t>(start);
            break;
        }
        if (!dict.is_dictionary())
            throw file_unsound{"has a stream without a dictionary"};
        const pdf_value* l = dict.get("Length");
        // Looking the length up would need the cross-reference data, which may be the very stream
        // being opened here.
        if (l && l->is_reference())
            throw file_not_followed{"gives a stream's length as an object of its own"};
        if (!is_integer(l) || integer_of(l) < 0)
            throw file_unsound{"has a stream without a length"};
        length = integer_of(l);
        // "endstream" follows the data (after an end of line).
        const std::string_view after = window_.bytes(data_at + length, 32);
        pdf_parser e(after);
        if (e.peek_keyword() != "endstream")
            throw file_unsound{"has a stream whose length is wrong or that is cut short"};
    }

    // The object of that number and generation: in the file or in an object stream. Its
    // text and where it begins in it: the text is the window's or `decoded`'s.
    std::pair<std::string_view, std::size_t> object_text(std::int64_t number, std::int64_t generation,
                                                          std::string& decoded)
    {
        const auto found = entries_of({number});
        if (!found[0] || found[0]->type == 0)
            throw file_unsound{"names object " + std::to_string(number) + ", which it does not have"};
        const entry e = *found[0];
        if (e.type == 1) {
            // For type 1 the third field is the generation, and it has to match the one in the
            // reference.
            if (e.third != generation)
                throw file_unsound{"names object " + std::to_string(number) + " under another generation"};
            const std::string_view head = window_.bytes(e.field, 64);
            pdf_parser p(head);
            std::int64_t n = 0, g = 0;
            // The header found at the offset is compared with what was asked for, so an offset
            // that lands on another object is caught.
            if (!p.read_object_header(n, g) || n != number || g != generation)
                throw file_unsound{"has no object " + std::to_string(number) + " where its cross-reference data say"};
            const std::int64_t begin = e.field + static_cast<std::int64_t>(p.position());
            for (std::size_t w = 4096;; w *= 4) {
                const std::string_view text = window_.bytes(begin, w);
                pdf_parser q(text);
                pdf_value v;
                if (q.read_value(v) && q.position() < text.size()) {
                    // Copied out of the window because the caller may go on parsing while the
                    // window moves: page_tree_count looks up kids in the middle of this text. The
                    // returned view points into `decoded`, which must outlive it unchanged.
                    decoded.assign(text);
                    return {decoded, 0};
                }
                if (text.size() < w || w >= most_object_bytes)
                    throw file_unsound{"has a damaged object " + std::to_string(number)};
            }
        }
        // Objects in an object stream have no generation of their own; it is 0 by definition.
        if (generation != 0)
            throw file_unsound{"names object " + std::to_string(number) + " under another generation"};
        // The stream must itself stand at an offset (type 1), as object streams cannot be nested.
        // This takes a second pass over the cross-reference data.
        const auto stream = entries_of({e.field});
        if (!stream[0] || stream[0]->type != 1)
            throw file_unsound{"puts object " + std::to_string(number) + " into an object stream it does not have"};
        pdf_value dict;
        std::int64_t data_at = 0, length = 0, stream_number = 0, stream_generation = 0;
        stream_at(stream[0]->field, dict, data_at, length, &stream_number, stream_generation);
        // data_at is 0 when the object there is no stream at all.
        if (stream_number != e.field || data_at == 0 || !dict.get("Type") || !dict.get("Type")->is_name("ObjStm"))
            throw file_unsound{"has no object stream " + std::to_string(e.field) + " where its cross-reference data say"};
        bool flate = false;
        if (!plain_or_flate(dict, flate) || (dict.get("DecodeParms") && !dict.get("DecodeParms")->is_null()))
            throw file_not_followed{"has an object stream in a filter other than Flate"};
        // Asks for the stored stream in one piece, so the window grows to its length; note_held
        // below counts that along with the decoded copy.
        const std::string_view stored = window_.bytes(data_at, static_cast<std::size_t>(length));
        if (static_cast<std::int64_t>(stored.size()) != length)
            throw file_unsound{"is cut short inside an object stream"};
        if (flate) {
            pdf_reader::inflated out = pdf_reader::inflate_bounded(stored, most_decoded_stream);
            // Going over the limit says only that the check stops here, while any other incomplete
            // end means damaged data.
            if (out.how == pdf_reader::inflated::end::over_limit)
                throw file_not_followed{"has an object stream larger than the check reads"};
            if (out.how != pdf_reader::inflated::end::complete)
                throw file_unsound{"has a damaged object stream"};
            decoded = std::move(out.data);
        } else {
            decoded.assign(stored);
        }
        note_held(decoded.capacity());
        const pdf_value* count = dict.get("N");
        const pdf_value* first = dict.get("First");
        if (!is_integer(count) || !is_integer(first) || integer_of(first) < 0 ||
            integer_of(first) > static_cast<std::int64_t>(decoded.size()) || e.third < 0 || e.third >= integer_of(count))
            throw file_unsound{"has a damaged object stream"};
        // The first First bytes hold pairs of object number and offset, one for each of the N
        // objects.
        pdf_parser header(std::string_view(decoded).substr(0, static_cast<std::size_t>(integer_of(first))));
        pdf_value n, offset;
        // Pairs are read up to the wanted index, and the last one stays in n and offset. With the
        // header "12 0 15 40 " (First 11) and index 1 they are 15 and 40, so the object begins at
        // 11 + 40 = 51.
        for (std::int64_t i = 0; i <= e.third; ++i)
            if (!header.read_value(n) || !header.read_value(offset) || !is_integer(&n) || !is_integer(&offset))
                throw file_unsound{"has a damaged object stream"};
        const std::int64_t begin = integer_of(first) + integer_of(&offset);
        // The number in the header has to agree with the one asked for, which ties the
        // cross-reference row's index to the stream's own list.
        if (integer_of(&n) != number || integer_of(&offset) < 0 || begin >= static_cast<std::int64_t>(decoded.size()))
            throw file_unsound{"has no object " + std::to_string(number) + " where its cross-reference data say"};
        return {decoded, static_cast<std::size_t>(begin)};
    }

    pdf_value object_value(std::int64_t number, std::int64_t generation)
    {
        // Holds the text that the parser reads, so it has to live until the value is parsed.
        std::string decoded;
        const auto [text, begin] = object_text(number, generation, decoded);
        pdf_parser p(text, begin);
        pdf_value v;
        if (!p.read_value(v))
            throw file_unsound{"has a damaged object " + std::to_string(number)};
        return v;
    }

    // ---- the page tree ----------------------------------------------------------------
    // The root of the page tree read key by key, its kids one by one (never all at once as
    // values); each batch of kids is then found in the cross-reference data.
    int page_tree_count(std::int64_t number, std::int64_t generation)
    {
        // Owns the text parsed below. find_kids moves the window while parsing is under way, which
        // is harmless only because this is a copy.
        std::string decoded;
        const auto [text, begin] = object_text(number, generation, decoded);
        pdf_parser p(text, begin);
        // Gives a zero character at the end of the text, so the tests below fail there instead of
        // reading past it.
        const auto at = [&] { return p.position() < text.size() ? text[p.position()] : '\0'; };
        p.skip_space();
        if (text.substr(p.position(), 2) != "<<")
            throw file_unsound{"has a page tree that is no dictionary"};
        p.seek(p.position() + 2);
        // -1 marks a key not met: an empty Kids array gives 0 and counts as present.
        std::int64_t kids = -1, count = -1;
        bool pages_type = false;
        std::vector<std::pair<std::int64_t, std::int64_t>> batch;
        while (true) {
            p.skip_space();
            if (text.substr(p.position(), 2) == ">>")
                break;
            pdf_value key;
            if (at() != '/' || !p.read_value(key) || !key.is_name())
                throw file_unsound{"has a damaged page tree"};
            if (key.text == "Kids") {
                p.skip_space();
                if (at() != '[')
                    throw file_unsound{"has a page tree without kids"};
                p.seek(p.position() + 1);
                kids = 0;
                while (true) {
                    p.skip_space();
                    if (at() == ']') {
                        p.seek(p.position() + 1);
                        break;
                    }
                    pdf_value kid;
                    if (!p.read_value(kid))
                        throw file_unsound{"has a damaged page tree"};
                    if (!kid.is_reference())
                        throw file_not_followed{"has a page that is no object of its own"};
                    ++kids;
                    batch.emplace_back(kid.number, kid.generation);
                    // Looking up full batches bounds the memory for kids, at the price of one pass
                    // over the cross-reference data per batch.
                    if (batch.size() == kids_per_pass)
                        find_kids(batch);
                }
                continue;
            }
            pdf_value value;
            // Values of other keys are parsed too, only to move past them to the next key.
            if (!p.read_value(value))
                throw file_unsound{"has a damaged page tree"};
            if (key.text == "Count") {
                if (!is_integer(&value))
                    throw file_unsound{"has a page tree without a page count"};
                count = integer_of(&value);
            } else if (key.text == "Type") {
                pages_type = value.is_name("Pages");
            }
        }
        if (!pages_type)
            throw file_unsound{"has a page tree that is no page tree"};
        if (kids < 0)
            throw file_unsound{"has a page tree without kids"};
        // Count gives the pages below the root and kids the direct children. They agree when every
        // child is a page; with 2 children holding 10 pages the tree has inner nodes, which are
        // not followed.
        if (count != kids)
            throw file_not_followed{"has a page tree of several levels"};
        // Takes the last batch, which may be partly filled or empty.
        find_kids(batch);
        if (kids > 0x7fffffff)
            throw file_not_followed{"has more pages than a count holds"};
        return static_cast<int>(kids);
    }

    // Each kid of the batch is an object the cross-reference data list as in use.
    void find_kids(std::vector<std::pair<std::int64_t, std::int64_t>>& batch)
    {
        // Spares a whole pass when the number of kids was an exact multiple of the batch size, or
        // zero.
        if (batch.empty())
            return;
        // Sorted for the binary search below. A page named twice is looked up once here, but was
        // counted twice by the caller.
        std::sort(batch.begin(), batch.end());
        batch.erase(std::unique(batch.begin(), batch.end()), batch.end());
        std::vector<bool> found(batch.size());
        each_entry([&](std::int64_t number, const entry& e) {
            if (e.type == 0)
                return;
            // In a type 2 row the third field is an index, not a generation. Object 12 stored at
            // index 4 of a stream therefore matches the reference 12 0.
            const std::int64_t generation = e.type == 1 ? e.third : 0;
            const auto hit = std::lower_bound(batch.begin(), batch.end(), std::make_pair(number, generation));
            if (hit != batch.end() && *hit == std::make_pair(number, generation))
                found[static_cast<std::size_t>(hit - batch.begin())] = true;
        });
        // The flags of a vector<bool> are packed, typically eight to a byte.
        note_held(batch.capacity() * sizeof(batch[0]) + found.capacity() / 8);
        for (std::size_t i = 0; i < batch.size(); ++i)
            if (!found[i])
                throw file_unsound{"has a page, object " + std::to_string(batch[i].first) + ", that it does not have"};
        // Emptied for the caller, which goes on filling the same vector.
        batch.clear();
    }

    // A run of consecutive object numbers, from either form of the cross-reference data.
    struct section {
        std::int64_t first = 0;
        std::int64_t count = 0;
        std::int64_t at = 0; // a table's first row
    };

    // Only a reference, so the path must outlive the checker; it stands before window_ because
    // that member's initialiser uses it.
    const fs::path& file_;
    file_window window_{file_};
    std::int64_t xref_at_ = 0;
    // Stays -1 for a classic table, a number no row can have.
    std::int64_t xref_number_ = -1;
    std::int64_t size_ = 0;
    // For a cross-reference stream this is the stream's own dictionary, which carries the same
    // keys as a classic trailer.
    pdf_value trailer_;
    std::vector<section> sections_;
    // The cross-reference stream's data, its row and the widths of its fields.
    std::int64_t stream_data_at_ = 0;
    std::int64_t stream_length_ = 0;
    bool stream_flate_ = false;
    bool png_rows_ = false;
    std::array<int, 3> widths_{};
    std::size_t row_bytes_ = 0;
    std::size_t most_held_ = 0;
};

} // namespace

// The inner handlers run while the checker still exists, so the memory mark can be read after a
// failed run. The outer ones cover a file that could not be opened and memory running out, where
// most_held keeps its default. An unsound file leaves `how` at its default and fills in the
// reason.
written_file_check check_written_file(const fs::path& file)
{
    written_file_check out;
    try {
        checker check(file);
        try {
            return check.run();
        } catch (const file_unsound& e) {
            out.reason = e.why;
        } catch (const file_not_followed& e) {
            out.how = written_file_check::verdict::not_followed;
            out.reason = e.why;
        }
        out.most_held = check.most_held();
    } catch (const file_unsound& e) {
        out.reason = e.why;
    } catch (const std::bad_alloc&) {
        // Running out of memory is a limit of the check and no finding about the file.
        out.how = written_file_check::verdict::not_followed;
        out.reason = "is larger than the check can read";
    }
    return out;
}

} // namespace engine::detail
