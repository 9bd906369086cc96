#pragma once
// The standard rewrite: every object of the analysed document written as a
// direct object, then one classic cross-reference table and a trailer with
// /Size and /Root only.
//
// The output is first written to a temporary file in the same folder and
// renamed over the target only when every byte was written, so a failure
// never leaves a truncated file or loses an existing one, and success is
// reported only after the rename.
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "pdfreader/document.h"

namespace pdf_reader {

/// The input's name without its final ".pdf" followed by "_std.pdf", in the
/// input's folder.
std::filesystem::path standard_name(const std::filesystem::path& input);

/// The bytes of the standard version; empty with `error` set when the
/// document's object numbers are too large to write a table for. Each object is
/// copied once (the newest revision) and its table entry has the generation of
/// its header; an object whose header does not name its number is left out, with
/// a message.
std::string standard_pdf_bytes(pdf_reader_state& doc, std::string* error);

struct rewrite_result {
    bool ok = false;
    std::filesystem::path output;
    std::string error;
};

/// Why `bytes` are not a sound standard version of `doc` ("" when they are): read
/// back with the reader itself, they must analyse as a classic-table file with the
/// same number of pages, every in-use entry pointing at the header of its own
/// number and generation.
std::string read_back_problem(const pdf_reader_state& doc, const std::string& bytes);

/// Writes the standard version beside `doc.pdf_in`, only when it reads back.
rewrite_result write_pdf(pdf_reader_state& doc);

/// The number and generation of an object's header "N G obj" at the start of
/// `object`; false when it does not start with one.
bool object_header(std::string_view object, int64_t& number, int64_t& generation);

/// Writes `bytes` to `target` through a temporary file and a rename. `refused`, when given,
/// gets the system's reason when the bytes could not be written or renamed (a full disk).
bool write_file_atomically(const std::filesystem::path& target, const std::string& bytes, std::string* error,
                           std::error_code* refused = nullptr);

} // namespace pdf_reader
