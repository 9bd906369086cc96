// The writer frame with several inputs and outputs: every output written and checked in
// its temporary file, all put in place together, none of them when anything fails.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <string>
#include <vector>

#include "common/test_support.h"
#include "toolkit/writer_frame.h"

namespace {

// Runs toolkit::writer_frame over small real PDFs in a temporary folder. The helpers make the
// inputs, read results back through the engine or through qpdf, and list leftover temporary files.
// One engine is shared by the test and the frame: the frame opens inputs and starts outputs, while
// the test imports pages into the current output. The calls go open_all, then begin_output,
// imports and end_output per output, then commit. The tests cover success, the closing of inputs
// before the last output, failure or abandonment, and refusals at opening.
class WriterFrameLists : public ::testing::Test {
protected:
    QString path(const QString& name) const { return QString::fromStdString((dir_ / name.toStdString()).string()); }

    // `pages` pages of `width` points wide, page p drawing a square p points further right.
    QString make(const QString& name, int pages, double width)
    {
        engine::pdf_engine pdf;
        EXPECT_TRUE(pdf.create_document(path(name).toStdString()));
        for (int p = 0; p < pages; ++p) {
            pdf.append_page();
            pdf.set_page_width(width);
            pdf.set_page_height(400);
            // The shift depends on p alone, so the pages of one file differ in content; files are
            // told apart by page width and count.
            pdf.rectangle(10 + p, 10, 50, 50, engine::paint::fill);
        }
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot
        // stand in a function that returns one.
        EXPECT_TRUE(pdf.close_document());
        return path(name);
    }

    // Page count and first page width of a written file; -1 when it does not open.
    static std::pair<int, double> read(const QString& file)
    {
        engine::pdf_engine pdf;
        if (pdf.open_import_file(file.toStdString()) < 0)
            return {-1, 0};
        // Pages count from 1. Only the first page is measured, so a join of 200 and 300 point
        // inputs reads as 200.
        const auto box = pdf.in_box(1, engine::box_kind::media);
        return {pdf.in_page_count(), box ? box->width() : 0};
    }

    // Each page's content as a reader decodes it.
    static std::vector<std::string> page_contents(const QString& file)
    {
        QPDF pdf;
        pdf.processFile(file.toStdString().c_str());
        std::vector<std::string> contents;
        for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
            std::string text;
            // A page may hold several content streams; their decoded bytes are joined with nothing
            // between them, and comparisons are byte for byte.
            for (QPDFObjectHandle& stream : page.getPageContents()) {
                const auto data = stream.getStreamData();
                text.append(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
            }
            contents.push_back(text);
        }
        return contents;
    }

    // The names begin with a dot, so on Unix they are listed only with QDir::Hidden.
    QStringList temporaries() const { return QDir(path("")).entryList({".*.tmp"}, QDir::Files | QDir::Hidden); }

    // Output 0: every page of both inputs; output 1: the second input's pages. `expected`
    // is the page count output 1 is checked against.
    bool write_both(engine::pdf_engine& pdf, toolkit::writer_frame& frame, int expected, QString& error)
    {
        if (!frame.open_all({}, error))
            return false;
        if (!frame.begin_output(0, error))
            return false;
        for (int k = 0; k < 2; ++k) {
            // import_file_pages takes pages from the engine's current import file, so the input
            // has to be selected first.
            pdf.reopen_import_file(frame.input_file(k));
            // The argument is the output page where the import starts: 1 for the first input, and
            // after three pages from it, 1 + 3 = 4 for the second.
            pdf.import_file_pages(1 + (k == 1 ? frame.input_pages(0) : 0));
        }
        if (!frame.end_output(0, frame.input_pages(0) + frame.input_pages(1), error))
            return false;
        if (!frame.begin_output(1, error))
            return false;
        pdf.reopen_import_file(frame.input_file(1));
        pdf.import_file_pages();
        // Two pages were imported here when b.pdf is the second input, so 2 passes and a caller
        // can force a failure with another count.
        if (!frame.end_output(1, expected, error))
            return false;
        // Reached only when both outputs have passed their checks; the earlier returns leave the
        // frame uncommitted.
        return frame.commit(error);
    }

    // GoogleTest builds a new fixture for each test, so file names can repeat between tests.
    vexa_test::temp_dir dir_;
};

} // namespace

TEST_F(WriterFrameLists, EveryOutputIsPutInPlaceTogether)
{
    const QString a = make("a.pdf", 3, 200), b = make("b.pdf", 2, 300);
    // One page 100 wide matches neither expected result, so a file left unreplaced would show in
    // the checks below.
    make("joined.pdf", 1, 100); // an older output, replaced
    engine::pdf_engine pdf;
    toolkit::writer_frame frame(pdf, {a, b}, {path("joined.pdf"), path("backs.pdf")});
    QString error;
    ASSERT_TRUE(write_both(pdf, frame, 2, error)) << error.toStdString();
    EXPECT_EQ(read(path("joined.pdf")), std::make_pair(5, 200.0));
    EXPECT_EQ(read(path("backs.pdf")), std::make_pair(2, 300.0));
    EXPECT_EQ(temporaries(), QStringList{});
    EXPECT_EQ(pdf.current_import_file(), -1) << "the inputs are closed";
    EXPECT_FALSE(pdf.has_document());
}

// The inputs are closed before the last output is written (the engine lets go of what it
// read of their pages then); the pages copied from them are whole in every output.
TEST_F(WriterFrameLists, TheLastOutputIsWrittenWithTheInputsClosedAndHoldsTheirPages)
{
    const QString a = make("a.pdf", 3, 200), b = make("b.pdf", 2, 300);
    engine::pdf_engine pdf;
    toolkit::writer_frame frame(pdf, {a, b}, {path("joined.pdf"), path("backs.pdf")});
    QString error;
    ASSERT_TRUE(frame.open_all({}, error)) << error.toStdString();
    ASSERT_TRUE(frame.begin_output(0, error));
    for (int k = 0; k < 2; ++k) {
        pdf.reopen_import_file(frame.input_file(k));
        pdf.import_file_pages(1 + (k == 1 ? frame.input_pages(0) : 0));
    }
    ASSERT_TRUE(frame.end_output(0, 5, error)) << error.toStdString();
    EXPECT_TRUE(pdf.reopen_import_file(frame.input_file(1))) << "the inputs stay open for the next output";
    ASSERT_TRUE(frame.begin_output(1, error));
    pdf.reopen_import_file(frame.input_file(1));
    pdf.import_file_pages();
    pdf.reopen_import_file(frame.input_file(0));
    // Page 2 of a.pdf follows the two pages of b.pdf, giving the 3 pages checked next; it is
    // in_a[1] in the zero-based comparison.
    pdf.import_file_page(2);
    ASSERT_TRUE(frame.end_output(1, 3, error)) << error.toStdString();
    EXPECT_EQ(pdf.current_import_file(), -1) << "closed before the last output was written";
    ASSERT_TRUE(frame.commit(error)) << error.toStdString();
    const std::vector<std::string> in_a = page_contents(a), in_b = page_contents(b);
    // Fatal, because the expected lists below index these vectors.
    ASSERT_EQ(in_a.size(), 3u);
    ASSERT_EQ(in_b.size(), 2u);
    EXPECT_EQ(page_contents(path("joined.pdf")),
              (std::vector<std::string>{in_a[0], in_a[1], in_a[2], in_b[0], in_b[1]}));
    EXPECT_EQ(page_contents(path("backs.pdf")), (std::vector<std::string>{in_b[0], in_b[1], in_a[1]}));
    // Equal contents could also be equally empty; the rectangle operator shows that the drawing is
    // there.
    for (const char* name : {"joined.pdf", "backs.pdf"})
        EXPECT_NE(page_contents(path(name)).front().find(" re"), std::string::npos) << name;
}

TEST_F(WriterFrameLists, AFailureOrAnAbandonedFrameLeavesNoneOfTheOutputs)
{
    const QString a = make("a.pdf", 3, 200), b = make("b.pdf", 2, 300);
    make("joined.pdf", 1, 100);
    // Both rounds share the files made above, so the second also relies on the first having left
    // joined.pdf alone.
    for (const bool check_fails : {true, false}) {
        SCOPED_TRACE(check_fails ? "the second output does not check" : "abandoned before commit");
        engine::pdf_engine pdf;
        QString error;
        {
            // The inner block destroys the frame before the checks below, while the engine
            // outlives it and can still be questioned.
            toolkit::writer_frame frame(pdf, {a, b}, {path("joined.pdf"), path("backs.pdf")});
            if (check_fails) {
                // Output 0 has already passed when output 1, with 2 pages against 7 expected,
                // fails; neither may appear.
                EXPECT_FALSE(write_both(pdf, frame, 7, error));
                EXPECT_EQ(error, "Unable to write backs.pdf: the written file does not read back as a PDF.");
            } else {
                ASSERT_TRUE(frame.open_all({}, error));
                ASSERT_TRUE(frame.begin_output(0, error));
                // No input is selected first: the count of 2 expected below means that open_all
                // leaves the last input, b.pdf, current.
                pdf.import_file_pages();
                ASSERT_TRUE(frame.end_output(0, 2, error)) << error.toStdString();
            }
        }
        EXPECT_EQ(read(path("joined.pdf")), std::make_pair(1, 100.0)) << "the older output is kept";
        EXPECT_FALSE(QFile::exists(path("backs.pdf")));
        EXPECT_EQ(temporaries(), QStringList{});
        EXPECT_EQ(pdf.current_import_file(), -1);
        EXPECT_FALSE(pdf.has_document());
    }
}

TEST_F(WriterFrameLists, OutputsThatMustNotBeWrittenAreRefusedBeforeAnything)
{
    const QString a = make("a.pdf", 1, 200), b = make("b.pdf", 1, 300);
    // The c.pdf case names a file that is not created here, so its refusal rests on the path and
    // not on a file being there.
    const struct {
        const char* name;
        QStringList inputs, outputs, run_inputs;
        QString error;
    } cases[] = {
        {"an output is an input",
         {a, b},
         {path("x.pdf"), b},
         {},
         "Unable to write b.pdf: it is the input file itself."},
        {"two outputs are one file",
         {a},
         {path("x.pdf"), path("x.pdf")},
         {},
         "Unable to write x.pdf: it is another output of this run."},
        {"an output is an input of the run",
         {a},
         {path("x.pdf"), path("c.pdf")},
         {path("c.pdf")},
         "Unable to write c.pdf: it is an input file of this run."},
        {"an input is missing",
         {a, path("gone.pdf")},
         {path("x.pdf")},
         {},
         "Unable to open gone.pdf: the file does not exist."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::pdf_engine pdf;
        // Construction reports nothing; the refusal comes from open_all, which also receives the
        // inputs of the whole run.
        toolkit::writer_frame frame(pdf, c.inputs, c.outputs);
        QString error;
        EXPECT_FALSE(frame.open_all(c.run_inputs, error));
        EXPECT_EQ(error, c.error);
        // In the last case a.pdf exists and is listed before the missing file, so this also covers
        // an input ahead of the bad one.
        EXPECT_EQ(pdf.current_import_file(), -1);
        // Where an output is at fault it is the second one, so this shows that the acceptable
        // first output was not written either.
        EXPECT_FALSE(QFile::exists(path("x.pdf")));
    }
}
