// An output written from its input's own document goes through the same checks as any:
// a written file that does not read back, or reads back with other than the pages it
// should have, is refused, and neither it nor a temporary file is left.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <filesystem>

#include "common/test_support.h"
#include "engine/pdf_engine.h"
#include "toolkit/write_result.h"

namespace {

namespace fs = std::filesystem;

QString q(const fs::path& path)
{
    return QString::fromStdString(path.string());
}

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

} // namespace

TEST(WriteInPlace, TheReadBackCheckRefusesABadOutputOfTheInputsOwnDocument)
{
    vexa_test::temp_dir dir;
    const fs::path input = make_input(dir / "in.pdf", 3);
    const struct {
        const char* name;
        int pages_claimed;
        bool cut_short; // the written file loses its second half
        bool ok;
    } cases[] = {
        {"a good output", 3, false, true},
        {"cut short after it was written", 3, true, false},
        {"other than the pages it should have", 4, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::pdf_engine pdf;
        bool adopted = false;
        const toolkit::write_result r = toolkit::write_output(
            pdf, q(input), "_out.pdf", {},
            [&](engine::pdf_engine& pdf, int n, toolkit::build_result& out) {
                adopted = pdf.adopt_import_file();
                out.pages = c.pages_claimed;
                return pdf.import_file_pages(1) == n;
            },
            [&](const QString& written, QString&) {
                if (c.cut_short)
                    fs::resize_file(written.toStdString(), fs::file_size(written.toStdString()) / 2);
                return true;
            });
        EXPECT_TRUE(adopted);
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(QFile::exists(r.output), c.ok);
        if (!c.ok)
            EXPECT_EQ(r.error, "Unable to write in_out.pdf: the written file does not read back as a PDF.");
        QStringList left = QDir(q(dir.path())).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        left.removeAll("in.pdf");
        left.removeAll("in_out.pdf");
        EXPECT_EQ(left, QStringList{}) << "no temporary file is left";
        EXPECT_FALSE(pdf.has_document());
        QFile::remove(r.output);
    }
}
