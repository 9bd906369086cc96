#pragma once
// A PDF file written while its pages are made: each finished page goes to the file at
// once, and the output document keeps nothing of it. What the pages share (fonts, placed
// pages, images, colour spaces, states), the catalog and the page tree are written when
// the file is finished, then the cross-reference stream. Objects other than streams go
// into object streams of up to 100, as the document writer puts them, so the file is no
// larger for being written as it went.
//
// Object numbers are this file's own: a page's dictionary and content get theirs when the
// page is added, and an object of the output document gets one when a written object
// first refers to it (the page tree's number is taken first, for the pages' /Parent). Each
// object is written as qpdf holds it, with its references renumbered and every "#" in a
// name escaped.
#include "engine/file_beside.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine::detail {

class page_stream {
public:
    // Starts the file and writes the header; throws std::system_error when the system
    // refuses. Where the folder's file system allows, the file has no name until finish
    // gives it `file`'s (a run killed midway leaves nothing); else it is `file` from the start.
    explicit page_stream(std::filesystem::path file);
    ~page_stream(); // a file not finished is removed
    page_stream(const page_stream&) = delete;
    page_stream& operator=(const page_stream&) = delete;

    const std::filesystem::path& file() const { return file_; }
    // Pages added so far.
    int pages() const { return static_cast<int>(kids_.size()); }
    bool finished() const { return finished_; }

    // Writes a finished page: `page` is its dictionary, without /Parent and /Contents,
    // which are written for it; a page that is an object of the document is written under
    // the number what refers to it gets. Returns the object number its content stream must
    // be written under (write_content).
    int add_page(QPDFObjectHandle page);
    // Writes a page copied from an input as it stands: `page`, an object of the document,
    // keeps its own /Contents (none for a blank page), and its /Parent is the file's page
    // tree. What it refers to is numbered, and written with the document's objects unless
    // written before (write_now).
    void add_copied_page(QPDFObjectHandle page);
    // Adds `page`, an object of the document whose /Parent is the document's page tree, as
    // the next page, to be written with the document's objects when the file is finished
    // (a page whose own annotations change until then).
    void add_page_at_end(QPDFObjectHandle page);
    // A page's content stream, already Flate-compressed.
    void write_content(int number, std::string_view flate_data);
    // Hands each object stream filled while pages come to `compress_elsewhere` (its number,
    // its dictionary's entries and its data) instead of compressing it here; the caller
    // writes it with write_object_stream, in the order given, before finish (which
    // compresses its own). Unset (the default), they are compressed here.
    using object_stream_handler = std::function<void(int number, std::string dict, std::string data)>;
    void compress_object_streams_elsewhere(object_stream_handler compress_elsewhere)
    {
        compress_elsewhere_ = std::move(compress_elsewhere);
    }
    // An object stream handed over, compressed with the file's own streams' level (own_level).
    void write_object_stream(int number, std::string_view dict, std::string_view flate_data)
    {
        put_stream(number, dict, flate_data);
    }
    // zlib's level for the file's own streams (object streams, cross-reference table).
    static int own_level();
    // Writes the objects of `pdf` the pages refer to and those its catalog reaches (its
    // page tree replaced by the pages added), the page tree, the cross-reference stream
    // and the trailer, and closes the file. Throws std::system_error with the system's
    // reason when a write of the file was refused, at any point of it. `between_objects`,
    // when given, is called before each of the document's objects is written; what it
    // throws ends the write (abandon() then removes the file).
    void finish(QPDF& pdf, const std::function<void()>& between_objects = {});
    // Writes the images the pages added so far refer to and the file has not got yet (an
    // image does not change once placed), so that they are not all left for finish.
    void write_images();
    // Writes now `obj`, an object of the document that what was written already numbered
    // (a placed page's form that nothing changes any more), so that it is not left for
    // finish; nothing when it has no number yet. True when it was written here.
    bool write_now(QPDFObjectHandle obj);
    // Closes and removes the file.
    void abandon();

private:
    // Eight bytes an object (a file of a million pages has two million of them): offsets
    // up to 64 TiB.
    struct xref_entry {
        std::uint64_t field : 46 = 0; // the offset (type 1) or the object stream (type 2)
        std::uint64_t index : 16 = 0; // within the object stream
        std::uint64_t type : 2 = 0;   // 0 free, 1 in the file, 2 in an object stream
    };
    static_assert(sizeof(xref_entry) == 8);
    int new_number();
    // A number for a page's content. They are taken in blocks, so that the cross-reference
    // table lists the contents' offsets together.
    int new_content_number();
    int number_of(QPDFObjectHandle indirect);
    // Numbers the page at `at` in the object stream being filled, if it has no number yet.
    int number_pending(std::size_t at);
    // Puts a page's dictionary into the object stream being filled: `lead`, its /Parent (the
    // page tree), then `entries`.
    void put_page(QPDFObjectHandle page, std::string_view lead, std::string_view entries);
    void unparse(std::string& out, QPDFObjectHandle obj);
    void unparse_name(std::string& out, const std::string& name);
    void unparse_dictionary(std::string& out, QPDFObjectHandle dict, std::string_view skip = {});
    // A non-stream object, into the object stream being filled.
    void put_object(int number, std::string text);
    void put_stream(int number, std::string_view dict_text, std::string_view data);
    void write_document_object(QPDFObjectHandle obj, int number);
    void flush_object_stream();
    void write_xref_and_trailer(int root, int info);
    void write(std::string_view bytes);
    [[noreturn]] void refused(int code) const;

    std::filesystem::path file_;
    std::unique_ptr<char[]> buffer_; // the file's, outlives it
    file_beside out_file_;
    std::FILE* out_ = nullptr; // out_file_'s stream while it is written
    int error_ = 0; // the first refusal; nothing more is written after it
    std::uint64_t offset_ = 0;
    bool finished_ = false;
    std::vector<xref_entry> xref_; // by object number - 1
    int contents_block_ = 0, contents_next_ = 0, contents_end_ = 0; // the block being given
    std::deque<int> spare_; // numbers of it not given when the pages ended
    int tree_ = 0;                 // the page tree
    std::vector<int> kids_;        // the pages' dictionaries, in order
    // The file's number of each object of the document numbered so far (0: none). By object
    // number in a table of 4 bytes an object where the document's numbers run on (a tree
    // node takes 48); in a map otherwise (a number of another generation, or far beyond).
    class number_table {
    public:
        int find(QPDFObjGen object) const;
        void set(QPDFObjGen object, int number);

    private:
        std::vector<int> flat_;
        std::size_t flat_set_ = 0;
        std::map<QPDFObjGen, int> others_;
    };
    number_table numbers_;
    std::deque<std::pair<QPDFObjectHandle, int>> queued_; // numbered, not written yet
    // The object stream being filled; a page's entry has no number (0) until it is written.
    struct batched {
        int number = 0;
        std::string text;
        std::size_t kid = 0; // a page's place in kids_
        QPDFObjGen page;     // a page that is an object of the document
    };
    std::vector<batched> batch_;
    std::map<QPDFObjGen, std::size_t> pending_pages_; // in batch_, not numbered yet
    std::string scratch_;
    object_stream_handler compress_elsewhere_;
};

} // namespace engine::detail
