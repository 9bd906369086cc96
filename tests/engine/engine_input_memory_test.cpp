// What reading a large input holds: the engine's own tables of the input's pages and of the
// pages it places from it stay a few bytes a page, whatever qpdf holds of the file itself.
// Measured by what the tables hold and by the heap's bytes in use (the sanitizers' counter
// of the bytes asked for), never by time.
#include "common/test_support.h"
#include "engine/engine_state.h"
#include "engine/pdf_engine.h"

#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizers' allocator's own count of the bytes asked for and not freed (its header
// is not installed with the compiler).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The heap's bytes asked for and in use, -1 where this build has no counter of them (an
// allocator's own count includes its rounding, which is not what a table holds).
long long heap_in_use()
{
#if defined(__SANITIZE_ADDRESS__)
    return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
    return -1;
#endif
}

// `pages` pages, each with a content stream of its own that draws a box where its number
// puts it; the media box of page p (0-based) is `media(p)`, inherited from the page tree
// when `media` gives an empty string, and page p has the crop box `crop(p)` unless empty.
fs::path write_pages(const fs::path& file, int pages, const std::function<std::string(int)>& media,
                     const std::function<std::string(int)>& crop)
{
    QPDF pdf;
    pdf.emptyPDF();
    pdf.getRoot().getKey("/Pages").replaceKey("/MediaBox", QPDFObjectHandle::parse("[0 0 298 420]"));
    for (int p = 0; p < pages; ++p) {
        QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page >>");
        if (const std::string box = media(p); !box.empty())
            page.replaceKey("/MediaBox", QPDFObjectHandle::parse(box));
        if (const std::string box = crop(p); !box.empty())
            page.replaceKey("/CropBox", QPDFObjectHandle::parse(box));
        const std::string content = std::to_string(20 + p % 200) + " 20 20 20 re f";
        page.replaceKey("/Contents", pdf.makeIndirectObject(QPDFObjectHandle::newStream(&pdf, content)));
        // Pages added this way keep what they do not have to the tree's own keys.
        pdf.addPage(pdf.makeIndirectObject(page), false);
    }
    pdf.getRoot().getKey("/Pages").replaceKey("/MediaBox", QPDFObjectHandle::parse("[0 0 298 420]"));
    const std::string name = file.string();
    QPDFWriter w(pdf, name.c_str());
    w.setObjectStreamMode(qpdf_o_disable);
    w.write();
    return file;
}

std::string none(int)
{
    return {};
}

// The engine's own tables of an input's pages (its list of them, and what it reads of each:
// boxes, turn, unit) hold 60 bytes a page when the pages are of a few sizes, and no more
// than a page's own box besides when each page has a size of its own (the list was grown
// page by page, with room for up to as many again, and what was read took 96 bytes a page);
// the boxes read are the file's.
TEST(EngineInputMemory, WhatIsReadOfEachPageHoldsFewBytes)
{
    struct read_case {
        const char* name;
        std::function<std::string(int)> media, crop;
        double most_bytes_a_page;
    };
    const std::vector<read_case> cases = {
        {"one size, inherited", none, none, 64},
        {"one size, the pages' own, with a crop box", [](int) { return std::string("[0 0 300 400]"); },
         [](int) { return std::string("[10 10 290 390]"); }, 64},
        {"two sizes in turn", [](int p) { return std::string(p % 2 ? "[0 0 300 400]" : "[0 0 400 300]"); }, none, 64},
        {"a size of its own on each page",
         [](int p) { return "[0 0 300 " + std::to_string(400 + p) + "]"; }, none, 112},
    };
    constexpr int pages = 3000;
    for (const read_case& c : cases) {
        SCOPED_TRACE(c.name);
        vexa_test::temp_dir dir;
        const fs::path in = write_pages(dir / "in.pdf", pages, c.media, c.crop);
        engine::pdf_engine pdf;
        const engine::import_id id = pdf.open_import_file(in);
        ASSERT_GE(id, 0) << pdf.last_error();
        QPDF expected;
        expected.processFile(in.string().c_str());
        const auto expected_pages = QPDFPageDocumentHelper(expected).getAllPages();
        for (int p = 1; p <= pages; ++p) {
            const auto media = pdf.in_box(p, engine::box_kind::media);
            const auto crop = pdf.in_box(p, engine::box_kind::crop);
            ASSERT_TRUE(media);
            QPDFPageObjectHelper page = expected_pages[static_cast<std::size_t>(p - 1)];
            const auto values = page.getAttribute("/MediaBox", false).getArrayAsRectangle();
            EXPECT_EQ(media->right, values.urx) << "page " << p;
            EXPECT_EQ(media->top, values.ury) << "page " << p;
            EXPECT_EQ(crop.has_value(), !c.crop(p - 1).empty()) << "page " << p;
            EXPECT_EQ(pdf.in_rotation(p), 0);
            EXPECT_EQ(pdf.in_user_unit(p), 1);
        }
        const std::size_t held = pdf.state().import(id)->held_bytes();
        EXPECT_LE(static_cast<double>(held) / pages, c.most_bytes_a_page) << held << " bytes held";
    }
}

// The heap's bytes held a page while `take` takes pages 1025 to 2049 of a 2049-page input
// (each page a content stream of its own) into a document written as its pages finish;
// the output is checked once written: qpdf finds it sound, with a page a page taken. (A
// table that doubles its room as it grows holds four times the room it needs then.)
double held_a_page(const std::function<bool(engine::pdf_engine&, int)>& take)
{
    vexa_test::temp_dir dir;
    constexpr int warm = 1024, pages = 1025;
    const fs::path in = write_pages(dir / "in.pdf", warm + pages, none, none);
    engine::pdf_engine pdf;
    EXPECT_TRUE(pdf.create_document(dir / "out.pdf"));
    EXPECT_TRUE(pdf.write_pages_as_they_finish());
    EXPECT_GE(pdf.open_import_file(in), 0) << pdf.last_error();
    long long before = 0;
    for (int p = 1; p <= warm + pages; ++p) {
        if (p == warm + 1)
            before = heap_in_use();
        if (!take(pdf, p)) {
            ADD_FAILURE() << "page " << p << ": " << pdf.last_error();
            return -1;
        }
    }
    const long long held = heap_in_use() - before;
    EXPECT_TRUE(pdf.close_document()) << pdf.last_error();
    const auto check = vexa_test::run_command({"qpdf", "--check", (dir / "out.pdf").string()});
    EXPECT_EQ(check.exit_code, 0) << check.output;
    QPDF out;
    out.processFile((dir / "out.pdf").string().c_str());
    EXPECT_EQ(QPDFPageDocumentHelper(out).getAllPages().size(), static_cast<std::size_t>(warm + pages));
    return static_cast<double>(held) / pages;
}

// Pages taken one by one, as n-up places them (one to a sheet) and as a selection or
// combine copies them whole: what the engine keeps of each for the pages after it and the
// end of the file stays under a bound, what qpdf keeps of the objects it made or copied
// included. Placed: its template, the form made of it under what makes it, the form's place
// in the file, at most 1420 bytes a page (the templates were a table that doubled its
// room, and a form without a transparency group kept a null object for it: 1520). Copied
// whole: where it came from, for its links, outlines, labels and boxes, and its place in
// the file, at most 2500 bytes (each was kept with room for a placement's matrix and boxes:
// 2570). The input's pages were read when it was opened.
TEST(EngineInputMemory, APageTakenKeepsFewBytes)
{
    if (heap_in_use() < 0)
        GTEST_SKIP() << "this build has no counter of the heap's bytes in use";
    struct take_case {
        const char* name;
        std::function<bool(engine::pdf_engine&, int)> take;
        double most_bytes_a_page;
    };
    const std::vector<take_case> cases = {
        {"placed on a sheet of its own",
         [](engine::pdf_engine& pdf, int p) {
             const engine::template_id t = pdf.append_page() > 0 ? pdf.import_page(p) : -1;
             return t >= 0 && pdf.place_template(t, 10, 10, 149, 210) && pdf.end_page();
         },
         1420},
        {"copied whole", [](engine::pdf_engine& pdf, int p) { return pdf.import_file_page(p) > 0; }, 2500},
    };
    for (const take_case& c : cases) {
        SCOPED_TRACE(c.name);
        const double held = held_a_page(c.take);
        EXPECT_GE(held, 0);
        EXPECT_LE(held, c.most_bytes_a_page) << "bytes a page";
    }
}

} // namespace
