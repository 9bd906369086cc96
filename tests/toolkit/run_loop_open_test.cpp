// The run loop and the inputs it opens: a damaged input's slow open runs while the window
// keeps answering and ends at the user's cancel, and a name that is not valid UTF-8 is
// told as such.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "common/run_cancel_support.h"
#include "common/test_support.h"
#include "engine/pdf_engine.h"
#include "toolkit/writer_frame.h"

namespace {

namespace fs = std::filesystem;

QString q(const fs::path& path)
{
    return QString::fromStdString(path.string());
}

QStringList files_in(const fs::path& dir)
{
    return QDir(q(dir)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

void write_file(const fs::path& file, const std::string& bytes)
{
    std::ofstream(file, std::ios::binary) << bytes;
}

// A view that cancels the run the first time it is asked to keep the window responsive
// (as Escape pressed then would), when `cancel` is set.
struct cancelling_view : vexa_test::recording_view {
    toolkit::run_loop* loop = nullptr;
    bool cancel = false;
    int responsive_calls = 0;
    void keep_responsive() override
    {
        ++responsive_calls;
        if (cancel && loop)
            loop->cancel();
    }
};

// Copies every input's pages to "<folder>/out.pdf" through the writer frame: one input
// through open, several through open_all. A repair may take an hour here, so only a
// cancel ends the open of a large damaged file.
toolkit::write_result copy_inputs(const QStringList& inputs, const fs::path& folder, const QStringList& run_inputs)
{
    engine::pdf_engine pdf;
    pdf.set_repair_limit(std::chrono::hours(1));
    toolkit::write_result result;
    const QString output = q(folder / "out.pdf");
    if (inputs.size() == 1) {
        toolkit::writer_frame frame(pdf, inputs[0], output);
        const int pages = frame.open(run_inputs, result.error);
        if (pages < 1 || pdf.import_file_pages() < 1 || !frame.finish(pages, result.error))
            return result;
    } else {
        toolkit::writer_frame frame(pdf, inputs, {output});
        if (!frame.open_all(run_inputs, result.error) || !frame.begin_output(0, result.error))
            return result;
        int pages = 0;
        for (int k = 0; k < inputs.size(); ++k) {
            pdf.reopen_import_file(frame.input_file(k));
            pages += pdf.import_file_pages();
        }
        if (!frame.end_output(0, pages, result.error) || !frame.commit(result.error))
            return result;
    }
    result.ok = true;
    result.output = output;
    return result;
}

struct open_case {
    const char* name;
    bool several; // through open_all, after a sound input
    bool cancel;
    vexa_test::pdf_damage damage;
    int lines;
    QStringList told, summaries, files_after;
    int failed, stopped;
};

} // namespace

TEST(RunLoopOpen, ASlowOpenKeepsTheWindowAnsweringAndEndsAtTheCancel)
{
    using vexa_test::pdf_damage;
    const open_case cases[] = {
        {"a sound input is written", false, false, pdf_damage::none, 1, {}, {"done"}, {"in.pdf", "out.pdf"}, 0, 0},
        {"a small damaged input is repaired and written",
         false,
         false,
         pdf_damage::object_offsets,
         1,
         {},
         {"done"},
         {"in.pdf", "out.pdf"},
         0,
         0},
        {"a cancel ends the repair of a large damaged input",
         false,
         true,
         pdf_damage::startxref,
         20000,
         {},
         {},
         {"in.pdf"},
         1,
         1},
        {"a cancel ends it among several inputs",
         true,
         true,
         pdf_damage::startxref,
         20000,
         {},
         {},
         {"in.pdf", "sound.pdf"},
         1,
         1},
    };
    for (const open_case& c : cases) {
        SCOPED_TRACE(c.name);
        vexa_test::temp_dir dir;
        write_file(dir / "in.pdf", vexa_test::lined_pdf(50, c.lines, c.damage));
        QStringList inputs{q(dir / "in.pdf")};
        if (c.several) {
            write_file(dir / "sound.pdf", vexa_test::lined_pdf(2, 1, pdf_damage::none));
            inputs.prepend(q(dir / "sound.pdf"));
        }
        cancelling_view view;
        view.cancel = c.cancel;
        toolkit::run_context context{{inputs.last()}, "mm", ""};
        toolkit::run_loop loop(view, context);
        view.loop = &loop;
        QString error;
        loop.run(
            [&](const toolkit::reporter&, const QString&, const QStringList& run_inputs) {
            const toolkit::write_result result = copy_inputs(inputs, dir.path(), run_inputs);
            error = result.error;
            return result;
            },
            [](int, const QString&) { return QStringLiteral("done"); });
        EXPECT_EQ(view.told, c.told);
        EXPECT_EQ(view.summaries, c.summaries);
        EXPECT_EQ(view.failed.size(), c.failed);
        EXPECT_EQ(view.stopped, c.stopped);
        EXPECT_EQ(files_in(dir.path()), c.files_after) << "no output and no temporary file after a cancel";
        if (c.cancel) {
            EXPECT_GE(view.responsive_calls, 1) << "the window answered while the input opened";
            EXPECT_TRUE(loop.cancelled());
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        }
    }
}

TEST(RunLoopOpen, ANameThatIsNotUtf8IsToldAsSuch)
{
    vexa_test::temp_dir dir;
    const QByteArray raw = QFile::encodeName(q(dir.path())) + "/caf\xe9.pdf";
    write_file(raw.toStdString(), vexa_test::lined_pdf(1, 1, vexa_test::pdf_damage::none));
    const QString bad = QFile::decodeName(raw);
    ASSERT_TRUE(bad.contains(QChar::ReplacementCharacter));
    const QString other = q(dir / "other.pdf");
    write_file(dir / "other.pdf", vexa_test::lined_pdf(1, 1, vexa_test::pdf_damage::none));
    const QString told = "The name of " + bad +
                         " is not valid UTF-8 text, so the file cannot be opened under it; rename the file.";
    const struct {
        const char* name;
        toolkit::run_rules rules;
        QStringList written, summaries;
        int stopped;
    } cases[] = {
        {"the entry ends the run", {}, {}, {}, 1},
        {"the run goes on when missing files fail", {.missing_files_fail = true}, {other}, {"1 other.pdf.out"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vexa_test::recording_view view;
        toolkit::run_context context{{bad, other}, "mm", ""};
        toolkit::run_loop loop(view, context);
        QStringList written;
        loop.run(
            [&](const toolkit::reporter&, const QString& input, const QStringList&) {
            written << input;
            toolkit::write_result r;
            r.ok = true;
            r.output = input + ".out";
            return r;
            },
            [](int files, const QString& name) { return QString::number(files) + " " + name; }, c.rules);
        EXPECT_EQ(view.told, QStringList{told});
        EXPECT_EQ(view.failed, QStringList{bad});
        EXPECT_EQ(written, c.written);
        EXPECT_EQ(view.summaries, c.summaries);
        EXPECT_EQ(view.stopped, c.stopped);
    }
}

// A writer at its last page (a one-page input) shows the bar's last value while it waits
// for the page, over and over: the window keeps answering meanwhile and the cancel is
// heard, as at every other value.
TEST(RunLoopOpen, AWriterShowingItsLastValueAgainKeepsTheWindowAnswering)
{
    vexa_test::temp_dir dir;
    write_file(dir / "in.pdf", vexa_test::classic_pdf({"<< /Type /Catalog /Pages 2 0 R >>",
                                                       "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                                       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>"}));
    cancelling_view view;
    view.cancel = true;
    toolkit::run_context context{{q(dir / "in.pdf")}, "mm", ""};
    toolkit::run_loop loop(view, context);
    view.loop = &loop;
    int waits = 0;
    loop.run(
        [&](const toolkit::reporter& report, const QString&, const QStringList&) {
        toolkit::write_result r;
        // At most ten seconds of waiting, as for a page that takes minutes.
        for (; waits < 1000 && !report.cancelled(); ++waits) {
            report.show_progress(1, 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        r.cancelled = report.cancelled();
        return r;
        },
        [](int, const QString&) { return QStringLiteral("done"); });
    EXPECT_GE(view.responsive_calls, 1);
    EXPECT_TRUE(loop.cancelled());
    EXPECT_LT(waits, 1000) << "the cancel was never heard";
}
