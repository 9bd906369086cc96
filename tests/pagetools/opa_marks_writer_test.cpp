// The marks tool's step of a run: no output of it is ever written over an
// input of the same run, as with every other tool.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "common/test_support.h"
#include "page_tool_fixtures.h"
#include "pagetools/opa_marks/opa_marks_writer.h"

namespace {

QByteArray contents_of(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(OpaMarksWriter, NeverWritesOverAnInputOfTheRun)
{
    vexa_test::temp_dir dir;
    const auto path = [&](const char* name) { return QString::fromStdString((dir / name).string()); };
    const QString a = pagetools_test::make_pdf(path("a.pdf"), 1);
    const QString a_opa = pagetools_test::make_pdf(path("a_opa.pdf"), 5);
    const QString a_csv = path("a_csv.csv");
    QFile csv(a_csv);
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    csv.write("the user's own list\n");
    csv.close();
    const QByteArray kept_pdf = contents_of(a_opa), kept_csv = contents_of(a_csv);

    struct collision {
        const char* what;
        bool bar_code;
        QStringList run_inputs;
        QString message;
    };
    const collision cases[] = {
        {"the marked file is another input", false, {a, a_opa},
         "Unable to write a_opa.pdf: it is an input file of this run."},
        {"the batch file is another input", true, {a, a_csv},
         "Unable to write a_csv.csv: it is an input file of this run."},
    };
    for (const collision& c : cases) {
        SCOPED_TRACE(c.what);
        pdf_reader::marks_settings settings;
        settings.bar_code = c.bar_code;
        toolkit::reporter report;
        const toolkit::write_result r = pagetools::write_opa_marks(settings, "", a, report, c.run_inputs);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, c.message);
        EXPECT_EQ(contents_of(a_opa), kept_pdf);
        EXPECT_EQ(contents_of(a_csv), kept_csv);
    }
    // With the run's inputs elsewhere, the file is marked as before.
    toolkit::reporter report;
    const toolkit::write_result r = pagetools::write_opa_marks({}, "", a, report, {a});
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_NE(contents_of(a_opa), kept_pdf);
}

// Page content that does not decode: the step's result is a refusal naming the file and
// the page, with nothing written.
TEST(OpaMarksWriter, ContentThatDoesNotDecodeIsRefused)
{
    vexa_test::temp_dir dir;
    const QString input = QString::fromStdString((dir / "damaged.pdf").string());
    QFile file(input);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(vexa_test::classic_pdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 /MediaBox [0 0 300 300] >>",
        "<< /Type /Page /Parent 2 0 R >>",
        "<< /Length 10 /Filter /FlateDecode >>\nstream\nnotflate!!\nendstream",
        "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>",
    })));
    file.close();
    toolkit::reporter report;
    const toolkit::write_result r = pagetools::write_opa_marks({}, "1", input, report, {input});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "Unable to open damaged.pdf: it is not a readable PDF file (the content of page 2 is damaged: "
                       "its compressed data do not decode).");
    EXPECT_FALSE(QFile::exists(QString::fromStdString((dir / "damaged_opa.pdf").string())));
}

// A page tree whose Pages node lists itself, or a node above it, among its kids has no
// end: the file is refused as unreadable, as every other tool refuses it, with nothing
// written.
TEST(OpaMarksWriter, APageTreeThatListsItsOwnNodeIsRefused)
{
    struct tree_case {
        const char* name;
        std::vector<std::string> objects;
    };
    const std::string content = "<< /Length 25 >>\nstream\n0 0 1 rg 10 10 50 50 re f\nendstream";
    const tree_case cases[] = {
        {"the root among its own kids",
         {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 2 0 R] /Count 2 >>",
          "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] /Contents 4 0 R >>", content}},
        {"the root among its grandchildren",
         {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [5 0 R] /Count 2 >>",
          "<< /Type /Page /Parent 5 0 R /MediaBox [0 0 200 300] /Contents 4 0 R >>", content,
          "<< /Type /Pages /Parent 2 0 R /Kids [3 0 R 2 0 R] /Count 2 >>"}},
    };
    for (const tree_case& c : cases) {
        SCOPED_TRACE(c.name);
        vexa_test::temp_dir dir;
        const QString input = QString::fromStdString((dir / "loop.pdf").string());
        QFile file(input);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(vexa_test::classic_pdf(c.objects)));
        file.close();
        toolkit::reporter report;
        const toolkit::write_result r = pagetools::write_opa_marks({}, "", input, report, {input});
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, "Unable to open loop.pdf: it is not a readable PDF file.");
        EXPECT_FALSE(QFile::exists(QString::fromStdString((dir / "loop_opa.pdf").string())));
    }
}

// The bar while a file is marked: reading moves it over the pages, every 50 pages, as
// the page tree is walked and again as the pages' contents are listed; writing moves it
// over the input's cross-reference entries, every 50, and holds it at 0 while the marks
// are added.
TEST(OpaMarksWriter, TheBarFollowsThePagesWhileReadingAndTheObjectsWhileWriting)
{
    struct bar_case {
        int pages;
        QStringList expected;
    };
    const bar_case cases[] = {
        {1,
         {"Analyzing PDF", "Reading Page details", "0/0", "0/0", "Reading Page Resource details", "0/0", "0/0",
          "Writing Objects", "0/3", "0/3", "Adding Registration Marks", "0/3", "Writing Cross Reference Table"}},
        {101,
         {"Analyzing PDF", "Reading Page details", "0/100", "0/100", "50/100", "100/100",
          "Reading Page Resource details", "0/100", "0/100", "50/100", "100/100", "Writing Objects", "0/103", "0/103",
          "50/103", "100/103", "Adding Registration Marks", "0/103", "Writing Cross Reference Table"}},
    };
    for (const bar_case& c : cases) {
        SCOPED_TRACE(c.pages);
        std::string kids;
        std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>", ""};
        for (int p = 0; p < c.pages; ++p) {
            kids += std::to_string(3 + p) + " 0 R ";
            objects.push_back("<< /Type /Page /Parent 2 0 R >>");
        }
        objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(c.pages) +
                     " /MediaBox [0 0 200 300] >>";
        vexa_test::temp_dir dir;
        const QString input = QString::fromStdString((dir / "book.pdf").string());
        QFile file(input);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(vexa_test::classic_pdf(objects)));
        file.close();
        QStringList seen;
        toolkit::reporter report;
        report.stage = [&](const QString& caption) { seen << caption; };
        report.progress = [&](qint64 value, qint64 maximum, bool visible) {
            seen << QString("%1/%2%3").arg(value).arg(maximum).arg(visible ? "" : " hidden");
        };
        const toolkit::write_result r = pagetools::write_opa_marks({}, "", input, report, {input});
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(seen.join(" | ").toStdString(), c.expected.join(" | ").toStdString());
    }
}

// An older output of that name that cannot be replaced (here a folder) stops the file
// with the message naming it, after the size question and before anything is written;
// a file that is no PDF is refused before the analysis is shown as begun.
TEST(OpaMarksWriter, AnOlderOutputThatCannotBeReplacedOrAFileThatIsNoPdfStopsTheFile)
{
    vexa_test::temp_dir dir;
    const auto path = [&](const char* name) { return QString::fromStdString((dir / name).string()); };
    const QString a = pagetools_test::make_pdf(path("a.pdf"), 1);
    QFile text(path("notes.pdf"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("just some notes\n");
    text.close();
    struct stop_case {
        const char* what;
        QString input;
        const char* folder; // an older "output" that is a folder
        bool bar_code;
        QString message;
        QStringList stages;
    };
    const stop_case cases[] = {
        {"the marked file", a, "a_opa.pdf", false, "Unable to write a_opa.pdf: a folder of that name stands in its place.",
         {"Analyzing PDF", "Reading Page details", "Reading Page Resource details", "Writing Objects",
          "Adding Registration Marks", "Writing Cross Reference Table"}},
        {"the batch file", a, "a_csv.csv", true, "Unable to write a_csv.csv: a folder of that name stands in its place.",
         {"Analyzing PDF", "Reading Page details", "Reading Page Resource details", "Writing Objects",
          "Adding Registration Marks", "Writing Cross Reference Table"}},
        {"no PDF", path("notes.pdf"), nullptr, false, "Not a valid pdfo.", {}},
    };
    for (const stop_case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.folder) {
            ASSERT_TRUE(QDir(dir.path().c_str()).mkpath(c.folder));
            QFile inside(path(c.folder) + "/kept.txt");
            ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
            inside.close();
        }
        pdf_reader::marks_settings settings;
        settings.bar_code = c.bar_code;
        settings.sheet_width = "0"; // the size question is asked and answered Yes
        QStringList stages, asked;
        toolkit::reporter report;
        report.stage = [&](const QString& caption) { stages << caption; };
        report.ask_yes_no = [&](const QString& question) {
            asked << question;
            return true;
        };
        const toolkit::write_result r = pagetools::write_opa_marks(settings, "", c.input, report, {c.input});
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, c.message);
        EXPECT_EQ(stages, c.stages);
        EXPECT_EQ(asked.size(), c.bar_code ? 1 : 0);
        EXPECT_FALSE(QFile::exists(path("a_opa.pdf")) && QFileInfo(path("a_opa.pdf")).isFile());
        if (c.folder)
            EXPECT_TRUE(QFile::exists(path(c.folder) + "/kept.txt"));
        QDir(path(c.folder ? c.folder : "none")).removeRecursively();
    }
}
