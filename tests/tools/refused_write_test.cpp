// A file-size limit on the program (ulimit -f, a hot folder's service limits) refuses the
// output's growth as a full disk does: the replayed step fails with the system's reason,
// and neither the output nor a temporary file of it is left beside the inputs. The
// program is the real run_script, as a child process started with the limit and with
// SIGXFSZ as a fresh process has it.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <sys/resource.h>

#include "common/test_support.h"
#include "run_script_home.h"
#include "engine/pdf_engine.h"

namespace {

namespace fs = std::filesystem;

constexpr rlim_t file_limit = 32 * 1024;

// `pages` A4 pages of many small squares at scattered places: content that compresses
// little, so that a tool's output of it is several times the limit.
void make_pages(const fs::path& file, int pages)
{
    engine::pdf_engine pdf;
    ASSERT_TRUE(pdf.create_document(file));
    std::uint32_t seed = 12345;
    const auto next = [&seed](int range) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<double>((seed >> 8) % static_cast<std::uint32_t>(range * 100)) / 100.0;
    };
    for (int p = 0; p < pages; ++p) {
        pdf.append_page();
        pdf.set_page_width(595.28);
        pdf.set_page_height(841.89);
        for (int i = 0; i < 1500; ++i)
            pdf.rectangle(next(580), next(820), next(9) + 1, next(9) + 1, engine::paint::fill);
    }
    ASSERT_TRUE(pdf.close_document());
}

void write_text(const fs::path& file, const std::string& text)
{
    QFile f(QString::fromStdString(file.string()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.data(), static_cast<qint64>(text.size()));
}

struct limited_case {
    const char* name;
    std::string step;
    void (*make_inputs)(const fs::path& folder); // into the job folder
    std::vector<std::string> inputs;            // the step's files, in the job folder
    std::string output;                          // what the step writes there
};

void PrintTo(const limited_case& c, std::ostream* out)
{
    *out << c.name;
}

const std::vector<limited_case>& cases()
{
    static const std::vector<limited_case> table = {
        {"rotate", "rotate\r\nrotate_flip~1,0|hor_ver~1,0|rot~0|sides~0,0,1,0,0,0|ex_pages~All|\r\n",
         [](const fs::path& folder) { make_pages(folder / "pages.pdf", 12); }, {"pages.pdf"}, "pages_rotated.pdf"},
        {"scale", "scale\r\ns_width~100|s_height~|\r\n",
         [](const fs::path& folder) { make_pages(folder / "pages.pdf", 12); }, {"pages.pdf"}, "pages_scaled.pdf"},
        {"variable_data",
         "variable_data\r\nvariable_box~Text\t6\t25\t*\t0\t70\t*\tNo. [$number]\tDejaVu Sans\t11\t0 0 0 1,None,.25,100,100,0\t*"
         "|num_start~1|digits~5|use_as_template~0|qty_per_file~|var_start~[|var_end~]|pref_unit~mm|\r\n",
         [](const fs::path& folder) { make_pages(folder / "pages.pdf", 12); }, {"pages.pdf"}, "pages_variable.pdf"},
    };
    return table;
}

// The file-size limit of this process, and so of the children it starts, while it lives;
// SIGXFSZ as a fresh process has it (ending the process), so that the child sees it so.
class file_size_limit {
public:
    explicit file_size_limit(rlim_t bytes)
    {
        ok_ = getrlimit(RLIMIT_FSIZE, &old_) == 0;
        struct rlimit small = old_;
        small.rlim_cur = bytes;
        ok_ = ok_ && setrlimit(RLIMIT_FSIZE, &small) == 0;
        old_handler_ = std::signal(SIGXFSZ, SIG_DFL);
    }
    ~file_size_limit()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, old_handler_);
    }
    file_size_limit(const file_size_limit&) = delete;
    file_size_limit& operator=(const file_size_limit&) = delete;
    bool ok() const { return ok_; }

private:
    struct rlimit old_ {};
    void (*old_handler_)(int) = SIG_DFL;
    bool ok_ = false;
};

using RefusedWrite = vexa_test::run_script_home<::testing::TestWithParam<limited_case>>;

TEST_P(RefusedWrite, AFileSizeLimitFailsTheStepWithItsReasonAndLeavesNothing)
{
    const limited_case& c = GetParam();
    const fs::path job = dir_.path() / "job";
    fs::create_directories(job);
    c.make_inputs(job);
    const fs::path script = dir_.path() / "step.sts";
    write_text(script, c.step);
    std::vector<std::string> argv{RUN_SCRIPT, script.string()};
    for (const std::string& input : c.inputs)
        argv.push_back((job / input).string());
    const std::vector<std::string> before = vexa_test::folder_entries(job);

    // Without the limit the step writes an output larger than the limit.
    const auto free_run = vexa_test::run_command(argv);
    ASSERT_EQ(free_run.exit_code, 0) << free_run.output;
    ASSERT_TRUE(fs::exists(job / c.output)) << free_run.output;
    ASSERT_GT(fs::file_size(job / c.output), 2 * file_limit);
    fs::remove(job / c.output);

    vexa_test::command_result limited;
    {
        file_size_limit limit(file_limit);
        ASSERT_TRUE(limit.ok());
        limited = vexa_test::run_command(argv);
    }
    EXPECT_EQ(limited.exit_code, 1) << limited.output;
    EXPECT_NE(limited.output.find("File too large"), std::string::npos) << limited.output;
    EXPECT_EQ(vexa_test::folder_entries(job), before) << limited.output;
}

INSTANTIATE_TEST_SUITE_P(Steps, RefusedWrite, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<limited_case>& info) { return std::string(info.param.name); });

} // namespace
