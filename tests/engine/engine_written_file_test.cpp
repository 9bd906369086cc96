// The written file: a write the system refuses, and the steps on a written file (the read-back
// page count and the fading of the forms placed on chosen pages).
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
// written at the end, as its pages finish, or faded on the written file.
TEST(EngineWrittenFile, ACancelledWriteLeavesTheOldOutputAndNothingElse)
{
    const char* const paths[] = {"written at the end", "written as its pages finish", "faded"};
    for (const std::string path : paths) {
        SCOPED_TRACE(path);
        vexa_test::temp_dir dir;
        const fs::path out = dir / "out.pdf";
        const auto in = engine_test::make_pdf(dir / "in.pdf", std::vector<engine_test::page_spec>(3));
        if (path == "faded")
            write_placed_pages(in, out);
        else
            std::ofstream(out, std::ios::binary) << "the old output";
        const std::string old = vexa_test::read_file(out);
        std::atomic<bool> cancel{false};
        engine::pdf_engine pdf;
        pdf.set_write_cancel(&cancel);
        bool written = false;
        if (path == "faded") {
            cancel = true;
            const std::vector<int> pages{1, 2};
            written = pdf.fade_page_forms(out, pages, 0.5, 0.5);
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

// The data of a stream, decoded.
std::string data_of(QPDFObjectHandle stream)
{
    const auto data = stream.getStreamData(qpdf_dl_all);
    return std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
}

// The one form placed on a page.
QPDFObjectHandle placed_form(QPDFPageObjectHelper page)
{
    const auto forms = page.getFormXObjects();
    EXPECT_EQ(forms.size(), 1u);
    return forms.empty() ? QPDFObjectHandle::newNull() : forms.begin()->second;
}

double number(QPDFObjectHandle dict, const char* key)
{
    QPDFObjectHandle v = dict.getKey(key);
    return v.isNumber() ? v.getNumericValue() : -1;
}

// Three pages sharing one resource dictionary with a state of 50 % opacity and a form that
// draws with it, itself using that same dictionary; page 3 is a transparency group with a
// colour space of its own.
fs::path make_shared_state_pdf(const fs::path& dir)
{
    const auto plain = engine_test::make_pdf(dir / "plain.pdf", std::vector<engine_test::page_spec>(3));
    QPDF pdf;
    pdf.processFile(plain.string().c_str());
    QPDFObjectHandle shared =
        pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /ExtGState << /Half << /CA 0.5 /ca 0.5 >> >> >>"));
    shared.getKey("/ExtGState").replaceKey("/Half", pdf.makeIndirectObject(shared.getKey("/ExtGState").getKey("/Half")));
    QPDFObjectHandle inner = QPDFObjectHandle::newStream(&pdf, "/Half gs 0 0 10 10 re f");
    inner.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
    inner.getDict().replaceKey("/BBox", QPDFObjectHandle::parse("[0 0 10 10]"));
    inner.getDict().replaceKey("/Resources", shared);
    shared.replaceKey("/XObject", QPDFObjectHandle::newDictionary());
    shared.getKey("/XObject").replaceKey("/Inner", inner);
    auto pages = QPDFPageDocumentHelper(pdf).getAllPages();
    for (auto page : pages)
        page.getObjectHandle().replaceKey("/Resources", shared);
    pages.at(2).getObjectHandle().replaceKey("/Group",
                                             QPDFObjectHandle::parse("<< /S /Transparency /CS /DeviceCMYK >>"));
    const fs::path in = dir / "shared_in.pdf";
    const std::string name = in.string(); // QPDFWriter keeps the pointer
    QPDFWriter w(pdf, name.c_str());
    w.write();
    return in;
}

// A faded page's form sets the opacities and draws the page's content as a plain form; the
// page's transparency group moves to it. The states the content sets are multiplied by the
// fade on the faded pages only: the pages that do not fade, which share them, keep theirs.
TEST(EngineWrittenFile, FadesTheFormsOfTheChosenPagesOnly)
{
    vexa_test::temp_dir dir;
    const auto out = write_placed_pages(make_shared_state_pdf(dir.path()), dir / "out.pdf");
    engine::pdf_engine pdf;
    const std::vector<int> pages{0, 1, 3, 7, 1}; // 0 and 7 are no pages: ignored; 1 fades once
    ASSERT_TRUE(pdf.fade_page_forms(out, pages, 0.3, 0.6)) << pdf.last_error();
    EXPECT_TRUE(engine_test::qpdf_check(out).ok);

    QPDF q;
    q.processFile(out.string().c_str());
    const auto all = QPDFPageDocumentHelper(q).getAllPages();
    ASSERT_EQ(all.size(), 3u);
    QPDFObjectHandle faded_half[2];
    QPDFObjectHandle fades[2];
    const int faded_pages[] = {0, 2};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(faded_pages[i] + 1);
        QPDFObjectHandle form = placed_form(all[std::size_t(faded_pages[i])]);
        ASSERT_TRUE(form.isStream());
        EXPECT_EQ(data_of(form), "/Fd gs /Fp Do\n");
        fades[i] = form.getDict().getKey("/Resources").getKey("/ExtGState").getKey("/Fd");
        EXPECT_NEAR(number(fades[i], "/CA"), 0.3, 1e-6);
        EXPECT_NEAR(number(fades[i], "/ca"), 0.6, 1e-6);
        QPDFObjectHandle content = form.getDict().getKey("/Resources").getKey("/XObject").getKey("/Fp");
        ASSERT_TRUE(content.isStream());
        EXPECT_NE(data_of(content).find(" re"), std::string::npos) << "the page's own content";
        EXPECT_FALSE(content.getDict().hasKey("/Group"));
        QPDFObjectHandle resources = content.getDict().getKey("/Resources");
        faded_half[i] = resources.getKey("/ExtGState").getKey("/Half");
        EXPECT_NEAR(number(faded_half[i], "/CA"), 0.15, 1e-6);
        EXPECT_NEAR(number(faded_half[i], "/ca"), 0.3, 1e-6);
        // The form the content draws uses the faded resources too.
        QPDFObjectHandle inner = resources.getKey("/XObject").getKey("/Inner");
        ASSERT_TRUE(inner.isStream());
        EXPECT_TRUE(inner.getDict().getKey("/Resources").isSameObjectAs(resources));
    }
    EXPECT_FALSE(placed_form(all[0]).getDict().hasKey("/Group"));
    EXPECT_TRUE(placed_form(all[2]).getDict().getKey("/Group").getKey("/CS").isNameAndEquals("/DeviceCMYK"));
    EXPECT_TRUE(fades[0].isSameObjectAs(fades[1])) << "one state for the fade";
    EXPECT_TRUE(faded_half[0].isSameObjectAs(faded_half[1])) << "one faded copy of a shared state";

    QPDFObjectHandle kept = placed_form(all[1]);
    EXPECT_NE(data_of(kept), "/Fd gs /Fp Do\n") << "page 2 is as it was";
    QPDFObjectHandle kept_resources = kept.getDict().getKey("/Resources");
    QPDFObjectHandle half = kept_resources.getKey("/ExtGState").getKey("/Half");
    EXPECT_NEAR(number(half, "/CA"), 0.5, 1e-6);
    EXPECT_NEAR(number(half, "/ca"), 0.5, 1e-6);
    EXPECT_TRUE(kept_resources.getKey("/XObject").getKey("/Inner").getDict().getKey("/Resources").isSameObjectAs(
        kept_resources));

    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"out.pdf", "plain.pdf", "shared_in.pdf"}));
}

TEST(EngineWrittenFile, AFileThatCannotBeFadedIsLeftAsItWas)
{
    vexa_test::temp_dir dir;
    const auto in = engine_test::make_pdf(dir / "in.pdf", std::vector<engine_test::page_spec>(1));
    const auto out = write_placed_pages(in, dir / "out.pdf");
    std::ofstream(out, std::ios::binary) << "%PDF-1.6\nnothing more";
    const std::string broken = vexa_test::read_file(out);
    const std::vector<int> pages{1};

    engine::pdf_engine pdf;
    EXPECT_FALSE(pdf.fade_page_forms(out, pages, 0.5, 0.5));
    EXPECT_FALSE(pdf.last_error().empty());
    EXPECT_EQ(vexa_test::read_file(out), broken);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);

    EXPECT_FALSE(pdf.fade_page_forms(dir / "missing.pdf", pages, 0.5, 0.5));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

} // namespace
