/*
 * Compares two PDFs by reducing both to text and by drawing both, and returns the differences as a
 * list of messages. One half walks each file's object graph through qpdf and writes every page,
 * catalog entry and Info dictionary as a string free of object numbers. The other half runs
 * external renderers into a folder and keeps a digest of each file made. meaning_differences
 * drives both halves and adds the qpdf check and the size comparison; a difference or a failed
 * renderer is recorded and the remaining checks still run.
 */
#include "output_equivalence.h"

#include "common/test_support.h"

#include <qpdf/Pl_Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>

namespace fidelity_test {

namespace {

namespace fs = std::filesystem;

// Writes objects as text in which object numbers never appear, since two writings may number the
// same objects differently. The page numbers are taken once from the document; the numbering of
// other objects starts afresh with each call of `of`, so an extra object on one page leaves the
// text of the next unchanged.
class canonical_writer {
public:
    explicit canonical_writer(QPDF& pdf)
    {
        const auto& pages = pdf.getAllPages();
        for (std::size_t i = 0; i < pages.size(); ++i)
            page_numbers_[pages[i].getObjGen()] = static_cast<int>(i) + 1;
    }

    // A page, or a document part, and everything it refers to but other pages.
    std::string of(QPDFObjectHandle obj, int self = 0)
    {
        seen_.clear();
        std::string out;
        write(out, obj, self);
        return out;
    }

private:
    // Recurses depth first and appends to `out`. An indirect object gets its number before its
    // contents are written, which is what ends the recursion on cycles.
    void write(std::string& out, QPDFObjectHandle obj, int self)
    {
        if (obj.isIndirect()) {
            // A page other than the one being written is named, not entered; otherwise a link
            // would pull in the whole target page. With self 2, a link to page 3 gives "page 3",
            // while an annotation's reference back to page 2 falls through and gives "#1", the
            // page being the first object seen. Document parts pass self 0, which matches no page,
            // so they name every page.
            if (auto page = page_numbers_.find(obj.getObjGen()); page != page_numbers_.end() && page->second != self) {
                out += "page " + std::to_string(page->second);
                return;
            }
            // The size is read before the insertion, so the first object gets 1, the second 2, in
            // the order they are met.
            auto [at, added] = seen_.try_emplace(obj.getObjGen(), static_cast<int>(seen_.size()) + 1);
            if (!added) {
                out += "#" + std::to_string(at->second);
                return;
            }
            out += "#" + std::to_string(at->second) + "=";
        }
        if (obj.isStream()) {
            Pl_Buffer buffer("canonical");
            bool decoded = false;
            try {
                // False also when qpdf does not undo the stream's filters at this level, as with a
                // JPEG image. The bytes are then the encoded ones, and the filter keys stay in the
                // text below because they still describe them.
                decoded = obj.pipeStreamData(&buffer, 0, qpdf_dl_generalized, true, false);
            } catch (const std::exception&) {
                decoded = false;
            }
            std::unique_ptr<Buffer> data(buffer.getBuffer());
            const std::string bytes(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
            out += "stream<<";
            for (auto [key, value] : obj.getDict().ditems()) {
                if (value.isNull() || key == "/Length" || (decoded && (key == "/Filter" || key == "/DecodeParms")))
                    continue;
                out += key + " ";
                write(out, value, self);
                out += " ";
            }
            std::ostringstream digest;
            // std::hash need only agree within one run of the program, so these digests serve to
            // compare two files now and must not be stored as expected values.
            digest << std::hex << std::hash<std::string>{}(bytes);
            out += ">> " + std::to_string(bytes.size()) + " bytes " + digest.str();
            return;
        }
        if (obj.isArray()) {
            out += "[";
            for (QPDFObjectHandle item : obj.aitems()) {
                write(out, item, self);
                out += " ";
            }
            out += "]";
            return;
        }
        if (obj.isDictionary()) {
            out += "<<";
            for (auto [key, value] : obj.ditems()) {
                // The page tree a page hangs from is the writer's own arrangement.
                if (value.isNull() || key == "/Parent")
                    continue;
                out += key + " ";
                write(out, value, self);
                out += " ";
            }
            out += ">>";
            return;
        }
        // unparseResolved gives the value of an indirect scalar; plain unparse would give its
        // object number.
        out += obj.isNull() ? "null" : obj.unparseResolved();
    }

    std::map<QPDFObjGen, int> page_numbers_;
    std::map<QPDFObjGen, int> seen_;
};

// The files of a folder by name, each with its size and a digest of its bytes; the folder
// is removed (a thousand pages' plates take hundreds of MiB).
std::map<std::string, std::string> files_in(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    if (fs::is_directory(folder))
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string bytes = vexa_test::read_file(entry.path());
            std::ostringstream digest;
            digest << bytes.size() << ' ' << std::hex << std::hash<std::string>{}(bytes);
            files[entry.path().filename().string()] = digest.str();
        }
    // Removing the folder here means the caller must read a folder only once, after its renders
    // are finished.
    fs::remove_all(folder);
    return files;
}

// Ghostscript's separations of every page of `pdf`, one TIFF a plate, into `folder`, by
// its own program (a thousand pages through the library inside this process, with its
// allocations checked, take minutes); false when it failed.
bool ghostscript_separations(const fs::path& pdf, const fs::path& folder, std::string& messages)
{
    // The TIFF date is turned off because the files are compared by their bytes, and a time of
    // writing would make equal plates differ.
    const auto r = vexa_test::run_command({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=tiffsep", "-r24",
                                           "-sCompression=lzw", "-dTIFFDateTime=false",
                                           "-sOutputFile=" + (folder / "g%03d.tif").string(), pdf.string()});
    if (r.exit_code != 0)
        messages = "Ghostscript failed (" + std::to_string(r.exit_code) + "): " + r.output;
    return r.exit_code == 0;
}

// Every render of `pdf` into `folder`: mutool's CMYK plates and RGB, pdftoppm's RGB and
// CMYK, Ghostscript's separations. mutool's messages (its warnings) in `mupdf`.
void render_all(const fs::path& pdf, const fs::path& folder, std::string& mupdf, std::vector<std::string>& faults)
{
    // All renderers share the folder, so their file name prefixes and extensions must stay
    // distinct. The names depend on the page and not on the PDF, which lets the two sets be
    // matched by name.
    fs::create_directories(folder);
    const std::string in = pdf.string();
    const auto r1 =
        vexa_test::run_command({"mutool", "draw", "-q", "-r", "24", "-c", "cmyk", "-o", (folder / "m%d.pam").string(), in});
    const auto r2 =
        vexa_test::run_command({"mutool", "draw", "-q", "-r", "24", "-c", "rgb", "-o", (folder / "m%d.pnm").string(), in});
    mupdf = r1.output + r2.output;
    const auto r3 = vexa_test::run_command({"pdftoppm", "-q", "-r", "24", in, (folder / "p").string()});
    const auto r4 = vexa_test::run_command({"pdftoppm", "-q", "-r", "24", "-overprint", "-jpegcmyk", "-jpegopt",
                                           "quality=100", in, (folder / "pc").string()});
    for (const auto* r : {&r1, &r2, &r3, &r4})
        if (r->exit_code != 0)
            faults.push_back(pdf.filename().string() + ": a renderer failed: " + r->output);
    std::string messages;
    if (!ghostscript_separations(pdf, folder, messages))
        faults.push_back(pdf.filename().string() + ": " + messages);
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

std::size_t page_count(const fs::path& file)
{
    QPDF pdf;
    pdf.processFile(file.string().c_str());
    return pdf.getAllPages().size();
}

} // namespace

// The order matters to the caller: pages first, then the catalog's entries by key, then Info, so
// an index below the page count is a page. /Pages is left out because its pages are already
// written.
std::vector<std::string> canonical_pages(const fs::path& file)
{
    QPDF pdf;
    pdf.processFile(file.string().c_str());
    canonical_writer writer(pdf);
    std::vector<std::string> out;
    const auto& pages = pdf.getAllPages();
    for (std::size_t i = 0; i < pages.size(); ++i)
        out.push_back(writer.of(pages[i], static_cast<int>(i) + 1));
    for (auto [key, value] : pdf.getRoot().ditems())
        if (key != "/Pages" && !value.isNull())
            out.push_back("catalog " + key + " " + writer.of(value));
    if (QPDFObjectHandle info = pdf.getTrailer().getKey("/Info"); info.isDictionary())
        out.push_back("info " + writer.of(info));
    return out;
}

std::vector<std::string> meaning_differences(const fs::path& before, const fs::path& after, const fs::path& work)
{
    std::vector<std::string> faults;
    const auto check = vexa_test::run_command({"qpdf", "--check", after.string()});
    // Both are required: a zero exit code and the sentence qpdf prints when it found nothing.
    if (check.exit_code != 0 || check.output.find("No syntax or stream encoding errors") == std::string::npos)
        faults.push_back("qpdf --check: " + check.output);
    if (fs::file_size(after) > fs::file_size(before))
        faults.push_back("larger: " + std::to_string(fs::file_size(after)) + " bytes against " +
                         std::to_string(fs::file_size(before)));

    const std::vector<std::string> was = canonical_pages(before), now = canonical_pages(after);
    const std::size_t pages = page_count(before);
    if (was.size() != now.size())
        faults.push_back("pages and document parts: " + std::to_string(now.size()) + " against " +
                         std::to_string(was.size()));
    for (std::size_t i = 0; i < std::min(was.size(), now.size()); ++i)
        if (was[i] != now[i]) {
            // From a little before the first difference.
            std::size_t at = 0;
            // Stops at the first differing character or at the end of the shorter text, so `at` is
            // within both strings and substr cannot throw. With at = 500 the excerpt starts at
            // 380: 120 characters in common, then up to 280 from the difference on. With at = 50
            // it starts at 0.
            while (at < was[i].size() && at < now[i].size() && was[i][at] == now[i][at])
                ++at;
            const std::size_t from = at > 120 ? at - 120 : 0;
            faults.push_back((i < pages ? "page " + std::to_string(i + 1) : std::string("document part")) +
                             " differs: ..." + now[i].substr(from, 400) + "\n   was: ..." + was[i].substr(from, 400));
        }

    std::string mupdf_before, mupdf_after;
    render_all(before, work / "before", mupdf_before, faults);
    // Read, and thereby deleted, before the second set is rendered, so the two sets never take up
    // disk space together.
    const auto old_renders = files_in(work / "before");
    render_all(after, work / "after", mupdf_after, faults);
    const auto new_renders = files_in(work / "after");
    const std::vector<std::string> old_lines = lines_of(mupdf_before);
    // Only lines absent from the first output count; a warning that has gone, or one repeated more
    // often, is not reported.
    for (const std::string& line : lines_of(mupdf_after))
        if (std::find(old_lines.begin(), old_lines.end(), line) == old_lines.end())
            faults.push_back("new MuPDF warning: " + line);
    // One page already gives four files, two from mutool and two from pdftoppm, before any
    // separations. The minimum keeps two empty folders from passing as equal.
    if (old_renders.size() < 4 || old_renders.size() != new_renders.size())
        faults.push_back("renders: " + std::to_string(new_renders.size()) + " files against " +
                         std::to_string(old_renders.size()));
    // A render found only in the first set needs no loop of its own: either the counts above
    // differ, or another name here is new.
    for (const auto& [name, bytes] : new_renders) {
        const auto was_render = old_renders.find(name);
        if (was_render == old_renders.end())
            faults.push_back("render " + name + " is new");
        else if (was_render->second != bytes)
            faults.push_back("render " + name + " differs");
    }
    return faults;
}

} // namespace fidelity_test
