// A replayed page tool whose page list or counts choose nothing writes what the rest of
// its settings ask for: run_script prints the warning, names the output and exits with 0.
// Where the output would hold no page, the step is refused and nothing is written.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "common/test_support.h"
#include "engine/pdf_engine.h"
#include "rendered_pages.h"

namespace {

namespace fs = std::filesystem;

// One row is one run of run_script. The output field also chooses the branch of checks: an empty
// string expects a refusal, and output_pages is then not looked at.
struct nothing_chosen_case {
    const char* name;
    int input_pages;
    const char* step;   // the step's two lines
    const char* output; // the file written beside job.pdf; empty: none
    int output_pages;   // of the output
    std::string told;   // the whole line run_script prints: "warning: ..." or "message: ..."
};

// Asks qpdf for the count. A file qpdf cannot open gives -1, which matches no row, so the
// comparison fails instead of std::stoi throwing on empty text.
int page_count(const fs::path& file)
{
    const vexa_test::command_result shown = vexa_test::run_command({"qpdf", "--show-npages", file.string()});
    return shown.exit_code == 0 ? std::stoi(shown.output) : -1;
}

} // namespace

TEST(NothingChosenReplay, TheJobIsWrittenAndToldOrRefusedWhenNoPageWouldBeLeft)
{
    // Shared by two rows: one with every field empty, and one where vpage~3 has no count beside it
    // and so adds nothing either.
    const std::string blank_copy =
        "warning: There are no blank pages to add: job.pdf is written as it is. Enter how many to add and where.";
    // The page counts show which settings still act. In the first blank_page row ablanks~1 finds
    // no page 40, but fblanks~2 still adds its pages: 12 + 2 = 14. In the duplicate rows times~2
    // has no page to act on, so delete_others decides between all 12 pages and none.
    const nothing_chosen_case cases[] = {
        {"rotate a page past the end", 12, "rotate\r\nrotate_flip~1,0|rot~0|sides~0,0,0,1,0,0|ex_pages~99|\r\n",
         "job_rotated.pdf", 12,
         "warning: The page list \"99\" selects no page of job.pdf, which has 12 pages: no page is rotated."},
        {"rotate the even pages of one page", 1, "rotate\r\nrotate_flip~1,0|rot~0|sides~0,1,0,0,0,0|ex_pages~Even|\r\n",
         "job_rotated.pdf", 1,
         "warning: The page list \"Even\" selects no page of job.pdf, which has 1 page: no page is rotated."},
        {"blanks after a page past the end", 12,
         "blank_page\r\nfblanks~2|lblanks~|ablanks~1|pg_after~40|vblanks~|vpage~|mblanks~|\r\n", "job_blank.pdf", 14,
         "warning: The page list \"40\" selects no page of job.pdf, which has 12 pages: no blank page is added after "
         "a page."},
        {"blanks with every field empty", 12,
         "blank_page\r\nfblanks~|lblanks~|ablanks~|pg_after~|vblanks~|vpage~|mblanks~|\r\n", "job_blank.pdf", 12,
         blank_copy},
        {"blanks with a group size alone", 12,
         "blank_page\r\nfblanks~|lblanks~|ablanks~|pg_after~|vblanks~|vpage~3|mblanks~|\r\n", "job_blank.pdf", 12,
         blank_copy},
        {"duplicate a page past the end", 12, "duplicate\r\npg_no~20|delete_others~0|times~2|page_wise~0|\r\n",
         "job_duplicated.pdf", 12,
         "warning: The page list \"20\" selects no page of job.pdf, which has 12 pages: each page is written once."},
        // The others left out as well: a file of no page.
        {"duplicate a page past the end, the others left out", 12,
         "duplicate\r\npg_no~20|delete_others~1|times~2|page_wise~0|\r\n", "", 0,
         "message: The page list \"20\" selects no page of job.pdf, which has 12 pages."},
    };
    for (const nothing_chosen_case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each row: several rows write the same file name, and an earlier row's
        // output must not satisfy a later one.
        vexa_test::temp_dir tmp;
        const fs::path dir = tmp.path();
        // These are folders, so the listing of regular files in the refused case passes over them.
        fs::create_directories(dir / "data");
        fs::create_directories(dir / "home");
        const fs::path input = dir / "job.pdf";
        tools_test::write_square_pages(input.string(), c.input_pages);
        // Binary mode keeps the \r\n line ends as given. The unnamed stream is destroyed at the
        // end of the statement, which closes the file before run_script reads it.
        std::ofstream(dir / "s.sts", std::ios::binary) << c.step;
        const QByteArray data = qgetenv("XDG_DATA_HOME"), home = qgetenv("HOME");
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString((dir / "data").string()));
        qputenv("HOME", QByteArray::fromStdString((dir / "home").string()));
        const auto r = vexa_test::run_command({RUN_SCRIPT, (dir / "s.sts").string(), input.string()});
        qputenv("XDG_DATA_HOME", data);
        qputenv("HOME", home);
        // The added newline pins the end of the message, so a line that goes on with more text
        // does not match.
        EXPECT_NE(r.output.find(c.told + "\n"), std::string::npos) << r.output;
        if (*c.output == '\0') {
            EXPECT_EQ(r.exit_code, 1) << r.output;
            EXPECT_EQ(r.output.find("output: "), std::string::npos) << r.output;
            std::vector<std::string> files;
            for (const auto& entry : fs::directory_iterator(dir))
                if (entry.is_regular_file())
                    files.push_back(entry.path().filename().string());
            // Directory iteration has no specified order, so the names are sorted before the
            // comparison. Comparing the whole list also catches a file left under an unexpected
            // name.
            std::sort(files.begin(), files.end());
            EXPECT_EQ(files, (std::vector<std::string>{"job.pdf", "s.sts"}));
            continue;
        }
        EXPECT_EQ(r.exit_code, 0) << r.output;
        const fs::path output = dir / c.output;
        EXPECT_NE(r.output.find("output: " + output.string() + "\n"), std::string::npos) << r.output;
        EXPECT_EQ(page_count(output), c.output_pages);
        // qpdf exits with 0 only when it finds neither errors nor warnings.
        EXPECT_EQ(vexa_test::run_command({"qpdf", "--check", output.string()}).exit_code, 0);
        // The round brackets build output_pages zeros, such as twelve for the first row; braces
        // would make a list of two numbers.
        if (std::string(c.output) == "job_rotated.pdf")
            EXPECT_EQ(tools_test::page_turns(output), std::vector<int>(size_t(c.output_pages), 0)) << "no page is turned";
    }
}
