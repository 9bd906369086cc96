// Every tool that takes a page list checks it against the file in one way: a list that
// names none of the file's pages writes the file with nothing done to any page and says
// so, or is refused with nothing written where the output would hold no page (or no
// file at all), and a list that goes past the file's end is told, with the pages after
// the last one left out.
#include <QDir>
#include <QFile>
#include <functional>

#include "page_tool_fixtures.h"
#include "pagetools/add_text/add_text_window.h"
#include "pagetools/blank/blank_window.h"
#include "pagetools/combine/combine_window.h"
#include "pagetools/duplicate/duplicate_window.h"
#include "pagetools/join/join_window.h"
#include "pagetools/opa_marks/opa_marks_window.h"
#include "pagetools/opacity/opacity_window.h"
#include "pagetools/page/page_window.h"
#include "pagetools/pdf_jpeg/pdf_jpeg_window.h"
#include "pagetools/resize/resize_window.h"
#include "pagetools/rotate/rotate_window.h"
#include "pagetools/scale/scale_window.h"
#include "pagetools/shapes/shapes_window.h"
#include "pagetools/split/split_window.h"

namespace {

using namespace pagetools_test;

class PageListCheck;

struct list_tool {
    const char* caption; // the tool's button on the start grid
    std::function<toolkit::tool_window*(PageListCheck&)> open;
    /// Sets the window up to work on the pages of `list` of `files`.
    void (*choose)(toolkit::tool_window&, const QString& list, const QStringList& files);
    /// What a list of no page leaves the written file, as the warning ends ("no page is
    /// rotated"); nullptr: the tool refuses it and writes nothing.
    const char* none_chosen = nullptr;
    /// PAGES refuses any list that names a page past the end, whether or not it names
    /// pages of the file too, as "Invalid page numbers."; empty: the kit's refusal and
    /// warning.
    QString past_end{};
    bool two_files = false; // COMBINE places a second file on the listed pages of the first
    /// PAGES and COMBINE tell their own failure in a box after the reason's.
    QString failure{};
};

void type(toolkit::tool_window& w, const char* field, const QString& text)
{
    w.text_field(field)->set_text(text);
}

void press(toolkit::tool_window& w, const char* radio, int index)
{
    w.radio_button(radio, index)->set_value(true);
}

class PageListCheck : public page_tool_test, public ::testing::WithParamInterface<list_tool> {
public:
    void SetUp() override
    {
        page_tool_test::SetUp();
        core::pref_unit = "mm"; // SCALE's and RESIZE's lengths
    }

    template <class W>
    toolkit::tool_window* make()
    {
        return open<W>();
    }

    /// The files of the test folder.
    QStringList files() const { return QDir(path(".")).entryList(QDir::Files, QDir::Name); }

    /// Types `list` where the tool takes it and runs the tool on doc10.pdf (COMBINE on
    /// the files of its list) as the user does.
    void run(toolkit::tool_window& w, const list_tool& t, const QString& list)
    {
        const QString doc = path("doc10.pdf");
        t.choose(w, list, t.two_files ? QStringList{doc, path("logo.pdf")} : QStringList{doc});
        if (t.two_files)
            w.action_button()->push();
        else
            w.action_button_DropObject({doc});
    }

    std::string told() const { return answers.messages().join('\n').toStdString(); }
};

// How each tool is set to work on the pages of a list.
void stamp_pages(toolkit::tool_window& w, const QString& list, const QStringList&)
{
    press(w, "odd_even", 3);
    type(w, "pg_no", list);
}

void marked_pages(toolkit::tool_window& w, const QString& list, const QStringList&)
{
    type(w, "ex_pages", list);
}

void faded_pages(toolkit::tool_window& w, const QString& list, const QStringList&)
{
    type(w, "fill_opacity_value", "50");
    press(w, "sides", 3);
    type(w, "ex_pages", list);
}

void flipped_pages(toolkit::tool_window& w, const QString& list, const QStringList&)
{
    press(w, "rotate_flip", 1);
    press(w, "sides", 3);
    type(w, "ex_pages", list);
}

void scaled_pages(toolkit::tool_window& w, const QString& list, const QStringList&)
{
    type(w, "s_width", "105");
    press(w, "sides", 3);
    type(w, "pg_no", list);
}

void resized_pages(toolkit::tool_window& w, const QString& list, const QStringList&)
{
    for (const char* margin : {"topm", "leftm", "rightm", "bottomm"})
        type(w, margin, "10");
    press(w, "sides", 3);
    type(w, "pg_no", list);
}

void split_pages(toolkit::tool_window& w, const QString& list, const QStringList&)
{
    press(w, "sides", 3);
    type(w, "pg_no", list);
}

void listed_pages(toolkit::tool_window& w, const QString& list, const QStringList&)
{
    type(w, "pg_no", list);
}

void pages_before_blanks(toolkit::tool_window& w, const QString& list, const QStringList&)
{
    type(w, "ablanks", "1");
    type(w, "pg_after", list);
}

void rendered_pages(toolkit::tool_window& w, const QString& list, const QStringList&)
{
    press(w, "folder_choice", 0);
    type(w, "pg_no", list);
}

void kept_pages(toolkit::tool_window& w, const QString& list, const QStringList&)
{
    press(w, "even_odd", 0);
    type(w, "ex_pages", list);
}

void pages_with_background(toolkit::tool_window& w, const QString& list, const QStringList&)
{
    w.check_box("template")->set_value(true); // the last page behind the listed pages
    type(w, "mpages", list);
}

void pages_placed_on(toolkit::tool_window& w, const QString& list, const QStringList& files)
{
    w.list_box("file_list")->on_drop_object(files); // the list is emptied after each run
    w.check_box("place")->set_value(true);
    type(w, "pages", list);
}

const std::vector<list_tool>& list_tools()
{
    static const std::vector<list_tool> tools = {
        {"ADD TEXT", &PageListCheck::make<pagetools::add_text>, stamp_pages, "no page is stamped"},
        {"SHAPES", &PageListCheck::make<pagetools::shapes>, stamp_pages, "no shape is drawn"},
        {"OPA", &PageListCheck::make<pagetools::opa_marks>, marked_pages, "no page is marked"},
        {"OPACITY", &PageListCheck::make<pagetools::opacity>, faded_pages, "no page is given the opacity"},
        {"ROTATE", &PageListCheck::make<pagetools::rotate>, flipped_pages, "no page is flipped"},
        {"SCALE", &PageListCheck::make<pagetools::scale>, scaled_pages, "no page is scaled"},
        {"RESIZE", &PageListCheck::make<pagetools::resize>, resized_pages, "no page is resized"},
        {"SPLIT", &PageListCheck::make<pagetools::split>, split_pages, "no page is split"},
        {"DUPLICATE", &PageListCheck::make<pagetools::duplicate>, listed_pages, "each page is written once"},
        {"BLANKS", &PageListCheck::make<pagetools::blank_page>, pages_before_blanks,
         "no blank page is added after a page"},
        // No picture would be written.
        {"PDF TO JPEG", &PageListCheck::make<pagetools::pdf_jpeg>, rendered_pages},
        // Pages kept: a file of no page.
        {"PAGES", &PageListCheck::make<pagetools::page>, kept_pages, nullptr, "Invalid page numbers.", false,
         "Unable to select pages in doc10.pdf"},
        {"JOIN", &PageListCheck::make<pagetools::join>, pages_with_background, "the last page is merged with no page"},
        {"COMBINE",
         &PageListCheck::make<pagetools::combine>,
         pages_placed_on,
         "nothing is placed on it",
         {},
         true,
         "Unable to place PDFs"},
    };
    return tools;
}

TEST_P(PageListCheck, AListPastTheEndOfTheFileIsRefusedOrTold)
{
    const list_tool& t = GetParam();
    make_pdf(path("doc10.pdf"), 10);
    if (t.two_files)
        make_pdf(path("logo.pdf"), 1);
    toolkit::tool_window* w = t.open(*this);
    ASSERT_NE(w, nullptr);
    const QStringList before = files();

    // A list of no page of the file: the file written with nothing done, and told; or,
    // where that would leave no page, refused with nothing written.
    run(*w, t, "15-20");
    ASSERT_FALSE(answers.messages().isEmpty()) << t.caption;
    if (t.none_chosen) {
        EXPECT_TRUE(answers.messages().contains(
            QString("The page list \"15-20\" selects no page of doc10.pdf, which has 10 pages: %1.")
                .arg(t.none_chosen)))
            << told();
        EXPECT_GT(files().size(), before.size()) << told();
        EXPECT_FALSE(w->last_run_failed()) << told();
        for (const QString& file : files())
            if (!before.contains(file))
                QFile::remove(path(file));
    } else {
        // (PAGES and COMBINE tell their own failure after the reason.)
        const QString refused =
            t.past_end.isEmpty()
                ? QStringLiteral("The page list \"15-20\" selects no page of doc10.pdf, which has 10 pages.")
                : t.past_end;
        const qsizetype reason_at = answers.messages().size() - (t.failure.isEmpty() ? 1 : 2);
        ASSERT_GE(reason_at, 0) << told();
        EXPECT_TRUE(answers.messages().at(reason_at).startsWith(refused)) << told();
        if (!t.failure.isEmpty())
            EXPECT_EQ(answers.messages().last(), t.failure) << told();
        EXPECT_EQ(files(), before) << "nothing is written";
        EXPECT_TRUE(w->last_run_failed());
    }

    // A list that goes past the end: the pages the file has are worked on, and the pages
    // left out are told.
    const qsizetype told_before = answers.messages().size();
    run(*w, t, "8-12");
    const QStringList messages = answers.messages().mid(told_before);
    if (t.past_end.isEmpty()) {
        EXPECT_TRUE(messages.contains("The page list \"8-12\" goes past the end of doc10.pdf, which has 10 pages: "
                                      "the pages after page 10 are left out."))
            << told();
        EXPECT_GT(files().size(), before.size()) << told();
        EXPECT_FALSE(w->last_run_failed());
    } else {
        ASSERT_EQ(messages.size(), t.failure.isEmpty() ? 1 : 2) << told();
        EXPECT_TRUE(messages.first().startsWith(t.past_end)) << told();
        if (!t.failure.isEmpty())
            EXPECT_EQ(messages.last(), t.failure) << told();
        EXPECT_EQ(files(), before);
    }

    // A list inside the file tells nothing more than the tool's own message.
    const qsizetype told_again = answers.messages().size();
    run(*w, t, "2-3");
    for (const QString& message : answers.messages().mid(told_again))
        EXPECT_FALSE(message.contains("page list")) << message.toStdString();
    EXPECT_FALSE(w->last_run_failed()) << told();
}

INSTANTIATE_TEST_SUITE_P(EveryToolWithAPageList, PageListCheck, ::testing::ValuesIn(list_tools()),
                         [](const ::testing::TestParamInfo<list_tool>& info) {
    QString name = info.param.caption;
    return name.remove(' ').toStdString();
});

} // namespace
