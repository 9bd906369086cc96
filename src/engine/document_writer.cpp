// Writing the output document: through the document writer, or finishing the file of a
// document written as its pages finished; what is told of damaged inputs.
#include "engine/engine_state.h"

#include "engine/background_worker.h"
#include "engine/checked_file.h"
#include "engine/content_check.h"
#include "engine/content_spool.h"
#include "engine/empty_streams.h"
#include "engine/name_repair.h"
#include "engine/page_stream.h"
#include "engine/unused_resources.h"

#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <system_error>

namespace engine::detail {

document_state::document_state() = default;
document_state::~document_state() = default;


void engine_state::stop_between_objects(QPDFWriter& writer) const
{
    if (!write_cancel)
        return;
    // The writer reports its progress every hundredth of the objects it writes, between
    // two of them: the place to stop it, with nothing of an object half written.
    writer.registerProgressReporter(
        std::make_shared<QPDFWriter::FunctionProgressReporter>([this](int) { stop_if_write_cancelled(); }));
}

namespace {
void configure(QPDFWriter& w, const document_state& doc)
{
    const write_settings& s = doc.writing;
    w.setObjectStreamMode(s.object_streams ? qpdf_o_generate : qpdf_o_disable);
    w.setCompressStreams(s.compress);
    // Streams are copied as they are unless recompression is asked for.
    w.setDecodeLevel(s.recompress ? qpdf_dl_generalized : qpdf_dl_none);
    w.setRecompressFlate(s.recompress);
    // A document the engine made starts at the lowest version and is raised to this one;
    // an input's own document says the version it was read with, which is not the output's.
    if (doc.adopted)
        w.forcePDFVersion("1.6");
    else
        w.setMinimumPDFVersion("1.6");
}
} // namespace

namespace {

// The input's own document written as its pages were taken: the pages it leaves out are
// nulls from now on, so that what still refers to one (an annotation's page, a bead)
// refers to nothing, as in the document written at the end (drop_pages_left_out), and
// neither they nor what only they reach go to the file.
void leave_out_pages_not_shown(document_state& doc)
{
    if (!doc.adopted)
        return;
    for (const QPDFObjectHandle& page : doc.adopted->pages)
        if (!doc.adopted->shown.has(page.getObjGen()))
            doc.pdf->replaceObject(page.getObjGen(), QPDFObjectHandle::newNull());
}

} // namespace

bool engine_state::close_streamed()
{
    write_error.clear();
    content_refused = false;
    page_stream& out = *doc->streamed;
    if (out.finished())
        return true;
    const std::filesystem::path target = *doc->path;
    return guarded(*this, "writing the PDF", false, [&] {
        try {
            write_streamed_content(0);
            if (refuses_damaged_content(*this, false)) {
                out.abandon();
                return false;
            }
            stop_if_write_cancelled();
            for (auto& step : doc->before_write)
                if (!step(*this)) {
                    out.abandon();
                    return false;
                }
            stop_if_write_cancelled();
            carry_document_parts(*this);
            leave_out_pages_not_shown(*doc);
            out.finish(*doc->pdf, [this] { stop_if_write_cancelled(); });
        } catch (const std::system_error& e) {
            out.abandon();
            return write_failed(target, e.code());
        } catch (...) {
            out.abandon();
            throw;
        }
        std::error_code ec;
        if (refuses_damaged_content(*this) || refuses_changed_input()) {
            std::filesystem::remove(out.file(), ec);
            return false;
        }
        std::filesystem::rename(out.file(), target, ec);
        if (ec) {
            const std::error_code why = ec;
            std::filesystem::remove(out.file(), ec);
            return write_failed(target, why);
        }
        note_damaged_inputs();
        return true;
    });
}

namespace {

// Whether qpdf, reading the document, had to give an entry of a dictionary a key of its own
// (it does when the entry's key is not a name, as when a name holds a NUL, "#00").
bool gave_key_of_its_own(const QPDFExc& warning)
{
    return warning.getMessageDetail().find("inserting key /QPDFFake") != std::string::npos;
}

} // namespace

std::string repaired_note(const std::string& name)
{
    return "WARNING : " + name +
           " was damaged and has been repaired: parts of it may be missing from the output; check the output before it "
           "goes to press.";
}

void engine_state::note_damaged_inputs()
{
    if (!doc)
        return;
    std::erase_if(damaged_inputs, [](const damaged_input& d) { return d.pdf.expired(); });
    for (const std::shared_ptr<QPDF>& source : doc->sources) {
        if (!source)
            continue;
        auto known = std::ranges::find_if(damaged_inputs, [&](const damaged_input& d) { return d.pdf.lock() == source; });
        // What qpdf warned of since it was last asked: in the open, or in reading the
        // objects this output took.
        const std::vector<QPDFExc> found = source->getWarnings();
        const bool dictionaries = std::ranges::any_of(found, gave_key_of_its_own);
        const bool repaired = std::ranges::any_of(found, tells_of_rebuilt_table);
        if (known == damaged_inputs.end()) {
            if (!dictionaries && !repaired)
                continue;
            known = damaged_inputs.insert(damaged_inputs.end(),
                                          {source, std::filesystem::path(source->getFilename()).filename().string()});
        }
        known->dictionaries = known->dictionaries || dictionaries;
        known->repaired = known->repaired || repaired;
        std::vector<std::string> notes;
        if (known->repaired)
            notes.push_back(repaired_note(known->name));
        if (known->dictionaries)
            notes.push_back("WARNING : " + known->name +
                            " holds damaged dictionaries: entries whose names could not be read are missing from "
                            "the output, and the pages that use them may not print as they should.");
        for (std::string& note : notes)
            if (std::ranges::find(warnings, note) == warnings.end())
                warnings.push_back(std::move(note));
    }
}

std::optional<engine_state::file_stamp> engine_state::stamp_of(const std::filesystem::path& file)
{
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0)
        return std::nullopt;
    return file_stamp{static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino),
                      static_cast<long long>(st.st_size),
                      static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
}

void engine_state::note_opened(const std::shared_ptr<QPDF>& pdf, const std::filesystem::path& file,
                               std::optional<file_stamp> stamp)
{
    std::erase_if(opened_files, [](const opened_file& f) { return f.pdf.expired(); });
    if (stamp)
        opened_files.push_back({pdf, file, *stamp});
}

bool engine_state::refuses_changed_input()
{
    if (!doc)
        return false;
    std::vector<const QPDF*> read{doc->pdf.get()};
    for (const std::shared_ptr<QPDF>& source : doc->sources)
        read.push_back(source.get());
    for (const opened_file& f : opened_files) {
        const std::shared_ptr<QPDF> pdf = f.pdf.lock();
        if (!pdf || std::ranges::find(read, pdf.get()) == read.end())
            continue;
        const std::optional<file_stamp> now = stamp_of(f.path);
        // Gone, or another file in its place: what was opened is still what is read.
        if (!now || now->device != f.stamp.device || now->inode != f.stamp.inode || *now == f.stamp)
            continue;
        content_refused = true;
        fail("Unable to open " + f.path.filename().string() +
             ": it is not a readable PDF file (the file was changed while it was read).");
        return true;
    }
    return false;
}

bool engine_state::write_failed(const std::filesystem::path& file, std::error_code why)
{
    write_error = why;
    return fail("cannot write " + file.string() + ": " + why.message());
}

bool engine_state::write_output(std::string* bytes, const std::filesystem::path* file, bool closing)
{
    write_error.clear();
    content_refused = false;
    if (!doc)
        return fail("no output document");
    if (refuses_streamed("writing the PDF"))
        return false;
    return guarded(*this, "writing the PDF", false, [&] {
        flush_page();
        settle_background_content();
        stop_if_write_cancelled();
        for (auto& step : doc->before_write)
            if (!step(*this))
                return false;
        stop_if_write_cancelled();
        carry_document_parts(*this);
        if (closing)
            let_go_of_closed_inputs(*this);
        // An input's own document that leaves pages out holds more than is written: only
        // what is written is looked at, and of that only what has a name with a "#".
        // Streams that hold nothing are written without a filter (the walk of what is
        // written sees to those it meets).
        std::optional<hash_names_escaped> names;
        if (auto written = drop_pages_left_out(*doc)) {
            names.emplace(*doc->pdf, std::move(*written));
        } else {
            std::vector<QPDFObjectHandle> objects = doc->pdf->getAllObjects();
            write_empty_streams_unfiltered(objects);
            names.emplace(*doc->pdf, std::move(objects));
        }
        if (bytes) {
            QPDFWriter w(*doc->pdf);
            w.setOutputMemory();
            configure(w, *doc);
            w.write();
            auto buffer = w.getBufferSharedPointer();
            bytes->assign(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
        }
        if (file) {
            // Written beside the target, with no name until it is complete where the file
            // system allows, and put in its place only then: a failure or a kill never
            // leaves a truncated file or loses the old one.
            // An input page's content that does not decode, found already: nothing is written.
            if (refuses_damaged_content(*this, false))
                return false;
            std::optional<checked_file> out;
            try {
                out.emplace(*file);
                stop_if_write_cancelled();
                auto w = std::make_shared<QPDFWriter>(*doc->pdf);
                configure(*w, *doc);
                stop_between_objects(*w);
                w->setOutputPipeline(&*out);
                w->write();
                out->close();
                // Its tables of every object written are freed on the releaser's thread,
                // beside the checks that follow, at once: what it held is soon taken again.
                release_later(std::move(w), true);
            } catch (const std::system_error& e) {
                return write_failed(*file, e.code());
            }
            // The copied content was judged while the file was written: a file that shows a
            // page whose content does not decode does not take the place of the output.
            if (refuses_damaged_content(*this) || refuses_changed_input())
                return false;
            try {
                out->put_in_place();
            } catch (const std::system_error& e) {
                return write_failed(*file, e.code());
            }
        }
        note_damaged_inputs();
        return true;
    });
}

std::uintmax_t engine_state::input_bytes() const
{
    if (!doc)
        return 0;
    std::set<std::string> files{doc->pdf->getFilename()};
    for (const std::shared_ptr<QPDF>& source : doc->sources)
        if (source)
            files.insert(source->getFilename());
    std::uintmax_t bytes = 0;
    for (const std::string& file : files) {
        std::error_code none; // a document made in memory has no file
        if (const auto size = std::filesystem::file_size(file, none); !none)
            bytes += size;
    }
    return bytes;
}

bool engine_state::optimize_in_place(const std::function<bool()>& stop, std::chrono::steady_clock::time_point deadline,
                                     double seconds, const char* work, bool whole_run,
                                     const std::function<bool(const std::function<bool()>&)>& body)
{
    if (!doc)
        return fail("optimize: no output document");
    if (refuses_streamed("optimize"))
        return false;
    return guarded(*this, "optimize", false, [&] {
        flush_page();
        unshare_page_parts();
        bool out_of_time = false, heard = false;
        const std::function<bool()> stopped = [&] {
            if (stop && stop())
                return heard = true;
            out_of_time = std::chrono::steady_clock::now() >= deadline;
            return heard = out_of_time;
        };
        if (body(stopped))
            return true;
        if (!heard)
            return false; // told by the work itself
        if (!out_of_time)
            return fail("optimize: cancelled");
        char limit[32];
        std::snprintf(limit, sizeof limit, "%.0f", seconds);
        return fail(std::string("optimize: ") + work + " did not finish within " + limit + " seconds and was stopped" +
                    (whole_run ? " (the time for the whole run)" : ""));
    });
}

bool engine_state::optimize_structure(const std::function<bool()>& stop, std::chrono::steady_clock::time_point deadline,
                                      double seconds)
{
    return optimize_in_place(stop, deadline, seconds, "the document's clean-up", false, [&](const std::function<bool()>& stopped) {
        decode_budget budget = budget_for(input_bytes());
        const resources_kept kept = remove_unused_resources(*doc->pdf, budget, stopped);
        if (auto* p = page())
            p->resource_names.clear(); // names may have been dropped from the page
        decode_budget recompressing = budget_for(input_bytes());
        if (kept.stopped || !keep_recompression_within(*doc->pdf, recompressing, stopped))
            return false;
        for (std::string& note : kept_resources_notes(kept))
            warnings.push_back(std::move(note));
        doc->writing.recompress = true;
        return true;
    });
}

bool engine_state::page_snapshot(int page_number, std::string& bytes)
{
    if (!doc)
        return fail("no output document");
    if (refuses_streamed("copying the page"))
        return false;
    return guarded(*this, "copying the page", false, [&] {
        flush_page();
        // The page's fonts must be complete in the copy too.
        for (auto& step : doc->before_write)
            if (!step(*this))
                return false;
        const hash_names_escaped names(*doc->pdf);
        QPDFPageDocumentHelper pages(*doc->pdf);
        auto all = pages.getAllPages();
        if (page_number < 1 || page_number > static_cast<int>(all.size()))
            return fail("page " + std::to_string(page_number) + " is not in the document");
        QPDF scratch;
        scratch.emptyPDF();
        scratch.setSuppressWarnings(true);
        QPDFPageDocumentHelper(scratch).addPage(all[static_cast<std::size_t>(page_number - 1)], false);
        QPDFWriter w(scratch);
        w.setOutputMemory();
        w.setCompressStreams(false);
        w.setDecodeLevel(qpdf_dl_none);
        w.write();
        auto buffer = w.getBufferSharedPointer();
        bytes.assign(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
        return true;
    });
}

bool engine_state::replace_output(std::string data)
{
    if (!doc)
        return fail("no output document");
    return guarded(*this, "reading the optimised PDF", false, [&] {
        auto stored = std::make_shared<std::string>(std::move(data));
        auto pdf = std::make_shared<QPDF>();
        pdf->setSuppressWarnings(true);
        pdf->processMemoryFile("optimised.pdf", stored->data(), stored->size());
        // The rewritten document has the same pages in the same order: each new page
        // stands for the input pages the old one stood for, so what the output keeps of
        // its inputs (outlines, destinations, labels, metadata) is carried again when
        // it is written.
        page_origins origins;
        std::set<QPDFObjGen> own_boxes;
        const auto old_pages = doc->pdf->getAllPages();
        const auto new_pages = pdf->getAllPages();
        if (old_pages.size() == new_pages.size())
            for (std::size_t i = 0; i < old_pages.size(); ++i) {
                for (const page_origin& o : origins_of(*doc, old_pages[i].getObjGen()))
                    origins.add(new_pages[i].getObjGen(), o);
                if (doc->own_boxes.count(old_pages[i].getObjGen()))
                    own_boxes.insert(new_pages[i].getObjGen());
            }
        doc->page.reset();
        doc->templates.clear();
        doc->stream_forms.clear();
        doc->template_cache.clear();
        doc->form_boxes.clear();
        doc->spots.clear();
        doc->spot_names.clear();
        doc->ext_gstates.clear();
        doc->ext_gstate_values.clear();
        doc->ext_gstate_keys.clear();
        doc->shadings.clear();
        doc->shading_keys.clear();
        doc->last_media_box = {};
        doc->last_resources = {};
        doc->parts_shared = false;
        doc->origins = std::move(origins);
        doc->own_boxes = std::move(own_boxes);
        doc->targets.clear();
        doc->copies_looked_at.clear();
        // Fonts and images were written into the old document by the before-write steps.
        doc->before_write.clear();
        doc->text_data.reset();
        doc->media_data.reset();
        doc->pdf = pdf;
        doc->loaded_bytes = stored;
        return true;
    });
}

} // namespace engine::detail
