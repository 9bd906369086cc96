#pragma once
// The data of one photo-album job: what the album window copies from its controls and
// lists just before a run starts (the run and the page furniture read only this copy),
// and what a run hands back to the window when it ends.
//
// Lengths are in the preferred unit the window had when the job started (`unit`), as
// typed ("texts") or as numbers; they become points only where they reach the engine.
#include "core/text_helpers.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace album {

// A text that one thread sets and another reads while a run goes on.
class shared_text {
public:
    void set(const QString& text)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        text_ = text;
    }
    QString get() const
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return text_;
    }

private:
    mutable std::mutex mutex_;
    QString text_;
};

// A whole number that one thread sets and another reads while a run goes on.
class shared_count {
public:
    void set(std::int64_t value) { value_.store(value); }
    std::int64_t get() const { return value_.load(); }

private:
    std::atomic<std::int64_t> value_{0};
};

// One row of the image list.
struct album_image {
    QString file;            // full path; empty for a blank album page
    double m_width = 0;        // print size, preferred unit ("Width")
    double m_height = 0;       // ("Height")
    std::int64_t m_res = 0;    // pixels per inch ("Res")
    std::int64_t m_parts = 1;  // album pages the image is split into ("Split")
    QString m_default;         // "Defaultf", "Defaultb" or empty
    QString m_pages;           // its album page numbers as the list shows them ("Pages")
};

// One row of the page-information list (one per album page).
struct album_page_info {
    // Named by their columns of the page-information list (2 to 8).
    QString m_v2;  // "Substrate"
    QString m_v3;  // "Lamination"
    QString m_v4;  // "Fill Col": colour name, "(c m y k)", "Stretch", "None" or a picture name
    QString m_v5;  // "Sheet Col": the same forms
    QString m_v6;  // "Remarks"
    QString m_v7;  // full path of a fill picture
    QString m_v8;  // full path of a sheet picture
};

struct album_job {
    QString unit = QStringLiteral("mm"); // the preferred unit at job start

    // ---- run settings (texts where an empty text means "work it out")
    QString m_sh_wd, m_sh_ht;    // sheet size
    QString m_alb_wd, m_alb_ht;  // album page size
    double m_bind_margin = 0;
    double m_extend_image = 0;
    std::int64_t m_max_quality = 90;
    std::int64_t m_max_res = 200;
    bool m_repeat_pages = false;
    QString m_rows, m_columns;
    bool m_auto_fit = false;
    double m_gutter_x = 0, m_gutter_y = 0;
    QString m_left_margin, m_top_margin;
    bool m_cut_stack = false;
    bool m_centre_page = false;
    bool m_sheet_outline = false;
    bool m_head = false;                     // "Rotate": head-to-head cells
    QString m_row_col = QStringLiteral("Column");
    QString m_render = QStringLiteral("Rendering Intent None");
    QString m_desc;                          // nine texts joined by "^"
    double m_desc_margin = 0;
    QString m_desc_loc = QStringLiteral("At Bottom");
    bool m_separate_substrate = false;
    bool m_separate_lamination = false;
    QString m_co_name;
    QString m_dp_textf, m_dp_textb;
    double m_dp_sizef = 10, m_dp_sizeb = 10;
    double m_bc_w = 30, m_bc_h = 10, m_bc_s = 25; // barcode sizes (defaults are millimetres)
    bool m_combine_jpegs = true;
    QString m_hor_ver = QStringLiteral("Hor");
    bool m_save_split = false;
    bool m_trans = false;
    bool m_auto_rotate = false;
    std::int64_t m_opa_cnc = 0;              // 0 none, 1 OPA, 2 L mark, 3 plus mark
    // The mark kind as the window shows it now, when given: a kind chosen while the run
    // goes on is the one the following sheets get (their sizes and pages stay the job's).
    std::shared_ptr<const shared_count> opa_cnc_now;
    double m_opa_dia = 0, m_s_margin = 0, m_t_margin = 0, m_w_margin = 0;
    QString m_left_right = QStringLiteral("Left & Right"); // the sides menu's text: or "Left", "Right"
    QString m_top_bottom = QStringLiteral("Top & Bottom"); // the ends menu's text: or "Top", "Bottom"
    // The sides as the window shows them now, when given: sides chosen while the run goes
    // on are the ones the following sheets' marks stand on.
    std::shared_ptr<const shared_count> lr_now, tb_now;
    QString m_ex_pages;                      // ",1,2,3," pages with registration marks
    QString m_select_pages;                  // ",1,2,3," the expanded selection
    QString m_select_pages_actual = QStringLiteral("All");
    bool m_duplex = false;
    bool m_one_side = false;
    bool m_top_down = false;
    bool m_cut_marks = false;
    bool m_empty = false;                    // "Empty Blanks"
    QString m_font_name;
    QString m_font_type = QStringLiteral("Normal");
    double m_font_size = 10;
    QString default_font;                    // the program's default font family
    bool m_running = false;                  // "Running Page"
    bool m_centre_mark = false;
    bool m_split_jpeg = false;               // "Split Images" as it stood (the list's Split column rules)
    bool m_even_start = false;               // "Even Start": the sides in `pgo` begin with "e"
    bool m_centre_image = false;             // "Centre Image" as it stood (no run reads it)
    std::int64_t m_fit_page = 0;             // the sheet count typed to fit the album to (no run reads it)
    bool custom_layout = false;              // rows or columns were typed when the job started
    bool jpeg_only = false;                  // made by the JPEG-only album window
    // The worker's priority: 1 leaves the window the larger share of the processor
    // ("Update Frequency" HIGH), 5 is the normal one (LOW).
    int priority = 5;

    // ---- lists
    std::vector<album_image> images;         // the image list, in order
    std::vector<album_page_info> pages;      // one per album page
    QStringList pgo;                         // "o" or "e" per album page (binding side), index 0 for page 1
    QStringList groups;                      // page groups: page numbers each followed by a blank
    QStringList group_names;                 // the substrate or lamination of each group
    QStringList colour_names, colour_values; // the album colour list ("c m y k" values)
    QStringList pdf_pages_saved;             // pages printed by earlier runs of the window

    // ---- hand-over and folders
    QString user_text;            // album "~" order "~" customer, or the first image's name
    QString m_output_folder_name; // empty: `default_folder`
    QString default_folder;
    QString m_print_folder_name;  // finished outputs are copied here; empty: none
    // The print folder as the window shows it now, when given: a folder chosen while the
    // run goes on is the one its outputs are copied to at the end.
    std::shared_ptr<const shared_text> print_folder_now;
    // "[date]": today's date (dd-mm-yyyy) at the moment a text is drawn.
    std::function<QString()> date_text = [] { return core::date_stamp(); };

    // ---- the answers to the run's questions, asked before it starts (ask_before_run)
    int declined_group = -1;         // the group whose "already printed" question had No: the run stops there
    bool clear_split_folder = false; // "Over write <Split_Jpegs> ?" had Yes: its old files may go
    // The job description and default-page texts as a vertical album's page group left them
    // once the placeholders still in them were asked for: from that group on the run draws
    // these (the groups before it draw the texts as they were).
    struct filled_texts {
        QString desc, dp_textf, dp_textb;
    };
    std::map<int, filled_texts> filled_from_group;

    /// The number of album pages (the parts of every image).
    std::int64_t total_pages() const;
    /// The registration mark kind the sheets get now (`opa_cnc_now`, else `m_opa_cnc`).
    std::int64_t mark_kind() const { return opa_cnc_now ? opa_cnc_now->get() : m_opa_cnc; }
    /// The sides the marks stand on now (`lr_now`/`tb_now`, else the rows `m_left_right` and
    /// `m_top_bottom` name): 0 both, 1 left or top only, 2 right or bottom only.
    std::int64_t mark_lr() const;
    std::int64_t mark_tb() const;
};

/// What a run hands back to the window, read by it once the status is "END" or "ERROR".
struct album_result {
    std::int64_t out_files = 0;      // outputs counted by substrate or lamination
    QString pdf_out;                 // the output written last
    QString album;                   // the album name
    QStringList written;             // every output written, in order
    QStringList pdf_pages;           // the last group's page list, empty cells included
    QStringList printed_added;       // pages to add to the printed register
    QStringList notes;               // lines for the report (split images not written, ...)
    std::int64_t split_failures = 0;
    QStringList failed_photos;       // photos that could not be used (full paths), in order
};

// ---- album pages: which image and which part each album page shows

struct page_source {
    std::int64_t pgi = -1; // the page's image: index into album_job::images
    std::int64_t pgs = 1;  // the page's part of that image, from 1
};

/// The source of every album page, index 0 for page 1.
std::vector<page_source> page_sources(const album_job& job);

/// "o"/"e" per album page: all "o" without duplex, otherwise alternating from `even_start`.
QStringList page_sides(std::int64_t pages, bool duplex, bool even_start = false);

} // namespace album
