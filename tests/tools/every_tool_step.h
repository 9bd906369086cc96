#pragma once
// The step of every tool that writes pages, as a script holds it (the options that make
// each tool work through its whole writer: page copies, a file's own document, templates,
// the structure reader, Ghostscript), for tests that replay each over a hostile file.
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/test_support.h"
#include "rendered_pages.h"

namespace tools_test {

// The files a step runs on: job.pdf, or job.pdf and a one-page good.pdf in either order.
enum class inputs { job, good_then_job, job_then_good };

struct tool_case {
    const char* name;
    const char* step;
    const char* output; // the file the step writes beside its first input
    inputs files = inputs::job;
};

inline void PrintTo(const tool_case& c, std::ostream* out)
{
    *out << c.name;
}

inline const tool_case every_tool_step[] = {
    {"rotate", "rotate\r\nrotate_flip~1,0|hor_ver~1,0|rot~0|sides~0,0,1,0,0,0|ex_pages~All|\r\n", "job_rotated.pdf"},
    {"select", "page\r\neven_odd~1,0,0,0,0,0,0,0,0|ex_pages~2,1|back~0|last_page~0|inter_pages~1|\r\n",
     "job_Selected.pdf"},
    {"select_first", "page\r\neven_odd~1,0,0,0,0,0,0,0,0|ex_pages~1|back~0|last_page~0|inter_pages~1|\r\n",
     "job_Selected.pdf"},
    {"reverse", "page\r\neven_odd~0,0,0,1,0,0,0,0,0|ex_pages~|back~0|last_page~0|inter_pages~1|\r\n",
     "job_Reverse.pdf"},
    {"interleave_pages", "page\r\neven_odd~0,0,0,0,1,0,0,0,0|ex_pages~|back~0|last_page~0|inter_pages~2|\r\n",
     "job_Interleave.pdf"},
    {"duplicate", "duplicate\r\npg_no~|delete_others~0|times~2|page_wise~0|\r\n", "job_duplicated.pdf"},
    {"blanks", "blank_page\r\nfblanks~1|lblanks~|ablanks~|pg_after~|vblanks~|vpage~|mblanks~|\r\n", "job_blank.pdf"},
    {"opacity", "opacity\r\nx~|\r\n", "job_opacity.pdf"},
    {"combine", "combine\r\nname_sort~0|odd_even~0|\r\n", "good_Combined.pdf", inputs::good_then_job},
    {"combine_job_first", "combine\r\nname_sort~0|odd_even~0|\r\n", "job_Combined.pdf", inputs::job_then_good},
    {"combine_interleave", "combine\r\nname_sort~0|odd_even~1|\r\n", "good_Combined.pdf", inputs::good_then_job},
    {"combine_insert", "combine\r\nname_sort~0|odd_even~0|last_insert~1|after~1|\r\n", "good_Inserted.pdf",
     inputs::good_then_job},
    {"combine_replace", "combine\r\nname_sort~0|odd_even~0|last_replace~1|replace_page~1|\r\n", "good_Replaced.pdf",
     inputs::good_then_job},
    {"combine_place", "combine\r\nname_sort~0|odd_even~0|place~1|plx~10mm|ply~10mm|\r\n", "good_Placed.pdf",
     inputs::good_then_job},
    {"combine_hor", "combine\r\nname_sort~0|odd_even~0|join_hor~1|gx~5.00mm|\r\n", "good_Join_Hor.pdf",
     inputs::good_then_job},
    {"split", "split\r\nhor_ver~1,0|parts~1,1|\r\n", "job_split.pdf"},
    {"tile",
     "tile\r\nset_names~-1|sh_wd~148mm|sh_ht~210mm|prt_wd~138mm|prt_ht~200mm|overlap~10mm|info_space~0mm|duplex~0|"
     "auto_rotate~1|\r\n",
     "job_tile.pdf"},
    {"scale", "scale\r\ns_width~100|s_height~|\r\n", "job_scaled.pdf"},
    {"resize", "resize\r\nx~|\r\n", "job_resized.pdf"},
    {"add_text", "add_text\r\nfield~1|p_x~20.00mm|p_y~15.00mm|\r\n", "job_text.pdf"},
    {"shapes", "shapes\r\np_x1~20.30mm|p_y1~15.20mm|p_x2~80.90mm|p_y2~60.10mm|\r\n", "job_shapes.pdf"},
    {"ups", "ups\r\nauto~1|columns~2|rows~2|side_lay~1|\r\n", "job_ups.pdf"},
    {"single_copy", "single_copy\r\nsh_wd~460.00mm|sh_ht~330.00mm|prt_wd~450.00mm|prt_ht~320.00mm|bleed~2.70mm|\r\n",
     "job_single.pdf"},
    {"centre_pin", "centre_pin\r\nthick~0.13|bleed~3.30mm|\r\n", "job_imposed.pdf"},
    {"join", "join\r\ng_x~6.35mm|bleed~3.00mm|\r\n", "job_joined.pdf"},
    {"gang", "gang\r\nsh_wd~480.00mm|sh_ht~330.00mm|prt_wd~470.00mm|prt_ht~320.00mm|bleed~2.00mm|\r\n",
     "job_gang_ht.pdf"},
    {"labels", "labels\r\nsh_wd~470.00mm|sh_ht~420.00mm|xg~4.50mm|yg~3.70mm|bottom_margin~11.00mm|bleed~1.30mm|\r\n",
     "job_labels.pdf"},
    {"signature", "signature\r\nadd_blanks~1|bleed~3.00mm|\r\n", "job_signature.pdf"},
    {"ss_perfect", "ss_perfect\r\nx~|\r\n", "job_perfect.pdf"},
    {"opa_marks", "opa_marks\r\nx~|\r\n", "job_opa.pdf"},
    {"optimize", "optimize_pdf\r\nx~|\r\n", "job_Optimized.pdf"},
    {"optimize_grey",
     "optimize_pdf\r\nflatten~0|convert_gray~1|text_outline~0|low_res~0|image_res~|jpeg_quality~90|\r\n",
     "job_Optimized.pdf"},
};

// The run_script command that replays case `c`'s step (written to `dir`/step.sts) over
// `job`/job.pdf, with a one-page `job`/good.pdf made beside it when the case has two inputs.
inline std::vector<std::string> step_command(const tool_case& c, const std::filesystem::path& dir,
                                             const std::filesystem::path& job)
{
    const std::filesystem::path script = dir / "step.sts";
    std::ofstream(script, std::ios::binary) << c.step;
    std::vector<std::string> argv{RUN_SCRIPT, "--yes", script.string()};
    if (c.files != inputs::job)
        write_square_pages((job / "good.pdf").string(), 1);
    if (c.files == inputs::good_then_job)
        argv.push_back((job / "good.pdf").string());
    argv.push_back((job / "job.pdf").string());
    if (c.files == inputs::job_then_good)
        argv.push_back((job / "good.pdf").string());
    return argv;
}

// Case `c`'s step replayed in folder `dir`/`name` over job.pdf holding `pdf` (see
// step_command): the step ends well and names its output. The output's path.
inline std::filesystem::path replay_over(const tool_case& c, const std::filesystem::path& dir, const std::string& name,
                                         const std::string& pdf)
{
    const std::filesystem::path job = dir / name;
    std::filesystem::create_directories(job);
    std::ofstream(job / "job.pdf", std::ios::binary) << pdf;
    const auto run = vexa_test::run_command(step_command(c, dir, job));
    EXPECT_EQ(run.exit_code, 0) << name << ": " << run.output;
    const std::filesystem::path output = job / c.output;
    EXPECT_NE(run.output.find("output: " + output.string() + "\n"), std::string::npos) << name << ": " << run.output;
    return output;
}

} // namespace tools_test
