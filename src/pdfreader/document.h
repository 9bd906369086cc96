#pragma once
// The structure reader's document model and its operations: opening a file's
// bytes, the cross-reference readers (classic tables and streams, with object
// streams), object lookup by number, the page tree with inherited boxes, and
// the reference walks. No PDF engine and no Qt: everything works on the bytes.
//
// Untrusted input: every loop is bounded. Prev chains, Kids, Parent and
// Contents cycles end at the first revisit; decoded streams are cut at
// `limits::max_stream_output`; the entry lists stop at `limits::max_entries`;
// and each command has a work budget (bytes scanned or copied, proportional to
// the file size) after which lookups answer empty and one message says the
// command stopped early. Objects that cannot be found are collected and
// reported in one message per command instead of one per lookup.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "pdfreader/filters.h"

namespace pdf_reader {

struct limits {
    int64_t max_file_size = int64_t{1} << 30;
    int64_t max_stream_output = default_stream_limit;
    int64_t max_total_decoded = int64_t{128} << 20;
    int64_t max_entries = 1'000'000;
    int64_t max_standard_object_number = 8'388'607;
    int64_t max_shown_text = int64_t{16} << 20;
    int64_t work_per_file_byte = 16;
    int64_t work_fixed = int64_t{16} << 20;
};

/// Texts the reader shows to the user.
namespace text {
inline constexpr const char* not_pdf = "Not a valid pdfo.";
inline constexpr const char* not_standard = "Not a standard PDF file.";
inline constexpr const char* encrypted_refused = "This is an encrypted file.";
inline constexpr const char* encrypted_notice = "Encrypted File.";
inline constexpr const char* root_missing = "Root Object not found. Aborting.";
inline constexpr const char* object_not_in_file = "Object not found in file.";
inline constexpr const char* work_exhausted = "This file is too damaged to read completely; the command stopped early.";
inline constexpr const char* stream_cut =
    "A stream of this file decodes to more data than the reader takes; it was cut.";
inline constexpr const char* too_many_entries =
    "This file lists more objects than the reader takes; the rest were left out.";
} // namespace text

/// One file's reader state: its bytes, the cross-reference entries, the objects
/// unpacked from object streams and the page list. Each window that reads files
/// (the analysis window, the OPA marks writer) holds one and reads one file at a time.
class pdf_reader_state {
public:
    explicit pdf_reader_state(limits l = {});
    // Views handed out point into the document itself.
    pdf_reader_state(const pdf_reader_state&) = delete;
    pdf_reader_state& operator=(const pdf_reader_state&) = delete;

    const limits& limit() const { return limits_; }

    // ---- Intake ----------------------------------------------------------
    /// Reads the whole file into `mb`. False with `error` set when it cannot
    /// be read or is larger than the limit; the previous bytes then stay.
    bool load_file(const std::filesystem::path& path, std::string* error);
    /// Takes bytes directly (tests, fuzzing). Forgets the current object.
    void set_bytes(std::string bytes);

    // ---- Reader operations -----------------------------------------------
    /// Header test, startxref, cross-reference data, catalog, page-tree root,
    /// page walk. False after a refusal (its message is queued).
    bool analyze();
    /// The first part of analyze(): header test, startxref and the
    /// cross-reference data, without the catalog and the page walk.
    bool read_cross_references();
    /// The raw object: its bytes from the header through "endobj", or the
    /// wrapped text of an object from an object stream; empty for 0, missing
    /// and free objects (those are noted for the command's message). The view
    /// stays valid until the next intake or analysis.
    std::string_view get_object(int64_t number);
    /// Empties the entry lists and the page list.
    void blank();

    void get_xrefs();
    bool get_xref_stream();

    void get_pages(std::string_view node);
    std::string get_dimension(int64_t page);
    std::string get_contents(std::string_view page);
    std::string get_page_dimension(int64_t object, std::string_view key);
    void get_page_objects(int64_t start);
    static std::vector<std::string> get_obj_refs(std::string_view object);
    std::string get_resource(std::string_view page);

    /// Per-report memo of page and form XObject values for get_image_pages.
    struct image_lookup_cache {
        bool pages_read = false;
        std::vector<std::string> page_xobjects;
        std::unordered_map<int64_t, std::string> form_xobjects;
    };
    std::string get_image_pages(std::string_view image, image_lookup_cache* cache = nullptr);

    /// The page-size summary line and the page list ("Pages" command).
    struct page_summary {
        std::string display;
        std::string content;
    };
    page_summary display_pages(std::string_view pref_unit) const;

    // ---- Commands and messages -------------------------------------------
    /// Starts a command: resets the work budget and the noted objects.
    void begin_command();
    /// The command's messages, missing and free objects folded into one.
    std::vector<std::string> take_messages();
    void add_message(std::string message) { messages_.push_back(std::move(message)); }
    /// Notes an object the command needed that the file does not hold where its
    /// cross-reference data say (or that they list as free), for take_messages.
    void note_object_problem(int64_t number, bool is_free);
    /// An object was noted so (note_object_problem) since the bytes were taken, in any command.
    bool object_problem_seen() const { return object_problem_seen_; }
    /// Counts bytes scanned or copied; false once the budget is spent or the command was
    /// stopped.
    bool charge(int64_t bytes);
    bool out_of_work() const { return work_left_ < 0; }
    /// Asked after every stop_interval bytes of a command's work, or every stop_calls
    /// pieces of it (objects read, pages walked): once it says true the command ends as
    /// when its budget is spent, with nothing told (stopped()). A window sets it so that
    /// the program's end is heard while a large file is read.
    std::function<bool()> stop;
    static constexpr int64_t stop_interval = int64_t{4} << 20;
    static constexpr int64_t stop_calls = 256;
    /// The current command was ended by `stop`.
    bool stopped() const { return stopped_; }
    /// Counts `bytes` of a command's work that its budget leaves out (objects scanned in
    /// file order, hits of a search) towards asking `stop`; true once the command is stopped.
    bool poll_stop(int64_t bytes = 1);

    std::string_view current_object() const { return current_object_; }
    void set_current_object(std::string_view bytes) { current_object_ = bytes; }

    /// Rebuilds the number indexes after the entry lists were set directly.
    void reindex();
    /// First index of a number in object_nos, or -1.
    int64_t index_of(int64_t number) const;
    /// First index of a number in cob_nos, or -1.
    int64_t cob_index_of(int64_t number) const;

    // ---- The document model ----------------------------------------------
    std::string mb;
    std::filesystem::path pdf_in;
    /// The last standard version written of this document (empty until one is).
    std::filesystem::path pdf_out;
    int64_t cpos = 0;
    int64_t xref_start = 0;
    std::string trailer_object;
    std::string root_object;
    std::string pages_object;
    std::vector<int64_t> object_nos;
    std::vector<std::string> object_free;
    std::vector<int64_t> object_loc;
    std::vector<int64_t> object_ver;
    std::vector<int64_t> object_end;
    std::vector<int64_t> cobjects;
    std::vector<int64_t> cob_nos;
    std::deque<std::string> cob_obj;
    std::vector<std::string> pages;
    std::vector<std::string> page_dim;
    double max_wd = 0;
    double max_ht = 0;
    bool diff_size = false;
    std::vector<int64_t> page_objects;
    std::vector<int64_t> xobjects;
    bool std_pdf_visible = false;
    bool encrypted = false;
    /// Classic trailers read as PDF dictionaries (the marks writer): /Prev and a
    /// hybrid file's /XRefStm are found after a nested dictionary too. Unset,
    /// the analysis window's reading of the trailer text applies, which ends at
    /// the first ">>".
    bool trailers_as_pdf = false;

private:
    bool add_entry(int64_t number, std::string kind, int64_t loc, int64_t ver);
    void clear_entries();
    std::string cut_trailer(int64_t trailer_keyword) const;
    void read_table_sections(std::unordered_set<int64_t>& cobject_set);
    /// One cross-reference stream's rows into the entry lists; false when its
    /// /W or its data cannot be used. A hybrid file's stream (`hidden`) adds
    /// only objects in use that are not listed yet.
    bool xref_stream_rows(std::string_view object, bool hidden, std::unordered_set<int64_t>& cobject_set,
                          bool& entries_full);
    void unpack_object_streams();
    std::string stream_bytes(std::string_view dictionary, std::string_view raw);
    std::string inflate_counted(std::string_view data);
    std::vector<std::string> kids_list(std::string_view value, std::unordered_set<int64_t>& arrays_used);

    limits limits_;
    // While the page walk runs, inherited values by key and object number, so
    // that pages under one deep node do not each climb the same chain.
    std::unordered_map<std::string, std::string>* inherited_ = nullptr;
    std::unordered_map<int64_t, std::size_t> first_index_;
    std::unordered_map<int64_t, std::size_t> cob_first_index_;
    std::string_view current_object_;
    std::vector<std::string> messages_;
    std::vector<int64_t> missing_;
    std::vector<int64_t> free_;
    std::unordered_set<int64_t> noted_;
    std::size_t object_note_position_ = 0;
    bool work_reported_ = false;
    bool object_problem_seen_ = false;
    bool stopped_ = false;
    int64_t since_stop_asked_ = 0;
    int64_t charges_since_stop_asked_ = 0;
    bool cut_reported_ = false;
    bool entries_reported_ = false;
    int64_t work_left_ = 0;
    int64_t decoded_total_ = 0;
};

/// A length in points in the preferred unit ("mm", "cm", "in", "pt"), rounded
/// to two decimals; 0 for any other unit.
double to_pref_unit(double points, std::string_view unit);

} // namespace pdf_reader
