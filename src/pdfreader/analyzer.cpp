/*
 * Runs the commands of a PDF inspection window: each one reads the typed values in `fields`, asks
 * `doc` for data and writes its result back into `fields`, handing messages to the caller. A file
 * enters through intake, which loads the bytes and, unless it is only to be opened, analyses them;
 * the views of the root, trailer, pages and cross-references then draw on what that analysis left
 * in `doc`. Searches, object listings and raw reads work on the bytes in doc.mb instead. They
 * share the fields search, set_pos and nchar, so a command often clears one of them to steer the
 * next do_read. do_read also sets the current object, which decode later takes its stream from.
 */
#include "pdfreader/analyzer.h"

#include <algorithm>
#include <limits>
#include <new>
#include <unordered_map>

#include "pdfreader/filters.h"
#include "pdfreader/raw_object.h"
#include "pdfreader/rewrite.h"
#include "pdfreader/text_helpers.h"

namespace pdf_reader {

namespace {
// A position typed into a field, as a whole number within reach of any file.
int64_t position(double value)
{
    // The clamp comes before the cast because converting a double outside the range of int64_t is
    // undefined. 1e15 is also small enough for a double to hold each whole number up to it
    // exactly.
    return static_cast<int64_t>(std::clamp(value, -1e15, 1e15));
}

} // namespace

// Rows go with the old layout, since their cells were built for its columns. Callers therefore set
// the layout before adding rows, and cell_click later uses the column count to tell which listing
// is on screen.
void list_box::set_layout(int column_count, std::string column_widths, std::vector<std::string> heading_row)
{
    columns = column_count;
    widths = std::move(column_widths);
    headings = std::move(heading_row);
    rows.clear();
}

analyzer::analyzer(limits l) : doc(l) {}

std::string analyzer::shown(std::string_view bytes, messages& said) const
{
    // The note about the cut is appended to `said`, so messages already in it stay. Text of
    // exactly `cap` bytes is returned whole and without a note.
    const auto cap = static_cast<std::size_t>(doc.limit().max_shown_text);
    if (bytes.size() > cap)
        said.push_back("Only the first " + std::to_string(cap) + " of " + std::to_string(bytes.size()) +
                       " bytes are shown.");
    return std::string(bytes.substr(0, cap));
}

namespace {

// The commands that copy whole files end here when memory runs out: the
// window shows a message instead of the program ending.
template <typename Command>
messages guarded(pdf_reader_state& doc, Command command)
{
    try {
        return command();
    } catch (const std::bad_alloc&) {
        // Fields the command changed before memory ran out keep their new values; after a failed
        // intake, for example, the file name and the summary are already empty.
        doc.begin_command();
        return {"There is not enough memory to read this file."};
    }
}

} // namespace

messages analyzer::intake(const std::filesystem::path& file)
{
    return guarded(doc, [&] { return intake_unguarded(file); });
}

messages analyzer::intake_unguarded(const std::filesystem::path& file)
{
    doc.begin_command();
    fields.pdf_file.clear();
    // Both ways in empty the summary first, so a file that cannot be read or
    // analysed never shows the previous file's sizes.
    fields.display.clear();
    // The rewrite belongs to an analysed file; a new intake withdraws it
    // until its own analysis offers it again.
    fields.std_pdf_visible = false;
    std::string error;
    if (!doc.load_file(file, &error)) {
        // The path is kept even though loading failed, while the file name field stays empty as
        // cleared above.
        doc.pdf_in = file;
        return {error};
    }
    fields.pdf_file = file.filename().string();
    // When the file is only opened, the summary stays empty and the rewrite stays withdrawn until
    // analyze() is run.
    if (!fields.only_open)
        analyze_loaded();
    return doc.take_messages();
}

void analyzer::intake_cancelled()
{
    fields.pdf_file.clear();
    doc.pdf_in.clear();
}

// Neither begins a command nor collects messages; both callers do that around it. intake can thus
// return what loading and analysing reported as one list.
void analyzer::analyze_loaded()
{
    const bool ok = doc.analyze();
    fields.std_pdf_visible = ok && doc.std_pdf_visible;
    if (!ok) {
        fields.display.clear();
        return;
    }
    const auto summary = doc.display_pages(fields.pref_unit);
    fields.display = summary.display;
    fields.content = summary.content;
    // Search text, positions, rows and counts refer to the bytes and objects of the earlier
    // analysis, so they are dropped once a new one succeeds.
    fields.search.clear();
    fields.set_pos.clear();
    fields.objects_list.rows.clear();
    fields.no_of_objects.clear();
    fields.image_count.clear();
    fields.font_count.clear();
}

messages analyzer::analyze()
{
    return guarded(doc, [&] {
        doc.begin_command();
        analyze_loaded();
        return doc.take_messages();
    });
}

void analyzer::show_root()
{
    fields.content = doc.root_object;
}

void analyzer::show_trailer()
{
    fields.content = doc.trailer_object;
}

void analyzer::show_page_obj()
{
    fields.content = doc.pages_object;
}

// Writes the entries in the manner of a PDF cross-reference table, grouping consecutive object
// numbers into subsections. Numbers 0, 1, 2, 5, 6 give the heading "0 3" with three entries and
// then "5 2" with two.
messages analyzer::xrefs()
{
    std::string text = "xref\r";
    const auto& nos = doc.object_nos;
    // The four lists are read by the same index, so the shortest one bounds the loop.
    const std::size_t count =
        std::min({nos.size(), doc.object_loc.size(), doc.object_ver.size(), doc.object_free.size()});
    // The listing stops at the line that would pass the display ceiling.
    const auto cap = static_cast<std::size_t>(doc.limit().max_shown_text);
    const auto fits = [&](const std::string& line) { return text.size() + line.size() <= cap; };
    std::size_t listed = 0;
    // `listed == i` ends the outer loop after a cut inside a subsection. If entries 0 to 2 form a
    // subsection and the third no longer fits, `i` becomes 3 while `listed` is 2, and no later
    // heading is written behind the gap.
    for (std::size_t i = 0; i < count && listed == i;) {
        std::size_t j = i + 1;
        while (j < count && nos[j] == add_sat(nos[j - 1], 1))
            ++j;
        const std::string subsection = std::to_string(nos[i]) + " " + std::to_string(j - i) + "\r";
        if (!fits(subsection))
            break;
        text += subsection;
        for (std::size_t k = i; k < j; ++k, ++listed) {
            const std::string entry = zero_padded(doc.object_loc[k], 10) + " " + zero_padded(doc.object_ver[k], 5) +
                                      " " + doc.object_free[k] + "\r";
            if (!fits(entry))
                break;
            text += entry;
        }
        i = j;
    }
    fields.content = std::move(text);
    if (listed < count)
        return {"Only the first " + std::to_string(listed) + " of " + std::to_string(count) +
                " cross-reference entries are listed."};
    return {};
}

// Tries the sources in order: an object held in doc.cob_obj, a free entry, the normal lookup by
// number, and last a search of the raw bytes for the object's header.
messages analyzer::get_obj()
{
    doc.begin_command();
    const int64_t number = leading_int(fields.object_no);
    const int64_t index = doc.index_of(number);
    if (index >= 0) {
        const std::string& kind = doc.object_free[index];
        // The last letter of the entry decides, and `| 0x20` lowers an ASCII letter, so 'F' (0x46)
        // becomes 'f' (0x66). An empty kind counts as 'n'. A 'c' entry with no match in the cob
        // list falls through to the normal lookup.
        const char last = kind.empty() ? 'n' : static_cast<char>(kind.back() | 0x20);
        if (last == 'c' && doc.cob_index_of(number) >= 0) {
            messages out;
            fields.content = shown(doc.cob_obj[doc.cob_index_of(number)], out);
            return out;
        }
        if (last == 'f') {
            fields.content = "Free Object";
            return {};
        }
    }
    // An old length left in nchar would make the do_read below read that many bytes instead of
    // stopping at "endobj".
    fields.nchar.clear();
    // Kept apart from the document's own messages so that the note about a cut can follow them at
    // the end.
    messages cut;
    fields.content = shown(doc.get_object(number), cut);
    if (fields.content.empty()) {
        // Not reachable through the cross-reference data: look for the
        // header in the raw bytes and read from there.
        fields.search = fields.object_no + " 0 obj";
        const int64_t at = find_token(doc.mb, fields.search, 0);
        if (at >= 0) {
            fields.set_pos = std::to_string(at);
            auto more = do_read();
            auto out = doc.take_messages();
            out.insert(out.end(), more.begin(), more.end());
            return out;
        }
        doc.add_message(text::object_not_in_file);
    }
    auto out = doc.take_messages();
    out.insert(out.end(), cut.begin(), cut.end());
    return out;
}

// Reads from set_pos, for nchar bytes if that is given and otherwise through the next "endobj".
// With set_pos 100 and "endobj" at 180, the end is 186, nchar becomes 86 and set_pos 186, so
// clearing nchar and reading again continues with what follows. A given length leaves set_pos
// where it is.
messages analyzer::do_read()
{
    if (fields.set_pos.empty())
        return {};
    const int64_t size = static_cast<int64_t>(doc.mb.size());
    // The start is bounded by the file size, which keeps the substr below from throwing and the
    // largest possible count from going negative.
    const int64_t start = std::clamp<int64_t>(leading_int(fields.set_pos), 0, size);
    if (leading_int(fields.nchar) == 0) {
        if (!equals_ci(fields.search, "startxref")) {
            const int64_t keyword = find_token(doc.mb, "endobj", start);
            const int64_t end = keyword < 0 ? size : keyword + 6;
            fields.nchar = std::to_string(end - start);
            fields.set_pos = std::to_string(end);
        } else {
            // For "startxref" the read runs up to the last byte of the file, which is left out.
            // The max keeps the length at zero when the start is already at the end.
            const int64_t end = std::max<int64_t>(start, size - 1);
            fields.nchar = std::to_string(end - start);
            fields.set_pos = std::to_string(end);
        }
    }
    const int64_t count = std::clamp<int64_t>(leading_int(fields.nchar), 0, size - start);
    const std::string_view bytes = std::string_view(doc.mb).substr(start, count);
    // The current object gets all the bytes, not the shortened text of `shown`, so decode can work
    // on a stream longer than the display ceiling.
    doc.set_current_object(bytes);
    messages out;
    fields.content = shown(bytes, out);
    return out;
}

// Also empties the list, as set_layout drops the rows; each search command therefore starts by
// discarding the hits of the one before.
void analyzer::search_layout()
{
    fields.objects_list.set_layout(2, "100", {"String", "Location"});
}

// An empty search text finds nothing: it names no token.

void analyzer::first()
{
    search_layout();
    // A position of -1 is what the user sees when there is no hit. nchar is cleared so that a
    // following do_read works out its own length from the new position.
    fields.set_pos = std::to_string(fields.search.empty() ? -1 : find_token(doc.mb, fields.search, 0));
    fields.nchar.clear();
}

void analyzer::next()
{
    search_layout();
    // Starts behind the present hit: for a three-character text found at 50 the search goes on
    // from 53. The sum is formed as a double and clamped, so a huge typed position cannot
    // overflow.
    const int64_t from = position(leading_double(fields.set_pos) + static_cast<double>(fields.search.size()));
    fields.set_pos = std::to_string(fields.search.empty() ? -1 : find_token(doc.mb, fields.search, from));
    fields.nchar.clear();
}

void analyzer::prev()
{
    search_layout();
    const int64_t from = position(leading_double(fields.set_pos));
    fields.set_pos = std::to_string(fields.search.empty() ? -1 : find_token_back(doc.mb, fields.search, from));
    fields.nchar.clear();
}

void analyzer::last()
{
    search_layout();
    fields.set_pos = std::to_string(fields.search.empty() ? -1 : find_token_back(doc.mb, fields.search, 0));
    fields.nchar.clear();
}

std::string analyzer::rows_capped() const
{
    return "Only the first " + std::to_string(doc.limit().max_entries) + " rows are listed.";
}

messages analyzer::all()
{
    search_layout();
    fields.nchar.clear();
    // Besides finding nothing, an empty text would advance `p` by zero below and the loop would
    // not move on.
    if (fields.search.empty())
        return {};
    for (int64_t p = 0;;) {
        p = find_token(doc.mb, fields.search, p);
        if (p < 0 || doc.poll_stop())
            return {};
        // Checked after a further hit is found, so a file with exactly as many hits as the limit
        // gets no message about a cut.
        if (static_cast<int64_t>(fields.objects_list.rows.size()) >= doc.limit().max_entries)
            return {rows_capped()};
        fields.objects_list.rows.push_back({fields.search, std::to_string(p)});
        p += static_cast<int64_t>(fields.search.size());
    }
}

void analyzer::set_pos_return()
{
    // With the search text gone, a leftover "startxref" cannot make the next do_read run to the
    // end of the file; it reads from the entered position through "endobj".
    fields.search.clear();
    fields.nchar.clear();
}

// Walks the raw bytes and hands each object found to `visit`, independent of the cross-reference
// data. The text passed is a view into doc.mb, so a visitor must copy what it wants to keep. With
// `one_byte_more` the text includes the byte after "endobj". A stop request ends the walk before
// the object is visited.
template <typename Visit>
void analyzer::scan_objects(Visit visit, bool one_byte_more)
{
    const std::string_view mb = doc.mb;
    const int64_t size = static_cast<int64_t>(mb.size());
    // The header runs back to the line's start: the byte after the last one below 32
    // before "obj". The bytes are looked at once, forward, however long the lines.
    int64_t line_start = 0;
    int64_t looked_to = 0;
    for (int64_t w = 0; w < size;) {
        const int64_t n = find_token(mb, "obj", w);
        if (n < 0)
            return;
        for (; looked_to < n; ++looked_to)
            if (static_cast<unsigned char>(mb[looked_to]) < 32)
                line_start = looked_to + 1;
        const int64_t s = line_start;
        // The search starts at the line's beginning, not at "obj", so on a line holding several
        // objects the "endobj" found can lie before `n`. The max at the end of the loop then still
        // moves `w` forward.
        const int64_t e = find_token(mb, "endobj", s);
        scanned_object object;
        object.number = std::string(field(mb.substr(s, n - s), 1));
        object.header = s;
        const int64_t end = e < 0 ? size : std::min(size, e + (one_byte_more ? 7 : 6));
        object.text = mb.substr(s, end - s);
        if (doc.poll_stop(end - s))
            return;
        visit(object);
        if (e < 0)
            return; // an "obj" with no "endobj" after it is the last object
        // The next search starts past this object and never goes back.
        w = std::max(e + 6, n + 3);
    }
}

messages analyzer::all_objects()
{
    doc.begin_command();
    fields.objects_list.set_layout(3, "100,150", {"Object No.", "Object Type & Subtype", "Location"});
    bool capped = false;
    scan_objects(
        [&](const scanned_object& object) {
        const std::string t = get_dict_value(object.text, "Type");
        const std::string u = get_dict_value(object.text, "Subtype");
        // Either name stands alone when the other is missing; with both, the cell reads like
        // "/XObject, /Image".
        const std::string type = u.empty() ? t : t.empty() ? u : t + ", " + u;
        // Beyond the limit the scan goes on but adds nothing, so the object count below is the
        // number of listed rows, and the message tells that there were more.
        if (static_cast<int64_t>(fields.objects_list.rows.size()) < doc.limit().max_entries)
            fields.objects_list.rows.push_back({object.number, type, std::to_string(object.header)});
        else
            capped = true;
        },
        true);
    fields.nchar.clear();
    fields.no_of_objects = std::to_string(fields.objects_list.rows.size());
    fields.image_count.clear();
    fields.font_count.clear();
    messages out = doc.take_messages();
    if (capped)
        out.push_back(rows_capped());
    return out;
}

messages analyzer::page_objects()
{
    doc.begin_command();
    // Here nchar holds the page number, not the byte count do_read takes it for.
    doc.get_page_objects(leading_int(fields.nchar));
    fields.objects_list.rows.clear();
    for (const int64_t number : doc.page_objects)
        fields.objects_list.rows.push_back({std::to_string(number)});
    return doc.take_messages();
}

messages analyzer::cell_click(std::size_t row, std::size_t column)
{
    if (row >= fields.objects_list.rows.size())
        return {};
    const std::vector<std::string> cells = fields.objects_list.rows[row];
    // Listings have rows of different widths, so a cell the row lacks reads as empty.
    auto cell = [&](std::size_t k) { return k < cells.size() ? cells[k] : std::string(); };
    messages said;
    // Three columns mark the listing of all_objects, whose third cell is the header's position.
    // Setting search, position and an empty length makes do_read load that object through its
    // "endobj".
    if (fields.objects_list.columns == 3) {
        fields.search = cell(0) + " 0 obj";
        fields.set_pos = cell(2);
        fields.nchar.clear();
        said = do_read();
    }
    // The fifth cell is the page list in the rows of images_info; in narrower listings it is
    // empty.
    if (column == 0)
        said.insert(said.begin(), cell(4));
    return said;
}

// Shows the page label tree with its references replaced by the objects they name. Bodies are
// first collected by reference, then inserted in a single pass over the text.
messages analyzer::labels()
{
    doc.begin_command();
    const std::string value = squeeze_spaces(get_dict_value(doc.root_object, "PageLabels"));
    if (value.find("0 R") == std::string::npos) {
        // A direct number tree (or none) is shown as it stands.
        fields.content = object_body(value);
        return doc.take_messages();
    }
    // An own copy, since further get_object calls follow while this text is still being read.
    const std::string text(doc.get_object(leading_int(field(value, 1))));
    // The body of each referenced object, fetched once per element.
    std::unordered_map<std::string, std::string> bodies;
    for (const std::string& ref : pdf_reader_state::get_obj_refs(text)) {
        // References skipped once the work allowance is used up have no body here, and so stay as
        // references in the result.
        if (bodies.count(ref) || doc.out_of_work())
            continue;
        // The element's number is its trailing digits ("[12" names 12).
        std::size_t digits = ref.size();
        while (digits > 0 && ref[digits - 1] >= '0' && ref[digits - 1] <= '9')
            --digits;
        bodies.emplace(ref, object_body(doc.get_object(leading_int(std::string_view(ref).substr(digits)))));
    }
    // One pass over the object's own text: references inside the inserted
    // bodies stay as they are, and the result never outgrows what is shown.
    const std::size_t cap = static_cast<std::size_t>(doc.limit().max_shown_text);
    std::string expanded;
    std::size_t from = 0;
    bool cut = false;
    for (std::size_t hit = text.find(" 0 R"); hit != std::string::npos; hit = text.find(" 0 R", hit + 4)) {
        std::size_t digits = hit;
        // Stopping at `from` keeps the walk back over the digits out of text that has already been
        // copied or replaced.
        while (digits > from && text[digits - 1] >= '0' && text[digits - 1] <= '9')
            --digits;
        if (digits == hit)
            continue;
        // The key includes the character before the digits, as the collected references do. In
        // "[12 0 R" the hit is at 3, the digits start at 1 and the element at 0, giving the key
        // "[12"; that character is replaced along with the reference.
        const std::size_t element = digits > from ? digits - 1 : digits;
        const auto body = bodies.find(text.substr(element, hit - element));
        if (body == bodies.end())
            continue;
        if (expanded.size() + (element - from) + body->second.size() > cap) {
            cut = true;
            break;
        }
        expanded.append(text, from, element - from);
        expanded.append(body->second);
        from = hit + 4;
    }
    // Copies what follows the last replacement, including the references left alone after a cut.
    expanded.append(text, from, std::string::npos);
    fields.content = object_body(expanded);
    messages out = doc.take_messages();
    if (cut)
        out.push_back("Only the references in the first " + std::to_string(cap) +
                      " bytes of the page labels are written out; the rest stay as references.");
    return out;
}

messages analyzer::images_info(const std::function<void()>& row_added)
{
    doc.begin_command();
    doc.xobjects.clear();
    fields.objects_list.set_layout(5, "80,150,65,65,100",
                                   {"Object No.", "Image Color Space", "Width Px", "Height Px", "Pages"});
    pdf_reader_state::image_lookup_cache cache;
    scan_objects(
        [&](const scanned_object& object) {
        // Once the work allowance is spent the scan still runs on, but the remaining objects are
        // passed over without lookups.
        if (doc.out_of_work())
            return;
        const std::string type = get_dict_value(object.text, "Type");
        const std::string subtype = get_dict_value(object.text, "Subtype");
        if (equals_ci(type, "/XObject") && !equals_ci(subtype, "/Image"))
            doc.xobjects.push_back(leading_int(object.number));
        if (!equals_ci(subtype, "/Image"))
            return;
        std::string colour = get_dict_value(object.text, "ColorSpace");
        const std::size_t ref = colour.find(" 0 R");
        // A colour space given by reference is shown as the body of the first object it names: for
        // "[/ICCBased 15 0 R]" object 15 is fetched and its body replaces the whole value.
        if (ref != std::string::npos) {
            std::size_t digits = ref;
            while (digits > 0 && colour[digits - 1] >= '0' && colour[digits - 1] <= '9')
                --digits;
            colour = object_body(doc.get_object(leading_int(std::string_view(colour).substr(digits, ref - digits))));
        }
        // The cache is shared by all lookups of this scan. An image for which no page is found
        // gets no row and is therefore not in the count either.
        const std::string used_on = doc.get_image_pages(object.number, &cache);
        if (used_on.empty())
            return;
        fields.objects_list.rows.push_back({object.number, colour, get_dict_value(object.text, "Width"),
                                            get_dict_value(object.text, "Height"), used_on});
        // Called after the row is in place, so the callback can already show it while the scan is
        // still under way.
        if (row_added)
            row_added();
        },
        false);
    fields.nchar.clear();
    fields.image_count = "Image Count : " + std::to_string(fields.objects_list.rows.size());
    fields.font_count.clear();
    fields.no_of_objects.clear();
    return doc.take_messages();
}

messages analyzer::font_info()
{
    doc.begin_command();
    doc.xobjects.clear();
    fields.objects_list.set_layout(2, "100", {"Object No.", "Font"});
    scan_objects(
        [&](const scanned_object& object) {
        // Rows come from font descriptors, so a font that has none does not appear.
        if (!equals_ci(get_dict_value(object.text, "Type"), "/FontDescriptor"))
            return;
        std::string name = remove_chars(get_dict_value(object.text, "FontName"), "/");
        // An embedded subset carries a tag before its name, so "ABCDEF+Arial" is listed as
        // "Arial". Two subsets of one font still give two rows, as each has its own descriptor.
        const std::size_t plus = name.find('+');
        if (plus != std::string::npos)
            name.erase(0, plus + 1);
        fields.objects_list.rows.push_back({object.number, name});
        },
        false);
    fields.font_count = std::to_string(fields.objects_list.rows.size());
    fields.image_count.clear();
    fields.no_of_objects.clear();
    return doc.take_messages();
}

// Rebuilds the summary in the unit now chosen, without analysing the file again.
void analyzer::pages()
{
    const auto summary = doc.display_pages(fields.pref_unit);
    fields.display = summary.display;
    fields.content = summary.content;
}

// Works on the object last set as current, as do_read does, and not on the text on screen. The
// content field changes only when a stream is actually decoded.
messages analyzer::decode()
{
    const std::string_view object = doc.current_object();
    // The brackets go; what stood between the names stays as written, only the ends are trimmed.
    std::string filter = remove_chars(get_dict_value(object, "Filter"), "[]");
    const std::size_t from = filter.find_first_not_of(" \t\r\n\f\v");
    filter = from == std::string::npos ? std::string()
                                       : filter.substr(from, filter.find_last_not_of(" \t\r\n\f\v") - from + 1);
    if (filter.empty())
        return {"This is not an encoded object."};
    // A single filter in brackets passes, as "[/FlateDecode]" has become "/FlateDecode". A chain
    // such as "[/ASCII85Decode /FlateDecode]" remains two names and is refused with its names in
    // the message.
    if (!equals_ci(filter, "/FlateDecode"))
        return {filter + " encoded file. Cannot be decoded."};
    const int64_t size = static_cast<int64_t>(object.size());
    const int64_t keyword = find_bytes_from(object, "stream", 0);
    if (keyword < 0)
        return {"This is not an encoded object."};
    // Skips the word itself and the line end after it. With "stream" at 40 followed by CR LF, data
    // begins at 48; with "endstream" at 150 after another CR LF, the last byte is 147 and 100
    // bytes are inflated.
    int64_t first = keyword + 6;
    while (first < size && static_cast<unsigned char>(object[first]) <= 32)
        ++first;
    const int64_t end_keyword = find_bytes_from(object, "endstream", first);
    if (end_keyword < 0)
        return {"This is not an encoded object."};
    int64_t last = end_keyword - 1;
    while (last >= first && static_cast<unsigned char>(object[last]) <= 32)
        --last;
    bool truncated = false;
    // With nothing between the keywords `last` is `first - 1`, which gives a length of zero. The
    // ceiling is passed on to the inflating itself, so decode_length is the size of the shown
    // text, not of the whole stream when that was cut.
    fields.content = inflate_stream(object.substr(first, std::max<int64_t>(0, last - first + 1)),
                                    doc.limit().max_shown_text, &truncated);
    fields.decode_length = std::to_string(fields.content.size());
    if (truncated)
        return {"The decoded stream is longer than can be shown; only its first " + fields.decode_length +
                " bytes are shown."};
    return {};
}

void analyzer::a85_encode_block()
{
    // The four Ascii85 commands replace the text area's content with their result, so each works
    // on what the one before it left there.
    fields.content = ascii85_encode_block(fields.content);
}

// The text area's own text decodes whole: it gives at most four bytes per character.
void analyzer::a85_decode_block()
{
    fields.content = ascii85_decode_block(fields.content, std::numeric_limits<int64_t>::max());
}

void analyzer::a85_encode()
{
    fields.content = ascii85_encode(fields.content);
}

void analyzer::a85_decode()
{
    fields.content = ascii85_decode(fields.content, std::numeric_limits<int64_t>::max());
}

messages analyzer::create_standard_pdf()
{
    return guarded(doc, [&] { return create_standard_pdf_unguarded(); });
}

messages analyzer::create_standard_pdf_unguarded()
{
    doc.begin_command();
    const rewrite_result result = write_pdf(doc);
    // A stopped rewrite returns before the offer is withdrawn, so it can be started again without
    // a new analysis.
    if (doc.stopped())
        return {};
    messages out = doc.take_messages();
    // One rewrite per analysis, written or not: a new analysis offers it again.
    fields.std_pdf_visible = false;
    if (!result.ok) {
        out.push_back(result.error);
        return out;
    }
    out.push_back("Standard version " + result.output.filename().string() + " creaed.");
    return out;
}

} // namespace pdf_reader
