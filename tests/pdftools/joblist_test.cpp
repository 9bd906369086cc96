// LIST PDF: job codes from file names, the costing, one summary however often it runs,
// the job list report and its pages, the stock arithmetic and file, and the STOCK tab's
// cycle of GET, edit, SAVE, GET again.
#include <functional>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/cell_hairlines.h"
#include "common/damaged_pdfs.h"
#include "common/screenshots.h"
#include "common/test_support.h"
#include "common/window_test.h"
#include "core/program_state.h"
#include "core/text_helpers.h"
#include "engine/pdf_engine.h"
#include "engine/render.h"
#include "pdftools/joblist/list_pdf_window.h"
#include "pdftools/joblist/list_report.h"

namespace {

using namespace pdftools;

QString make_pdf(const QString& path, int pages)
{
    engine::pdf_engine pdf;
    pdf.create_document(path.toStdString());
    for (int p = 0; p < pages; ++p) {
        pdf.append_page();
        pdf.set_page_width(200);
        pdf.set_page_height(200);
    }
    EXPECT_TRUE(pdf.close_document());
    return path;
}

int page_count(const QString& pdf)
{
    engine::page_renderer r;
    return r.open(pdf.toStdString()) ? r.page_count() : -1;
}

std::string text_of(const QString& pdf)
{
    return vexa_test::run_command({"pdftotext", "-layout", pdf.toStdString(), "-"}).output;
}

TEST(JobList, CodesComeFromTheSecondWordOfTheName)
{
    struct row {
        const char* name;
        job_codes codes;
    };
    const row rows[] = {
        {"Brochure 2045_NT_P_2_final.pdf", {"NT", "P", "2"}},
        {"Brochure 2045_NT_P_2.pdf", {"NT", "P", "2.pdf"}},
        {"Brochure 2045_NT_P_2 final.pdf", {"NT", "P", "2"}},
        {"Brochure.pdf", {"", "", ""}},
    };
    for (const row& r : rows) {
        const job_codes c = job_codes_of(r.name);
        EXPECT_EQ(c.paper, r.codes.paper) << r.name;
        EXPECT_EQ(c.print, r.codes.print) << r.name;
        EXPECT_EQ(c.duplex, r.codes.duplex) << r.name;
    }
}

TEST(JobList, CostingPricesEachJobAndCountsWholeSheetsOfPaper)
{
    struct row {
        const char* print;
        const char* duplex;
        qint64 sides;
        const char *pages, *sheets, *rate, *value;
    };
    // Four pages a side; the duplex code of a job sets the sides of a sheet for the
    // jobs after it until another one does.
    const row rows[] = {
        {"P", "2", 10, "40", "5", "29.00", "145.00"},
        {"P", "1", 3, "12", "3", "17.00", "51.00"},
        {"W", "1", 3, "12", "3", "100.00", "300.00"},
        {"P", "2", 5, "20", "2.5", "29.00", "72.50"},
        {"p", "", 10, "40", "5", "", ""},
        {"P", "3", 9, "36", "3", "", ""},
        {"X", "0.5", 6, "24", "2", "", ""},
    };
    std::vector<job> jobs;
    for (const row& r : rows)
        jobs.push_back({"j.pdf", {"NT", r.print, r.duplex}, r.sides});
    const costing c = cost_jobs(jobs, "4", false, default_rates());
    ASSERT_EQ(c.jobs.size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(c.jobs[i][0], QString::number(i + 1));
        EXPECT_EQ(c.jobs[i][6], rows[i].pages);
        EXPECT_EQ(c.jobs[i][7], rows[i].sheets);
        EXPECT_EQ(c.jobs[i][8], rows[i].rate);
        EXPECT_EQ(c.jobs[i][9], rows[i].value);
    }
    EXPECT_EQ(c.total_pdfs, 7);
    EXPECT_EQ(c.total_sides, 46);
    EXPECT_EQ(c.total_value, 568.5);
    // Paper: 5 + 3 + 3 + 3 (2.5 sheets use 3) + 5 + 3; the "X" job uses none.
    EXPECT_EQ(c.total_sheets, 22);
    ASSERT_EQ(c.papers.size(), 1u);
    EXPECT_EQ(c.papers[0].sheets, 22);

    // Papers in order of first use, one summary below the jobs.
    const costing s = cost_jobs({{"a", {"NT", "P", "1"}, 4},
                                 {"b", {"CLR", "W", "1"}, 3},
                                 {"c", {"NT", "P", "2"}, 5},
                                 {"d", {"SNT", "Q", "1"}, 2}},
                                "1", false, default_rates());
    ASSERT_EQ(s.summary.size(), 4u);
    EXPECT_EQ(s.summary[0], QStringList(list_columns));
    EXPECT_EQ(s.summary[1][1], "Substrate wise Total");
    EXPECT_EQ(s.summary[1][2], "NT");
    EXPECT_EQ(s.summary[1][7], "7");
    EXPECT_EQ(s.summary[2][2], "CLR");
    EXPECT_EQ(s.summary[2][7], "3");
    EXPECT_EQ(s.summary[3][2], "SNT");
    EXPECT_EQ(s.summary[3][7], "0") << "a paper used by no P or W job";
    EXPECT_TRUE(cost_jobs({}, "1", false, default_rates()).summary.empty());
    // The pages total adds the Pages cells: 1.15 x 100 shows (and counts) 115.
    const costing f = cost_jobs({{"a", {"NT", "P", "1"}, 100}}, "1.15", false, default_rates());
    EXPECT_EQ(f.jobs[0][6], "115");
    EXPECT_EQ(f.total_pages, 115);
}

TEST(PaperStock, TheStockFileAndTheClosingArithmetic)
{
    stock_record r;
    r.report_date = "31-03-2024";
    r.last_report_date = "29-02-2024";
    r.papers = {{"NT", "1250"}, {"170", "40"}};
    EXPECT_EQ(encode_stock(r), "MzEtMDMtMjAyNF4yOS0wMi0yMDI0Xk5ULDEyNTBeMTcwLDQw");
    EXPECT_EQ(encode_stock({"05-03-2024", "", {}}), "MDUtMDMtMjAyNF4=");
    const auto back = decode_stock("MzEtMDMtMjAyNF4yOS0wMi0yMDI0Xk5ULDEyNTBeMTcwLDQw\r\n");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->report_date, "31-03-2024");
    ASSERT_EQ(back->papers.size(), 2u);
    EXPECT_EQ(back->papers[1].paper, "170");
    EXPECT_EQ(back->papers[1].closing, "40");
    for (const char* damaged : {"not base64 at all!", "", "aGVsbG8=" /* "hello": no fields */})
        EXPECT_FALSE(decode_stock(damaged)) << damaged;

    struct row {
        stock_row in;
        const char* closing;
    };
    const row rows[] = {
        {{"NT", "500", "", "620", "30", ""}, "-150"},    {{"NT", "1000", "250", "600", "25", ""}, "625"},
        {{"NT", "100.5", "0.25", "", "", ""}, "100.75"}, {{"NT", "", "", "", "", ""}, "0"},
        {{"NT", "0.1", "0.2", "", "", ""}, "0.3"},
    };
    for (const row& r : rows)
        EXPECT_EQ(closing_text(r.in), r.closing) << r.in.opening.toStdString();
    EXPECT_FALSE(paper_code_refusal("N^T").isEmpty());
    EXPECT_TRUE(paper_code_refusal("NT").isEmpty());
}

class ListPdf : public window_test {
protected:
    void SetUp() override
    {
        window_test::SetUp();
        core::stock_file = dir("ostock.txt");
        core::default_font = "DejaVu Sans";
        core::shared_jobs_volume.clear();
        core::shared_stock_folder.clear();
    }
    void TearDown() override
    {
        core::stock_file.clear();
        window_test::TearDown();
    }
    QString dir(const QString& name) const { return QString::fromStdString((tmp_ / name.toStdString()).string()); }
    list_pdf* with_jobs()
    {
        auto* w = open<list_pdf>();
        w->pages_per_side()->set_text("4");
        w->add_files({make_pdf(dir("Job 1_NT_P_2_a.pdf"), 10), make_pdf(dir("Job 2_NT_P_1_b.pdf"), 3),
                      make_pdf(dir("Job 3_CLR_W_1_c.pdf"), 3)});
        return w;
    }
    static QStringList column(ui::list_box* list, int c)
    {
        QStringList cells;
        for (int r = 0; r < list->row_count(); ++r)
            cells << list->cell(r, c);
        return cells;
    }
    vexa_test::temp_dir tmp_;
};

// The three tables show only the cell lines the window draws itself, no grid of the list's own.
TEST_F(ListPdf, TheTablesHaveNoGridOfTheirOwn)
{
    list_pdf* w = open<list_pdf>();
    for (ui::list_box* list : {w->file_list(), w->rate_box(), w->stock()}) {
        EXPECT_FALSE(list->showGrid()) << list->objectName().toStdString();
        EXPECT_TRUE(static_cast<bool>(list->on_cell_background_paint)) << list->objectName().toStdString();
    }
}

// Every control of the window is reached through the member of its name, in the window's
// order, and that member gives the control of that name.
TEST_F(ListPdf, EveryControlHasAMemberOfItsName)
{
    list_pdf* w = open<list_pdf>();
    const std::vector<QObject*> members = {
        w->help_button(),   w->copyright_label(), w->script_button(), w->Timer1(),       w->TabPanel1(),
        w->action_button(), w->PushButton1(),     w->PushButton2(),   w->PushButton3(),  w->PushButton4(),
        w->PushButton5(),   w->total_pages(),     w->total_label1(),  w->Label1(),       w->pages_per_side(),
        w->total_sides(),   w->total_pdfs(),      w->total_label(),   w->duplex(),       w->total_sheets(),
        w->file_list(),     w->total_value(),     w->rate_box(),      w->stock(),        w->PushButton6(),
        w->PushButton7(),   w->Label3(),          w->l_date(),        w->Label4(),       w->c_date(),
        w->PushButton8(),   w->PushButton9(),     w->PushButton10(),  w->PushButton11(), w->jobs(),
        w->shared_button()};
    const auto& layout = list_pdf::layout();
    ASSERT_EQ(members.size(), layout.size());
    for (std::size_t i = 0; i < members.size(); ++i) {
        ASSERT_NE(members[i], nullptr) << layout[i].name.toStdString();
        if (layout[i].kind == ui::kind::timer)
            EXPECT_EQ(members[i], w->timer(layout[i].name)); // a timer is no widget and has no name of its own
        else
            EXPECT_EQ(members[i]->objectName(), layout[i].name);
    }
}

// The settings and the three tables reach the window's handlers of their names: a change
// of the pages per side or of duplex prices the jobs again through its own handler, and
// each table's cells are painted through its handler, which draws their left and top
// hairlines under the list's own background.
TEST_F(ListPdf, TheSettingsAndTheTablesAnswerThroughTheirNamedHandlers)
{
    // A job without a duplex code: its sheets follow the duplex box, its pages the pages per side.
    list_pdf* w = open<list_pdf>();
    w->pages_per_side()->set_text("4");
    w->add_files({make_pdf(dir("Job 2_NT_P__b.pdf"), 10)});
    const auto sheets = [&] { return column(w->file_list(), 6) + column(w->file_list(), 7); };
    struct setting {
        const char* name;
        std::function<void(bool)> change; // to the second value, or back to the first
        std::function<void()> unwire;
        void (list_pdf::*handler)();
    };
    const setting settings[] = {
        {"pages_per_side", [&](bool second) { w->pages_per_side()->set_text(second ? "2" : "4"); },
         [&] { w->pages_per_side()->on_text_change = nullptr; }, &list_pdf::pages_per_side_TextChange},
        {"duplex", [&](bool second) { w->duplex()->set_value(second); }, [&] { w->duplex()->on_action = nullptr; },
         &list_pdf::duplex_Action}};
    for (const setting& s : settings) {
        const QStringList first = sheets();
        s.change(true); // through the control's own wiring
        const QStringList second = sheets();
        EXPECT_NE(second, first) << s.name;
        s.unwire(); // the handler alone, called by name
        s.change(false);
        EXPECT_EQ(sheets(), second) << s.name;
        (w->*s.handler)();
        EXPECT_EQ(sheets(), first) << s.name;
    }

    using paint = bool (list_pdf::*)(QPainter&, int, int, const QRect&);
    for (const auto& [table, painter] :
         {std::pair<ui::list_box*, paint>{w->file_list(), &list_pdf::file_list_CellBackgroundPaint},
          {w->rate_box(), &list_pdf::rate_box_CellBackgroundPaint},
          {w->stock(), &list_pdf::stock_CellBackgroundPaint}}) {
        ui::list_box* list = table;
        const paint handler = painter;
        SCOPED_TRACE(list->objectName().toStdString());
        const QImage by_name = vexa_test::expect_paints_hairlines(
            [&](QPainter& g, const QRect& cell) { return (w->*handler)(g, 0, 0, cell); });
        const QImage wired = vexa_test::expect_paints_hairlines(
            [&](QPainter& g, const QRect& cell) { return list->on_cell_background_paint(g, 0, 0, cell); });
        EXPECT_EQ(wired, by_name);
    }
}

// The buttons, the timer and a drop each reach the window's handler of their name: called
// by name or raised by the control, each does the same.
TEST_F(ListPdf, TheButtonsTimerAndDropAnswerThroughTheirNamedHandlers)
{
    list_pdf* w = open<list_pdf>();
    w->Timer1()->set_mode(ui::timer_mode::off); // raised below by hand only
    const QString pdf = make_pdf(dir("Job 1_NT_P_2_a.pdf"), 2);
    const auto replaying = [&](const char* mode) {
        core::script_mode = mode;
        core::wait_flag = true;
        core::input_files = {pdf};
        w->action_button()->setText("List PDF");
    };
    const auto resumes = [&] { return w->action_button()->text() == "RESUME"; };
    qsizetype saves = 0; // the save dialogs asked before the handler ran
    struct handler {
        const char* name;
        std::function<void()> prepare;
        std::function<void()> by_name, raised;
        std::function<bool()> done;
    };
    const handler handlers[] = {
        {"help_button_Action", [] {}, [&] { w->help_button_Action(); }, [&] { w->help_button()->push(); },
         [&] { return answers.messages().last() == "No Help available"; }},
        {"action_button_Action", [&] { answers.save_answers.push_back({}); }, [&] { w->action_button_Action(); },
         [&] { w->action_button()->push(); }, [&] { return answers.texts("save").size() == saves + 1; }},
        {"script_button_Action", [&] { replaying(""); }, [&] { w->script_button_Action(); },
         [&] { w->script_button()->push(); }, resumes},
        {"Timer1_Action", [&] { replaying("r"); }, [&] { w->Timer1_Action(); }, [&] { w->Timer1()->on_action(); },
         resumes},
        {"file_list_DropObject", [] {}, [&] { w->file_list_DropObject({pdf}); },
         [&] { w->file_list()->on_drop_object({pdf}); },
         [&] { return w->total_pdfs()->text() == QString::number(w->job_rows().size()); }},
    };
    int save_asked = 0;
    for (const handler& h : handlers) {
        for (const bool named : {true, false}) {
            SCOPED_TRACE(std::string(h.name) + (named ? " by name" : " raised"));
            h.prepare();
            const qsizetype jobs = qsizetype(w->job_rows().size());
            saves = answers.texts("save").size();
            (named ? h.by_name : h.raised)();
            EXPECT_TRUE(h.done());
            save_asked += int(answers.texts("save").size() - saves);
            if (std::string(h.name) == "file_list_DropObject")
                EXPECT_EQ(qsizetype(w->job_rows().size()), jobs + 1);
        }
    }
    EXPECT_EQ(save_asked, 2) << "only the report asks for a file";
    core::script_mode.clear();
    core::wait_flag = false;
    core::input_files.clear();
}

// The window's rate keys and rates, the papers used and the stock file it last used are
// its own fields: the rate table's rows at opening and after an edit, the costing pass's
// papers, which GET STOCK takes its "Used" sheets from.
TEST_F(ListPdf, TheRatesPapersAndStockFileAreTheWindowsFields)
{
    list_pdf* w = open<list_pdf>();
    EXPECT_EQ(w->rate_type, (QStringList{"P2", "P1", "W1"}));
    EXPECT_EQ(w->rate, (QList<double>{29, 17, 100}));
    EXPECT_TRUE(w->ptype.isEmpty());
    EXPECT_EQ(w->ostock_folder, core::shared_jobs_volume) << "opening without a shared volume names the volume";
    w->rate_box()->set_cell(2, 2, "80.5");
    w->rate_box_CellTextChange(2, 2);
    EXPECT_EQ(w->rate, (QList<double>{29, 17, 80.5}));
    w->close();
    flush();

    w = with_jobs();
    EXPECT_EQ(w->ptype, (QStringList{"NT", "CLR"}));
    EXPECT_EQ(w->pqty, (QList<qint64>{8, 3}));
    w->pqty[1] = 9;
    w->PushButton6_Action(); // GET STOCK
    EXPECT_EQ(column(w->stock(), 3), (QStringList{"8", "", "9", "", ""}));
    EXPECT_EQ(w->ostock_folder, core::stock_file);
}

TEST_F(ListPdf, ThreeJobsAreCostedAndListed)
{
    list_pdf* w = with_jobs();
    EXPECT_EQ(column(w->file_list(), 9), (QStringList{"145.00", "51.00", "300.00", "", "", ""}));
    EXPECT_EQ(column(w->file_list(), 1), (QStringList{"Job 1_NT_P_2_a.pdf", "Job 2_NT_P_1_b.pdf", "Job 3_CLR_W_1_c.pdf",
                                                      "", "Substrate wise Total", ""}));
    EXPECT_EQ(column(w->file_list(), 2), (QStringList{"NT", "NT", "CLR", "", "NT", "CLR"}));
    EXPECT_EQ(column(w->file_list(), 7), (QStringList{"5", "3", "3", "", "8", "3"}));
    const QStringList totals = {w->total_pdfs()->text(), w->total_sides()->text(), w->total_pages()->text(),
                                w->total_sheets()->text(), w->total_value()->text()};
    EXPECT_EQ(totals, (QStringList{"3", "16", "64", "11", "496.00"}));
    vexa_test::save_screenshot(w->frame(), "list_pdf_window");

    // Recosting never adds a second summary; serials stay 1..n.
    w->pages_per_side()->set_text("2");
    w->duplex()->set_value(true);
    EXPECT_EQ(w->file_list()->row_count(), 6);
    EXPECT_EQ(column(w->file_list(), 0).mid(0, 3), (QStringList{"1", "2", "3"}));

    // A rate edit reprices; "v" and "-" act on jobs, and "-" costs the rest again.
    w->rate_box()->set_cell(1, 2, "18");
    w->rate_box_CellTextChange(1, 2);
    EXPECT_EQ(w->file_list()->cell(1, 9), "54.00");
    w->file_list_CellClick(0, 1);
    w->PushButton3_Action();
    EXPECT_EQ(w->file_list()->cell(1, 1), "Job 1_NT_P_2_a.pdf");
    EXPECT_EQ(w->file_list()->cell(1, 0), "2");
    w->PushButton1_Action();
    EXPECT_EQ(w->total_pdfs()->text(), "2");
    EXPECT_EQ(w->total_value()->text(), "354.00");
    w->PushButton5_Action();
    EXPECT_EQ(w->file_list()->row_count(), 0);
    EXPECT_EQ(w->total_value()->text(), "");

    // An unreadable file is a job of the list with no sides, and the user is warned.
    make_pdf(dir("fine.pdf"), 1);
    for (const char* name : {"broken.pdf", "broken 9_NT_P_1_x.pdf"}) {
        QFile broken(dir(name));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("not a pdf");
        broken.close();
    }
    w->add_files({dir("broken.pdf"), dir("fine.pdf")});
    EXPECT_EQ(w->job_rows().size(), 2u);
    EXPECT_EQ(column(w->file_list(), 1).mid(0, 2), (QStringList{"broken.pdf", "fine.pdf"}));
    EXPECT_EQ(column(w->file_list(), 5).mid(0, 2), (QStringList{"0", "1"}));
    EXPECT_EQ(w->total_pdfs()->text(), "2");
    EXPECT_EQ(answers.messages().last(), "WARNING : broken.pdf could not be read as a PDF: it is listed with 0 sides.");
    w->add_files({dir("broken 9_NT_P_1_x.pdf"), dir("broken.pdf")});
    EXPECT_EQ(w->job_rows().size(), 4u);
    EXPECT_EQ(w->file_list()->cell(2, 2), "NT");
    EXPECT_EQ(w->file_list()->cell(2, 7), "0");
    EXPECT_EQ(w->file_list()->cell(2, 9), "0.00");
    EXPECT_EQ(answers.messages().last(), "WARNING : broken 9_NT_P_1_x.pdf, broken.pdf could not be read as PDFs: they "
                                         "are listed with 0 sides.");
    for (const QString& message : answers.messages())
        EXPECT_FALSE(message.contains("repaired")) << message.toStdString();

    // A PDF without pages is read: listed with its 0 sides, and nothing to warn about.
    const qsizetype told = answers.messages().size();
    w->add_files({make_pdf(dir("empty 9_NT_P_1_x.pdf"), 0)});
    EXPECT_EQ(w->job_rows().size(), 5u);
    EXPECT_EQ(w->file_list()->cell(4, 5), "0");
    EXPECT_EQ(answers.messages().size(), told);
}

// The window opens with the three default rates, the lists aligned, "Data in Jobs" ticked
// only when the shared stock folder is there; HELP, the file dialog and its cancel; the
// replay branch acts only during a replay that hands over files; closing drops the first
// "list_pdf" of the open windows.
TEST_F(ListPdf, TheWindowOpensReplaysAndClosesAsTheToolDoes)
{
    list_pdf* w = open<list_pdf>();
    ASSERT_EQ(w->rate_box()->row_count(), 3);
    const QStringList rates[] = {{"P", "2", "29.00"}, {"P", "1", "17.00"}, {"W", "1", "100"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(w->rate_box()->cell(r, c), rates[r][c]);
            EXPECT_EQ(w->rate_box()->item(r, c)->textAlignment() & Qt::AlignHorizontal_Mask,
                      c == 2 ? Qt::AlignRight : Qt::AlignHCenter);
        }
    w->add_files({make_pdf(dir("Job 1_NT_P_2_a.pdf"), 2)});
    for (int c = 2; c < list_columns; ++c)
        EXPECT_EQ(w->file_list()->item(0, c)->textAlignment() & Qt::AlignHorizontal_Mask,
                  c <= 4 ? Qt::AlignHCenter : Qt::AlignRight)
            << c;
    EXPECT_FALSE(w->jobs()->value()) << "no shared stock location";

    w->help_button()->push();
    EXPECT_EQ(answers.messages().last(), "No Help available");

    // "Select files to list": several PDFs from the Desktop; a cancel changes nothing.
    answers.open_answers.push_back({});
    w->PushButton4_Action();
    ASSERT_EQ(answers.texts("open"), QStringList{"Select PDF files to list"});
    const auto dialog = std::find_if(answers.calls().begin(), answers.calls().end(),
                                     [](const auto& c) { return c.kind == "open"; });
    EXPECT_TRUE(dialog->request.multiple);
    EXPECT_TRUE(dialog->request.start_folder.isEmpty());
    EXPECT_FALSE(dialog->request.own_folder);
    ASSERT_EQ(dialog->request.types.size(), 1u);
    EXPECT_EQ(dialog->request.types[0].extensions, QStringList{"pdf"});
    EXPECT_EQ(w->file_list()->row_count(), 3);
    EXPECT_EQ(w->total_pdfs()->text(), "1");

    // The replay branch: the timer presses SCRIPT only while a script replays, which acts
    // only on files handed over; with the replay paused the user resumes it.
    struct replay {
        const char* mode;
        bool files, wait;
        const char* caption;
    };
    for (const replay& r : {replay{"", true, true, "List PDF"}, replay{"r", false, true, "List PDF"},
                            replay{"r", true, true, "RESUME"}}) {
        SCOPED_TRACE(std::string("mode '") + r.mode + "' files " + std::to_string(r.files));
        const qsizetype told = answers.calls().size();
        core::script_mode = r.mode;
        core::wait_flag = r.wait;
        core::input_files = r.files ? QStringList{dir("Job 1_NT_P_2_a.pdf")} : QStringList{};
        QPointer<list_pdf> replayed = open<list_pdf>();
        // Waiting for the caption that comes, long enough for a busy machine; a caption that
        // must not come is given the timer's time several times over.
        wait_until([&] { return replayed->action_button()->text() == "RESUME"; },
                   std::string(r.caption) == "RESUME" ? 30000 : 400);
        EXPECT_EQ(replayed->action_button()->text(), r.caption);
        EXPECT_FALSE(replayed->is_closed());
        EXPECT_EQ(answers.calls().size(), told);
        replayed->close();
        flush();
    }
    core::script_mode.clear();
    core::wait_flag = false;
    core::input_files.clear();

    // The shared volume there but not its stock folder: unticked; both there: ticked.
    core::shared_jobs_volume = QString::fromStdString(tmp_.path().string());
    core::shared_stock_folder = dir("stock");
    EXPECT_FALSE(open<list_pdf>()->jobs()->value());
    EXPECT_EQ(open<list_pdf>()->ostock_folder, dir("stock")) << "the missing stock folder is named";
    QDir().mkpath(dir("stock"));
    EXPECT_TRUE(open<list_pdf>()->jobs()->value());
    EXPECT_EQ(open<list_pdf>()->ostock_folder, dir("stock"));
    // No volume: unticked, and the volume is named.
    core::shared_jobs_volume = dir("no volume");
    EXPECT_FALSE(open<list_pdf>()->jobs()->value());
    EXPECT_EQ(open<list_pdf>()->ostock_folder, dir("no volume"));

    // Closing removes the first "list_pdf" of the open windows, and nothing when none is listed.
    core::open_windows = {"ups", "list_pdf", "split", "list_pdf"};
    open<list_pdf>()->close();
    EXPECT_EQ(core::open_windows, (QStringList{"ups", "split", "list_pdf"}));
    core::open_windows = {"ups"};
    open<list_pdf>()->close();
    EXPECT_EQ(core::open_windows, QStringList{"ups"});
    core::open_windows.clear();
}

// After an intake the current row is the list's last row (the summary's last line), so
// "-", "^" and "v" pressed at once touch no job; opening sets the reader's delimiters.
TEST_F(ListPdf, AnIntakeLeavesTheListsLastRowCurrent)
{
    core::pdf_delimiters.clear();
    list_pdf* w = with_jobs();
    EXPECT_EQ(core::pdf_delimiters, QString("</> \n\r"));
    EXPECT_EQ(w->crow, w->file_list()->row_count() - 1);
    const QStringList names = {"Job 1_NT_P_2_a.pdf", "Job 2_NT_P_1_b.pdf", "Job 3_CLR_W_1_c.pdf"};
    w->PushButton1_Action();
    w->PushButton2_Action();
    w->PushButton3_Action();
    EXPECT_EQ(w->job_rows().size(), 3u);
    EXPECT_EQ(column(w->file_list(), 1).mid(0, 3), names);
    EXPECT_EQ(w->total_pdfs()->text(), "3");
}

// "^" and "v" exchange two jobs' rows as they stand, all but "Sl.", and cost nothing again;
// a rate edit then prices each job at the sheets its row shows. A job with no duplex code
// takes the sides per sheet of the job above it, so costing again would change its sheets.
TEST_F(ListPdf, AMoveExchangesTheRowsAsTheyStandAndARateEditPricesOnly)
{
    list_pdf* w = open<list_pdf>();
    w->add_files({make_pdf(dir("Job 1_NT_P_2_a.pdf"), 10), make_pdf(dir("Job 2_NT_P__b.pdf"), 10),
                  make_pdf(dir("Job 3_CLR_W_1_c.pdf"), 3)});
    ASSERT_EQ(column(w->file_list(), 7).mid(0, 3), (QStringList{"5", "5", "3"}));
    const auto totals = [w] {
        return QStringList{w->total_pdfs()->text(), w->total_sides()->text(), w->total_pages()->text(),
                           w->total_sheets()->text(), w->total_value()->text()};
    };
    const QStringList before = totals();
    EXPECT_EQ(before, (QStringList{"3", "23", "23", "13", "445.00"}));
    const auto cells = [w](int r) {
        QStringList row;
        for (int c = 0; c < list_columns; ++c)
            row << w->file_list()->cell(r, c);
        return row;
    };
    const QStringList job1 = cells(0), job2 = cells(1);

    struct step {
        const char* button;
        int row;          // the row clicked first
        int current;      // the current row after the press (a moved row is also selected)
        QStringList names; // the first three Filename cells after it
    };
    const step steps[] = {
        {"^", 1, 0, {"Job 2_NT_P__b.pdf", "Job 1_NT_P_2_a.pdf", "Job 3_CLR_W_1_c.pdf"}},
        {"^", 0, 0, {"Job 2_NT_P__b.pdf", "Job 1_NT_P_2_a.pdf", "Job 3_CLR_W_1_c.pdf"}},
        {"v", 2, 2, {"Job 2_NT_P__b.pdf", "Job 1_NT_P_2_a.pdf", "Job 3_CLR_W_1_c.pdf"}},
        {"v", 1, 2, {"Job 2_NT_P__b.pdf", "Job 3_CLR_W_1_c.pdf", "Job 1_NT_P_2_a.pdf"}},
        {"^", 2, 1, {"Job 2_NT_P__b.pdf", "Job 1_NT_P_2_a.pdf", "Job 3_CLR_W_1_c.pdf"}},
    };
    for (const step& s : steps) {
        SCOPED_TRACE(std::string(s.button) + " on row " + std::to_string(s.row));
        w->file_list_CellClick(s.row, 1);
        if (QString(s.button) == "^")
            w->PushButton2_Action();
        else
            w->PushButton3_Action();
        EXPECT_EQ(w->crow, s.current);
        if (s.current != s.row) {
            EXPECT_EQ(w->file_list()->list_index(), s.current);
        }
        EXPECT_EQ(column(w->file_list(), 1).mid(0, 3), s.names);
        EXPECT_EQ(column(w->file_list(), 0), (QStringList{"1", "2", "3", "", "", ""}));
        EXPECT_EQ(totals(), before);
    }
    // The job without a duplex code keeps the 5 sheets it was costed at, now on row 0.
    EXPECT_EQ(cells(0).mid(1), job2.mid(1));
    EXPECT_EQ(cells(1).mid(1), job1.mid(1));

    // A rate edit prices at the sheets the rows show.
    w->rate_box()->set_cell(0, 2, "30");
    w->rate_box_CellTextChange(0, 2);
    EXPECT_EQ(column(w->file_list(), 7).mid(0, 3), (QStringList{"5", "5", "3"}));
    EXPECT_EQ(w->file_list()->cell(1, 9), "150.00");
    EXPECT_EQ(w->total_value()->text(), "450.00");
    EXPECT_EQ(w->total_sheets()->text(), "13");
    // A costing pass costs the jobs in their new order: the first job has no code above it.
    w->pages_per_side()->set_text("1 ");
    EXPECT_EQ(column(w->file_list(), 7).mid(0, 3), (QStringList{"10", "5", "3"}));
    EXPECT_EQ(w->total_sheets()->text(), "18");
}

// A job file whose pages could be counted only by repairing it is listed with the pages the
// repair found, and the user is told that its count, and so its price, may be short. Damage
// the count does not reach (a content stream's offset) leaves the count whole, and untold.
TEST_F(ListPdf, AFileCountedOnlyByRepairingItIsListedAndTheUserWarned)
{
    list_pdf* w = open<list_pdf>();
    const QStringList table_lost = {"every offset wrong", "no table, its trailer kept", "startxref past the end",
                                    "startxref 0"};
    QStringList warned_for;
    int k = 0, files = 0;
    for (const vexa_test::damaged_pdf& d : vexa_test::repairable_damages(tmp_.path())) {
        const QString name = QString("Job %1_NT_P_1.pdf").arg(++k);
        QFile f(dir(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << d.name;
        f.write(d.pdf.data(), static_cast<qint64>(d.pdf.size()));
        f.close();
        const qsizetype told = answers.messages().size();
        w->add_files({dir(name)});
        ++files;
        const bool warned = answers.messages().size() > told;
        if (table_lost.contains(d.name)) {
            EXPECT_TRUE(warned) << d.name;
        }
        if (!d.repaired) {
            EXPECT_FALSE(warned) << d.name;
        }
        if (warned) {
            warned_for << name;
            EXPECT_EQ(answers.messages().last(),
                      "WARNING : " + name + " was damaged and has been repaired: pages may be missing from its count.");
        }
    }
    EXPECT_EQ(w->job_rows().size(), static_cast<std::size_t>(files));

    // Several at once: one message names them all.
    ASSERT_GE(warned_for.size(), 2);
    w->add_files({dir(warned_for.first()), dir(warned_for.last())});
    EXPECT_EQ(answers.messages().last(), "WARNING : " + warned_for.first() + ", " + warned_for.last() +
                                             " were damaged and have been repaired: pages may be missing from their "
                                             "counts.");
}

TEST_F(ListPdf, TheReportIsWrittenAndReadBack)
{
    list_pdf* w = with_jobs();
    const QString name = "SET OF " + core::date_stamp() + "  (3 PDFs).pdf";
    answers.save_answers.push_back(dir(name));
    w->action_button()->push();
    ASSERT_EQ(answers.calls().back().kind, "message");
    EXPECT_EQ(answers.messages().last(), "List completed.");
    ASSERT_EQ(answers.texts("save").size(), 1);
    const auto save = std::find_if(answers.calls().begin(), answers.calls().end(),
                                   [](const auto& c) { return c.kind == "save"; });
    EXPECT_EQ(save->request.default_name, name);
    EXPECT_EQ(page_count(dir(name)), 1);
    EXPECT_EQ(vexa_test::run_command({"qpdf", "--check", dir(name).toStdString()}).exit_code, 0);
    const QString text = QString::fromStdString(text_of(dir(name))).simplified();
    for (const char* expected :
         {"Page : 1", "SL. FILE NAME SIDES SHEETS RATE VALUE", "1 Job 1_NT_P_2_a.pdf 10 5 29.00 145.00",
          "Substrate wise Total NT 8", "CLR 3", "TOTAL 11 496.00"})
        EXPECT_TRUE(text.contains(expected)) << expected << "\n" << text.toStdString();

    // 20 jobs, the separator and one paper: 22 rows, so a second page.
    std::vector<job> many(20, job{"j.pdf", {"NT", "P", "1"}, 1});
    const costing c = cost_jobs(many, "1", false, default_rates());
    QString error;
    ASSERT_TRUE(write_report(core::shared_pdf_engine(), dir("two.pdf"), job_report(c, "two", "DejaVu Sans"), error))
        << error.toStdString();
    EXPECT_EQ(page_count(dir("two.pdf")), 2);
    EXPECT_TRUE(QString::fromStdString(text_of(dir("two.pdf"))).contains("Page : 2"));
    // An empty list: one page with the headings and the totals line.
    ASSERT_TRUE(write_report(core::shared_pdf_engine(), dir("none.pdf"), job_report({}, "none", "DejaVu Sans"), error));
    EXPECT_EQ(page_count(dir("none.pdf")), 1);
}

// The totals line prints the totals as the window shows them: none after "C".
TEST_F(ListPdf, TheTotalsLinePrintsTheTotalsTheWindowShows)
{
    list_pdf* w = with_jobs();
    w->PushButton5_Action();
    ASSERT_EQ(w->total_sheets()->text(), "");
    answers.save_answers.push_back(dir("cleared.pdf"));
    w->action_button()->push();
    EXPECT_EQ(answers.messages().last(), "List completed.");
    const QString text = QString::fromStdString(text_of(dir("cleared.pdf"))).simplified();
    EXPECT_TRUE(text.endsWith("TOTAL")) << text.toStdString();
}

// A value typed for a job without a rate is what the report prints in that job's row.
TEST_F(ListPdf, TheReportPrintsAValueTypedForAJobWithoutARate)
{
    list_pdf* w = open<list_pdf>();
    w->pages_per_side()->set_text("4");
    w->add_files({make_pdf(dir("Job 1_NT_P_2_a.pdf"), 10), make_pdf(dir("Job 9_NT_X_2_z.pdf"), 4)});
    ASSERT_EQ(w->file_list()->cell(1, 8), "");
    w->file_list_CellClick(1, 9);
    w->file_list()->set_cell(1, 9, "77.00");
    w->file_list_CellTextChange(1, 9);
    EXPECT_EQ(w->total_value()->text(), "222.00");
    answers.save_answers.push_back(dir("typed.pdf"));
    w->action_button()->push();
    EXPECT_EQ(answers.messages().last(), "List completed.");
    const QString text = QString::fromStdString(text_of(dir("typed.pdf"))).simplified();
    for (const char* expected : {"2 Job 9_NT_X_2_z.pdf 4 2 77.00", "TOTAL 5 222.00"})
        EXPECT_TRUE(text.contains(expected)) << expected << "\n" << text.toStdString();
}

// LIST STOCK proposes "STOCK STATEMENT AS OF " and the report date (a "/" made "-"), with no
// extension of its own; it prints the list as it stands, 20 rows a page, the serial numbers
// running on, the title being the chosen file's name. A cancel writes nothing and says nothing.
TEST_F(ListPdf, ListStockPrintsTheStockListAsItStands)
{
    list_pdf* w = open<list_pdf>();
    core::input_files = {dir("a.pdf")};
    w->c_date()->set_text("31/03/2024");
    w->l_date()->set_text("29-02-2024");
    for (int i = 1; i <= 21; ++i)
        w->stock()->add_row(QStringList{QString("P%1").arg(i), "100", "", "12.5", "x", QString::number(i)});
    const QString file = dir("STOCK STATEMENT AS OF 31-03-2024.pdf");
    answers.save_answers.push_back(file);
    w->PushButton9_Action();
    EXPECT_TRUE(core::input_files.isEmpty());
    ASSERT_EQ(answers.texts("save").size(), 1);
    const auto save = std::find_if(answers.calls().begin(), answers.calls().end(),
                                   [](const auto& c) { return c.kind == "save"; });
    EXPECT_EQ(save->request.default_name, "STOCK STATEMENT AS OF 31-03-2024");
    EXPECT_EQ(answers.messages().last(), "List completed.");
    EXPECT_EQ(page_count(file), 2);
    EXPECT_EQ(vexa_test::run_command({"qpdf", "--check", file.toStdString()}).exit_code, 0);
    const QString text = QString::fromStdString(text_of(file)).simplified();
    for (const char* expected :
         {"STOCK STATEMENT AS OF 31-03-2024 Page : 1", "STOCK STATEMENT AS OF 31-03-2024 Page : 2",
          "SL. SUBSTRATE OPENING RECEIPT USED WASTE CLOSING", "1 P1 100 12.5 x 1", "20 P20 100 12.5 x 20",
          "21 P21 100 12.5 x 21"})
        EXPECT_TRUE(text.contains(expected)) << expected << "\n" << text.toStdString();
    EXPECT_EQ(text.count("Last Stock Report Date : 29-02-2024"), 2);
    EXPECT_EQ(w->stock()->row_count(), 21);
    EXPECT_EQ(w->c_date()->text(), "31/03/2024");

    // Cancelled: no file, no message.
    const qsizetype told = answers.messages().size();
    core::input_files = {dir("a.pdf")};
    answers.save_answers.push_back({});
    w->PushButton9_Action();
    EXPECT_EQ(answers.messages().size(), told);
    EXPECT_TRUE(core::input_files.isEmpty());
    EXPECT_TRUE(w->pdf_out.isEmpty());
}

// The value total sums the "Value" cells of as many rows as "total_pdfs" counts jobs, and
// every stock row gets its closing from its four quantities.
TEST_F(ListPdf, TheValueTotalAndTheClosingBalancesComeFromTheCells)
{
    list_pdf* w = open<list_pdf>();
    struct value_case {
        const char* count;
        QStringList values;
        const char* total;
    };
    const value_case values[] = {
        {"3", {"120.00", "35.50", "", "", ""}, "155.50"},
        {"3", {"120.00", "35.50", "10", "", ""}, "165.50"},
        {"2", {"120.00", "35.50", "10", "", ""}, "155.50"},
        {"", {"120.00"}, "0.00"},
        {"9", {"1000", "0.5"}, "1000.50"}, // a count past the list reads the rows there are
    };
    for (const value_case& c : values) {
        w->file_list()->delete_all_rows();
        for (const QString& v : c.values)
            w->file_list()->add_row(QStringList{"", "", "", "", "", "", "", "", "", v});
        w->total_pdfs()->set_text(c.count);
        w->get_value();
        EXPECT_EQ(w->total_value()->text(), c.total) << c.count << " " << c.values.join(',').toStdString();
    }

    w->stock()->delete_all_rows();
    const QStringList rows[] = {{"NT", "500", "", "620", "30", ""},
                                {"CLR", "1000", "250", "600", "25", "x"},
                                {"", "", "", "", "", "9"},
                                {"CAN", "100.5", "0.25", "", "", ""}};
    for (const QStringList& r : rows)
        w->stock()->add_row(r);
    w->stock_cal();
    EXPECT_EQ(column(w->stock(), 5), (QStringList{"-150", "625", "0", "100.75"}));
    EXPECT_EQ(column(w->stock(), 0), (QStringList{"NT", "CLR", "", "CAN"}));
}

// "+" adds a row for typing and leaves the current row where the last click put it.
TEST_F(ListPdf, PlusLeavesTheClickedStockRowCurrent)
{
    list_pdf* w = open<list_pdf>();
    w->PushButton6_Action(); // GET STOCK: the default papers
    w->stock_CellClick(1, 0);
    w->PushButton10_Action();
    w->PushButton11_Action();
    EXPECT_EQ(column(w->stock(), 0), (QStringList{"NT", "CLR", "CAN", "SNT", ""}));
}

// SAVE, GET and CLEAR STOCK use the data folder's stock file, or with "Data in Jobs" the
// shared one, and no other: a stock file in the working folder is never read, written or
// deleted, also when the folder of the stock file in use is not set, or not as a full path.
TEST_F(ListPdf, TheStockButtonsUseOnlyTheirOwnStockFile)
{
    QDir().mkpath(dir("work"));
    QDir().mkpath(dir("volume/stock"));
    const QByteArray decoy = QByteArray("09-09-2020^^DECOY,99").toBase64();
    QFile decoy_file(dir("work/ostock.txt"));
    ASSERT_TRUE(decoy_file.open(QIODevice::WriteOnly));
    decoy_file.write(decoy);
    decoy_file.close();
    const QString was_current = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir("work")));
    const QString no_shared = "No shared stock folder is set: choose it with SHARED FOLDER, or untick \"Data in Jobs\" "
                              "to use the stock file of the data folder.";
    const QString no_data = "The program's data folder is not set up: there is no stock file to use.";
    const struct {
        const char* what;
        bool jobs; // "Data in Jobs"
        QString data_file, volume, folder;
        QString used;    // the stock file the buttons use; empty: none
        QString refusal; // what SAVE and CLEAR tell without one
    } cases[] = {
        {"the data folder's", false, dir("ostock.txt"), dir("volume"), dir("volume/stock"), dir("ostock.txt"), {}},
        {"the shared one", true, dir("ostock.txt"), dir("volume"), dir("volume/stock"), dir("volume/stock/ostock.txt"), {}},
        {"no shared stock folder set", true, dir("ostock.txt"), dir("volume"), "", "", no_shared},
        {"the shared place given as no full path", true, dir("ostock.txt"), ".", ".", "", no_shared},
        {"no data folder", false, "", dir("volume"), dir("volume/stock"), "", no_data},
        {"the data folder's file given as no full path", false, "ostock.txt", ".", ".", "", no_data},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& f : {dir("ostock.txt"), dir("volume/stock/ostock.txt")})
            QFile::remove(f);
        core::stock_file = c.data_file;
        core::shared_jobs_volume = c.volume;
        core::shared_stock_folder = c.folder;
        list_pdf* w = open<list_pdf>();
        w->jobs()->set_value(c.jobs);
        EXPECT_EQ(w->stock_file(), c.used);

        // SAVE STOCK.
        w->c_date()->set_text("01-02-2026");
        w->stock()->add_row(QStringList{"NT", "5", "", "", "", "5"});
        w->PushButton7_Action();
        if (!c.used.isEmpty()) {
            EXPECT_EQ(answers.messages().last(), "Closing Stock Saved");
            QFile saved(c.used);
            ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
            EXPECT_EQ(QByteArray::fromBase64(saved.readAll()), "01-02-2026^^NT,5");
        } else {
            EXPECT_EQ(answers.messages().last(), c.refusal);
        }
        for (const QString& f : {dir("ostock.txt"), dir("volume/stock/ostock.txt")})
            EXPECT_EQ(QFileInfo::exists(f), f == c.used) << f.toStdString();

        // GET STOCK: the file saved, or, with "Data in Jobs", the dialog (cancelled), or the
        // default papers.
        const qsizetype asked = answers.texts("open").size();
        if (c.jobs && c.used.isEmpty())
            answers.open_answers.push_back({});
        w->stock()->delete_all_rows();
        w->PushButton6_Action();
        EXPECT_EQ(answers.texts("open").size(), asked + (c.jobs && c.used.isEmpty() ? 1 : 0));
        EXPECT_FALSE(column(w->stock(), 0).contains("DECOY"));
        if (!c.used.isEmpty()) {
            EXPECT_EQ(column(w->stock(), 1), QStringList{"5"});
        } else if (c.jobs) {
            EXPECT_EQ(w->stock()->row_count(), 0) << "cancelled: nothing changes";
        } else {
            EXPECT_EQ(column(w->stock(), 0), (QStringList{"NT", "170", "CLR", "CAN", "SNT"}));
        }

        // CLEAR STOCK.
        answers.yes_no_answers.push_back(true);
        w->PushButton8_Action();
        EXPECT_EQ(answers.messages().last(), c.used.isEmpty() ? c.refusal : QString("Stock Reset"));
        EXPECT_FALSE(QFileInfo::exists(dir("ostock.txt")));
        EXPECT_FALSE(QFileInfo::exists(dir("volume/stock/ostock.txt")));

        QFile kept(dir("work/ostock.txt"));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), decoy) << "the working folder's file is left alone";
        w->close();
        flush();
    }
    EXPECT_TRUE(QDir::setCurrent(was_current));
}

// SHARED FOLDER chooses the shared jobs volume, then the stock folder on it: the place
// holds at once, as the opening takes it ("Data in Jobs" ticked when the folder is there),
// and the STOCK buttons use it. A cancel changes nothing; a folder off the volume is refused.
TEST_F(ListPdf, SharedFolderSetsTheSharedStockPlace)
{
    QDir().mkpath(dir("volume/stock"));
    QDir().mkpath(dir("elsewhere"));
    core::shared_jobs_volume = dir("no volume");
    core::shared_stock_folder = dir("no volume/stock");
    list_pdf* w = open<list_pdf>();
    EXPECT_FALSE(w->jobs()->value());
    const auto unchanged = [&] {
        EXPECT_EQ(core::shared_jobs_volume, dir("no volume"));
        EXPECT_EQ(core::shared_stock_folder, dir("no volume/stock"));
        EXPECT_FALSE(w->jobs()->value());
    };
    answers.folder_answers = {""};
    w->shared_button()->push();
    unchanged();
    answers.folder_answers = {dir("volume"), ""};
    w->shared_button()->push();
    unchanged();
    EXPECT_EQ(answers.texts("folder"), (QStringList{"Choose the shared jobs volume", "Choose the shared jobs volume",
                                                    "Choose the folder on " + dir("volume") +
                                                        " that holds the shared stock file"}));
    EXPECT_TRUE(answers.messages().isEmpty());

    answers.folder_answers = {dir("volume"), dir("elsewhere")};
    w->shared_button()->push();
    unchanged();
    EXPECT_EQ(answers.messages().last(), "The shared stock folder " + dir("elsewhere") +
                                             " does not lie on the shared jobs volume " + dir("volume") +
                                             ". The shared stock stays " + dir("no volume/stock/ostock.txt") + ".");

    answers.folder_answers = {dir("volume"), dir("volume/stock")};
    w->shared_button()->push();
    w->TabPanel1()->set_value(1);
    vexa_test::save_screenshot(w->frame(), "list_pdf_stock_tab");
    EXPECT_EQ(core::shared_jobs_volume, dir("volume"));
    EXPECT_EQ(core::shared_stock_folder, dir("volume/stock"));
    EXPECT_TRUE(w->jobs()->value());
    EXPECT_EQ(w->ostock_folder, dir("volume/stock"));
    EXPECT_EQ(answers.messages().last(), "The shared stock file is now " + dir("volume/stock/ostock.txt") +
                                             ". It is kept with the preferences when you save them as the program "
                                             "closes.");
    w->PushButton7_Action();
    EXPECT_TRUE(QFileInfo(dir("volume/stock/ostock.txt")).isFile());
    EXPECT_FALSE(QFileInfo::exists(core::stock_file));
    // The next opening finds the place there.
    w->close();
    flush();
    EXPECT_TRUE(open<list_pdf>()->jobs()->value());

    // The volume itself may hold the stock file.
    answers.folder_answers = {dir("volume"), dir("volume")};
    open<list_pdf>()->shared_button()->push();
    EXPECT_EQ(core::shared_stock_folder, dir("volume"));
}

TEST_F(ListPdf, GetStockAsksForTheFileWhenTheSharedVolumeIsMissing)
{
    QDir().mkpath(dir("shared"));
    core::shared_stock_folder = dir("shared");
    core::shared_jobs_volume = dir("no volume");
    QFile shared(dir("shared/ostock.txt"));
    ASSERT_TRUE(shared.open(QIODevice::WriteOnly));
    shared.write(QByteArray("01-01-2026^^NT,7").toBase64());
    shared.close();
    list_pdf* w = open<list_pdf>();
    w->jobs()->set_value(true);
    answers.open_answers.push_back({}); // cancelled: nothing changes
    w->PushButton6_Action();
    EXPECT_EQ(answers.texts("open").size(), 1);
    EXPECT_EQ(w->stock()->row_count(), 0);
    core::shared_jobs_volume = QString::fromStdString(tmp_.path().string()); // volume, folder and file all there: read without asking
    w->PushButton6_Action();
    EXPECT_EQ(answers.texts("open").size(), 1);
    EXPECT_EQ(column(w->stock(), 1), QStringList{"7"});
}

// SAVE STOCK replaces the file whole without a question, also when another workstation
// saved it since GET STOCK: the last save wins.
TEST_F(ListPdf, SaveStockReplacesTheFileWithoutAsking)
{
    list_pdf* w = open<list_pdf>();
    w->PushButton6_Action(); // GET STOCK: no file yet, the default papers
    QFile other(core::stock_file);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write(QByteArray("01-01-2026^^NT,7").toBase64());
    other.close();
    w->c_date()->set_text("02-01-2026");
    w->PushButton7_Action();
    EXPECT_TRUE(answers.texts("yes_no").isEmpty());
    EXPECT_EQ(answers.messages().last(), "Closing Stock Saved");
    QFile saved(core::stock_file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(QByteArray::fromBase64(saved.readAll()), QByteArray("02-01-2026^^NT,0^170,0^CLR,0^CAN,0^SNT,0"));
}

TEST_F(ListPdf, TheStockCarriesFromOnePeriodToTheNext)
{
    list_pdf* w = with_jobs();
    w->PushButton6_Action(); // GET STOCK: no file yet
    EXPECT_EQ(column(w->stock(), 0), (QStringList{"NT", "170", "CLR", "CAN", "SNT"}));
    EXPECT_EQ(column(w->stock(), 3), (QStringList{"8", "", "3", "", ""}));
    EXPECT_EQ(column(w->stock(), 5), (QStringList{"-8", "0", "-3", "0", "0"}));
    EXPECT_FALSE(w->open_ok);
    EXPECT_EQ(w->c_date()->text(), core::date_stamp());

    w->stock()->set_cell(0, 2, "500");
    w->stock_CellTextChange(0, 2);
    EXPECT_EQ(w->stock()->cell(0, 5), "492");
    w->PushButton7_Action(); // SAVE STOCK
    EXPECT_EQ(answers.messages().last(), "Closing Stock Saved");
    QFile saved(core::stock_file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(QByteArray::fromBase64(saved.readAll()),
              (core::date_stamp() + "^^NT,492^170,0^CLR,-3^CAN,0^SNT,0").toUtf8());
    saved.close();

    // The next period: closings come back as openings, the saved date as the last one.
    w->close();
    flush();
    list_pdf* next = open<list_pdf>();
    next->PushButton6_Action();
    EXPECT_TRUE(next->open_ok);
    EXPECT_EQ(column(next->stock(), 1), (QStringList{"492", "0", "-3", "0", "0"}));
    EXPECT_EQ(next->l_date()->text(), core::date_stamp());
    answers.yes_no_answers.push_back(false);
    next->stock_CellClick(0, 1);
    EXPECT_EQ(answers.texts("yes_no"), QStringList{"Opening Balance exists. Do you wish to change it ?"});

    // LIST STOCK: one page; the window keeps the file chosen, and nothing after a cancel.
    answers.save_answers.push_back(dir("stock.pdf"));
    next->PushButton9_Action();
    EXPECT_EQ(answers.messages().last(), "List completed.");
    EXPECT_EQ(next->pdf_out, dir("stock.pdf"));
    const qsizetype told = answers.messages().size();
    answers.save_answers.push_back({}); // cancelled
    next->list_stock();
    EXPECT_TRUE(next->pdf_out.isEmpty());
    EXPECT_EQ(answers.messages().size(), told);
    EXPECT_EQ(page_count(dir("stock.pdf")), 1);
    EXPECT_TRUE(QString::fromStdString(text_of(dir("stock.pdf"))).contains("Last Stock Report Date : "));

    // A damaged stock file: a message, the list and the dates as they were.
    QFile damaged(core::stock_file);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("%%% not base64 %%%");
    damaged.close();
    next->PushButton6_Action();
    EXPECT_TRUE(answers.messages().last().startsWith("The stock file ")) << answers.messages().last().toStdString();
    EXPECT_EQ(column(next->stock(), 1), (QStringList{"492", "0", "-3", "0", "0"}));

    // "-" asks before removing a paper in stock; CLEAR deletes the file.
    next->stock_CellClick(0, 0);
    answers.yes_no_answers.push_back(true);
    next->PushButton11_Action();
    EXPECT_EQ(next->stock()->row_count(), 4);
    answers.yes_no_answers.push_back(true);
    next->PushButton8_Action();
    EXPECT_EQ(answers.messages().last(), "Stock Reset");
    EXPECT_FALSE(QFileInfo::exists(core::stock_file));
    EXPECT_EQ(next->stock()->row_count(), 0);
}

} // namespace
