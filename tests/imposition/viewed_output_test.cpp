// "View Imposed PDF" after a run of two files, tool by tool: the run ends by opening the
// output its last file was to get, when that file exists, never an earlier file's output
// in its place. A last file refused after its output was named (the name taken by a
// folder, an input without pages beside an older output of its name) opens that older
// file or nothing; a tool whose failures end the run opens nothing after one; the marks
// tool, which names its output only once it has read the input, opens the output of the
// file before an input that is no PDF.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <functional>

#include "imposition/centre_pin/centre_pin_window.h"
#include "imposition/gang/gang_window.h"
#include "imposition/nup/ups_window.h"
#include "imposition/signature/signature_window.h"
#include "imposition/single_copy/single_copy_window.h"
#include "pagetools/blank/blank_window.h"
#include "pagetools/duplicate/duplicate_window.h"
#include "pagetools/join/join_window.h"
#include "pagetools/add_text/add_text_window.h"
#include "pagetools/opa_marks/opa_marks_window.h"
#include "pagetools/opacity/opacity_window.h"
#include "pagetools/page/page_window.h"
#include "pagetools/resize/resize_window.h"
#include "pagetools/rotate/rotate_window.h"
#include "pagetools/scale/scale_window.h"
#include "pagetools/shapes/shapes_window.h"
#include "pagetools/split/split_window.h"
#include "pagetools/ss_perfect/ss_perfect_window.h"
#include "pagetools/tile/tile_window.h"
#include "common/test_support.h"
#include "ups_test_util.h"

namespace {

constexpr double mm = 72.0 / 25.4;

void make_pages(const QString& file, int pages, double width, double height)
{
    engine::pdf_engine pdf;
    ASSERT_TRUE(pdf.create_document(std::filesystem::path(file.toStdString())));
    for (int p = 0; p < pages; ++p) {
        pdf.append_page();
        pdf.set_page_width(width);
        pdf.set_page_height(height);
        pdf.rectangle(10, 10, 40, 40, engine::paint::fill);
    }
    ASSERT_TRUE(pdf.close_document());
}

// A PDF whose page tree holds no page.
void make_without_pages(const QString& file)
{
    const std::string pdf =
        vexa_test::classic_pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"});
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(pdf.data(), static_cast<qint64>(pdf.size()));
}

class ViewedOutput : public ups_test::ups_window_test {
protected:
    template <class W>
    W* window_with(const std::vector<std::pair<const char*, const char*>>& fields = {})
    {
        W* w = open<W>();
        for (const auto& [name, text] : fields)
            w->text_field(name)->set_text(text);
        return w;
    }
};

TEST_F(ViewedOutput, TheRunOpensTheOutputItsLastFileWasToGet)
{
    const std::vector<std::pair<const char*, const char*>> sheet = {
        {"sh_wd", "320"}, {"sh_ht", "475"}, {"prt_wd", "310"}, {"prt_ht", "450"}};
    struct tool_case {
        const char* name;
        std::function<toolkit::tool_window*()> open;
        const char* suffix;   // of the output beside its input
        int pages;            // of each input
        double width, height; // of its pages, in points
        // What the second run's end opens when its last file is refused: its output's
        // name taken by a folder; an input without pages beside an older output of its
        // name; an input that is no PDF. "a": the first file's output; "": nothing.
        const char *taken, *without_pages, *no_pdf;
    };
    const tool_case cases[] = {
        {"n-up", [&] { return window_with<imposition::ups>(sheet); }, "_ups.pdf", 8, 105 * mm, 148 * mm, "", "", ""},
        {"signature", [&] { return window_with<imposition::signature>(); }, "_signature.pdf", 8, 105 * mm, 148 * mm, "",
         "", ""},
        {"gang", [&] { return window_with<imposition::gang>(sheet); }, "_gang_ht.pdf", 8, 105 * mm, 148 * mm, "",
         "older", ""},
        {"centre pin", [&] { return window_with<imposition::centre_pin>(); }, "_imposed.pdf", 8, 105 * mm, 148 * mm, "",
         "older", ""},
        {"single copy", [&] { return window_with<imposition::single_copy>(sheet); }, "_single.pdf", 16, 105 * mm,
         148 * mm, "", "older", ""},
        {"split", [&] { return window_with<pagetools::split>(); }, "_split.pdf", 8, 105 * mm, 148 * mm, "", "older",
         ""},
        {"tile", [&] { return window_with<pagetools::tile>(sheet); }, "_tile.pdf", 8, 500 * mm, 700 * mm, "", "older",
         ""},
        {"duplicate", [&] { return window_with<pagetools::duplicate>(); }, "_duplicated.pdf", 8, 105 * mm, 148 * mm, "",
         "older", ""},
        {"saddle stitch to perfect", [&] { return window_with<pagetools::ss_perfect>(); }, "_perfect.pdf", 8, 105 * mm,
         148 * mm, "", "older", ""},
        {"join", [&] { return window_with<pagetools::join>(); }, "_joined.pdf", 8, 105 * mm, 148 * mm, "", "older", ""},
        {"blank pages", [&] { return window_with<pagetools::blank_page>({{"lblanks", "1"}}); }, "_blank.pdf", 8,
         105 * mm, 148 * mm, "", "older", ""},
        {"shapes", [&] { return window_with<pagetools::shapes>(); }, "_shapes.pdf", 8, 105 * mm, 148 * mm, "", "older",
         ""},
        {"opa marks", [&] { return window_with<pagetools::opa_marks>(); }, "_opa.pdf", 8, 320 * mm, 475 * mm, "", "a",
         "a"},
        {"rotate", [&] { return window_with<pagetools::rotate>(); }, "_rotated.pdf", 8, 105 * mm, 148 * mm, "",
         "older", ""},
        {"resize", [&] { return window_with<pagetools::resize>({{"topm", "10"}}); }, "_resized.pdf", 8, 105 * mm,
         148 * mm, "", "older", ""},
        {"scale", [&] { return window_with<pagetools::scale>({{"s_width", "105"}}); }, "_scaled.pdf", 8, 105 * mm,
         148 * mm, "", "older", ""},
        {"opacity", [&] { return window_with<pagetools::opacity>({{"fill_opacity_value", "50"}}); }, "_opacity.pdf",
         8, 105 * mm, 148 * mm, "", "older", ""},
        {"add text", [&] { return window_with<pagetools::add_text>(); }, "_text.pdf", 8, 105 * mm, 148 * mm, "",
         "older", ""},
        {"page selection", [&] { return window_with<pagetools::page>({{"ex_pages", "1-2"}}); }, "_Selected.pdf", 8,
         105 * mm, 148 * mm, "", "older", ""},
    };
    for (const tool_case& c : cases) {
        SCOPED_TRACE(c.name);
        const QDir folder(QString::fromStdString((data / c.name).string()));
        ASSERT_TRUE(folder.mkpath("."));
        const auto file = [&](const QString& name) { return folder.filePath(name); };
        for (const char* name : {"a.pdf", "b.pdf", "d.pdf"})
            make_pages(file(name), c.pages, c.width, c.height);
        make_without_pages(file("empty.pdf"));
        QFile broken(file("broken.pdf"));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("no PDF at all\n");
        broken.close();
        toolkit::tool_window* w = c.open();
        core::view_imposed = true;
        const auto viewed_after = [&](const QStringList& inputs) {
            const qsizetype before = answers.texts("viewer").size();
            w->action_button_DropObject(inputs);
            return answers.texts("viewer").mid(before);
        };
        const QString a_out = file(QString("a") + c.suffix);
        ASSERT_EQ(viewed_after({file("a.pdf"), file("b.pdf")}), QStringList{file(QString("b") + c.suffix)})
            << answers.messages().join(" | ").toStdString();
        ASSERT_TRUE(QFile::copy(a_out, file(QString("empty") + c.suffix)));
        ASSERT_TRUE(folder.mkdir(QString("d") + c.suffix));
        const auto expected = [&](const char* what, const char* last) {
            const QString w = what;
            return w.isEmpty() ? QStringList{} : QStringList{w == "a" ? a_out : file(QString(last) + c.suffix)};
        };
        EXPECT_EQ(viewed_after({file("a.pdf"), file("d.pdf")}), expected(c.taken, "d")) << "name taken";
        EXPECT_EQ(viewed_after({file("a.pdf"), file("empty.pdf")}), expected(c.without_pages, "empty")) << "no pages";
        EXPECT_EQ(viewed_after({file("a.pdf"), file("broken.pdf")}), expected(c.no_pdf, "broken")) << "no PDF";
        core::view_imposed = false;
        w->close();
        flush();
    }

    // Cut and stack: the last stack file of the last input; a last input whose stack
    // folder the user declines to overwrite names none, and the one before is opened.
    const QDir stacks(QString::fromStdString((data / "stacks").string()));
    ASSERT_TRUE(stacks.mkpath("."));
    for (const char* name : {"a.pdf", "b.pdf"})
        make_pages(stacks.filePath(name), 16, 105 * mm, 148 * mm);
    auto* w = window_with<imposition::single_copy>(sheet);
    w->text_field("pages_per_stack")->set_text("4");
    core::view_imposed = true;
    const qsizetype before = answers.texts("viewer").size();
    w->action_button_DropObject({stacks.filePath("a.pdf")});
    const QStringList first = answers.texts("viewer").mid(before);
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(QFileInfo(first[0]).dir(), QDir(stacks.filePath("Variable Pages from a")));
    ASSERT_TRUE(stacks.mkdir("Variable Pages from b"));
    answers.yes_no_answers = {true, false};
    w->action_button_DropObject({stacks.filePath("a.pdf"), stacks.filePath("b.pdf")});
    core::view_imposed = false;
    EXPECT_EQ(answers.texts("viewer").mid(before), first + first);
}

// Document Pages: a selection opens the file it wrote; a split into files and a separation
// into black-and-white and colour pages name no one output and open nothing, not their
// input nor an earlier selection's output.
TEST_F(ViewedOutput, PageSplitsAndSeparationsOpenNothing)
{
    const QDir folder(QString::fromStdString((data / "pages").string()));
    ASSERT_TRUE(folder.mkpath("."));
    const QString input = folder.filePath("a.pdf");
    make_pages(input, 4, 105 * mm, 148 * mm);
    auto* w = window_with<pagetools::page>();
    core::view_imposed = true;
    const auto viewed_after = [&](int option, const QString& pages) {
        w->even_odd(option)->set_value(true);
        w->ex_pages()->set_text(pages);
        const qsizetype before = answers.texts("viewer").size();
        w->action_button_DropObject({input});
        return answers.texts("viewer").mid(before);
    };
    const QStringList even = viewed_after(1, "");
    ASSERT_EQ(even.size(), 1) << answers.messages().join(" | ").toStdString();
    EXPECT_NE(even[0], input);
    EXPECT_TRUE(QFileInfo(even[0]).isFile());
    EXPECT_EQ(viewed_after(6, "2"), QStringList{}) << answers.messages().join(" | ").toStdString();
    EXPECT_TRUE(QFileInfo(folder.filePath("Pages from a")).isDir());
    EXPECT_EQ(viewed_after(8, ""), QStringList{}) << answers.messages().join(" | ").toStdString();
    core::view_imposed = false;
    w->close();
    flush();
}

// Document Pages: a centre-pin code that the last file does not fit is refused before that
// file's output is named, and the output of the file before it is opened.
TEST_F(ViewedOutput, ACentrePinCodeTheLastFileDoesNotFitOpensTheOutputBeforeIt)
{
    const QDir folder(QString::fromStdString((data / "centre pin pages").string()));
    ASSERT_TRUE(folder.mkpath("."));
    make_pages(folder.filePath("a.pdf"), 8, 105 * mm, 148 * mm);
    make_pages(folder.filePath("c.pdf"), 6, 105 * mm, 148 * mm);
    make_pages(folder.filePath("c_CP4.pdf"), 1, 105 * mm, 148 * mm); // an older output of that name
    auto* w = window_with<pagetools::page>({{"ex_pages", "CP4"}});
    core::view_imposed = true;
    w->action_button_DropObject({folder.filePath("a.pdf"), folder.filePath("c.pdf")});
    core::view_imposed = false;
    EXPECT_TRUE(answers.messages().contains("Pages should be in multiples of four"))
        << answers.messages().join(" | ").toStdString();
    EXPECT_EQ(answers.texts("viewer"), QStringList{folder.filePath("a_CP4.pdf")});
    w->close();
    flush();
}

} // namespace
