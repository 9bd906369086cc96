// The written file: a write the system refuses, and the steps on a written file (the read-back
// page count and the transparency groups of the forms placed on chosen pages).
#include "common/test_support.h"
#include "engine/pdf_engine.h"
#include "engine_fixtures.h"

#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <system_error>
#include <vector>

#include <sys/resource.h>

namespace {

namespace fs = std::filesystem;

// An output of the engine: one page per page of `input`, each placing that page as a form.
fs::path write_placed_pages(const fs::path& input, const fs::path& out)
{
    engine::pdf_engine pdf;
    EXPECT_GE(pdf.open_import_file(input), 0) << pdf.last_error();
    EXPECT_TRUE(pdf.create_document(out));
    for (int page = 1; page <= pdf.in_page_count(); ++page) {
        pdf.append_page();
        EXPECT_TRUE(pdf.place_template(pdf.import_page(page), 0, 0, 595.28, 841.89));
    }
    EXPECT_TRUE(pdf.close_document()) << pdf.last_error();
    return out;
}

// The file rewritten with its pages under one inner /Pages node.
void nest_page_tree(const fs::path& file)
{
    QPDF pdf;
    pdf.processFile(file.string().c_str());
    QPDFObjectHandle root = pdf.getRoot().getKey("/Pages");
    QPDFObjectHandle inner = pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Pages >>"));
    QPDFObjectHandle kids = root.getKey("/Kids");
    for (QPDFObjectHandle kid : kids.aitems())
        kid.replaceKey("/Parent", inner);
    inner.replaceKey("/Kids", kids);
    inner.replaceKey("/Count", root.getKey("/Count"));
    inner.replaceKey("/Parent", root);
    root.replaceKey("/Kids", QPDFObjectHandle::newArray({inner}));
    const std::string nested = file.string() + ".nested";
    {
        QPDFWriter w(pdf, nested.c_str());
        w.write();
    }
    fs::rename(nested, file);
}

// Replaces the first occurrence of `from` in the file.
void patch(const fs::path& file, const std::string& from, const std::string& to)
{
    std::string bytes = vexa_test::read_file(file);
    const auto at = bytes.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    bytes.replace(at, from.size(), to);
    std::ofstream(file, std::ios::binary) << bytes;
}

// What the engine writes goes to the system in large blocks, the last of them when the file
// is closed. A refusal is the write's failure wherever it comes: in the only block, at the
// close, or after the first blocks went out while the document was still being written.
TEST(EngineWrittenFile, AWriteTheSystemRefusesFailsWithItsReasonAndLeavesNothing)
{
    const struct {
        const char* name;
        rlim_t limit; // the largest file the process may write
    } cases[] = {
        {"refused in the first block, when the file is closed", 1024},
        {"refused after the first blocks went out", 600 * 1024},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vexa_test::temp_dir dir;
        engine::pdf_engine pdf;
        ASSERT_TRUE(pdf.create_document(dir / "out.pdf"));
        // Boxes at random places: content that compresses poorly, about 1.5 MB written.
        std::mt19937 random(7);
        std::uniform_real_distribution<double> at(0, 500);
        for (int page = 0; page < 150; ++page) {
            pdf.append_page();
            for (int box = 0; box < 600; ++box)
                pdf.rectangle(at(random), at(random), at(random) / 10, at(random) / 10, engine::paint::fill);
        }
        struct rlimit old {};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
        const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = old;
        small.rlim_cur = c.limit;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const bool written = pdf.close_document();
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, old_handler);
        EXPECT_FALSE(written);
        EXPECT_EQ(pdf.last_write_error(), std::errc::file_too_large) << pdf.last_error();
        EXPECT_TRUE(fs::is_empty(dir.path())) << "the output or its temporary file was left";
    }
}

// A write whose caller has cancelled it gives up before it puts anything in place: the old
// output stays as it was and nothing of the new one is left, whether the document is
// written at the end, as its pages finish, or grouped on the written file.
TEST(EngineWrittenFile, ACancelledWriteLeavesTheOldOutputAndNothingElse)
{
    const char* const paths[] = {"written at the end", "written as its pages finish", "grouped"};
    for (const std::string path : paths) {
        SCOPED_TRACE(path);
        vexa_test::temp_dir dir;
        const fs::path out = dir / "out.pdf";
        const auto in = engine_test::make_pdf(dir / "in.pdf", std::vector<engine_test::page_spec>(3));
        if (path == "grouped")
            write_placed_pages(in, out);
        else
            std::ofstream(out, std::ios::binary) << "the old output";
        const std::string old = vexa_test::read_file(out);
        std::atomic<bool> cancel{false};
        engine::pdf_engine pdf;
        pdf.set_write_cancel(&cancel);
        bool written = false;
        if (path == "grouped") {
            cancel = true;
            const std::vector<int> pages{1, 2};
            written = pdf.group_page_forms(out, pages);
        } else {
            ASSERT_GE(pdf.open_import_file(in), 0) << pdf.last_error();
            ASSERT_TRUE(pdf.create_document(out));
            if (path == "written as its pages finish")
                ASSERT_TRUE(pdf.write_pages_as_they_finish());
            for (int page = 1; page <= 3; ++page) {
                pdf.append_page();
                ASSERT_TRUE(pdf.place_template(pdf.import_page(page), 0, 0, 595.28, 841.89));
            }
            cancel = true;
            written = pdf.close_document();
        }
        EXPECT_FALSE(written);
        EXPECT_NE(pdf.last_error().find("the write was cancelled"), std::string::npos) << pdf.last_error();
        pdf.free_document();
        EXPECT_EQ(vexa_test::read_file(out), old);
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir.path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"in.pdf", "out.pdf"}));
    }
}

TEST(EngineWrittenFile, ReadBackCountsPagesOnlyOfACleanFile)
{
    const struct {
        const char* name;
        std::function<void(const fs::path&)> change;
        int pages;
    } cases[] = {
        {"as written (flat page tree)", {}, 3},
        {"nested page tree, walked", nest_page_tree, 3},
        {"cut short", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2); }, -1},
        // The cross-reference table is found only by reconstructing it: a warning.
        {"startxref points nowhere", [](const fs::path& f) { patch(f, "startxref\n", "startxref\n9"); }, -1},
        {"not a PDF", [](const fs::path& f) { std::ofstream(f, std::ios::binary) << "hello"; }, -1},
        {"missing", [](const fs::path& f) { fs::remove(f); }, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vexa_test::temp_dir dir;
        const auto in = engine_test::make_pdf(dir / "in.pdf", std::vector<engine_test::page_spec>(3));
        const auto out = write_placed_pages(in, dir / "out.pdf");
        if (c.change)
            c.change(out);
        engine::pdf_engine pdf;
        EXPECT_EQ(pdf.read_back_page_count(out), c.pages);
        EXPECT_EQ(pdf.last_error().empty(), c.pages >= 0) << pdf.last_error();
    }
}

// The /Group of each form placed on the pages of a file, "" for none.
std::vector<std::string> form_groups(const fs::path& file)
{
    QPDF pdf;
    pdf.processFile(file.string().c_str());
    std::vector<std::string> groups;
    for (auto& page : QPDFPageDocumentHelper(pdf).getAllPages())
        for (auto& [name, form] : page.getFormXObjects()) {
            QPDFObjectHandle group = form.getDict().getKey("/Group");
            groups.push_back(group.isNull() ? "" : group.unparseResolved());
        }
    return groups;
}

TEST(EngineWrittenFile, GroupsTheFormsOfTheChosenPagesOnly)
{
    vexa_test::temp_dir dir;
    auto in = engine_test::make_pdf(dir / "in.pdf", std::vector<engine_test::page_spec>(3));
    {
        // Page 3 is a transparency group of its own, with a colour space.
        QPDF pdf;
        pdf.processFile(in.string().c_str());
        QPDFPageDocumentHelper(pdf).getAllPages().at(2).getObjectHandle().replaceKey(
            "/Group", QPDFObjectHandle::parse("<< /S /Transparency /CS /DeviceCMYK >>"));
        in = dir / "grouped_in.pdf";
        const std::string name = in.string(); // QPDFWriter keeps the pointer
        QPDFWriter w(pdf, name.c_str());
        w.write();
    }
    const auto out = write_placed_pages(in, dir / "out.pdf");
    const std::vector<std::string> before = form_groups(out);
    ASSERT_EQ(before.size(), 3u);
    EXPECT_EQ(before[0], "");
    EXPECT_NE(before[2].find("/DeviceCMYK"), std::string::npos);

    engine::pdf_engine pdf;
    const std::vector<int> pages{0, 1, 3, 7}; // 0 and 7 are no pages: ignored
    ASSERT_TRUE(pdf.group_page_forms(out, pages)) << pdf.last_error();
    const std::vector<std::string> after = form_groups(out);
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0], "<< /S /Transparency /Type /Group >>");
    EXPECT_EQ(after[1], "");
    EXPECT_EQ(after[2], before[2]);
    EXPECT_TRUE(engine_test::qpdf_check(out).ok);
    EXPECT_FALSE(fs::exists(out.string() + ".group"));
}

TEST(EngineWrittenFile, AFileThatCannotBeGroupedIsLeftAsItWas)
{
    vexa_test::temp_dir dir;
    const auto in = engine_test::make_pdf(dir / "in.pdf", std::vector<engine_test::page_spec>(1));
    const auto out = write_placed_pages(in, dir / "out.pdf");
    std::ofstream(out, std::ios::binary) << "%PDF-1.6\nnothing more";
    const std::string broken = vexa_test::read_file(out);
    const std::vector<int> pages{1};

    engine::pdf_engine pdf;
    EXPECT_FALSE(pdf.group_page_forms(out, pages));
    EXPECT_FALSE(pdf.last_error().empty());
    EXPECT_EQ(vexa_test::read_file(out), broken);
    EXPECT_FALSE(fs::exists(out.string() + ".group"));

    EXPECT_FALSE(pdf.group_page_forms(dir / "missing.pdf", pages));
    EXPECT_FALSE(fs::exists(dir / "missing.pdf.group"));
}

} // namespace
