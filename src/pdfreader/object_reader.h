#pragma once
// Parsed indirect objects of an analysed document: each object is found
// through the document's cross-reference data (in the file or in an object
// stream), read once with the PDF syntax parser and kept. Reading charges the
// document's work budget, so a damaged file cannot make it run without end.
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "pdfreader/document.h"
#include "pdfreader/pdf_syntax.h"

namespace pdf_reader {

class object_reader {
public:
    explicit object_reader(pdf_reader_state& doc) : doc_(doc) {}

    /// Object `number`, or nullptr when the file does not hold it (not listed,
    /// free, not where the table says, or not readable).
    const pdf_object* get(int64_t number);
    /// The value itself, or the value of the object a reference names; a
    /// reference to an object the file does not hold is null.
    const pdf_value& resolve(const pdf_value& value);
    /// A dictionary's value of `key`, resolved; null when absent.
    const pdf_value& value_of(const pdf_value& dictionary, std::string_view key);
    /// The trailer dictionary of the newest cross-reference section (the
    /// stream's dictionary for a cross-reference stream); null when unreadable.
    pdf_value trailer();
    /// Where object `number`, stored at `position` of the file, ends as PDF
    /// reads it: just after the "endobj" that follows its value and stream data,
    /// whatever a string, a comment or the data hold. 0 when it cannot be read so.
    std::size_t stored_end(std::size_t position, int64_t number);
    /// The version in the file's header ("1.4"), "1.4" when it has none.
    std::string header_version() const;

    pdf_reader_state& doc() { return doc_; }

private:
    bool read(int64_t number, pdf_object& out);
    bool read_at(std::string_view data, std::size_t position, int64_t number, pdf_object& out,
                 std::size_t* after = nullptr);

    pdf_reader_state& doc_;
    std::unordered_map<int64_t, std::optional<pdf_object>> cache_;
    std::unordered_set<int64_t> reading_; // objects being read: a /Length that names one of them is not used
    pdf_value null_;
};

} // namespace pdf_reader
