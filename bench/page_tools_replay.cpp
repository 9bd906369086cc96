// The whole program replaying one page-tool step on 2000 A4 pages (the running-text pages of
// bench_engine_impose), beside the peer that does the same job (qpdf), in the same run:
// `run_script` (the real runner, the tool's window and writer, as a child process) and the
// peer run one after the other, five pairs. One benchmark per tool:
//
//   rotate       every page turned 90 degrees      qpdf --rotate=+90 in out
//   select       pages 1-1000 kept                 qpdf --empty --pages in 1-1000 -- out
//   reverse      the pages in reverse order        qpdf --empty --pages in z-1 -- out
//   duplicate    the document twice over           qpdf --empty --pages in 1-z in 1-z -- out
//   combine      a then b (2000 pages each)        qpdf --empty --pages a b -- out
//   interleave   a1 b1 a2 b2 ...                   qpdf --empty --collate --pages a b -- out
//   split        each page cut in two halves       qpdf page copy (the floor)
//   tile         each page in four A5 tiles        qpdf page copy
//   scale        each page to 100 mm wide          qpdf page copy
//   resize       5 mm margins round each page      qpdf page copy
//   add_text     a page number on each page        qpdf page copy
//   opa_marks    OPA circles on each page          qpdf page copy
//   tile_poster  each page in four A5 tiles        mutool poster -x 2 -y 2 in out
//
// "qpdf page copy" is `qpdf --empty --pages in 1-z -- out`: the least any tool that writes
// every page anew does. For those rows a third program runs in each iteration: qpdf reading
// our output and writing it again as our writer does (object streams generated, streams left
// as they are), the least it costs qpdf's writer to write the document the tool made
// (`rewrite_ms`, and `vs_rewrite`, the median of our run's ratio to it). Split writes two
// pages for each input page and tile four, so their document is two and four times the
// page copy's. Every --pages peer starts from --empty and runs with
// --remove-unreferenced-resources=no, qpdf's fastest way (as our tools, it keeps resources
// as they are instead of reading every page's content to drop unused ones; with the input
// as its primary file instead of --empty, qpdf 11 takes several times longer). Counters: the medians of our and the peer's wall times, the median of the
// pairs' ratios (`ratio`; the machine is shared, so only a ratio measured in one run counts)
// and the goal it is held to, the medians of the CPU times, the peak memory of each (maxrss)
// and the output sizes.
//
// VEXA_RUN_SCRIPT names another run_script to measure; VEXA_RUN_SCRIPT_BEFORE names a second
// one (an older build) that runs in the same iterations, each of its runs paired with the
// same peer run, for a before/after comparison at the same load (counters "before_...").
#include <benchmark/benchmark.h>

// Take the engine benchmark's input maker, not its benchmark or main().
#undef BENCHMARK_MAIN
#define BENCHMARK_MAIN() static_assert(true)
#include "engine_impose.cpp"
#undef BENCHMARK_MAIN

#include "replay_support.h"

#include <cstdlib>
#include <fstream>
#include <functional>

namespace {

using bench_support::child_run;
using bench_support::run_child;

struct tool_row {
    const char* name;
    const char* step;   // the recorded step
    bool two_inputs;    // a.pdf and b.pdf (combine), else pages.pdf
    const char* output; // the name of our output in the work folder
    // The peer's command for the inputs and its output.
    std::function<std::vector<std::string>(const std::string& a, const std::string& b, const std::string& out)> peer;
    double goal; // the most our median ratio may be
};

// qpdf writing our output again with our writer's settings.
std::vector<std::string> qpdf_rewrite(const std::string& ours, const std::string& out)
{
    return {"qpdf", "--object-streams=generate", "--decode-level=none", "--min-version=1.6", ours, out};
}

// qpdf's --pages reads every page's content to drop the resources it does not use unless
// told not to; our tools keep resources as they are, so the peer does too (its fast way).
const std::string keep_resources = "--remove-unreferenced-resources=no";

std::vector<std::string> qpdf_page_copy(const std::string& a, const std::string&, const std::string& out)
{
    return {"qpdf", "--empty", keep_resources, "--pages", a, "1-z", "--", out};
}

// Each A4 page onto four A5 sheets (2 x 2 tiles of 138 x 200 mm sharing 10 mm).
const char* const tile_step = "tile\r\nset_names~-1|sh_wd~148mm|sh_ht~210mm|prt_wd~138mm|prt_ht~200mm|overlap~10mm|"
                              "info_space~0mm|duplex~0|auto_rotate~1|\r\n";

const std::vector<tool_row>& rows()
{
    static const std::vector<tool_row> table = {
        {"rotate", "rotate\r\nrotate_flip~1,0|hor_ver~1,0|rot~0|sides~0,0,1,0,0,0|ex_pages~All|\r\n", false,
         "pages_rotated.pdf",
         [](const std::string& a, const std::string&, const std::string& out) -> std::vector<std::string> {
        return {"qpdf", "--rotate=+90", a, out};
         },
         1.5},
        {"select", "page\r\neven_odd~1,0,0,0,0,0,0,0,0|ex_pages~1-1000|back~0|last_page~0|inter_pages~1|\r\n", false,
         "pages_Selected.pdf",
         [](const std::string& a, const std::string&, const std::string& out) -> std::vector<std::string> {
        return {"qpdf", "--empty", keep_resources, "--pages", a, "1-1000", "--", out};
         },
         1.5},
        {"reverse", "page\r\neven_odd~0,0,0,1,0,0,0,0,0|ex_pages~|back~0|last_page~0|inter_pages~1|\r\n", false,
         "pages_Reverse.pdf",
         [](const std::string& a, const std::string&, const std::string& out) -> std::vector<std::string> {
        return {"qpdf", "--empty", keep_resources, "--pages", a, "z-1", "--", out};
         },
         1.5},
        {"duplicate", "duplicate\r\npg_no~|delete_others~0|times~2|page_wise~0|\r\n", false, "pages_duplicated.pdf",
         [](const std::string& a, const std::string&, const std::string& out) -> std::vector<std::string> {
        return {"qpdf", "--empty", keep_resources, "--pages", a, "1-z", a, "1-z", "--", out};
         },
         1.5},
        {"combine", "combine\r\nname_sort~0|odd_even~0|\r\n", true, "a_Combined.pdf",
         [](const std::string& a, const std::string& b, const std::string& out) -> std::vector<std::string> {
        return {"qpdf", "--empty", keep_resources, "--pages", a, b, "--", out};
         },
         1.5},
        {"interleave", "combine\r\nname_sort~0|odd_even~1|\r\n", true, "a_Combined.pdf",
         [](const std::string& a, const std::string& b, const std::string& out) -> std::vector<std::string> {
        return {"qpdf", "--empty", keep_resources, "--collate", "--pages", a, b, "--", out};
         },
         1.5},
        {"split", "split\r\nhor_ver~1,0|parts~1,1|\r\n", false, "pages_split.pdf", qpdf_page_copy, 2.0},
        {"tile", tile_step, false, "pages_tile.pdf", qpdf_page_copy, 2.0},
        {"scale", "scale\r\ns_width~100|s_height~|\r\n", false, "pages_scaled.pdf", qpdf_page_copy, 2.0},
        {"resize",
         "resize\r\nas_bleed_pdf~0|as_bleed_jpeg~0|common~0|set_size~0|crop_page~0|topm~5.00mm|leftm~5.00mm|"
         "rightm~5.00mm|bottomm~5.00mm|cut_mark_length~|fill_color_picker~2|fill_col~0 0 0 0|font_size~10|desc~|"
         "anchor~0,0,0,0,1,0,0,0,0|sides~0,0,1,0|pg_no~All\r\n",
         false, "pages_resized.pdf", qpdf_page_copy, 2.0},
        {"add_text", "add_text\r\nfield~1|p_x~20.00mm|p_y~15.00mm|\r\n", false, "pages_text.pdf", qpdf_page_copy, 2.0},
        {"opa_marks", "opa_marks\r\nx~|\r\n", false, "pages_opa.pdf", qpdf_page_copy, 2.0},
        // The tiling beside the peer that cuts pages into pieces as its own job: mutool's
        // poster, each page into 2 x 2 pieces (no overlap, frame or caption; ours draws them).
        {"tile_poster", tile_step, false, "pages_tile.pdf",
         [](const std::string& a, const std::string&, const std::string& out) -> std::vector<std::string> {
        return {"mutool", "poster", "-x", "2", "-y", "2", a, out};
         },
         0.8},
    };
    return table;
}

void BM_page_tool_replay_vs_qpdf(benchmark::State& state)
{
    const tool_row& row = rows().at(static_cast<std::size_t>(state.range(0)));
    state.SetLabel(row.name);
    const fs::path source = input_file(2000);
    const fs::path work = fs::temp_directory_path() / ("vexa-bench-page-tools-" + std::to_string(getpid()));
    fs::create_directories(work / "data");
    fs::create_directories(work / "home");
    std::vector<std::string> inputs;
    for (const char* name : row.two_inputs ? std::vector<const char*>{"a.pdf", "b.pdf"}
                                           : std::vector<const char*>{"pages.pdf"}) {
        fs::copy_file(source, work / name, fs::copy_options::overwrite_existing);
        inputs.push_back((work / name).string());
    }
    const fs::path script = work / "step.sts";
    std::ofstream(script, std::ios::binary) << row.step;
    const fs::path ours_out = work / row.output;
    const fs::path peer_out = work / "qpdf.pdf";
    std::vector<std::string> ours = {replay_support::run_script_program(), script.string()};
    ours.insert(ours.end(), inputs.begin(), inputs.end());
    const std::vector<std::string> peer = row.peer(inputs.front(), inputs.back(), peer_out.string());
    // The peer's counters are named by its program (qpdf_ms, mutool_ms ...).
    const std::string peer_name = peer.front();
    const bool page_copy_peer = peer == qpdf_page_copy(inputs.front(), inputs.back(), peer_out.string());
    const fs::path rewrite_out = work / "rewritten.pdf";
    const std::vector<std::string> rewrite = qpdf_rewrite(ours_out.string(), rewrite_out.string());

    const char* before_program = std::getenv("VEXA_RUN_SCRIPT_BEFORE");
    std::vector<std::string> before = ours;
    if (before_program != nullptr && *before_program != '\0')
        before.front() = before_program;
    else
        before.clear();

    replay_support::paired_runs pairs, before_pairs, rewrite_pairs;
    for (auto _ : state) {
        child_run b;
        if (!before.empty()) {
            fs::remove(ours_out);
            b = run_child(before, work);
            b.ok = b.ok && fs::exists(ours_out);
        }
        fs::remove(ours_out);
        const child_run v = run_child(ours, work);
        const child_run q = run_child(peer, work);
        if (!v.ok || !q.ok || !fs::exists(ours_out) || (!before.empty() && !b.ok)) {
            state.SkipWithError(!q.ok ? "the peer failed" : "the replay failed");
            fs::remove_all(work);
            return;
        }
        pairs.add(v, q);
        if (!before.empty())
            before_pairs.add(b, q);
        if (page_copy_peer) {
            const child_run r = run_child(rewrite, work);
            if (!r.ok) {
                state.SkipWithError("qpdf could not write our output again");
                fs::remove_all(work);
                return;
            }
            rewrite_pairs.add(v, r);
        }
    }
    if (!before.empty()) {
        state.counters["before_ms"] = replay_support::median(before_pairs.ours_ms);
        state.counters["before_ratio"] = replay_support::median(before_pairs.ratios);
        state.counters["before_cpu_ms"] = replay_support::median(before_pairs.ours_cpu_ms);
        state.counters["before_peak_MiB"] = static_cast<double>(before_pairs.ours_peak_kib) / 1024.0;
    }
    state.counters["vexa_ms"] = replay_support::median(pairs.ours_ms);
    state.counters[peer_name + "_ms"] = replay_support::median(pairs.peer_ms);
    state.counters["ratio"] = replay_support::median(pairs.ratios);
    state.counters["goal"] = row.goal;
    state.counters["vexa_cpu_ms"] = replay_support::median(pairs.ours_cpu_ms);
    state.counters[peer_name + "_cpu_ms"] = replay_support::median(pairs.peer_cpu_ms);
    state.counters["vexa_peak_MiB"] = static_cast<double>(pairs.ours_peak_kib) / 1024.0;
    state.counters[peer_name + "_peak_MiB"] = static_cast<double>(pairs.peer_peak_kib) / 1024.0;
    if (page_copy_peer) {
        state.counters["rewrite_ms"] = replay_support::median(rewrite_pairs.peer_ms);
        state.counters["vs_rewrite"] = replay_support::median(rewrite_pairs.ratios);
        state.counters["rewrite_peak_MiB"] = static_cast<double>(rewrite_pairs.peer_peak_kib) / 1024.0;
    }
    state.counters["vexa_out_KiB"] = static_cast<double>(fs::file_size(ours_out)) / 1024.0;
    state.counters[peer_name + "_out_KiB"] = static_cast<double>(fs::file_size(peer_out)) / 1024.0;
    fs::remove_all(work);
}

void register_rows(benchmark::internal::Benchmark* b)
{
    for (std::size_t k = 0; k < rows().size(); ++k)
        b->Arg(static_cast<std::int64_t>(k));
}

BENCHMARK(BM_page_tool_replay_vs_qpdf)
    ->Apply(register_rows)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(bench_support::smoke_or(5, 1));

} // namespace

int main(int argc, char** argv)
{
    // A row is picked by its argument: --benchmark_filter=BM_page_tool_replay_vs_qpdf/0 is
    // rotate, /1 select and so on.
    return replay_support::run_own_benchmarks(argc, argv, "BM_page_tool_replay");
}
