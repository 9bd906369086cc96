// The marks tool's step of a run: no output of it is ever written over an
// input of the same run, as with every other tool.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "common/damaged_pdfs.h"
#include "common/test_support.h"
#include "engine/pdf_engine.h"
#include "page_tool_fixtures.h"
#include "pagetools/opa_marks/opa_marks_writer.h"

namespace {

namespace fs = std::filesystem;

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

namespace {

// `pages` A4 pages, each drawing its own stored (unfiltered) stream of `squares` scattered
// squares: objects for classic_pdf, the catalog and the Pages node first, then each page
// (3, 5, ...) followed by its content.
std::vector<std::string> square_page_objects(int pages, int squares)
{
    std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>", ""};
    std::string kids;
    unsigned seed = 7;
    for (int p = 0; p < pages; ++p) {
        kids += std::to_string(3 + 2 * p) + " 0 R ";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents " + std::to_string(4 + 2 * p) +
                          " 0 R >>");
        std::string data;
        for (int k = 0; k < squares; ++k) {
            seed = seed * 1103515245u + 12345u;
            data += std::to_string((seed >> 8) % 580) + " " + std::to_string((seed >> 4) % 820) + " 6 6 re f\n";
        }
        objects.push_back("<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "endstream");
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
    return objects;
}

std::string pages_of_squares(int pages, int squares = 100)
{
    return vexa_test::classic_pdf(square_page_objects(pages, squares));
}

} // namespace

// A disk that fills up while the marked file is written: the file is refused with the
// reason, as every tool tells it, and nothing of it is left beside the input; an older
// marked file stays as it was.
TEST(OpaMarksWriter, AFullDiskIsToldAndLeavesTheOlderOutput)
{
    vexa_test::temp_dir dir;
    const fs::path disk = dir / "disk";
    fs::create_directory(disk);
    const std::string forty = pages_of_squares(40);
    ASSERT_GT(forty.size(), 60u * 1024);
    const vexa_test::child_result r = vexa_test::in_child([&] {
        if (!vexa_test::mount_small_disk(disk, "128k"))
            _exit(77);
        std::ofstream(disk / "forty.pdf", std::ios::binary) << forty;
        std::ofstream(disk / "forty_opa.pdf", std::ios::binary) << "an older output";
        const QString input = QString::fromStdString((disk / "forty.pdf").string());
        toolkit::reporter report;
        const toolkit::write_result w = pagetools::write_opa_marks({}, "", input, report, {input});
        QStringList names = QDir(QString::fromStdString(disk.string())).entryList(QDir::Files | QDir::Hidden);
        names.sort();
        return (w.ok ? std::string("written") : w.error.toStdString()) + " | " + names.join(' ').toStdString() +
               " | " + vexa_test::read_file(disk / "forty_opa.pdf");
    });
    if (r.exit_code == 77) {
        GTEST_SKIP() << "a small disk cannot be mounted here";
    }
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.text, "Unable to write forty_opa.pdf: the disk is full. | forty.pdf forty_opa.pdf | an older output");
}

namespace {

// `pdf` with `flips` bits of its cross-reference entries (object 1's on) flipped, at places
// chosen by `seed`.
std::string xref_flipped(std::string pdf, int flips, unsigned seed)
{
    const std::size_t from = pdf.find("0000000000 65535 f \n") + 20, to = pdf.find("trailer");
    for (int k = 0; k < flips; ++k) {
        seed = seed * 1103515245u + 12345u;
        pdf[from + (seed >> 8) % (to - from)] ^= static_cast<char>(1 << ((seed >> 4) % 8));
    }
    return pdf;
}

// `pages` pages made in two revisions: the first holds page 1 alone, an update adds the
// others. Cut short inside the update, the only table left gives the first revision.
std::string updated_file(int pages)
{
    const std::vector<std::string> objects = square_page_objects(pages, 20);
    std::string pdf =
        vexa_test::classic_pdf({objects[0], "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", objects[2], objects[3]});
    const std::size_t first_table = pdf.rfind("xref\n");
    const auto entry = [](std::size_t at) {
        char text[21];
        std::snprintf(text, sizeof text, "%010zu 00000 n \n", at);
        return std::string(text);
    };
    std::string table = "xref\n2 1\n" + entry(pdf.size());
    pdf += "2 0 obj\n" + objects[1] + "\nendobj\n";
    table += "5 " + std::to_string(objects.size() - 4) + "\n";
    for (std::size_t k = 4; k < objects.size(); ++k) {
        table += entry(pdf.size());
        pdf += std::to_string(k + 1) + " 0 obj\n" + objects[k] + "\nendobj\n";
    }
    const std::size_t second_table = pdf.size();
    return pdf + table + "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R /Prev " +
           std::to_string(first_table) + " >>\nstartxref\n" + std::to_string(second_table) + "\n%%EOF\n";
}

// The page count qpdf reads `file` with, repairing it where it must; 0 when it cannot.
int qpdf_pages(const fs::path& file)
{
    const auto r = vexa_test::run_command({"qpdf", "--no-warn", "--show-npages", file.string()});
    return r.exit_code == 0 || r.exit_code == 3 ? std::atoi(r.output.c_str()) : 0;
}

// Every page of `file` drawn by pdftoppm at a low resolution, one page after the other.
std::string drawn(const fs::path& file)
{
    const fs::path folder = file.parent_path() / "drawn";
    fs::remove_all(folder);
    fs::create_directory(folder);
    if (vexa_test::run_command({"pdftoppm", "-r", "12", "-gray", file.string(), (folder / "p").string()}).exit_code != 0)
        return {};
    std::vector<fs::path> pages;
    for (const auto& entry : fs::directory_iterator(folder))
        pages.push_back(entry.path());
    std::sort(pages.begin(), pages.end());
    std::string all;
    for (const fs::path& page : pages)
        all += vexa_test::read_file(page);
    fs::remove_all(folder);
    return all;
}

} // namespace

// A file whose cross-reference data the reader cannot follow (a comment line in the
// table, every offset off, flipped bytes, a file cut short) is read as qpdf repairs it, as
// every other tool reads it: the marked file has every page the input has as qpdf reads it,
// and draws what the sound file's marked copy draws, with the repair's warning. A file the
// repair cannot read either is refused and nothing is written; never are pages lost.
TEST(OpaMarksWriter, ADamagedFileIsMarkedWithEveryPageOrRefused)
{
    vexa_test::temp_dir dir;
    // In a process of its own: the many runs leave this one's heap as it was for the tests
    // that measure what their own children use.
    const vexa_test::child_result r = vexa_test::in_child([&] {
        const fs::path input = dir / "job.pdf", output = dir / "job_opa.pdf";
        const QString input_name = QString::fromStdString(input.string());
        const auto mark = [&](const std::string& pdf) {
            fs::remove(output);
            std::ofstream(input, std::ios::binary | std::ios::trunc) << pdf;
            toolkit::reporter report;
            return pagetools::write_opa_marks({}, "", input_name, report, {input_name});
        };
        const std::string three = vexa_test::classic_pdf(vexa_test::pages_with_a_font());
        const std::string forty = pages_of_squares(40, 10);
        const std::string twenty_three = pages_of_squares(23, 10), updated = updated_file(23);
        // What the sound files' marked copies draw.
        if (!mark(three).ok)
            return std::string("the sound file is not marked");
        const std::string three_drawn = drawn(output);
        if (!mark(forty).ok || three_drawn.empty())
            return std::string("the sound files are not marked");
        const std::string forty_drawn = drawn(output);

        std::string commented = three;
        commented.insert(commented.find("0000000000 65535 f \n") + 20 * 4, "% a comment line in the table\n");
        struct damage {
            std::string name;
            std::string pdf;
            const std::string* sound_drawn; // null: refused
            std::string refusal;            // its message when refused
        };
        std::vector<damage> cases = {
            {"a comment line in the table", commented, &three_drawn, ""},
            {"every offset 7 bytes off", vexa_test::classic_pdf(vexa_test::pages_with_a_font(), 7), &three_drawn, ""},
            // No table left: refused in the reader's words.
            {"cut at 40 %", twenty_three.substr(0, twenty_three.size() * 2 / 5), nullptr, "Not a standard PDF file."},
            // qpdf finds the update's pages, but not all of what they need.
            {"an update cut at 40 %", updated.substr(0, updated.size() * 2 / 5), nullptr,
             "Unable to open job.pdf: it is not a readable PDF file."},
        };
        for (int flips = 1; flips <= 10; ++flips)
            cases.push_back({std::to_string(flips) + " bytes flipped in the table", xref_flipped(forty, flips, 5u),
                             &forty_drawn, ""});
        const std::string note = engine::pdf_engine::repair_note("job.pdf");
        std::string faults;
        for (const damage& c : cases) {
            const auto fault = [&](const std::string& what) { faults += c.name + ": " + what + "\n"; };
            const toolkit::write_result w = mark(c.pdf);
            const int pages = qpdf_pages(input);
            if (!w.ok) {
                if (c.sound_drawn || w.error.toStdString() != c.refusal)
                    fault("refused with \"" + w.error.toStdString() + "\"");
                if (fs::exists(output))
                    fault("refused, and yet written");
                continue;
            }
            if (!c.sound_drawn)
                fault("written, though the repair cannot read it whole");
            else if (drawn(output) != *c.sound_drawn)
                fault("the marked copy does not draw what the sound file's does");
            if (pages <= 0 || qpdf_pages(output) != pages)
                fault("written with " + std::to_string(qpdf_pages(output)) + " of its " + std::to_string(pages) +
                      " pages");
            if (vexa_test::run_command({"qpdf", "--check", output.string()}).exit_code != 0)
                fault("the marked copy does not check clean");
            // The repair is told, unless the damage lay only where nothing is read.
            if (!w.warnings.isEmpty() && w.warnings != QStringList{QString::fromStdString(note)})
                fault("told \"" + w.warnings.join('\n').toStdString() + "\"");
        }
        return faults;
    });
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.text, "");
}

// An encrypted file is refused in the reader's words, whatever its cross-reference data:
// it is no damaged file to repair (a repair would ask for its password).
TEST(OpaMarksWriter, AnEncryptedFileIsRefusedAsTheReaderSaysNotRepaired)
{
    vexa_test::temp_dir dir;
    const fs::path plain = dir / "plain.pdf", input = dir / "job.pdf";
    std::ofstream(plain, std::ios::binary) << vexa_test::classic_pdf(vexa_test::pages_with_a_font());
    const QString input_name = QString::fromStdString(input.string());
    struct locked {
        const char* name;
        std::vector<std::string> options;
        const char* message;
    };
    const locked cases[] = {
        {"a classic table", {}, pdf_reader::marks_text::encrypted},
        {"a cross-reference stream", {"--object-streams=generate"}, pdf_reader::text::encrypted_refused},
    };
    for (const locked& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> argv{"qpdf", "--encrypt", "secret", "owner", "256", "--"};
        argv.insert(argv.end(), c.options.begin(), c.options.end());
        argv.insert(argv.end(), {plain.string(), input.string()});
        ASSERT_EQ(vexa_test::run_command(argv).exit_code, 0);
        toolkit::reporter report;
        const toolkit::write_result r = pagetools::write_opa_marks({}, "", input_name, report, {input_name});
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error.toStdString(), c.message);
        EXPECT_FALSE(fs::exists(dir / "job_opa.pdf"));
    }
}

// A damaged file is read twice, as it stands and as repaired; the user is asked of its page
// size once, and the answer holds for the marked file.
TEST(OpaMarksWriter, TheSizeQuestionIsAskedOnceOfADamagedFile)
{
    vexa_test::temp_dir dir;
    const fs::path input = dir / "job.pdf";
    std::ofstream(input, std::ios::binary) << vexa_test::classic_pdf(vexa_test::pages_with_a_font(), 7);
    const QString input_name = QString::fromStdString(input.string());
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes);
        fs::remove(dir / "job_opa.pdf");
        pdf_reader::marks_settings settings;
        settings.bar_code = true;
        settings.sheet_width = "0";
        QStringList asked;
        toolkit::reporter report;
        report.ask_yes_no = [&](const QString& question) {
            asked << question;
            return yes;
        };
        const toolkit::write_result r = pagetools::write_opa_marks(settings, "", input_name, report, {input_name});
        EXPECT_EQ(r.ok, yes) << r.error.toStdString();
        EXPECT_EQ(asked.size(), 1) << asked.join(" | ").toStdString();
        EXPECT_EQ(fs::exists(dir / "job_opa.pdf"), yes);
    }
}
