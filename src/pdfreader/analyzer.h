#pragma once
// The commands of the analysis window ("PDF Analyze") without the window: the
// window copies its fields into `analyzer_fields`, calls a command and copies
// the fields back, and shows each returned message in its own box. Commands
// before any file was loaded work on empty bytes and give empty results.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "pdfreader/document.h"

namespace pdf_reader {

/// The object list: columns, column widths, heading row and rows of cells.
struct list_box {
    int columns = 2;
    std::string widths = "100";
    std::vector<std::string> headings{"Object No.", "Location"};
    std::vector<std::vector<std::string>> rows;

    /// Sets columns, widths and headings, then deletes every row.
    void set_layout(int column_count, std::string column_widths, std::vector<std::string> heading_row);
};

/// The window's fields that the commands read and write.
struct analyzer_fields {
    std::string pdf_file;
    std::string display;
    std::string content;
    std::string object_no;
    std::string nchar;
    std::string search = "xref";
    std::string set_pos;
    std::string decode_length;
    std::string no_of_objects;
    std::string image_count;
    std::string font_count;
    bool only_open = false;
    bool std_pdf_visible = false;
    list_box objects_list;
    std::string pref_unit = "mm";
};

using messages = std::vector<std::string>;

class analyzer {
public:
    explicit analyzer(limits l = {});

    pdf_reader_state doc;
    analyzer_fields fields;

    // "Select" and drops on "Analyze PDF": reads the file, then analyses it
    // unless "Open PDF" is ticked. Both empty the summary first; a file that
    // cannot be read gives a message and leaves the previous bytes loaded.
    messages intake(const std::filesystem::path& file);
    /// A cancelled "Select": the name field and the file reference empty.
    void intake_cancelled();

    messages analyze();      // "Analyze"
    void show_root();        // "Root"
    void show_trailer();     // "Trailer"
    void show_page_obj();    // "Page Obj"
    messages xrefs();        // "xrefs"
    messages get_obj();      // "Get Obj"
    messages do_read();      // "Read"
    void first();            // "First"
    void next();             // "Next"
    void prev();             // "Prev"
    void last();             // "Last"
    messages all();          // "All"
    void set_pos_return();   // Return in the position field
    messages all_objects();  // "All Objects"
    messages page_objects(); // "Page Objects"
    /// A click on a cell: reads the row's object in the object list; a click in
    /// the first column returns the row's fifth cell as a message box text.
    messages cell_click(std::size_t row, std::size_t column);
    messages labels();              // "Labels"
    /// "Get Images Info"; `row_added`, when given, is called after each row is
    /// added, so that the list can be shown while the scan goes on.
    messages images_info(const std::function<void()>& row_added = {});
    messages font_info();           // "Get Font Info"
    void pages();                   // "Pages"
    messages decode();              // "Decode"
    void a85_encode_block();        // upper "ASCII85 E"
    void a85_decode_block();        // upper "ASCII85 D"
    void a85_encode();              // lower "ASCII85 E"
    void a85_decode();              // lower "ASCII85 D"
    messages create_standard_pdf(); // "Create Standard PDF"

private:
    messages intake_unguarded(const std::filesystem::path& file);
    messages create_standard_pdf_unguarded();
    void analyze_loaded();
    void search_layout();
    std::string rows_capped() const;
    // The text the content area shows of some bytes; what the display ceiling cuts off is told.
    std::string shown(std::string_view bytes, messages& said) const;
    struct scanned_object {
        std::string number;    // first field of the header text
        int64_t header = 0;    // offset of the header's first byte
        std::string_view text; // header through "endobj" (to the end when none)
    };
    template <typename Visit>
    void scan_objects(Visit visit, bool one_byte_more);
};

} // namespace pdf_reader
