// The writer frame's guards: the most pages one output may have, what a failed write
// says, and temporary files a killed run left beside the output.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>

#include "common/test_support.h"
#include "engine/pdf_engine.h"
#include "toolkit/writer_frame.h"

namespace {

namespace fs = std::filesystem;

QString q(const fs::path& path)
{
    return QString::fromStdString(path.string());
}

// An input of `pages` A4 pages, each with a little content.
fs::path make_input(const fs::path& file, int pages)
{
    engine::pdf_engine pdf;
    pdf.create_document(file);
    for (int i = 0; i < pages; ++i) {
        pdf.append_page();
        pdf.rectangle(10, 10, 100, 100, engine::paint::fill);
    }
    EXPECT_TRUE(pdf.close_document()) << pdf.last_error();
    return file;
}

QStringList files_in(const fs::path& dir)
{
    return QDir(q(dir)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

TEST(WriterFrame, ThePageLimitIsOneCountForEveryOutput)
{
    EXPECT_EQ(toolkit::max_output_pages, 100000);
    EXPECT_TRUE(toolkit::page_limit_error(1).isEmpty());
    EXPECT_TRUE(toolkit::page_limit_error(100000).isEmpty());
    EXPECT_EQ(toolkit::page_limit_error(100001).toStdString(),
              "The output would have 100,001 pages; an output may have at most 100,000 pages.");
    EXPECT_EQ(toolkit::page_limit_error(300003).toStdString(),
              "The output would have 300,003 pages; an output may have at most 100,000 pages.");
}

TEST(WriterFrame, AnOutputOverThePageLimitIsNotWritten)
{
    vexa_test::temp_dir dir;
    make_input(dir / "in.pdf", 1);
    engine::pdf_engine pdf;
    toolkit::writer_frame frame(pdf, q(dir / "in.pdf"), q(dir / "out.pdf"));
    QString error;
    ASSERT_EQ(frame.open({}, error), 1) << error.toStdString();
    pdf.import_file_pages();
    EXPECT_FALSE(frame.finish(100001, error));
    EXPECT_EQ(error.toStdString(), "The output would have 100,001 pages; an output may have at most 100,000 pages.");
    EXPECT_EQ(files_in(dir.path()), QStringList{"in.pdf"}) << "nothing is written and nothing stays behind";
}

} // namespace
