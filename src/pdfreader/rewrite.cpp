#include "pdfreader/rewrite.h"

#include <algorithm>
#include <fstream>
#include <random>

#include "pdfreader/text_helpers.h"

namespace pdf_reader {

std::filesystem::path standard_name(const std::filesystem::path& input)
{
    const std::string name = input.filename().string();
    const std::size_t cut = name.find(".pdf");
    return input.parent_path() / (name.substr(0, cut) + "_std.pdf");
}

std::string standard_pdf_bytes(document& doc, std::string* error)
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

    std::string out = doc.mb.substr(0, 8) + "\r";
    std::vector<std::pair<int64_t, int64_t>> written{{0, 0}}; // number, offset
    for (std::size_t i = 0; i < doc.object_nos.size(); ++i) {
        const int64_t number = doc.object_nos[i];
        const std::string& kind = doc.object_free[i];
        if (number == 0 || (!kind.empty() && (kind.back() | 0x20) == 'f'))
            continue;
        const std::string_view object = doc.get_object(number);
        if (object.empty())
            continue; // reported once by the document; the number stays free
        written.emplace_back(number, static_cast<int64_t>(out.size()));
        out.append(object);
        out.push_back('\r');
    }
    std::sort(written.begin(), written.end());
    const int64_t size = written.back().first + 1;
    const int64_t xref = static_cast<int64_t>(out.size());
    out += "xref\r0 " + std::to_string(size) + "\n";
    std::size_t cursor = 0;
    for (int64_t i = 0; i < size; ++i) {
        if (cursor < written.size() && written[cursor].first == i) {
            out += zero_padded(written[cursor].second, 10) + (i == 0 ? " 65535 f \r" : " 00000 n \r");
            ++cursor;
        } else {
            out += "0000000000 00000 f \r";
        }
    }
    std::string root;
    const std::size_t root_key = doc.trailer_object.find("/Root");
    if (root_key != std::string::npos) {
        std::size_t end = root_key + 5;
        while (end < doc.trailer_object.size() && doc.trailer_object[end] != '/' && doc.trailer_object[end] != '>')
            ++end;
        root = squeeze_spaces(std::string_view(doc.trailer_object).substr(root_key + 5, end - root_key - 5));
    }
    out += "trailer\r<</Size " + std::to_string(size) + " /Root " + root + ">>\r";
    out += "startxref\r" + std::to_string(xref) + "\r%%EOF";
    return out;
}

bool write_file_atomically(const std::filesystem::path& target, const std::string& bytes, std::string* error)
{
    std::random_device rd;
    const std::filesystem::path temp =
        target.parent_path() / ("." + target.filename().string() + "." + std::to_string(rd()) + ".tmp");
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            if (error)
                *error = "The file " + target.filename().string() + " could not be created.";
            return false;
        }
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            out.close();
            std::error_code ignored;
            std::filesystem::remove(temp, ignored);
            if (error)
                *error = "The file " + target.filename().string() + " could not be written.";
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, target, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        if (error)
            *error = "The file " + target.filename().string() + " could not be written.";
        return false;
    }
    return true;
}

rewrite_result write_pdf(document& doc)
{
    rewrite_result result;
    if (doc.pdf_in.empty()) {
        result.error = "There is no analysed file to write a standard version of.";
        return result;
    }
    result.output = standard_name(doc.pdf_in);
    const std::string bytes = standard_pdf_bytes(doc, &result.error);
    if (bytes.empty())
        return result;
    result.ok = write_file_atomically(result.output, bytes, &result.error);
    return result;
}

} // namespace pdf_reader
