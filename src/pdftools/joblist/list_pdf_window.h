#pragma once
// LIST PDF: print jobs given as PDF files, costed from a rate table into a job list
// report, and the paper stock statement kept in "ostock.txt".
//
// The window holds the jobs and the stock rows in plain lists (job_list.h,
// paper_stock.h) and shows them; every costing pass rebuilds the list from the jobs,
// so the substrate summary is always one and the serial numbers run 1 to n.
#include <QStringList>

#include <vector>

#include "pdftools/joblist/job_list.h"
#include "pdftools/joblist/paper_stock.h"
#include "toolkit/tool_registry.h"
#include "ui/ui.h"

namespace pdftools {

class list_pdf : public ui::window {
public:
    list_pdf();
    static const std::vector<ui::control_record>& layout();

    // Controls, in the window's order.
    ui::push_button* help_button() const { return push_button("help_button"); }
    ui::label* copyright_label() const { return label("copyright_label"); }
    ui::push_button* script_button() const { return push_button("script_button"); }
    ui::timer* Timer1() const { return timer("Timer1"); }
    ui::tab_panel* TabPanel1() const { return tab_panel("TabPanel1"); }
    ui::bevel_button* action_button() const { return bevel_button("action_button"); }
    ui::push_button* PushButton1() const { return push_button("PushButton1"); }
    ui::push_button* PushButton2() const { return push_button("PushButton2"); }
    ui::push_button* PushButton3() const { return push_button("PushButton3"); }
    ui::push_button* PushButton4() const { return push_button("PushButton4"); }
    ui::push_button* PushButton5() const { return push_button("PushButton5"); }
    ui::label* total_pages() const { return label("total_pages"); }
    ui::label* total_label1() const { return label("total_label1"); }
    ui::label* Label1() const { return label("Label1"); }
    ui::text_field* pages_per_side() const { return text_field("pages_per_side"); }
    ui::label* total_sides() const { return label("total_sides"); }
    ui::label* total_pdfs() const { return label("total_pdfs"); }
    ui::label* total_label() const { return label("total_label"); }
    ui::check_box* duplex() const { return check_box("duplex"); }
    ui::label* total_sheets() const { return label("total_sheets"); }
    ui::list_box* file_list() const { return list_box("file_list"); }
    ui::label* total_value() const { return label("total_value"); }
    ui::list_box* rate_box() const { return list_box("rate_box"); }
    ui::list_box* stock() const { return list_box("stock"); }
    ui::push_button* PushButton6() const { return push_button("PushButton6"); }
    ui::push_button* PushButton7() const { return push_button("PushButton7"); }
    ui::label* Label3() const { return label("Label3"); }
    ui::text_field* l_date() const { return text_field("l_date"); }
    ui::label* Label4() const { return label("Label4"); }
    ui::text_field* c_date() const { return text_field("c_date"); }
    ui::push_button* PushButton8() const { return push_button("PushButton8"); }
    ui::push_button* PushButton9() const { return push_button("PushButton9"); }
    ui::push_button* PushButton10() const { return push_button("PushButton10"); }
    ui::push_button* PushButton11() const { return push_button("PushButton11"); }
    ui::check_box* jobs() const { return check_box("jobs"); }
    ui::push_button* shared_button() const { return push_button("shared_button"); }

    void help_button_Action();   // "HELP"
    void script_button_Action(); // the hidden "SCRIPT", pressed by Timer1 during a replay
    void Timer1_Action();        // once, 100 ms after the window opens
    void action_button_Action(); // "List PDF": the report

    // The LIST PDF tab.
    void add_files(const QStringList& files);
    void PushButton1_Action(); // "-"
    void PushButton2_Action(); // "^"
    void PushButton3_Action(); // "v"
    void PushButton4_Action(); // "Select files to list"
    void PushButton5_Action(); // "C"
    void file_list_DropObject(const QStringList& files); // PDF files dropped on the job list
    bool file_list_CellClick(int row, int column);
    void file_list_CellTextChange(int row, int column);
    bool rate_box_CellClick(int row, int column);
    void rate_box_CellTextChange(int row, int column);
    /// A change of the pages per side or of duplex prices the jobs again (do_calc).
    void pages_per_side_TextChange();
    void duplex_Action();
    /// The three lists' cell grid: each cell's left and top hairlines, under the list's
    /// own background.
    bool file_list_CellBackgroundPaint(QPainter& g, int row, int column, const QRect& cell);
    bool rate_box_CellBackgroundPaint(QPainter& g, int row, int column, const QRect& cell);
    bool stock_CellBackgroundPaint(QPainter& g, int row, int column, const QRect& cell);
    /// The job list report.
    void do_action();
    /// The costing pass: the list, the totals and the papers used, from the jobs.
    void do_calc();
    /// The rate table read back from its rows into rate_type and rate; with jobs listed
    /// it prices them again (pages, sheets and the summary stay as they are).
    void load_rate();
    /// The value total of the totals line: the "Value" cells of the first rows, as many
    /// as "total_pdfs" counts jobs, with two decimals.
    void get_value();

    // The STOCK tab.
    bool stock_CellClick(int row, int column);
    void stock_CellTextChange(int row, int column);
    void PushButton6_Action();  // GET STOCK
    void PushButton7_Action();  // SAVE STOCK
    void PushButton8_Action();  // CLEAR STOCK
    void PushButton9_Action();  // LIST STOCK
    void PushButton10_Action(); // "+"
    void PushButton11_Action(); // "-"
    /// "SHARED FOLDER": the shared jobs volume and the stock folder on it, each chosen in
    /// a folder dialog; they hold for the program's run, and the preferences keep them.
    void shared_button_Action();
    /// The stock statement report of the stock list, to a file the user chooses.
    void list_stock();
    /// Every stock row's "Closing": receipts + opening - used - waste.
    void stock_cal();

    const std::vector<job>& job_rows() const { return jobs_; }
    const costing& last_costing() const { return costing_; }
    std::vector<stock_row> stock_rows() const;
    /// The stock file "GET STOCK", "SAVE STOCK" and "CLEAR STOCK" use: the data folder's,
    /// or with "Data in Jobs" the shared stock folder's; empty when that folder is not set
    /// as a full path (no stock file is ever taken from the working folder).
    QString stock_file() const;

    QStringList rate_type; // per rate row: its Item followed by its Duplex ("P2")
    QList<double> rate;    // the rate of each key in rate_type
    QStringList ptype;     // the papers the jobs use, in order of first use (do_calc)
    QList<qint64> pqty;    // the whole sheets of each paper in ptype that P and W jobs use
    QString ostock_folder; // the stock file the STOCK buttons last used
    int crow = 0;          // the current row of the job list
    int stock_current = 0; // the current row of the stock list
    bool open_ok = false;
    QString pdf_out; // the file the latest report was written to; empty after a cancel

protected:
    void wire() override;
    void Event_Open() override;
    void Event_Close() override;

private:
    void show_jobs();
    void move_job(int to); // the current job and its neighbour at `to` exchange places
    void show_stock(const std::vector<stock_row>& rows);
    /// The shared stock's place as the opening takes it: ostock_folder names the volume,
    /// or the stock folder when the volume is there; "Data in Jobs" ticked exactly when
    /// that folder is there too.
    void take_shared_place();
    void clear_totals();

    std::vector<job> jobs_;
    std::vector<rate_row> rates_;
    costing costing_;
    bool loading_ = false;  // the window fills a list: no edits to react to
};

list_pdf* list_pdf_instance();

/// The window's tool word and its name in the program's list of open windows.
inline constexpr const char* list_pdf_word = "list_pdf";

/// Registers LIST PDF on the start grid.
inline void register_list_pdf_tool()
{
    toolkit::register_tool({list_pdf_word, "LIST PDF", [] { return list_pdf_instance(); }});
}

} // namespace pdftools
