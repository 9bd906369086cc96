// The data tab's "Rows" field: which records the grid shows, and that a corrected row
// goes back into the record it shows.
#include "variable_data_window/record_rows.h"

#include "common/test_support.h"
#include "common/window_test.h"
#include "record_memory_scope.h"
#include "variable_data/eval_context.h"
#include "variable_data_window/variable_data_window.h"

#include <QFile>

namespace {

TEST(record_rows, TheRowsFieldSelectsRecordsInItsOrder)
{
    struct rows_case {
        const char* rows;
        int count;
        std::vector<int> records;
    };
    const rows_case cases[] = {
        {"", 3, {1, 2, 3}},  {"All", 3, {1, 2, 3}},   {"1-3", 3, {1, 2, 3}}, {"Odd", 5, {1, 3, 5}},
        {"Even", 5, {2, 4}}, {"3,1,3", 3, {3, 1, 3}}, {"2-9", 4, {2, 3, 4}}, {"0,5,2", 4, {2}},
        {"L-1", 4, {3}},     {"1-3", 0, {}},
    };
    for (const rows_case& c : cases)
        EXPECT_EQ(vd::selected_records(c.rows, c.count), c.records) << c.rows << " of " << c.count;
    EXPECT_EQ(vd::all_records_text(12), "1-12");
    EXPECT_EQ(vd::all_records_text(0), "");
}

class record_rows_window_test : public window_test {};

TEST_F(record_rows_window_test, TheGridShowsTheSelectedRowsAndUpdatesTheirRecords)
{
    vexa_test::temp_dir dir;
    const QString data = QString::fromStdString((dir / "people.txt").string());
    QFile f(data);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Name\tCity\r\nAnn\tPune\r\nBob\tDelhi\r\nCy\tGoa\r\nDi\tAgra\r\n");
    f.close();
    auto* w = open<vd::variable_data_window>();
    answers.yes_no_answers.push_back(true); // the first line is the heading
    ASSERT_EQ(w->select_data(data), "");
    EXPECT_EQ(w->text_field("view_rows")->text(), "1-4");
    ui::list_box* grid = w->list_box("data_list");
    w->text_field("view_rows")->set_text("4,2");
    w->push_button("view_data_button")->push();
    ASSERT_EQ(grid->row_count(), 2);
    EXPECT_EQ(grid->cell(0, 0), "Di");
    EXPECT_EQ(grid->cell(1, 0), "Bob");
    // A corrected row goes back into the record it shows.
    grid->on_cell_click(1, 0, 0, 0);
    EXPECT_EQ(w->text_field("row_number")->text(), "2");
    grid->set_cell(1, 1, "Mumbai");
    answers.yes_no_answers.push_back(true); // "Update Row 2 ?"
    w->BevelButton1_Action();
    EXPECT_EQ(w->records().value(1), "Bob\tMumbai");
    EXPECT_EQ(w->records().value(3), "Di\tAgra");
    w->text_field("view_rows")->set_text("Odd");
    w->push_button("view_data_button")->push();
    ASSERT_EQ(grid->row_count(), 2);
    EXPECT_EQ(grid->cell(1, 0), "Cy");
    w->clear_data();
    EXPECT_EQ(w->text_field("view_rows")->text(), "");
}

// A data file of many records: the window and the run it starts keep little of them in
// memory beyond where each ends, and the grid still shows and updates any record.
TEST_F(record_rows_window_test, ManyRecordsAreHeldOnTheirFile)
{
    const vd_test::record_memory_scope scope({.spill_bytes = 64 << 10, .read_bytes = 16 << 10});
    const int n = 20000;
    vexa_test::temp_dir dir;
    const QString data = QString::fromStdString((dir / "people.txt").string());
    QFile f(data);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Name\tStreet\tTown\n");
    for (int i = 0; i < n; ++i)
        f.write((vd_test::person_record(i) + u'\n').toUtf8());
    f.close();
    auto* w = open<vd::variable_data_window>();
    answers.yes_no_answers.push_back(true); // the first line is the heading
    ASSERT_EQ(w->select_data(data), "");
    ASSERT_EQ(w->records().size(), n);
    EXPECT_EQ(w->text_field("view_rows")->text(), "1-20000");
    const qsizetype bound = 9 * n + 3 * (64 << 10) + (16 << 10);
    EXPECT_LE(w->records().held_bytes(), bound);
    EXPECT_LE(w->inputs().records->filedata().held_bytes(), bound);
    ui::list_box* grid = w->list_box("data_list");
    w->text_field("view_rows")->set_text("15000,2");
    w->push_button("view_data_button")->push();
    ASSERT_EQ(grid->row_count(), 2);
    EXPECT_EQ(grid->cell(0, 0), "Person 14999 Surname");
    EXPECT_EQ(grid->cell(1, 1), "1 Long Street");
    grid->on_cell_click(0, 0, 0, 0);
    grid->set_cell(0, 2, "40001 Mumbai");
    answers.yes_no_answers.push_back(true); // "Update Row 15000 ?"
    w->BevelButton1_Action();
    EXPECT_EQ(w->records().value(14999), "Person 14999 Surname\t59 Long Street\t40001 Mumbai");
    EXPECT_EQ(w->records().value(15000), vd_test::person_record(15000));
    EXPECT_EQ(w->inputs().records->filedata().value(14999), w->records().value(14999));
}

} // namespace
