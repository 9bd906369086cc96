#pragma once
// PDF object syntax as the format defines it: a tokeniser that knows comments,
// literal and hex strings, names with "#" escapes, numbers and keywords; a
// parsed value (null, boolean, number, string, name, array, dictionary,
// reference); the reading of an indirect object with its stream data; and the
// writing of a value back as PDF text.
//
// The text-search routines of raw_object.h answer what the analysis window
// shows; whatever has to understand an object (the marks writer, the page
// walk it relies on) reads it with this parser instead, so that a "%" comment,
// a ">>" inside a string or an escaped name cannot change its meaning.
//
// Untrusted input: nesting is bounded (`max_depth`), every loop moves forward
// through the data, and nothing reads outside it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pdf_reader {

struct pdf_entry;

struct pdf_value {
    enum class kind { null, boolean, number, string, name, array, dictionary, reference };
    kind type = kind::null;
    /// number: its text as written; string: its bytes; name: its bytes
    /// without "/" and with "#" escapes decoded; boolean: "true" or "false".
    std::string text;
    bool hex = false;   // a string written as <...>
    int64_t number = 0; // reference: object number
    int64_t generation = 0;
    /// A reference whose number is already one of the output file's own
    /// (the writer's renumbering leaves it as it is).
    bool output_number = false;
    std::vector<pdf_value> items;    // array
    std::vector<pdf_entry> entries;  // dictionary, in the order written

    static pdf_value make_number(double value);
    static pdf_value make_integer(int64_t value);
    static pdf_value make_name(std::string name);
    static pdf_value make_reference(int64_t number, bool already_output = false);
    static pdf_value make_array(std::vector<pdf_value> items);
    static pdf_value make_dictionary();

    bool is_null() const { return type == kind::null; }
    bool is_number() const { return type == kind::number; }
    bool is_name() const { return type == kind::name; }
    bool is_array() const { return type == kind::array; }
    bool is_dictionary() const { return type == kind::dictionary; }
    bool is_reference() const { return type == kind::reference; }
    bool is_name(std::string_view name) const { return type == kind::name && text == name; }
    /// The number's value; 0 for anything that is not a number.
    double as_number() const;

    /// A dictionary's value of `key` (name bytes without "/"); nullptr when absent.
    const pdf_value* get(std::string_view key) const;
    pdf_value* get(std::string_view key);
    /// Sets or adds `key` of a dictionary.
    void set(std::string_view key, pdf_value value);
    void erase(std::string_view key);
};

struct pdf_entry {
    std::string key;
    pdf_value value;
};

/// The deepest nesting of arrays and dictionaries the parser takes.
inline constexpr int max_depth = 100;

/// PDF white space: NUL, tab, LF, FF, CR and space.
bool is_pdf_space(unsigned char byte);
/// The ten PDF delimiters: ( ) < > [ ] { } / %.
bool is_pdf_delimiter(unsigned char byte);

class pdf_parser {
public:
    pdf_parser(std::string_view data, std::size_t position = 0) : data_(data), pos_(position) {}

    std::size_t position() const { return pos_; }
    void seek(std::size_t position) { pos_ = position; }
    /// Skips white space and comments.
    void skip_space();
    /// Reads one value ("n g R" as a reference). False at the end of the data,
    /// at a keyword that is no value, or when the value is malformed.
    bool read_value(pdf_value& out);
    /// The keyword (a run of regular characters) at the position after white
    /// space and comments, without moving; empty when none stands there.
    std::string_view peek_keyword();
    /// Moves past the keyword that peek_keyword gives.
    void take_keyword();
    /// "N G obj" at the position: its numbers, moving past it.
    bool read_object_header(int64_t& number, int64_t& generation);

private:
    bool read(pdf_value& out, int depth);
    bool read_literal_string(std::string& out);
    bool read_hex_string(std::string& out);
    std::string read_name();
    std::string_view read_regular();
    bool reference_follows(int64_t& generation);

    std::string_view data_;
    std::size_t pos_;
};

/// An indirect object read from bytes: its value and, for a stream, its data
/// exactly as stored (still encoded).
struct pdf_object {
    pdf_value value;
    bool is_stream = false;
    std::string stream;
};

/// The stream data that begins at `start` (just after "stream" and its line
/// end): `length` bytes when "endstream" follows them (after optional white
/// space), else up to the next "endstream" without the line end before it.
/// False when neither can be found.
bool stream_extent(std::string_view data, std::size_t start, int64_t length, std::size_t& end);

/// The value as PDF text. References are written with their numbers as they
/// stand; names and strings are escaped so that they read back the same.
std::string write_value(const pdf_value& value);

/// A number as short PDF text: no exponent, at most `decimals` decimals,
/// no trailing zeros ("612", "841.89", "-0.5").
std::string pdf_number_text(double value, int decimals = 4);

} // namespace pdf_reader
