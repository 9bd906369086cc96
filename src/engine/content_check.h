#pragma once
// Whether the content of the input pages an output shows can be decoded. The engine copies
// page content as stored (a page tool's own pages, the forms of placed pages), so a content
// stream whose Flate data do not decode would reach the output as it is and spoil it: such
// an output is refused before it takes the place of its file.
//
// Each stream's raw bytes are taken from qpdf on the caller's thread (a QPDF is used by one
// thread at a time): a copied page's as it is copied, a form's as the writer reads them
// anyway. A few worker threads judge them with zlib, a batch at a time, while the pages are
// made and the output is written; the writer waits for the last of them only before it puts
// the file in place.
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/Pipeline.hh>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace engine::detail {

class content_tap;

class content_check {
public:
    content_check();
    ~content_check(); // what is not judged yet is dropped
    content_check(const content_check&) = delete;
    content_check& operator=(const content_check&) = delete;

    /// Judges `stream`, content of page `page` (from 1) of the input `file` that `pdf` reads,
    /// unless it was judged already (pages share streams). A stream whose filters have no
    /// Flate step is judged by qpdf's decoders when they are LZW, ASCII85, ASCIIHex or
    /// RunLength, at once; one with no filter is not read. A stream whose data cannot be read
    /// from the file at all is damaged too.
    void add(QPDF& pdf, const std::filesystem::path& file, QPDFObjectHandle stream, int page);
    /// Every content stream of an input page (its /Contents: one stream or an array of them).
    void add_page(QPDF& pdf, const std::filesystem::path& file, QPDFObjectHandle page_object, int page);
    /// A page whose content its reader could not decode at all.
    void note_damaged(const std::filesystem::path& file, int page);

    struct damage {
        std::filesystem::path file;
        int page = 0;
        bool unread = false; // its data could not be read from the file at all
    };
    /// What was given so far is judged from now on, beside the caller (the output is about
    /// to be written).
    void start();
    /// The first page given (in the order given) with content that does not decode, as far
    /// as it is judged yet; nothing is waited for.
    std::optional<damage> found() const;
    /// The same once every stream given is judged: waits for the workers (and judges what
    /// they have not begun on this thread).
    std::optional<damage> wait();

    /// For a content stream of page `page` that the writer reads anyway (a form's copy of
    /// it, read as the output is written): what judges its raw bytes as they pass. The
    /// page's place in the order is taken now; nothing is read.
    content_tap tap(QPDF& pdf, const std::filesystem::path& file, int page);

    struct shared;

private:
    std::shared_ptr<shared> shared_;
    friend class content_tap;
};

// A form's copy of an input content stream reads the stream through this when the output is
// written: the bytes go on to the writer and, the first time the stream passes, to the check.
class content_tap {
public:
    void pipe(QPDFObjectHandle stream, Pipeline* to) const;

private:
    friend class content_check;
    std::weak_ptr<content_check::shared> check_;
    QPDF* pdf_ = nullptr;
    std::size_t order_ = 0;
    std::uint32_t file_ = 0;
    int page_ = 0;
};

struct document_state;
struct engine_state;

/// What a tool tells the user when the content of page `page` of the input `file_name` could
/// not be read from the file (it no longer holds the data where it said).
std::string unread_content_message(const std::string& file_name, int page);

/// The output document's check, made when it is first given a page.
content_check& judged_content(document_state& doc);

/// Waits for the check of what the output copies of its inputs' page content (`wait`
/// false: only what is judged so far, and the rest is judged from now on, beside the
/// writer). True when an input page's content does not decode:
/// last_error() is then the user's message (the input refused as a file that cannot be
/// read, the page named) and content_refused is set.
bool refuses_damaged_content(engine_state& st, bool wait = true);

} // namespace engine::detail
