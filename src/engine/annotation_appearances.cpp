// Appearances for printable annotations and form fields that have none, built by MuPDF (the
// renderer's module) and taken into the input file's own objects before its page becomes a
// form.
#include "engine/annotation_appearances.h"
#include "engine/file_beside.h"
#include "engine/optimiser.h"
#include "engine/renderer_module.h"

#include <qpdf/Constants.h>
#include <qpdf/QPDFAcroFormDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <filesystem>

#include <map>
#include <set>
#include <utility>
#include <vector>

namespace engine::detail {

struct built_appearances {
    bool built = false;
    // By page: the kinds of annotation it has that print but got no appearance.
    std::map<std::size_t, std::set<std::string>> left_out;
    std::string why; // why none could be built at all, when that is so
};

namespace {

bool is_name(QPDFObjectHandle h, const char* name)
{
    return h.isName() && h.getName() == name;
}

// Whether a viewer prints the annotation: what the placed page flattens.
bool prints(QPDFObjectHandle annot)
{
    if (!annot.isDictionary())
        return false;
    QPDFObjectHandle subtype = annot.getKey("/Subtype");
    if (is_name(subtype, "/Link") || is_name(subtype, "/Popup"))
        return false;
    QPDFObjectHandle flags = annot.getKey("/F");
    const long long f = flags.isInteger() ? flags.getIntValue() : 0;
    return (f & an_print) && !(f & (an_hidden | an_invisible));
}

bool has_appearance(QPDFObjectHandle annot)
{
    return QPDFAnnotationObjectHelper(annot).getAppearanceStream("/N").isStream();
}

// Whether annotation `annot` is one to build an appearance for: it prints, and has no
// normal appearance at all (one it has, even one a viewer would draw anew for a form that
// asks for it, prints as it is, as it did).
bool wants_appearance(QPDFObjectHandle annot)
{
    if (!prints(annot))
        return false;
    QPDFObjectHandle ap = annot.getKey("/AP");
    QPDFObjectHandle normal = ap.isDictionary() ? ap.getKey("/N") : QPDFObjectHandle();
    return !normal.isStream() && !normal.isDictionary();
}

// Whether any annotation of the page is one to build an appearance for.
bool page_wants(QPDFObjectHandle page)
{
    QPDFObjectHandle annots = key_if_any(page, "/Annots");
    if (!annots.isArray())
        return false;
    for (QPDFObjectHandle annot : annots.aitems())
        if (wants_appearance(annot))
            return true;
    return false;
}

std::string kind_of(QPDFObjectHandle annot)
{
    QPDFObjectHandle subtype = annot.getKey("/Subtype");
    return subtype.isName() && subtype.getName().size() > 1 ? subtype.getName().substr(1) : std::string("unnamed");
}

// Builds the appearance MuPDF draws for each of `annots`, at `places` (page `pages[k]`, from
// 0) of the file at `path`, into the annotation, whose document `into` is; the kinds of
// those none could be built for go into `made.left_out` by page.
void build_at(const std::filesystem::path& path, const std::string& password,
              const std::vector<renderer_module::annotation_place>& places, const std::vector<QPDFObjectHandle>& annots,
              const std::vector<std::size_t>& pages, QPDF& into, built_appearances& made)
{
    std::string error, bytes;
    std::unique_ptr<renderer_module::document> mupdf;
    if (renderer_module::library* library = renderer_module::get(&error))
        mupdf = library->make_document(error, renderer_module::default_cache_bytes);
    bool ok = mupdf && mupdf->build_appearances(path.c_str(), password, places, bytes, error);
    QPDF small;
    QPDFObjectHandle list;
    if (ok) {
        try {
            small.setSuppressWarnings(true);
            small.setImmediateCopyFrom(true); // the copies hold their data: `small` goes at the end
            small.processMemoryFile("the built appearances", bytes.data(), bytes.size());
            list = small.getRoot().getKey("/Appearances");
            ok = list.isArray() && list.getArrayNItems() == static_cast<int>(places.size());
            if (!ok)
                error = "MuPDF gave no appearances";
        } catch (const std::exception& e) {
            ok = false;
            error = e.what();
        }
    }
    if (!ok)
        made.why = error;
    for (std::size_t i = 0; i < places.size(); ++i) {
        QPDFObjectHandle annot = annots[i];
        if (ok) {
            try {
                QPDFObjectHandle entry = list.getArrayItem(static_cast<int>(i));
                // The annotation MuPDF read at that place is the same kind, or the two
                // libraries read the file's pages differently and it is left alone.
                if (entry.isDictionary() && entry.getKey("/AP").isDictionary() &&
                    entry.getKey("/Subtype").unparse() == annot.getKey("/Subtype").unparse()) {
                    QPDFObjectHandle copy = into.copyForeignObject(entry);
                    annot.replaceKey("/AP", copy.getKey("/AP"));
                    if (QPDFObjectHandle rect = copy.getKey("/Rect"); rect.isArray() && rect.getArrayNItems() == 4)
                        annot.replaceKey("/Rect", rect);
                }
            } catch (const std::exception&) {
                // Left without an appearance, and told below.
            }
        }
        if (!has_appearance(annot))
            made.left_out[pages[i]].insert(kind_of(annot));
    }
}

// The annotations of `page_objects` that want an appearance (form fields only, with
// `fields_only`), with their places.
void wanting(const std::vector<QPDFObjectHandle>& page_objects, bool fields_only,
             std::vector<renderer_module::annotation_place>& places, std::vector<QPDFObjectHandle>& annots,
             std::vector<std::size_t>& pages)
{
    for (std::size_t p = 0; p < page_objects.size(); ++p) {
        QPDFObjectHandle list = key_if_any(page_objects[p], "/Annots");
        if (!list.isArray())
            continue;
        const int n = list.getArrayNItems();
        for (int i = 0; i < n; ++i) {
            QPDFObjectHandle annot = list.getArrayItem(i);
            if (!wants_appearance(annot) || (fields_only && !is_name(annot.getKey("/Subtype"), "/Widget")))
                continue;
            places.push_back({static_cast<int>(p), i});
            annots.push_back(annot);
            pages.push_back(p);
        }
    }
}

// Builds the appearances of every annotation of the file that wants one, each page's in
// its own annotations.
void build(import_file& f, built_appearances& made)
{
    std::vector<QPDFObjectHandle> page_objects;
    for (QPDFPageObjectHelper& page : f.pages)
        page_objects.push_back(page.getObjectHandle());
    std::vector<renderer_module::annotation_place> places;
    std::vector<QPDFObjectHandle> annots;
    std::vector<std::size_t> pages;
    wanting(page_objects, false, places, annots, pages);
    if (!places.empty())
        build_at(f.path, f.password, places, annots, pages, *f.pdf, made);
}

// Tells in `st.warnings` each kind of annotation of page `index` (from 0) of `file_name`
// that `made` could build no appearance for, and that it is not drawn where `where` says.
void tell_left_out(engine_state& st, const built_appearances& made, std::size_t index, const std::string& file_name,
                   const char* where)
{
    auto left = made.left_out.find(index);
    if (left == made.left_out.end())
        return;
    for (const std::string& kind : left->second) {
        std::string note = "Page " + std::to_string(index + 1) + " of " + file_name + ": its " + kind +
                           " annotation prints but has no appearance, and none could be made for it";
        note += made.why.empty() ? std::string() : " (" + made.why + ")";
        note += std::string("; it is not drawn ") + where + ".";
        if (std::ranges::find(st.warnings, note) == st.warnings.end())
            st.warnings.push_back(std::move(note));
    }
}

} // namespace

void give_missing_appearances(engine_state& st, import_file& f, std::size_t index)
{
    if (index >= f.pages.size())
        return;
    if (!f.appearances) {
        // Most pages have no annotations, and most files none without an appearance.
        QPDFObjectHandle page = f.pages[index].getObjectHandle();
        if (!key_if_any(page, "/Annots").isArray() || !page_wants(page))
            return;
        f.appearances = std::make_shared<built_appearances>();
    }
    built_appearances& made = *f.appearances;
    if (!made.built) {
        made.built = true;
        try {
            build(f, made);
        } catch (const std::exception& e) {
            made.why = e.what();
        }
    }
    tell_left_out(st, made, index, f.path.filename().string(), "on the placed page");
}

std::vector<QPDFObjectHandle> give_missing_appearances(engine_state& st, bool fields_only, const char* where)
{
    std::vector<renderer_module::annotation_place> places;
    std::vector<QPDFObjectHandle> annots;
    std::vector<std::size_t> pages;
    if (!st.doc)
        return annots;
    QPDF& pdf = *st.doc->pdf;
    wanting(pdf.getAllPages(), fields_only, places, annots, pages);
    if (places.empty())
        return annots;
    // MuPDF reads the document as it stands, from a scratch copy of it (streams as stored).
    remove_stale_scratch();
    std::error_code none;
    const auto scratch =
        temporary_beside(std::filesystem::temp_directory_path() / (std::string(scratch_prefix) + "appearances.pdf"));
    built_appearances made;
    try {
        const std::string name = scratch.string(); // the writer keeps the pointer
        QPDFWriter writer(pdf, name.c_str());
        writer.setDecodeLevel(qpdf_dl_none);
        writer.setCompressStreams(false);
        writer.write();
        build_at(scratch, "", places, annots, pages, pdf, made);
    } catch (const std::exception& e) {
        made.why = e.what();
        for (std::size_t i = 0; i < annots.size(); ++i)
            if (!has_appearance(annots[i]))
                made.left_out[pages[i]].insert(kind_of(annots[i]));
    }
    std::filesystem::remove(scratch, none);
    const import_file* input = st.current_import_file();
    const std::string file_name = input ? input->path.filename().string() : std::string("the document");
    for (const auto& [page, kinds] : made.left_out)
        tell_left_out(st, made, page, file_name, where);
    std::erase_if(annots, [](QPDFObjectHandle annot) { return !has_appearance(annot); });
    return annots;
}

void make_appearances(engine_state& st, bool fields_only, const char* where)
{
    if (!st.doc)
        return;
    // A form that asks for its fields' appearances to be made has the others' made as
    // before; those just built are set aside meanwhile, or they would be made again over
    // what was built.
    QPDFAcroFormDocumentHelper forms(*st.doc->pdf);
    std::vector<std::pair<QPDFObjectHandle, QPDFObjectHandle>> built;
    for (QPDFObjectHandle annot : give_missing_appearances(st, fields_only, where)) {
        built.emplace_back(annot, annot.getKey("/AP"));
        annot.removeKey("/AP");
    }
    forms.generateAppearancesIfNeeded();
    for (auto& [annot, shown] : built)
        annot.replaceKey("/AP", shown);
}

} // namespace engine::detail
