// Steps on a file the engine has written, before it takes the place of a writer's output:
// the read-back check and the fading of placed pages.
#include "engine/engine_state.h"
#include "engine/bounded_open.h"
#include "engine/checked_file.h"
#include "engine/empty_streams.h"
#include "engine/name_repair.h"
#include "engine/page_fade.h"
#include "engine/written_file_check.h"

#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/Buffer.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <memory>
#include <set>
#include <system_error>
#include <vector>

namespace engine {

namespace {

// The objects the cross-reference table holds, in order. qpdf hands out a copy of its
// table; only the object numbers are kept of it, and the copy is gone before the page tree
// is read (on a file of thousands of pages it is as large as the page tree's own objects).
std::vector<QPDFObjGen> listed_objects(QPDF& pdf)
{
    std::vector<QPDFObjGen> listed;
    const auto xref = pdf.getXRefTable();
    listed.reserve(xref.size());
    for (const auto& entry : xref)
        listed.push_back(entry.first);
    return listed; // the map's order is QPDFObjGen's
}

// The page count of a flat page tree (the engine writes one): the root node's /Count
// equals its number of kids, and every kid is an object the cross-reference table holds.
// -1 when the tree is not like that.
int flat_page_count(QPDF& pdf)
{
    const std::vector<QPDFObjGen> listed = listed_objects(pdf);
    QPDFObjectHandle pages = pdf.getRoot().getKey("/Pages");
    if (!pages.isDictionary())
        return -1;
    QPDFObjectHandle kids = pages.getKey("/Kids");
    QPDFObjectHandle count = pages.getKey("/Count");
    if (!kids.isArray() || !count.isInteger() || count.getIntValue() != kids.getArrayNItems())
        return -1;
    for (const QPDFObjectHandle& kid : kids.aitems())
        if (!kid.isIndirect() || !std::binary_search(listed.begin(), listed.end(), kid.getObjGen()))
            return -1;
    return kids.getArrayNItems();
}

} // namespace

int pdf_engine::read_back_page_count(const std::filesystem::path& file)
{
    auto& st = *state_;
    const std::string name = file.string();
    // First a check that holds no table of the file's objects: a file it finds unsound is
    // refused, and for a file of very many objects its count stands alone (qpdf's reading
    // would hold all of them and the page tree's kids at once, some hundreds of bytes an
    // object). Smaller files, and structures it does not follow, are read by qpdf as well.
    const detail::written_file_check check = detail::check_written_file(file);
    if (check.how == detail::written_file_check::verdict::unsound) {
        st.fail("read_back_page_count: " + name + " " + check.reason);
        return -1;
    }
    const bool counted = check.how == detail::written_file_check::verdict::counted;
    if (counted && check.objects > read_back_most_objects)
        return check.pages;
    try {
        auto read = std::make_shared<QPDF>();
        read->setSuppressWarnings(true);
        read->processInputSource(detail::file_source(file));
        int pages = flat_page_count(*read);
        if (pages < 0)
            pages = static_cast<int>(QPDFPageDocumentHelper(*read).getAllPages().size());
        const bool warned = read->anyWarnings();
        // What was read (a table of every object in the file) is freed on the releaser's
        // thread while the caller goes on.
        st.release_later(std::move(read));
        if (warned) {
            st.fail("read_back_page_count: " + name + " reads only with warnings");
            return -1;
        }
        if (counted && pages != check.pages) {
            st.fail("read_back_page_count: " + name + " gives two page counts");
            return -1;
        }
        return pages;
    } catch (const std::exception& e) {
        st.fail("read_back_page_count: " + std::string(e.what()));
    } catch (...) {
        st.fail("read_back_page_count: unknown error");
    }
    return -1;
}

std::optional<std::string> pdf_engine::in_file_bytes()
{
    auto& st = *state_;
    const detail::import_file* f = st.current_import_file();
    if (!f || !f->pdf) {
        st.fail("in_file_bytes: no import file");
        return std::nullopt;
    }
    try {
        QPDFWriter writer(*f->pdf);
        writer.setOutputMemory();
        // The stream data as the file stores them (page content is copied byte for byte),
        // uncompressed streams left so, and no object streams.
        writer.setDecodeLevel(qpdf_dl_none);
        writer.setCompressStreams(false);
        writer.setObjectStreamMode(qpdf_o_disable);
        writer.write();
        const std::unique_ptr<Buffer> buffer(writer.getBuffer());
        // Objects the open did not need (a font) may have been found only by rebuilding the
        // table as they were written: the file then reads as repaired (in_repair_note).
        if (detail::rebuilt_table(*f->pdf)) {
            const auto known = std::ranges::find_if(st.damaged_inputs,
                                                    [&](const auto& d) { return d.pdf.lock() == f->pdf; });
            if (known == st.damaged_inputs.end())
                st.damaged_inputs.push_back({f->pdf, f->path.filename().string(), false, true});
            else
                known->repaired = true;
        }
        return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
    } catch (const std::exception& e) {
        st.fail("in_file_bytes: " + std::string(e.what()));
    } catch (...) {
        st.fail("in_file_bytes: unknown error");
    }
    return std::nullopt;
}

bool pdf_engine::fade_page_forms(const std::filesystem::path& file, std::span<const int> pages, double stroke_alpha,
                                 double fill_alpha)
{
    auto& st = *state_;
    st.write_error.clear();
    try {
        QPDF pdf;
        pdf.processInputSource(detail::file_source(file));
        const auto all = QPDFPageDocumentHelper(pdf).getAllPages();
        std::set<int> listed;
        std::vector<QPDFObjectHandle> faded;
        for (int page : pages)
            if (page >= 1 && page <= static_cast<int>(all.size()) && listed.insert(page).second)
                faded.push_back(all[static_cast<size_t>(page - 1)].getObjectHandle());
        detail::fade_pages(pdf, faded, stroke_alpha, fill_alpha);
        // Written again: names with a "#" need their escapes this time too, and streams
        // that hold nothing stay without a filter.
        std::vector<QPDFObjectHandle> objects = pdf.getAllObjects();
        detail::write_empty_streams_unfiltered(objects);
        const detail::hash_names_escaped names(pdf, std::move(objects));
        QPDFWriter writer(pdf);
        writer.setObjectStreamMode(qpdf_o_preserve);
        st.stop_between_objects(writer);
        // Written beside the file and put in its place when complete (the file is read
        // until then).
        detail::write_checked(writer, file);
    } catch (const std::system_error& e) {
        return st.write_failed(file, e.code());
    } catch (const std::exception& e) {
        return st.fail(e.what());
    } catch (...) {
        return st.fail("fade_page_forms: unknown error");
    }
    return true;
}

} // namespace engine
