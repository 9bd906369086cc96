// What the engine lets go of (an output document, an input file) is freed on a thread of
// its own a moment later, at once when the engine goes, and not at all when the process
// is about to end. An input file open in the engine holds its file open, which is how
// these tests see whether it has been freed.
#include "common/test_support.h"
#include "engine/engine_state.h"
#include "engine/pdf_engine.h"
#include "engine_fixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

namespace {

namespace fs = std::filesystem;

// How many of this process's descriptors are open on `file`.
int opened(const fs::path& file)
{
    int n = 0;
    std::error_code ec;
    const fs::path target = fs::canonical(file, ec);
    for (const auto& entry : fs::directory_iterator("/proc/self/fd", ec)) {
        std::error_code link_ec;
        if (fs::read_symlink(entry.path(), link_ec) == target)
            ++n;
    }
    return n;
}

// Waits up to `limit` for the file to be closed; true when it is.
bool closed_within(const fs::path& file, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (opened(file) > 0) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

struct release_fixture {
    vexa_test::temp_dir dir;
    fs::path input = engine_test::make_pdf(dir / "in.pdf", std::vector<engine_test::page_spec>(3));
    fs::path output = dir / "out.pdf";

    // An engine that has written a copy of the input and let go of both documents.
    void write_and_let_go(engine::pdf_engine& pdf)
    {
        ASSERT_TRUE(pdf.create_document(output));
        ASSERT_GE(pdf.open_import_file(input), 0) << pdf.last_error();
        ASSERT_EQ(opened(input), 1);
        pdf.append_page();
        ASSERT_TRUE(pdf.place_template(pdf.import_page(2), 0, 0, 300, 400)) << pdf.last_error();
        ASSERT_TRUE(pdf.close_document()) << pdf.last_error();
        pdf.free_document();
        pdf.close_import_file();
    }
};

TEST(EngineRelease, WhatIsLetGoOfIsFreedAMomentLater)
{
    release_fixture f;
    engine::pdf_engine pdf;
    ASSERT_NO_FATAL_FAILURE(f.write_and_let_go(pdf));
    EXPECT_TRUE(closed_within(f.input, std::chrono::seconds(10)));
    EXPECT_EQ(engine_test::qpdf_check(f.output).ok, true);
}

TEST(EngineRelease, WhatIsLetGoOfIsFreedWhenTheEngineGoes)
{
    release_fixture f;
    {
        engine::pdf_engine pdf;
        ASSERT_NO_FATAL_FAILURE(f.write_and_let_go(pdf));
    }
    EXPECT_EQ(opened(f.input), 0);
}

TEST(EngineRelease, OutputsMadeOneAfterAnotherAreAllFreed)
{
    // Outputs one after another: the engine never holds more than two it let go of.
    release_fixture f;
    engine::pdf_engine pdf;
    ASSERT_GE(pdf.open_import_file(f.input), 0);
    for (int k = 0; k < 6; ++k) {
        ASSERT_TRUE(pdf.create_document(f.dir / ("out" + std::to_string(k) + ".pdf")));
        pdf.append_page();
        ASSERT_TRUE(pdf.place_template(pdf.import_page(1), 0, 0, 300, 400)) << pdf.last_error();
        ASSERT_TRUE(pdf.close_document()) << pdf.last_error();
        pdf.free_document();
    }
    pdf.close_import_file();
    // Each output holds the input's document; it is closed once every one is freed.
    EXPECT_TRUE(closed_within(f.input, std::chrono::seconds(10)));
    for (int k = 0; k < 6; ++k)
        EXPECT_TRUE(engine_test::qpdf_check(f.dir / ("out" + std::to_string(k) + ".pdf")).ok) << k;
}

// A document or an input of many pages is freed at once when it is let go of, beside the
// read-back of the file just written that takes as much again; a small one a moment later.
TEST(EngineRelease, ADocumentOrInputOfManyPagesIsFreedAtOnce)
{
    vexa_test::temp_dir dir;
    struct release_case {
        const char* name;
        int pages;
        bool at_once;
    };
    const release_case cases[] = {{"3 pages", 3, false}, {"9,999 pages", 9999, false}, {"10,000 pages", 10000, true}};
    for (const release_case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool as_they_finish : {false, true}) {
            engine::pdf_engine pdf;
            ASSERT_TRUE(pdf.create_document(dir / "out.pdf"));
            if (as_they_finish)
                ASSERT_TRUE(pdf.write_pages_as_they_finish());
            if (as_they_finish) {
                for (int p = 1; p <= c.pages; ++p)
                    ASSERT_EQ(pdf.append_page(), p) << pdf.last_error();
            } else {
                ASSERT_EQ(pdf.append_blank_pages(c.pages, {0, 0, 100, 100}), c.pages) << pdf.last_error();
            }
            pdf.end_page();
            EXPECT_EQ(engine::detail::freed_at_once(*pdf.state().doc), c.at_once) << as_they_finish;
        }
    }
    // An input: by its pages.
    std::vector<engine_test::page_spec> many(10000);
    const fs::path input = engine_test::make_pdf(dir / "many.pdf", many);
    engine::pdf_engine pdf;
    const engine::import_id id = pdf.open_import_file(input);
    ASSERT_GE(id, 0) << pdf.last_error();
    EXPECT_TRUE(engine::detail::freed_at_once(*pdf.state().import(id)));
    const fs::path few = engine_test::make_pdf(dir / "few.pdf", std::vector<engine_test::page_spec>(3));
    const engine::import_id small = pdf.open_import_file(few);
    ASSERT_GE(small, 0) << pdf.last_error();
    EXPECT_FALSE(engine::detail::freed_at_once(*pdf.state().import(small)));
}

TEST(EngineRelease, AtTheProcesssEndWhatIsLetGoOfIsLeftAsItIs)
{
    release_fixture f;
    {
        engine::pdf_engine pdf;
        ASSERT_NO_FATAL_FAILURE(f.write_and_let_go(pdf));
        pdf.leave_to_process_end();
    }
    // Not freed: the engine went without freeing what it had let go of, and the file it
    // wrote is whole.
    EXPECT_EQ(opened(f.input), 1);
    EXPECT_TRUE(engine_test::qpdf_check(f.output).ok);
    // What is let go of after that is freed as before.
    release_fixture g;
    {
        engine::pdf_engine pdf;
        pdf.leave_to_process_end();
        ASSERT_NO_FATAL_FAILURE(g.write_and_let_go(pdf));
    }
    EXPECT_EQ(opened(g.input), 0);
}

} // namespace
