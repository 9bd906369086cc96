/*
 * Runs a window with two tabs, one costing a list of PDF print jobs and one keeping a paper stock.
 * Files that are dropped or chosen become entries in jobs_, do_calc turns these into costing_, and
 * show_jobs redraws the list from costing_, whose rows the job report also prints. The rate table
 * works the other way: its cells are the source, and load_rate copies them into rates_ and
 * reprices the jobs. The sheets used per paper pass to the stock tab through ptype and pqty, which
 * do_calc fills and GET STOCK reads. While code fills a table it sets loading_, so that the cell
 * handlers act on the user's edits alone.
 */
#include "pdftools/joblist/list_pdf_window.h"

#include <algorithm>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "core/file_types.h"
#include "core/program_state.h"
#include "core/saved_file.h"
#include "core/shared_stock.h"
#include "core/text_helpers.h"
#include "engine/render.h"
#include "pdftools/joblist/list_report.h"
#include "toolkit/tool_registry.h"
#include "ui/list_columns.h"

namespace pdftools {

namespace {

constexpr const char* window_name = list_pdf_word;

// Column alignments of the job list and the rate table.
void align_row(ui::list_box* list, int row, const std::vector<Qt::Alignment>& alignments)
{
    // The shorter of the two lengths ends the loop, so a table may have more or fewer columns than
    // alignments given. A cell without an item is passed over.
    for (int c = 0; c < static_cast<int>(alignments.size()) && c < list->columnCount(); ++c)
        if (QTableWidgetItem* item = list->item(row, c))
            item->setTextAlignment(alignments[static_cast<std::size_t>(c)] | Qt::AlignVCenter);
}

// One entry per column of the job list, in its order. A column added to the list needs an entry
// here at the same place, or the alignments after it shift.
const std::vector<Qt::Alignment>& job_alignments()
{
    static const std::vector<Qt::Alignment> a = {Qt::AlignLeft,    Qt::AlignLeft,  Qt::AlignHCenter, Qt::AlignHCenter,
                                                 Qt::AlignHCenter, Qt::AlignRight, Qt::AlignRight,   Qt::AlignRight,
                                                 Qt::AlignRight,   Qt::AlignRight};
    return a;
}

// The page count of a job file, from a reader closed again at once; -1 when the file
// cannot be read. `repaired` tells whether the reader could count the pages only by
// repairing the file: pages it could not find are then missing from the count.
qint64 page_count_of(const QString& file, bool& repaired)
{
    // The reader is local, so it is gone at either return and no job file stays open while it is
    // in the list. The path goes through UTF-16, which keeps characters outside the local code
    // page.
    engine::page_renderer reader;
    repaired = false;
    if (!reader.open(std::filesystem::path(file.toStdU16String())))
        return -1;
    const qint64 pages = reader.page_count();
    repaired = reader.repaired();
    return pages;
}

} // namespace

// The default rates only seed rates_. Event_Open copies them into the rate table, and from then on
// load_rate rebuilds rates_ from the table's cells.
list_pdf::list_pdf() : rates_(default_rates())
{
    build({.title = "List PDF"}, layout());
}

list_pdf* list_pdf_instance()
{
    return ui::instance<list_pdf>();
}

// The rows are static and so are built on the first call alone; later calls return the same
// vector. The number given to inside() is the tab's place counted from 1: 1 is "LIST PDF" and 2 is
// "STOCK". The column orders in the captions matter, since the handlers address cells by number:
// in file_list, for instance, Rate is 8 and Value is 9.
const std::vector<ui::control_record>& list_pdf::layout()
{
    using ui::align;
    using ui::kind;
    using ui::record;
    const QString tab = "TabPanel1";
    static const std::vector<ui::control_record> rows = {
        record(kind::push_button, "help_button", 785, 19, 50, 20).caption("HELP"),
        record(kind::label, "copyright_label", 705, 560, 141, 20).align(align::right),
        record(kind::push_button, "script_button", 50, 10, 80, 20).caption("SCRIPT").hidden(),
        record(kind::timer, "Timer1").runs(ui::timer_mode::once, 100),
        record(kind::tab_panel, tab, 50, 23, 800, 525).items({"LIST PDF", "STOCK"}),
        record(kind::bevel_button, "action_button", 253, 434, 396, 78).caption("List PDF").no_focus().inside(tab, 1),
        record(kind::push_button, "PushButton1", 664, 110, 30, 20).caption("-").inside(tab, 1),
        record(kind::push_button, "PushButton2", 706, 110, 30, 20).caption("^").inside(tab, 1),
        record(kind::push_button, "PushButton3", 748, 110, 30, 20).caption("v").inside(tab, 1),
        record(kind::push_button, "PushButton4", 317, 78, 267, 20).caption("Select files to list").inside(tab, 1),
        record(kind::push_button, "PushButton5", 592, 78, 30, 20).caption("C").inside(tab, 1),
        record(kind::label, "total_pages", 536, 402, 50, 20).font(0, true).align(align::right).inside(tab, 1),
        record(kind::label, "total_label1", 389, 402, 81, 20)
            .caption("TOTAL")
            .font(0, true)
            .align(align::right)
            .inside(tab, 1),
        record(kind::label, "Label1", 338, 110, 100, 20).caption("Pages per Side").align(align::right).inside(tab, 1),
        record(kind::text_field, "pages_per_side", 443, 110, 38, 22).caption("1").align(align::right).inside(tab, 1),
        record(kind::label, "total_sides", 486, 402, 50, 20).font(0, true).align(align::right).inside(tab, 1),
        record(kind::label, "total_pdfs", 191, 402, 50, 20).font(0, true).align(align::right).inside(tab, 1),
        record(kind::label, "total_label", 252, 402, 53, 20).caption("PDFs").font(0, true).inside(tab, 1),
        record(kind::check_box, "duplex", 493, 111, 72, 20).caption("Duplex").inside(tab, 1),
        record(kind::label, "total_sheets", 586, 402, 50, 20).font(0, true).align(align::right).inside(tab, 1),
        record(kind::list_box, "file_list", 75, 142, 750, 252)
            .columns(10, "50,200,60,50,50,50,50,50,70,*")
            .caption("Sl.\tFilename\tPaper\tPrint\tDuplex\tSides\tPages\tSheets\tRate\tValue")
            .accepts({"pdf"})
            .inside(tab, 1),
        record(kind::label, "total_value", 706, 402, 100, 20).font(0, true).align(align::right).inside(tab, 1),
        record(kind::list_box, "rate_box", 75, 438, 150, 79)
            .columns(3, "40,53,53")
            .caption("Item\tDuplex\tRate")
            .inside(tab, 1),
        record(kind::list_box, "stock", 206, 138, 520, 187)
            .columns(6, "86,86,86,86,86,86")
            .caption("Paper\tOpening\tReceipts\tUsed\tWaste\tClosing")
            .inside(tab, 2),
        record(kind::push_button, "PushButton6", 230, 105, 120, 20).caption("GET STOCK").inside(tab, 2),
        record(kind::push_button, "PushButton7", 571, 336, 120, 20).caption("SAVE STOCK").inside(tab, 2),
        record(kind::label, "Label3", 398, 83, 119, 20).caption("Last Report Date").align(align::centre).inside(tab, 2),
        record(kind::text_field, "l_date", 410, 105, 92, 22).locked().inside(tab, 2),
        record(kind::label, "Label4", 585, 83, 119, 20).caption("Report Date").align(align::centre).inside(tab, 2),
        record(kind::text_field, "c_date", 596, 105, 92, 22).inside(tab, 2),
        record(kind::push_button, "PushButton8", 230, 336, 120, 20).caption("CLEAR STOCK").inside(tab, 2),
        record(kind::push_button, "PushButton9", 439, 336, 120, 20).caption("LIST STOCK").inside(tab, 2),
        record(kind::push_button, "PushButton10", 165, 152, 30, 20).caption("+").inside(tab, 2),
        record(kind::push_button, "PushButton11", 165, 184, 30, 20).caption("-").inside(tab, 2),
        record(kind::check_box, "jobs", 230, 73, 120, 20).caption("Data in Jobs").ticked().inside(tab, 2),
        record(kind::push_button, "shared_button", 230, 368, 120, 20).caption("SHARED FOLDER").inside(tab, 2),
    };
    return rows;
}

void list_pdf::wire()
{
    ui::attach_menu_bar(frame());
    // Makes a callback from a member function. The returned lambda holds its own copies of this
    // and the handler, so it outlives the local helper, but it must not be called once the window
    // is gone.
    auto on = [this](void (list_pdf::*handler)()) { return [this, handler] { (this->*handler)(); }; };
    help_button()->on_action = on(&list_pdf::help_button_Action);
    script_button()->on_action = on(&list_pdf::script_button_Action);
    Timer1()->on_action = on(&list_pdf::Timer1_Action);
    action_button()->on_action = on(&list_pdf::action_button_Action);
    PushButton1()->on_action = on(&list_pdf::PushButton1_Action);
    PushButton2()->on_action = on(&list_pdf::PushButton2_Action);
    PushButton3()->on_action = on(&list_pdf::PushButton3_Action);
    PushButton4()->on_action = on(&list_pdf::PushButton4_Action);
    PushButton5()->on_action = on(&list_pdf::PushButton5_Action);
    PushButton6()->on_action = on(&list_pdf::PushButton6_Action);
    PushButton7()->on_action = on(&list_pdf::PushButton7_Action);
    PushButton8()->on_action = on(&list_pdf::PushButton8_Action);
    PushButton9()->on_action = on(&list_pdf::PushButton9_Action);
    PushButton10()->on_action = on(&list_pdf::PushButton10_Action);
    PushButton11()->on_action = on(&list_pdf::PushButton11_Action);
    shared_button()->on_action = on(&list_pdf::shared_button_Action);
    pages_per_side()->on_text_change = on(&list_pdf::pages_per_side_TextChange);
    duplex()->on_action = on(&list_pdf::duplex_Action);
    file_list()->on_drop_object = [this](const QStringList& files) { file_list_DropObject(files); };
    file_list()->on_cell_click = [this](int row, int column, int, int) { return file_list_CellClick(row, column); };
    file_list()->on_cell_text_change = [this](int row, int column) { file_list_CellTextChange(row, column); };
    rate_box()->on_cell_click = [this](int row, int column, int, int) { return rate_box_CellClick(row, column); };
    rate_box()->on_cell_text_change = [this](int row, int column) { rate_box_CellTextChange(row, column); };
    stock()->on_cell_click = [this](int row, int column, int, int) { return stock_CellClick(row, column); };
    stock()->on_cell_text_change = [this](int row, int column) { stock_CellTextChange(row, column); };
    // The cell lines are the tables' only grid.
    using paint = bool (list_pdf::*)(QPainter&, int, int, const QRect&);
    // Gives the three tables the same set-up, each with its own paint handler. The handler is
    // copied into h because the list this loop runs over ends with the loop, while the callback
    // stays.
    for (const auto& [list, handler] :
         {std::pair<ui::list_box*, paint>{file_list(), &list_pdf::file_list_CellBackgroundPaint},
          {rate_box(), &list_pdf::rate_box_CellBackgroundPaint},
          {stock(), &list_pdf::stock_CellBackgroundPaint}}) {
        list->setShowGrid(false);
        list->on_cell_background_paint = [this, h = handler](QPainter& g, int row, int column, const QRect& cell) {
            return (this->*h)(g, row, column, cell);
        };
    }
    // The three rates show whole, with no scroll bar.
    rate_box()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void list_pdf::help_button_Action()
{
    ui::message("No Help available");
}

// A replay that opens the window prints the report of the files handed over.
void list_pdf::script_button_Action()
{
    // With no files handed over the button does nothing. While wait_flag is set it only changes
    // the other button's caption to RESUME and leaves the window open; otherwise the window closes
    // after do_action, even when the save dialog was cancelled.
    if (core::input_files.isEmpty())
        return;
    if (core::wait_flag) {
        action_button()->setText("RESUME");
        return;
    }
    do_action();
    close();
}

// The timer runs once, and it starts the report by itself only in script mode "r"; in another mode
// the window waits for the user.
void list_pdf::Timer1_Action()
{
    if (core::script_mode == "r")
        script_button()->push();
}

void list_pdf::action_button_Action()
{
    do_action();
}

// Costs the whole list again at each change of the text, so a half-typed number is costed too.
// Values typed for jobs outlast this because they are kept in jobs_, not only in the list's cells.
void list_pdf::pages_per_side_TextChange()
{
    do_calc();
}

void list_pdf::duplex_Action()
{
    do_calc();
}

bool list_pdf::file_list_CellBackgroundPaint(QPainter& g, int, int, const QRect& cell)
{
    return ui::paint_cell_hairlines(g, cell);
}

bool list_pdf::rate_box_CellBackgroundPaint(QPainter& g, int, int, const QRect& cell)
{
    return ui::paint_cell_hairlines(g, cell);
}

bool list_pdf::stock_CellBackgroundPaint(QPainter& g, int, int, const QRect& cell)
{
    return ui::paint_cell_hairlines(g, cell);
}

void list_pdf::Event_Open()
{
    copyright_label()->set_text(core::copyright_text);
    core::pdf_delimiters = core::pdf_delimiter_text();
    // Without this flag a cell change reported during the fill would reach load_rate, which clears
    // rates_ while the loop below is still walking it.
    loading_ = true;
    rate_box()->delete_all_rows();
    for (const rate_row& r : rates_) {
        rate_box()->add_row(QStringList{r.item, r.duplex, r.rate});
        align_row(rate_box(), rate_box()->row_count() - 1, {Qt::AlignHCenter, Qt::AlignHCenter, Qt::AlignRight});
    }
    loading_ = false;
    // Reads the table back, so that rates_, rate_type and rate agree with its cells before a job
    // is priced. If the window already holds jobs, they are repriced here.
    load_rate();
    take_shared_place();
}

void list_pdf::take_shared_place()
{
    // "Data in Jobs" only when the shared stock folder is there on the shared volume. The
    // folder names the volume, or the stock folder when the volume is there; the STOCK
    // buttons each find their file afresh.
    const QString volume = core::full_path_or_none(core::shared_jobs_volume);
    const QString folder = core::full_path_or_none(core::shared_stock_folder);
    // The member holds a folder here, but GET STOCK, SAVE STOCK and CLEAR STOCK set it to the path
    // of the stock file. Code that reads it must know which of them ran last.
    ostock_folder = core::shared_jobs_volume;
    const bool volume_there = !volume.isEmpty() && QFileInfo(volume).isDir();
    if (volume_there)
        ostock_folder = core::shared_stock_folder;
    // Sets the box both ways: a tick made by the user is lost when the volume or the folder is not
    // there, and a cleared box is ticked again when both are.
    jobs()->set_value(volume_there && !folder.isEmpty() && QFileInfo(folder).isDir());
    const QString shared_file = core::stock_file_in(core::shared_stock_folder);
    shared_button()->setToolTip(shared_file.isEmpty() ? QStringLiteral("No shared stock folder is set")
                                                      : QStringLiteral("Shared stock file: ") +
                                                            QDir::toNativeSeparators(shared_file));
}

void list_pdf::Event_Close()
{
    core::open_windows.removeOne(window_name);
}

// ---- the job list ------------------------------------------------------------------

void list_pdf::add_files(const QStringList& files)
{
    QStringList unread, repaired;
    for (const QString& file : files) {
        bool was_repaired = false;
        // The full path is needed only for this count. The job keeps the bare file name, so the
        // file is not read again when the list is costed later.
        const qint64 pages = page_count_of(file, was_repaired);
        const QString name = QFileInfo(file).fileName();
        // A file the reader cannot open is still a job of the list, with no sides counted.
        if (pages < 0)
            unread << name;
        else if (was_repaired)
            repaired << name;
        // The -1 of an unreadable file becomes 0 here, so it cannot lower the totals. The codes
        // come from the name and are there even when the count is not.
        jobs_.push_back({name, job_codes_of(name), std::max<qint64>(pages, 0)});
        // Lets the window handle its events between files, which keeps it alive in a long intake.
        // The new jobs are not yet in costing_ or on the list at this point; do_calc brings both
        // up to date after the last file.
        QCoreApplication::processEvents();
    }
    do_calc();
    // The current row is the list's last row, the summary's last line (a line no removal
    // or move acts on), so that "-" right after an intake removes no job.
    crow = file_list()->row_count() - 1;
    // A job listed with no sides is priced at nothing: the user checks it.
    if (!unread.isEmpty())
        ui::message("WARNING : " + unread.join(", ") +
                    (unread.size() == 1 ? QString(" could not be read as a PDF: it is listed with 0 sides.")
                                        : QString(" could not be read as PDFs: they are listed with 0 sides.")));
    // A job priced by a count short of pages is priced wrong: the user checks it.
    if (!repaired.isEmpty())
        ui::message("WARNING : " + repaired.join(", ") +
                    (repaired.size() == 1 ? QString(" was damaged and has been repaired: pages may be missing from its count.")
                                          : QString(" were damaged and have been repaired: pages may be missing from their "
                                                    "counts.")));
}

// The full costing pass, run when the jobs, the pages per side or the duplex box change. A rate
// edit goes through load_rate instead. The count it writes to total_pdfs is read back by get_value
// and load_rate, so that label is more than display.
void list_pdf::do_calc()
{
    costing_ = cost_jobs(jobs_, pages_per_side()->text(), duplex()->value(), rates_);
    // ptype and pqty run in parallel: pqty[i] is the sheets of paper ptype[i]. GET STOCK finds a
    // paper in the first and takes its sheets from the second, so they must be cleared and filled
    // together.
    ptype.clear();
    pqty.clear();
    for (const paper_use& used : costing_.papers) {
        ptype.append(used.paper);
        pqty.append(used.sheets);
    }
    show_jobs();
    total_pdfs()->set_text(QString::number(costing_.total_pdfs));
    total_sides()->set_text(QString::number(costing_.total_sides));
    total_sheets()->set_text(QString::number(costing_.total_sheets));
    total_pages()->set_text(QString::number(costing_.total_pages));
    total_value()->set_text(money_text(costing_.total_value));
}

// Jobs go in first and the summary after them, so a row number below jobs_.size() is also the
// job's index in jobs_ and costing_.jobs. With 3 jobs on 2 papers, rows 0 to 2 are jobs, 3 is the
// separator, and 4 and 5 are papers. The row handlers and the move and remove buttons rest on this
// order.
void list_pdf::show_jobs()
{
    // Keeps file_list_CellTextChange quiet during the fill. Otherwise a Value cell filled from a
    // rate could be stored in jobs_ as if the user had typed it.
    loading_ = true;
    file_list()->delete_all_rows();
    for (const auto* rows : {&costing_.jobs, &costing_.summary})
        for (const list_row& row : *rows) {
            file_list()->add_row(row);
            align_row(file_list(), file_list()->row_count() - 1, job_alignments());
        }
    loading_ = false;
}

// Blanks the totals, where do_calc would show zeros, so an empty list looks like one not yet
// filled.
void list_pdf::clear_totals()
{
    for (ui::label* total : {total_pdfs(), total_pages(), total_sides(), total_sheets(), total_value()})
        total->set_text("");
}

void list_pdf::PushButton1_Action()
{
    // The range check also turns away the summary rows, which come after the last job.
    if (crow < 0 || crow >= static_cast<int>(jobs_.size()))
        return;
    // crow stays as it is, so the next press takes the job that moved up. With 3 jobs and crow at
    // 1, the second goes and the third is next; once the last job is removed, crow lies past the
    // jobs and the button waits for another row to be clicked.
    jobs_.erase(jobs_.begin() + crow);
    do_calc();
    if (jobs_.empty())
        clear_totals();
}

void list_pdf::PushButton2_Action()
{
    if (crow <= 0 || crow >= static_cast<int>(jobs_.size()))
        return;
    move_job(crow - 1);
}

void list_pdf::PushButton3_Action()
{
    // The last job cannot move down into the summary. The size is made an int before 1 is taken
    // off: an empty list then gives -1 and the handler returns, where the unsigned size would wrap
    // to a huge number.
    if (crow < 0 || crow >= static_cast<int>(jobs_.size()) - 1)
        return;
    move_job(crow + 1);
}

// Swaps the current job with the neighbour at `to`. The callers have checked that both places hold
// jobs. jobs_ and costing_.jobs are swapped alike, because a row number must mean the same job in
// both.
void list_pdf::move_job(int to)
{
    const auto from = static_cast<std::size_t>(crow);
    const auto other = static_cast<std::size_t>(to);
    std::swap(jobs_[from], jobs_[other]);
    // The two rows exchange every cell but "Sl." as they stand: nothing is costed again,
    // so no total changes.
    for (int c = 1; c < list_columns; ++c)
        std::swap(costing_.jobs[from][c], costing_.jobs[other][c]);
    show_jobs();
    // Set after show_jobs, which has deleted and rebuilt the rows. crow follows the moved job, so
    // pressing the button again moves the same job one place further.
    crow = to;
    file_list()->set_list_index(crow);
}

void list_pdf::file_list_DropObject(const QStringList& files)
{
    add_files(files);
}

void list_pdf::PushButton4_Action()
{
    const auto& pdf = core::pdf_file_type();
    const QStringList chosen =
        ui::open_files({.title = "Select PDF files to list", .types = {{pdf.name, {"pdf"}}}, .multiple = true});
    if (!chosen.isEmpty())
        add_files(chosen);
}

void list_pdf::PushButton5_Action()
{
    jobs_.clear();
    // Emptied before show_jobs, which draws from costing_ and not from jobs_. A report made after
    // this holds no old rows.
    costing_ = {};
    show_jobs();
    clear_totals();
}

bool list_pdf::file_list_CellClick(int row, int column)
{
    // Kept for the "-", "^" and "v" buttons. A click on a summary row is recorded as well, and the
    // range checks of those buttons then refuse it.
    crow = row;
    // Only a job without a rate takes a typed value.
    if (column == 9 && row < static_cast<int>(jobs_.size()) && file_list()->cell(row, 8).isEmpty())
        file_list()->edit_cell(row, column);
    return false;
}

void list_pdf::file_list_CellTextChange(int row, int column)
{
    if (loading_ || column != 9 || row < 0 || row >= static_cast<int>(jobs_.size()))
        return;
    // Stored with the job so that the next costing pass can use it again; the cell alone would be
    // lost when show_jobs rebuilds the list.
    jobs_[static_cast<std::size_t>(row)].value_typed = file_list()->cell(row, 9);
    // The report prints the row as the list now shows it.
    if (row < static_cast<int>(costing_.jobs.size()))
        costing_.jobs[static_cast<std::size_t>(row)][9] = file_list()->cell(row, 9);
    get_value();
}

// Adds up the Value column as the list shows it, typed values included, and puts the sum in both
// costing_ and the label. It works from cell text, so the total matches the printed figures rather
// than any finer amounts behind them.
void list_pdf::get_value()
{
    // The summary rows below the jobs hold no value; a count past the list reads no row
    // that is not there.
    const double n = core::number_value(total_pdfs()->text());
    // With 3 PDFs the loop reads rows 0, 1 and 2. With none, n - 1 is -1 and no row is read,
    // leaving a total of 0.
    double sum = 0;
    for (int i = 0; i < file_list()->row_count() && i <= n - 1; ++i)
        sum = core::number_value(file_list()->cell(i, 9)) + sum;
    costing_.total_value = sum;
    total_value()->set_text(money_text(sum));
}

bool list_pdf::rate_box_CellClick(int row, int column)
{
    // Item and Duplex are the key a rate is found by and cannot be edited; only the rate itself
    // opens.
    if (column == 2)
        rate_box()->edit_cell(row, column);
    return false;
}

void list_pdf::rate_box_CellTextChange(int row, int column)
{
    if (loading_ || column != 2 || row < 0 || row >= rate_box()->row_count())
        return;
    load_rate();
}

// Takes the rate table's cells into rates_ and into the parallel lists rate_type and rate, then
// reprices any jobs. It must run after each change to the table, since pricing uses rates_ and
// does not look at the cells.
void list_pdf::load_rate()
{
    rates_.clear();
    rate_type.clear();
    rate.clear();
    for (int r = 0; r < rate_box()->row_count(); ++r) {
        rates_.push_back({rate_box()->cell(r, 0), rate_box()->cell(r, 1), rate_box()->cell(r, 2)});
        // The key is the two codes joined with nothing between them: item "P" and duplex "2" give
        // "P2". It is read from the row just appended, so the push_back has to come first.
        rate_type.append(rates_.back().item + rates_.back().duplex);
        rate.append(core::number_value(rates_.back().rate));
    }
    // Without jobs there is nothing to price, and returning here also leaves blank totals blank.
    if (jobs_.empty())
        return;
    // A rate edit prices the jobs again; pages, sheets and the summary stay as they are.
    reprice_jobs(costing_, jobs_, rates_);
    show_jobs();
    // The total shown must follow the new values, and get_value takes it from the rows that
    // show_jobs has just drawn.
    if (core::number_value(total_pdfs()->text()) > 0)
        get_value();
}

// Asks for a file and prints costing_ as it stands, without costing again, so moved rows and typed
// values appear as on the list. A cancelled dialog writes nothing and shows no message.
void list_pdf::do_action()
{
    // The files handed over are dropped before the dialog opens, so they are gone even if the user
    // cancels, and a further push of the script button then does nothing.
    core::input_files.clear();
    const auto& pdf = core::pdf_file_type();
    pdf_out = ui::save_file(
        {.types = {{pdf.name, {"pdf"}}}, .default_name = job_report_name(core::date_stamp(), total_pdfs()->text())});
    const QString file = pdf_out;
    if (file.isEmpty())
        return;
    // The report is given the chosen name without its last extension: "jobs.v2.pdf" gives
    // "jobs.v2".
    report_layout report = job_report(costing_, QFileInfo(file).completeBaseName(), core::default_font);
    // The totals line prints the sheets and value totals as the window shows them.
    report.closing[1].text = total_sheets()->text();
    // These indexes rely on job_report placing the sheets total at 1 and the value total at 2. If
    // the order of its closing entries changes, both lines must follow.
    report.closing[2].text = total_value()->text();
    QString error;
    if (!write_report(core::shared_pdf_engine(), file, report, error)) {
        ui::message("Unable to write the list " + QFileInfo(file).fileName() + ": " + error);
        return;
    }
    ui::message("List completed.");
}

// ---- the paper stock ---------------------------------------------------------------

std::vector<stock_row> list_pdf::stock_rows() const
{
    // The stock has no model beside the table, so saving, listing and working out the closing all
    // take the cells through here. The braces below follow the column order: paper, opening,
    // receipts, used, waste, closing.
    std::vector<stock_row> rows;
    for (int r = 0; r < stock()->row_count(); ++r)
        rows.push_back({stock()->cell(r, 0), stock()->cell(r, 1), stock()->cell(r, 2), stock()->cell(r, 3),
                        stock()->cell(r, 4), stock()->cell(r, 5)});
    return rows;
}

// Replaces the whole table. With loading_ set, stock_CellTextChange works out no closing, so a
// caller that needs the Closing column filled must run stock_cal afterwards.
void list_pdf::show_stock(const std::vector<stock_row>& rows)
{
    loading_ = true;
    stock()->delete_all_rows();
    for (const stock_row& r : rows)
        stock()->add_row(QStringList{r.paper, r.opening, r.receipts, r.used, r.waste, r.closing});
    loading_ = false;
}

// The "Data in Jobs" box decides at each call between the shared file and the program's own. The
// result is empty when that place is not set up, and callers must test for this before using it.
QString list_pdf::stock_file() const
{
    if (jobs()->value())
        return core::stock_file_in(core::shared_stock_folder);
    return core::full_path_or_none(core::stock_file);
}

namespace {

// Why the STOCK buttons find no stock file to save or delete.
QString no_stock_folder(bool shared)
{
    return shared ? QStringLiteral("No shared stock folder is set: choose it with SHARED FOLDER, or untick "
                                   "\"Data in Jobs\" to use the stock file of the data folder.")
                  : QStringLiteral("The program's data folder is not set up: there is no stock file to use.");
}

} // namespace

bool list_pdf::stock_CellClick(int row, int column)
{
    // Recorded before the column test, so a click on any cell chooses the row that "-" removes.
    stock_current = row;
    // Only Opening, Receipts and Waste open for typing. Used is filled from the jobs, Closing is
    // worked out, and the paper code is typed when "+" adds a row.
    if (column != 1 && column != 2 && column != 4)
        return false;
    // open_ok is true when GET STOCK took the openings from a file. The question guards figures
    // carried over from the last statement, while openings the user enters from nothing need no
    // answer.
    if (column == 1 && open_ok && !ui::ask_yes_no("Opening Balance exists. Do you wish to change it ?"))
        return false;
    stock()->edit_cell(row, column);
    return false;
}

void list_pdf::stock_CellTextChange(int row, int column)
{
    if (loading_ || row < 0 || row >= stock()->row_count())
        return;
    if (column == 0) {
        const QString refusal = paper_code_refusal(stock()->cell(row, 0));
        if (!refusal.isEmpty()) {
            ui::message(refusal);
            // The refused characters are taken out and the rest is kept: "A^4,x" becomes "A4x".
            QString paper = stock()->cell(row, 0);
            paper.remove(u'^').remove(u',');
            stock()->set_cell(row, 0, paper);
        }
    }
    // Read only after the paper code has been corrected, so the closing is worked out from the row
    // as it now stands.
    const std::vector<stock_row> rows = stock_rows();
    stock()->set_cell(row, 5, closing_text(rows[static_cast<std::size_t>(row)]));
}

// Starts a new stock period. It finds the stock file, turns its closings into openings, adds
// papers the jobs use that are not listed, fills in the sheets used and works out the closings.
// The table is replaced only after the file has been read in full, so a failed read or a cancelled
// dialog leaves the old list.
void list_pdf::PushButton6_Action()
{
    ostock_folder = stock_file();
    QString file = ostock_folder;
    // The shared file is taken only while its volume and its folder are both there.
    const QString volume = core::full_path_or_none(core::shared_jobs_volume);
    const bool shared_there = !file.isEmpty() && !volume.isEmpty() && QFileInfo(volume).isDir() &&
                              QFileInfo(core::shared_stock_folder).isDir() && QFileInfo(file).isFile();
    // Only the shared case asks for a file. With the box cleared, a missing file is no error and
    // leads to the default papers further down.
    if (jobs()->value() && !shared_there) {
        const QStringList chosen = ui::open_files({.types = core::text_save_types()});
        if (chosen.isEmpty())
            return;
        // The pick serves this read alone: SAVE STOCK asks stock_file() again and does not write
        // back to the file chosen here.
        file = chosen.first();
    }
    std::vector<stock_row> rows;
    QByteArray bytes;
    const bool exists = !file.isEmpty() && QFileInfo(file).isFile();
    if (exists) {
        QFile in(file);
        std::optional<stock_record> record;
        if (in.open(QIODevice::ReadOnly)) {
            // At most 16 MiB is read, so a huge file picked by mistake cannot fill the memory;
            // what lies beyond that is not seen by decode_stock.
            bytes = in.read(16 * 1024 * 1024);
            record = decode_stock(bytes);
        }
        // Reached both when the file would not open and when its content was not understood, since
        // record is empty in either case.
        if (!record) {
            // The list and its dates stay as they are; nothing is overwritten.
            ui::message("The stock file " + QDir::toNativeSeparators(file) +
                        " cannot be read: it is damaged or is not a stock file. The stock list is left as it was.");
            return;
        }
        // The date the statement was saved under becomes the last report date, and each saved
        // closing becomes an opening: a paper that closed at 120 opens at 120, with the other
        // cells blank.
        l_date()->set_text(record->report_date);
        for (const auto& p : record->papers)
            rows.push_back({p.paper, p.closing, {}, {}, {}, {}});
    } else {
        for (const QString& paper : default_papers())
            rows.push_back({paper, {}, {}, {}, {}, {}});
    }
    open_ok = exists;
    c_date()->set_text(core::date_stamp());
    // Papers are matched by same_code, so a job's "a4" finds a listed "A4" and adds no second row.
    // A paper added here has no opening.
    for (const QString& paper : ptype) {
        const bool listed =
            std::any_of(rows.begin(), rows.end(), [&](const stock_row& r) { return same_code(r.paper, paper); });
        if (!listed)
            rows.push_back({paper, {}, {}, {}, {}, {}});
    }
    for (stock_row& r : rows) {
        const auto used =
            std::find_if(ptype.begin(), ptype.end(), [&](const QString& paper) { return same_code(paper, r.paper); });
        // The position found in ptype is the index into pqty. A paper that no job uses keeps a
        // blank Used cell.
        if (used != ptype.end())
            r.used = QString::number(pqty[used - ptype.begin()]);
    }
    // The order matters: stock_cal reads the table's cells, so the rows must be in place first.
    show_stock(rows);
    stock_cal();
}

void list_pdf::stock_cal()
{
    const std::vector<stock_row> rows = stock_rows();
    for (std::size_t row = 0; row < rows.size(); ++row)
        stock()->set_cell(static_cast<int>(row), 5, closing_text(rows[row]));
}

void list_pdf::PushButton7_Action()
{
    // The statement replaces the file whole: of two workstations saving the shared
    // file, the last save wins.
    ostock_folder = stock_file();
    const QString file = ostock_folder;
    if (file.isEmpty()) {
        ui::message(no_stock_folder(jobs()->value()));
        return;
    }
    // Only each paper's code and closing are kept with the two dates. Opening, receipts, used and
    // waste are not saved, and the next GET STOCK starts from the closings.
    stock_record record;
    record.report_date = c_date()->text();
    record.last_report_date = l_date()->text();
    for (const stock_row& r : stock_rows())
        record.papers.push_back({r.paper, r.closing});
    const QByteArray bytes = encode_stock(record);
    QSaveFile out(file);
    // The tests run in order and stop at the first failure, so a file that would not open or was
    // written short is never committed. QSaveFile replaces the target only on commit, which is why
    // the message can say the old file is unchanged.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !core::commit_saved(out)) {
        ui::message("Unable to save the stock file " + QDir::toNativeSeparators(file) + ": " + out.errorString() +
                    ". The old file is left as it was.");
        return;
    }
    ui::message("Closing Stock Saved");
}

void list_pdf::PushButton8_Action()
{
    if (!ui::ask_yes_no("Are you sure you want to reset stock data ?"))
        return;
    ostock_folder = stock_file();
    const QString file = ostock_folder;
    if (file.isEmpty()) {
        ui::message(no_stock_folder(jobs()->value()));
        return;
    }
    // A file that is not there counts as already deleted. When the deletion fails, the handler
    // returns before the dates and the table are cleared, so the window still shows what the file
    // holds.
    if (QFileInfo::exists(file) && !QFile::remove(file)) {
        ui::message("Unable to delete the stock file " + QDir::toNativeSeparators(file) + ".");
        return;
    }
    l_date()->set_text("");
    c_date()->set_text("");
    show_stock({});
    ui::message("Stock Reset");
}

// Chooses the shared volume and then the stock folder on it. Both stay in local variables until
// the second choice is accepted, so cancelling either dialog or picking a refused folder leaves
// the settings as they were.
void list_pdf::shared_button_Action()
{
    // Each dialog starts where the place in use lies, while it is there.
    const auto there = [](const QString& folder) {
        const QString full = core::full_path_or_none(folder);
        return !full.isEmpty() && QFileInfo(full).isDir() ? full : QString();
    };
    const QString volume = ui::choose_folder(
        {.title = "Choose the shared jobs volume", .start_folder = there(core::shared_jobs_volume),
         .action_caption = "Choose", .own_folder = there(core::shared_jobs_volume).isEmpty()});
    if (volume.isEmpty())
        return;
    // The present stock folder is offered as a start only if it would be accepted with the volume
    // just chosen; otherwise the second dialog starts at that volume.
    const QString current = there(core::shared_stock_folder);
    const QString folder = ui::choose_folder(
        {.title = "Choose the folder on " + QDir::toNativeSeparators(volume) + " that holds the shared stock file",
         .start_folder = core::shared_stock_refusal(volume, current).isEmpty() ? current : volume,
         .action_caption = "Choose"});
    if (folder.isEmpty())
        return;
    if (const QString refused = core::shared_stock_refusal(volume, folder); !refused.isEmpty()) {
        const QString kept = core::stock_file_in(core::shared_stock_folder);
        ui::message(refused + (kept.isEmpty() ? QString(" No shared stock folder is set yet.")
                                              : " The shared stock stays " + QDir::toNativeSeparators(kept) + "."));
        return;
    }
    // Both settings must be in place before take_shared_place, which reads them to set the "Data
    // in Jobs" box and the tool tip.
    core::shared_jobs_volume = QDir::cleanPath(volume);
    core::shared_stock_folder = QDir::cleanPath(folder);
    take_shared_place();
    ui::message("The shared stock file is now " +
                QDir::toNativeSeparators(QDir(core::shared_stock_folder).filePath("ostock.txt")) +
                ". It is kept with the preferences when you save them as the program closes.");
}

void list_pdf::PushButton9_Action()
{
    list_stock();
}

// Prints the table as it stands, edits not yet saved included, and leaves the stock file alone.
// The suggested name is made from the report date in c_date, which the user may have changed.
void list_pdf::list_stock()
{
    core::input_files.clear();
    const auto& pdf = core::pdf_file_type();
    pdf_out = ui::save_file({.types = {{pdf.name, {"pdf"}}}, .default_name = stock_report_name(c_date()->text())});
    const QString file = pdf_out;
    if (file.isEmpty())
        return;
    QString error;
    if (!write_report(
            core::shared_pdf_engine(), file,
            stock_report(stock_rows(), l_date()->text(), QFileInfo(file).completeBaseName(), core::default_font),
            error)) {
        ui::message("Unable to write the stock statement " + QFileInfo(file).fileName() + ": " + error);
        return;
    }
    ui::message("List completed.");
}

void list_pdf::PushButton10_Action()
{
    // The blank row is added with the handler held off, as there is nothing to work out yet. The
    // flag is cleared before the cell opens, so the code typed there is still checked by
    // stock_CellTextChange.
    loading_ = true;
    stock()->add_row(QStringList(6, QString()));
    loading_ = false;
    // Opens the paper cell directly, because stock_CellClick does not open that column.
    stock()->edit_cell(stock()->row_count() - 1, 0);
}

void list_pdf::PushButton11_Action()
{
    if (stock_current < 0 || stock_current >= stock()->row_count())
        return;
    // Any closing other than zero asks first, a negative one included.
    if (core::number_value(stock()->cell(stock_current, 5)) != 0 &&
        !ui::ask_yes_no("This substrate is in stock. Remove it ?"))
        return;
    // stock_current keeps its number, so the row below moves into its place and is the next to go.
    // After the bottom row is removed, the range check above stops a further press.
    stock()->remove_row(stock_current);
}

} // namespace pdftools
