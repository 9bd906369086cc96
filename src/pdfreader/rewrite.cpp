#include "pdfreader/rewrite.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <random>
#include <unordered_set>

#include "pdfreader/object_reader.h"
#include "pdfreader/text_helpers.h"

namespace pdf_reader {

std::filesystem::path standard_name(const std::filesystem::path& input)
{
    return input.parent_path() / (without_pdf_extension(input.filename().string()) + "_std.pdf");
}

bool object_header(std::string_view object, int64_t& number, int64_t& generation)
{
    std::size_t at = 0;
    const auto whole = [&](int64_t& value) {
        const std::size_t start = at;
        value = 0;
        while (at < object.size() && object[at] >= '0' && object[at] <= '9' && at - start < 12)
            value = value * 10 + (object[at++] - '0');
        return at > start;
    };
    const auto blanks = [&] {
        const std::size_t start = at;
        while (at < object.size() && static_cast<unsigned char>(object[at]) <= 32)
            ++at;
        return at > start;
    };
    return whole(number) && blanks() && whole(generation) && blanks() && object.substr(at, 3) == "obj";
}

namespace {

/// An object stored in the file, `cut` being the reader's text of it, as PDF
/// reads it, so that "endobj" in a string, a comment or stream data does not
/// end it early; the cut itself when the object cannot be read so.
std::string_view whole_object(pdf_reader_state& doc, object_reader& objects, int64_t number, std::string_view cut)
{
    const std::string_view file(doc.mb);
    if (cut.empty() || cut.data() < file.data() || cut.data() + cut.size() > file.data() + file.size())
        return cut; // not in the file's bytes (an object stream's object)
    const std::size_t start = static_cast<std::size_t>(cut.data() - file.data());
    const std::size_t end = objects.stored_end(start, number);
    return end > start ? file.substr(start, end - start) : cut;
}

} // namespace

std::string standard_pdf_bytes(pdf_reader_state& doc, std::string* error)
{
    int64_t largest = 0;
    for (std::size_t i = 0; i < doc.object_nos.size(); ++i) {
        const std::string& kind = doc.object_free[i];
        if (doc.object_nos[i] != 0 && !(kind.empty() ? false : (kind.back() | 0x20) == 'f'))
            largest = std::max(largest, doc.object_nos[i]);
    }
    if (largest > doc.limit().max_standard_object_number) {
        if (error)
            *error = "The object numbers of this file are too large for a standard PDF.";
        return {};
    }

    std::string out_stream = doc.mb.substr(0, 8) + "\r";
    // Per object written: its number, the offsets before and after it, its generation.
    struct entry {
        int64_t obj_no, obj_loc, obj_end, generation;
        bool operator<(const entry& other) const { return obj_no < other.obj_no; }
    };
    std::vector<entry> written{{0, 0, 0, 65535}};
    // A file with updates lists a number once per revision, the newest first; the
    // object the reader finds for it is the one copied, once.
    std::unordered_set<int64_t> taken;
    object_reader objects(doc);
    int64_t misplaced = 0;
    for (std::size_t i = 0; i < doc.object_nos.size(); ++i) {
        const int64_t number = doc.object_nos[i];
        const std::string& kind = doc.object_free[i];
        if (number == 0 || (!kind.empty() && (kind.back() | 0x20) == 'f') || !taken.insert(number).second)
            continue;
        const std::string_view object = whole_object(doc, objects, number, doc.get_object(number));
        if (object.empty())
            continue; // reported once by the document; the number stays free
        // The table gives each object the generation its header has, which the
        // references to it use; an object whose header names another number is not
        // the one the table meant and is left out.
        int64_t header_number = 0, generation = 0;
        if (!object_header(object, header_number, generation) || header_number != number || generation > 65535) {
            ++misplaced;
            continue;
        }
        const auto obj_loc = static_cast<int64_t>(out_stream.size());
        out_stream.append(object);
        out_stream.push_back('\r');
        written.push_back({number, obj_loc, static_cast<int64_t>(out_stream.size()), generation});
    }
    if (misplaced > 0)
        doc.add_message(std::to_string(misplaced) + (misplaced == 1 ? " object was" : " objects were") +
                        " not where the cross-reference table puts it and was left out.");
    std::sort(written.begin(), written.end());
    const int64_t size = written.back().obj_no + 1;
    const int64_t xref = static_cast<int64_t>(out_stream.size());
    out_stream += "xref\r0 " + std::to_string(size) + "\n";
    std::size_t cursor = 0;
    for (int64_t i = 0; i < size; ++i) {
        if (cursor < written.size() && written[cursor].obj_no == i) {
            out_stream += zero_padded(written[cursor].obj_loc, 10) + " " + zero_padded(written[cursor].generation, 5) +
                   (i == 0 ? " f \r" : " n \r");
            ++cursor;
        } else {
            out_stream += "0000000000 00000 f \r";
        }
    }
    std::string root;
    const std::size_t root_key = doc.trailer_object.find("/Root");
    if (root_key != std::string::npos) {
        std::size_t end = root_key + 5;
        while (end < doc.trailer_object.size() && doc.trailer_object[end] != '/' && doc.trailer_object[end] != '>')
            ++end;
        // Trimmed only: the reference keeps the blanks and line ends inside it.
        std::string_view value = std::string_view(doc.trailer_object).substr(root_key + 5, end - root_key - 5);
        const auto blank = [](char c) {
            return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0';
        };
        while (!value.empty() && blank(value.front()))
            value.remove_prefix(1);
        while (!value.empty() && blank(value.back()))
            value.remove_suffix(1);
        root = std::string(value);
    }
    out_stream += "trailer\r<</Size " + std::to_string(size) + " /Root " + root + ">>\r";
    out_stream += "startxref\r" + std::to_string(xref) + "\r%%EOF";
    return out_stream;
}

bool write_file_atomically(const std::filesystem::path& target, const std::string& bytes, std::string* error,
                           std::error_code* refused)
{
    // Named as every temporary file of the program is (".<name>.<id>.tmp", the id's first
    // eight hex digits the process's id), so that the next run in the folder removes it
    // when this process was killed before the rename.
    std::random_device rd;
    char id[16];
    std::snprintf(id, sizeof id, "%08lx%04x", static_cast<unsigned long>(::getpid()) & 0xffffffffUL,
                  static_cast<unsigned>(rd() & 0xffffU));
    const std::filesystem::path temp = target.parent_path() / ("." + target.filename().string() + "." + id + ".tmp");
    const auto not_written = [&](int code) {
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        if (error)
            *error = "The file " + target.filename().string() + " could not be written.";
        if (refused)
            *refused = std::error_code(code != 0 ? code : EIO, std::generic_category());
        return false;
    };
    std::FILE* out = std::fopen(temp.c_str(), "wb");
    if (!out) {
        if (error)
            *error = "The file " + target.filename().string() + " could not be created.";
        return false;
    }
    // Every write, the flush and the close are checked: a disk that fills up on the last
    // block must not leave a cut-short file taken as written. The first refusal is kept.
    int code = 0;
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size())
        code = errno;
    if (std::fflush(out) != 0 && code == 0)
        code = errno;
    if (std::ferror(out) && code == 0)
        code = EIO;
    if (std::fclose(out) != 0 && code == 0)
        code = errno;
    if (code != 0)
        return not_written(code);
    std::error_code ec;
    std::filesystem::rename(temp, target, ec);
    if (ec)
        return not_written(ec.value());
    return true;
}

std::string read_back_problem(const pdf_reader_state& doc, const std::string& bytes)
{
    pdf_reader_state copy(doc.limit());
    copy.stop = doc.stop;
    copy.set_bytes(bytes);
    bool sound = copy.analyze() && !copy.std_pdf_visible && copy.pages.size() == doc.pages.size();
    for (std::size_t i = 0; sound && i < copy.object_nos.size(); ++i) {
        const std::string& kind = copy.object_free[i];
        if (copy.object_nos[i] == 0 || (!kind.empty() && (kind.back() | 0x20) == 'f'))
            continue;
        int64_t number = 0, generation = 0;
        const int64_t at = copy.object_loc[i];
        sound = at >= 0 && at < static_cast<int64_t>(bytes.size()) &&
                object_header(std::string_view(bytes).substr(at), number, generation) && number == copy.object_nos[i] &&
                generation == copy.object_ver[i];
    }
    if (sound)
        return {};
    return "The standard version " + standard_name(doc.pdf_in).filename().string() +
           " did not read back as a sound PDF; it was not written.";
}

rewrite_result write_pdf(pdf_reader_state& doc)
{
    rewrite_result result;
    if (doc.pdf_in.empty()) {
        result.error = "There is no analysed file to write a standard version of.";
        return result;
    }
    result.output = standard_name(doc.pdf_in);
    const std::string bytes = standard_pdf_bytes(doc, &result.error);
    if (bytes.empty() || doc.stopped())
        return result; // stopped: nothing is written, and nothing is to be told
    result.error = read_back_problem(doc, bytes);
    // A read-back stopped on its way is no sound one either; a stop is told by nothing.
    if (doc.poll_stop(pdf_reader_state::stop_interval))
        result.error.clear();
    if (!result.error.empty() || doc.stopped())
        return result;
    result.ok = write_file_atomically(result.output, bytes, &result.error);
    if (result.ok)
        doc.pdf_out = result.output;
    return result;
}

} // namespace pdf_reader
