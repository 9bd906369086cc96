// The writer frame's read-back check: a written file is put in place only when it opens as
// a PDF with the pages it should have, whatever shape its page tree has.
#include "nup_writer_test_support.h"

#include "toolkit/writer_frame.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace {

namespace fs = std::filesystem;

// Three A5 pages, the page tree nested: [[page 1, page 2], page 3], or [[1, 2]] for two.
void write_nested_tree(const QString& file, int pages)
{
    // Only 2 and 3 suit this helper: the inner node always holds two pages, and any other number
    // would be written as a count that the tree does not have.
    QPDF pdf;
    pdf.emptyPDF();
    QPDFObjectHandle root_pages = pdf.getRoot().getKey("/Pages");
    const auto page = [&](QPDFObjectHandle parent) {
        // Pages are indirect objects because the tree links them by reference, from /Kids
        // downwards and from /Parent upwards.
        QPDFObjectHandle p = pdf.makeIndirectObject(
            QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 420 595] /Resources << >> >>"));
        p.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, "0 0 1 rg 10 10 50 50 re f"));
        p.replaceKey("/Parent", parent);
        return p;
    };
    QPDFObjectHandle inner = pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Pages /Count 2 >>"));
    inner.replaceKey("/Parent", root_pages);
    inner.replaceKey("/Kids", QPDFObjectHandle::newArray({page(inner), page(inner)}));
    std::vector<QPDFObjectHandle> kids{inner};
    if (pages == 3)
        kids.push_back(page(root_pages));
    root_pages.replaceKey("/Kids", QPDFObjectHandle::newArray(kids));
    // /Count is the number of pages below the node, not of its direct kids: with three pages the
    // root has two kids but counts 3.
    root_pages.replaceKey("/Count", QPDFObjectHandle::newInteger(pages));
    const std::string name = file.toStdString();
    QPDFWriter w(pdf, name.c_str());
    // Object streams pack the page dictionaries into compressed data, so a reader has to parse the
    // file to find its pages; a search of the raw bytes would miss them.
    w.setObjectStreamMode(qpdf_o_generate);
    w.write();
}

// The step given to finish() changes the written file before it is checked, which lets each case
// choose what the check will see.
TEST(writer_frame, puts_the_output_in_place_only_when_it_reads_back)
{
    using step = toolkit::writer_frame::written_step;
    const struct {
        const char* name;
        step after_write;
        bool ok;
    } cases[] =
        {
            {"as written (flat page tree)", {}, true},
            {"cut short",
             [](const QString& file, QString&) {
        const fs::path path = file.toStdString();
        // Half the file is gone, and with it the cross-reference data and trailer that a PDF keeps
        // at its end.
        fs::resize_file(path, fs::file_size(path) / 2);
        // The step itself reports success, so the refusal has to come from the read-back.
        return true;
             },
             false},
            {"rewritten with a nested page tree",
             [](const QString& file, QString&) {
        write_nested_tree(file, 3);
        return true;
             },
             true},
      {"nested page tree short of a page",
       [](const QString& file, QString&) {
        // This file opens as a sound PDF; two pages where finish() is told three is all that is
        // wrong with it.
        write_nested_tree(file, 2);
        return true;
       },
       false},
        };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh directory for each case keeps the file count below free of leftovers from the
        // case before.
        vexa_test::temp_dir dir;
        const fs::path in = nup_test::make_a5_input(dir / "in.pdf", 3);
        const QString input = QString::fromStdString(in.string());
        const QString output = QString::fromStdString((dir / "out.pdf").string());
        engine::pdf_engine pdf;
        toolkit::writer_frame frame(pdf, input, output);
        QString error;
        // open() returns the input's page count, and the loop below relies on there being three
        // pages to import.
        ASSERT_EQ(frame.open({}, error), 3) << error.toStdString();
        for (int i = 1; i <= 3; ++i) {
            pdf.append_page();
            pdf.place_template(pdf.import_page(i), 0, 0, 420, 595);
        }
        EXPECT_EQ(frame.finish(3, error, c.after_write), c.ok);
        EXPECT_EQ(fs::exists(dir / "out.pdf"), c.ok);
        if (!c.ok) {
            // The wording is checked too, so that a failure for some other reason does not pass as
            // a refusal by the read-back.
            EXPECT_TRUE(error.contains("does not read back")) << error.toStdString();
        }
        // Nothing but the input and the output stays behind.
        int files = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.path()))
            ++files;
        // Success leaves in.pdf and out.pdf, refusal in.pdf alone; a forgotten working file would
        // raise either number by one.
        EXPECT_EQ(files, c.ok ? 2 : 1);
    }
}

} // namespace
