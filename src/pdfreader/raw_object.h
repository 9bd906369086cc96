#pragma once
// Byte-level routines on raw PDF object text: delimited token searches in both
// directions, reading and editing one dictionary key, cutting a stream object
// into its parts and taking an object's body.
//
// These work by plain searching, not by parsing: a key is wherever its text
// first occurs, and a value ends by simple rules (a bracketed value at its
// matching bracket, any other value at the next "/" or ">"). Callers rely on
// these exact answers, also where a full parser would answer differently. The
// dictionary routines do skip what PDF itself skips: nothing inside a comment
// or a literal string is found as a key, a bracket or the end of a value, and a
// value comes back with its comments blanked. (What has to understand an
// object fully reads it with pdf_syntax.h instead.)
//
// No routine reads outside its buffer: starts below 0 count as 0, starts past
// the end find nothing, and unbalanced brackets end at the end of the text.
#include <cstdint>
#include <string>
#include <string_view>

namespace pdf_reader {

/// The six token delimiters: "<", "/", ">", space, LF and CR.
bool is_delimiter(unsigned char byte);

/// Offset of the first delimited occurrence of `pattern` at or after `start`,
/// or -1. An occurrence is a hit when the pattern itself starts with a
/// delimiter, or when the bytes on both sides of it are delimiters (the ends of
/// the data count as delimiters). The last possible offset is examined only
/// when the scan moves onto it; a search starting there finds nothing.
int64_t find_token(std::string_view data, std::string_view pattern, int64_t start);

/// Like find_token, but every occurrence is a hit (no delimiter test).
int64_t find_bytes_from(std::string_view data, std::string_view pattern, int64_t start);

/// Offset of the nearest delimited occurrence that ends at or before `start`
/// (0 = from the last byte), or -1. An occurrence starting at offset 1 is not
/// found (the scan stops when it reaches the pattern's length).
int64_t find_token_back(std::string_view data, std::string_view pattern, int64_t start);

/// The value of `key` (without "/") in the object's dictionary text (the text
/// before the first "stream" in any letter case), line ends turned into blanks
/// and blanks squeezed; the empty text when the key does not occur. The key
/// "obj" (any case) gives the object's whole top-level value.
std::string get_dict_value(std::string_view object, std::string_view key);

/// The object with the key's value replaced by `value` exactly as given (the
/// caller supplies any separator), or with the key added when absent.
std::string set_dict_value(std::string_view object, std::string_view key, std::string_view value);

/// The object without the key and its value; the object itself when absent.
std::string remove_dict_key(std::string_view object, std::string_view key);

/// The object with "/", the key, a space and `value` inserted right after its
/// first "<<"; unchanged when the key is "obj", when "/key" occurs anywhere in
/// the object, or when it holds no "<<".
std::string add_dict_key(std::string_view object, std::string_view key, std::string_view value);

/// A stream object cut into the bytes before "stream", the data and the rest.
struct split_object {
    bool found = false; // false: the object has no "stream" keyword
    std::string prefix;
    std::string stream;
    std::string suffix;
};

/// Cuts a stream object. The data starts after "stream" and the following
/// bytes of value 13 or less. A direct /Length gives the data length (clamped
/// to the bytes present); an indirect one ends the data one byte before
/// "endstream" (at the end of the object when there is none).
split_object split_pdf_object(std::string_view object);

/// The object's value between "N 0 obj" and "endobj", without surrounding
/// blanks. Without a header the body starts at the first byte; without
/// "endobj" it runs to the end.
std::string object_body(std::string_view object);

} // namespace pdf_reader
