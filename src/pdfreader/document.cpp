/*
 * Loads a PDF's bytes, locates its cross-reference data and hands out objects by number. Intake
 * replaces the bytes and starts a command; analyze then reads the entries, follows the trailer to
 * the catalog and the page tree, and fetches objects through get_object. Scans and copies are
 * charged to a work budget that begin_command refills, and once it is spent lookups answer empty.
 * Problems met on the way are queued or noted, and take_messages collects them when the command is
 * over.
 */
#include "pdfreader/document.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "pdfreader/raw_object.h"
#include "pdfreader/text_helpers.h"

// The model keeps these invariants: object_nos, object_free, object_loc and
// object_ver are parallel; first_index_ maps each number to its first (newest)
// index; object_end has one element per entry once analysis got that far and
// is resized defensively before use, since "Open PDF" may leave stale lists
// next to new bytes. Views handed out by get_object point into `mb` or into
// `cob_obj` (a deque, so elements never move); both change only at intake or
// analysis, which also forget the current object.

namespace pdf_reader {

// No bytes are loaded yet, so this first budget is the fixed part alone.
pdf_reader_state::pdf_reader_state(limits l) : limits_(l)
{
    begin_command();
}

// The bytes are read into a local string and handed over only when complete, so each failure
// leaves the loaded document as it was. The size is tested before the buffer is allocated. `error`
// may be null.
bool pdf_reader_state::load_file(const std::filesystem::path& path, std::string* error)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        if (error)
            *error = "The file could not be read.";
        return false;
    }
    if (static_cast<int64_t>(size) > limits_.max_file_size) {
        if (error)
            *error = "The file is too large for the structure reader.";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::string bytes(size, '\0');
    if (!in || !in.read(bytes.data(), static_cast<std::streamsize>(size))) {
        if (error)
            *error = "The file could not be read.";
        return false;
    }
    pdf_in = path;
    set_bytes(std::move(bytes));
    return true;
}

// The current object is a view that may point into the old bytes, so it is dropped here.
// begin_command comes last because the budget depends on the new size.
void pdf_reader_state::set_bytes(std::string bytes)
{
    mb = std::move(bytes);
    current_object_ = {};
    object_problem_seen_ = false;
    begin_command();
}

void pdf_reader_state::begin_command()
{
    // With the default limits a 1 MiB file gets 16 MiB + 16 * 1 MiB = 32 MiB of work. The division
    // tests for overflow before multiplying, and max(1, ...) keeps a zero limit from dividing by
    // zero.
    work_left_ = add_sat(limits_.work_fixed,
                         static_cast<int64_t>(mb.size()) > INT64_MAX / std::max<int64_t>(1, limits_.work_per_file_byte)
                             ? INT64_MAX / 2
                             : static_cast<int64_t>(mb.size()) * limits_.work_per_file_byte);
    messages_.clear();
    missing_.clear();
    free_.clear();
    noted_.clear();
    work_reported_ = false;
    stopped_ = false;
    since_stop_asked_ = 0;
    charges_since_stop_asked_ = 0;
    cut_reported_ = false;
    entries_reported_ = false;
}

// Once stopped, the answer stays true until begin_command. Without a `stop` function nothing is
// counted.
bool pdf_reader_state::poll_stop(int64_t bytes)
{
    if (stopped_)
        return true;
    if (!stop)
        return false;
    // Either threshold is enough to ask: 4 MiB in one piece asks at once, while tiny pieces ask at
    // the 256th call.
    if ((since_stop_asked_ += std::max<int64_t>(bytes, 1)) < stop_interval && ++charges_since_stop_asked_ < stop_calls)
        return false;
    since_stop_asked_ = 0;
    charges_since_stop_asked_ = 0;
    if (!stop())
        return false;
    stopped_ = work_reported_ = true; // nothing to tell: the program is ending
    // A negative budget also ends loops that watch only charge() or out_of_work().
    work_left_ = -1;
    return true;
}

// An amount below one counts as one, so a long run of empty items still uses up the budget. A
// budget of exactly 0 is not yet spent; the charge that takes it below 0 returns false and queues
// the message, once per command.
bool pdf_reader_state::charge(int64_t bytes)
{
    if (work_left_ < 0)
        return false;
    const int64_t amount = std::max<int64_t>(bytes, 1);
    work_left_ -= amount;
    if (poll_stop(amount))
        return false;
    if (work_left_ < 0) {
        if (!work_reported_)
            messages_.push_back(text::work_exhausted);
        work_reported_ = true;
        return false;
    }
    return true;
}

void pdf_reader_state::note_object_problem(int64_t number, bool is_free)
{
    object_problem_seen_ = true;
    // A number is noted once per command, under the kind seen first, however often it is looked
    // up.
    if (!noted_.insert(number).second)
        return;
    // Remembers how many messages came before the first problem, so that take_messages can put the
    // combined note in that place.
    if (missing_.empty() && free_.empty())
        object_note_position_ = messages_.size();
    (is_free ? free_ : missing_).push_back(number);
}

// Empties the queue and the noted numbers but leaves the budget and the "already reported" flags
// alone, so a later call within the same command does not repeat those notices. Twelve missing
// objects are told as the first ten and "and 2 more".
std::vector<std::string> pdf_reader_state::take_messages()
{
    std::vector<std::string> out = std::move(messages_);
    messages_.clear();
    if (!missing_.empty() || !free_.empty()) {
        // One message for all of a command's missing and free objects.
        constexpr std::size_t shown = 10;
        auto list = [&](const std::vector<int64_t>& numbers) {
            std::string s;
            for (std::size_t i = 0; i < numbers.size() && i < shown; ++i)
                s += (i ? ", " : "") + std::to_string(numbers[i]);
            if (numbers.size() > shown)
                s += " and " + std::to_string(numbers.size() - shown) + " more";
            return s;
        };
        std::string note;
        if (missing_.size() == 1)
            note = std::to_string(missing_[0]) + " Object not found";
        else if (!missing_.empty())
            note = "Objects not found: " + list(missing_);
        if (free_.size() == 1)
            note += (note.empty() ? "" : "\r") + ("Object " + std::to_string(free_[0]) + ". This obect is free.");
        else if (!free_.empty())
            note += (note.empty() ? "" : "\r") + ("Free objects: " + list(free_));
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(std::min(object_note_position_, out.size())), note);
    }
    missing_.clear();
    free_.clear();
    noted_.clear();
    return out;
}

int64_t pdf_reader_state::index_of(int64_t number) const
{
    const auto it = first_index_.find(number);
    return it == first_index_.end() ? -1 : static_cast<int64_t>(it->second);
}

int64_t pdf_reader_state::cob_index_of(int64_t number) const
{
    const auto it = cob_first_index_.find(number);
    return it == cob_first_index_.end() ? -1 : static_cast<int64_t>(it->second);
}

// emplace leaves an existing key alone, so a number listed at indexes 0 and 5 keeps index 0.
// add_entry relies on the same rule.
void pdf_reader_state::reindex()
{
    first_index_.clear();
    for (std::size_t i = 0; i < object_nos.size(); ++i)
        first_index_.emplace(object_nos[i], i);
    cob_first_index_.clear();
    for (std::size_t i = 0; i < cob_nos.size(); ++i)
        cob_first_index_.emplace(cob_nos[i], i);
}

bool pdf_reader_state::add_entry(int64_t number, std::string kind, int64_t loc, int64_t ver)
{
    if (static_cast<int64_t>(object_nos.size()) >= limits_.max_entries) {
        if (!entries_reported_)
            messages_.push_back(text::too_many_entries);
        entries_reported_ = true;
        return false;
    }
    // Must come before the push_back calls: the size at this point is the index the new entry will
    // get.
    first_index_.emplace(number, object_nos.size());
    object_nos.push_back(number);
    object_free.push_back(std::move(kind));
    object_loc.push_back(loc);
    object_ver.push_back(ver);
    return true;
}

void pdf_reader_state::clear_entries()
{
    object_nos.clear();
    object_free.clear();
    object_loc.clear();
    object_ver.clear();
    first_index_.clear();
}

// The current object is dropped too, since it may be a view into `cob_obj`. The trailer, catalog
// and page-root texts stay.
void pdf_reader_state::blank()
{
    cpos = 0;
    clear_entries();
    cobjects.clear();
    cob_nos.clear();
    cob_obj.clear();
    cob_first_index_.clear();
    pages.clear();
    current_object_ = {};
}

std::string pdf_reader_state::cut_trailer(int64_t trailer_keyword) const
{
    if (trailer_keyword < 0)
        return {};
    const int64_t size = static_cast<int64_t>(mb.size());
    int64_t a = trailer_keyword + 7;
    while (a < size && mb[a] != '<')
        ++a;
    if (a >= size)
        return {};
    const int64_t close = find_token(mb, ">>", a);
    if (close < 0)
        return {};
    // Starts one byte past the ">>" and steps back to the last '>'. When a hex string ends right
    // before the dictionary does, as in "<ab>>>", the first match begins at the string's own '>',
    // and this start still takes in the third one.
    int64_t e = std::min(close + 2, size - 1);
    while (e > a && mb[e] != '>')
        --e;
    return mb.substr(a, e - a + 1);
}

// The output may grow to the smaller of the per-stream limit and what is left of the total. That
// total runs on across commands and starts over in read_cross_references. The result of charge is
// not used here: the decoded text is still returned, and the next lookup finds the budget spent.
std::string pdf_reader_state::inflate_counted(std::string_view data)
{
    const int64_t room = std::min(limits_.max_stream_output, limits_.max_total_decoded - decoded_total_);
    if (room <= 0) {
        if (!cut_reported_)
            messages_.push_back(text::stream_cut);
        cut_reported_ = true;
        return {};
    }
    bool truncated = false;
    std::string out = inflate_stream(data, room, &truncated);
    // Decoded bytes have their own ceiling; the work budget counts the input.
    decoded_total_ += static_cast<int64_t>(out.size());
    charge(static_cast<int64_t>(data.size()));
    if (truncated && !cut_reported_) {
        messages_.push_back(text::stream_cut);
        cut_reported_ = true;
    }
    return out;
}

bool pdf_reader_state::analyze()
{
    if (!read_cross_references())
        return false;
    // Field 1 of a reference such as "5 0 R" is the object number, 5.
    const std::string_view root = get_object(leading_int(field(get_dict_value(trailer_object, "Root"), 1)));
    if (root.empty()) {
        messages_.push_back(text::root_missing);
        return false;
    }
    // Catalog and page root are kept as copies, so they do not depend on the views get_object
    // returns.
    root_object.assign(root);
    pages_object.assign(get_object(leading_int(field(get_dict_value(root_object, "Pages"), 1))));
    pages.clear();
    page_dim.clear();
    get_pages(pages_object);
    // A stopped walk leaves a partial page list, so it counts as a failure, without a message.
    // Encryption, in contrast, is only announced and the analysis still succeeds.
    if (stopped_)
        return false;
    encrypted = contains_ci(trailer_object, "Encrypt");
    if (encrypted)
        messages_.push_back(text::encrypted_notice);
    return true;
}

bool pdf_reader_state::read_cross_references()
{
    // A file that is not a PDF leaves the model, the range read last included, as it was.
    if (mb.size() < 4 || mb.compare(0, 4, "%PDF") != 0) {
        messages_.push_back(text::not_pdf);
        return false;
    }
    current_object_ = {};
    decoded_total_ = 0;
    const int64_t size = static_cast<int64_t>(mb.size());
    // Searched from the end, because an updated file can hold several and the last belongs to the
    // newest update.
    const int64_t keyword = find_token_back(mb, "startxref", 0);
    std_pdf_visible = false;
    if (keyword < 0) {
        messages_.push_back(text::not_standard);
        return false;
    }
    cpos = keyword + 9;
    // Skips bytes below '0', which include blanks and line ends. In "startxref", newline, "1234",
    // newline, the run is "1234" and xref_start becomes 1234.
    while (cpos < size && static_cast<unsigned char>(mb[cpos]) <= 47)
        ++cpos;
    int64_t run_end = cpos;
    while (run_end < size && static_cast<unsigned char>(mb[run_end]) >= 48)
        ++run_end;
    xref_start = leading_int(std::string_view(mb).substr(cpos, run_end - cpos));
    // This range check also keeps the compare below from throwing on an offset past the end.
    if (xref_start < 0 || xref_start >= size) {
        messages_.push_back(text::not_standard);
        return false;
    }
    // The keyword at the offset marks a classic table; anything else is read as a cross-reference
    // stream.
    if (mb.compare(xref_start, 4, "xref") == 0) {
        get_xrefs();
        trailer_object = cut_trailer(find_token(mb, "trailer", xref_start + 4));
    } else {
        std_pdf_visible = true;
        if (!get_xref_stream())
            return false;
    }
    // 0 means the end has not been looked for yet; ends remembered for earlier entries are
    // discarded here.
    object_end.assign(object_loc.size(), 0);
    return true;
}

// The last letter of the entry's kind, in lower case, picks the source: 'f' is free, 'c' is text
// unpacked from an object stream, and anything else, an empty kind included, is an offset into the
// file. The current object changes only on success.
std::string_view pdf_reader_state::get_object(int64_t number)
{
    if (number == 0)
        return {};
    if (out_of_work())
        return {};
    const int64_t index = index_of(number);
    if (index < 0 || index >= static_cast<int64_t>(object_loc.size())) {
        note_object_problem(number, false);
        return {};
    }
    const std::string& kind = object_free[index];
    const char last = kind.empty() ? 'n' : static_cast<char>(kind.back() | 0x20);
    if (last == 'f') {
        note_object_problem(number, true);
        return {};
    }
    if (last == 'c') {
        const int64_t cob = cob_index_of(number);
        if (cob < 0) {
            note_object_problem(number, false);
            return {};
        }
        const std::string_view text = cob_obj[cob];
        if (!charge(static_cast<int64_t>(text.size())))
            return {};
        current_object_ = text;
        return text;
    }
    const int64_t size = static_cast<int64_t>(mb.size());
    int64_t start = object_loc[index];
    if (start < 0 || start >= size) {
        note_object_problem(number, false);
        return {};
    }
    // The offset may point at blanks or a line end before the header.
    while (start < size && static_cast<unsigned char>(mb[start]) <= 32)
        ++start;
    if (object_end.size() < object_loc.size())
        object_end.resize(object_loc.size(), 0);
    // Remembers the search: -1 when there is no "endobj", otherwise the offset just past it. With
    // start 100 and the keyword at 150 the end is 156 and the object has 56 bytes. Later lookups
    // pay for the copy but not for the scan.
    int64_t end = object_end[index];
    if (end == 0) {
        const int64_t keyword = find_token(mb, "endobj", start);
        charge((keyword < 0 ? size : keyword) - start);
        end = keyword < 0 ? -1 : keyword + 6;
        object_end[index] = end;
    }
    // The first test also catches -1, the second an end remembered from longer bytes loaded
    // before.
    if (end <= start || end > size) {
        // No "endobj" after the offset: the object cannot be cut out.
        note_object_problem(number, false);
        return {};
    }
    const std::string_view text = std::string_view(mb).substr(start, end - start);
    if (!charge(static_cast<int64_t>(text.size())))
        return {};
    current_object_ = text;
    return text;
}

// An inch is 72 points: 595 points in "mm" is 595 / 72 * 25.4 = 209.903, rounded to 209.9.
double to_pref_unit(double points, std::string_view unit)
{
    double v;
    if (unit == "in")
        v = points / 72;
    else if (unit == "mm")
        v = points / 72 * 25.4;
    else if (unit == "cm")
        v = points / 72 * 2.54;
    else if (unit == "pt")
        v = points;
    else
        return 0;
    return std::round(v * 100) / 100;
}

} // namespace pdf_reader
