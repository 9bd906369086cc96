// Every tool whose pages go to the file as they are made (the page tools that make each
// page anew, the imposition tools, TILE, variable data, albums) writes an output that means
// what the document written at the end meant: the same pages, boxes, resources and
// document parts, identical renders on every plate with both renderers and Ghostscript's
// separations, `qpdf --check` clean, no new MuPDF warning, no larger. Each case writes the
// same input twice through the tool's writer, once with the engine's streaming switched
// off (the document written at the end) and once as the tool writes it. The replayed cases
// are the steps whose outputs tools/tool_outputs_test pins (tests/data/fidelity), each on
// the inputs it is pinned for, replayed by run_script; the TILE cases run its writer here,
// with a few more settings.
#include "fidelity_support.h"
#include "output_equivalence.h"

#include "../album/album_test_support.h"
#include "../tools/tool_steps.h"
#include "../variable_data/run_fixtures.h"
#include "common/test_support.h"
#include "engine/engine_state.h"
#include "engine/pdf_engine.h"
#include "pagetools/combine/combine_settings.h"
#include "pagetools/combine/combine_writer.h"
#include "pagetools/page/page_settings.h"
#include "pagetools/page/page_writer.h"
#include "pagetools/rotate/rotate_writer.h"
#include "pagetools/tile/tile_settings.h"
#include "pagetools/tile/tile_writer.h"
#include "toolkit/reporter.h"
#include "toolkit/script_record.h"
#include "toolkit/settings_table.h"
#include "variable_data/run_report.h"
#include "variable_data/variable_run.h"

#include <QByteArray>
#include <QStringList>
#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using fidelity_test::q;

// Writes the case's output from what it puts in `dir`; its path, or empty after a failure
// (told).
using case_writer = std::function<fs::path(engine::pdf_engine&, const fs::path& dir)>;

struct streamed_case {
    std::string name;
    case_writer write;
    // Written at the end all the same (a page order of an input with form fields, or one
    // that takes a page twice).
    bool at_the_end = false;
};

void PrintTo(const streamed_case& c, std::ostream* out)
{
    *out << c.name;
}

fs::path copied_input(const std::string& input, const fs::path& dir)
{
    const fs::path to = dir / (input + ".pdf");
    fs::copy_file(vexa_test::test_data("fidelity") / (input + ".pdf"), to);
    return to;
}

// The output a writer wrote, or empty after its failure (told).
fs::path written(const toolkit::write_result& result)
{
    if (!result.ok) {
        ADD_FAILURE() << result.error.toStdString();
        return {};
    }
    return result.output.toStdString();
}

// TILE on `input` with the settings of a step's record line.
case_writer tiled(const QString& record_line, const std::string& input)
{
    pagetools::tile_settings s;
    toolkit::settings_from_record(pagetools::tile_table(), toolkit::script_record::parse(record_line), s,
                                  QStringLiteral("mm"));
    return [s, input](engine::pdf_engine& pdf, const fs::path& dir) {
        return written(pagetools::write_tiled(s, pdf, q(copied_input(input, dir))));
    };
}

// The pinned step replayed by run_script (a child process, its data folder and Desktop
// in the case's folder) on copies of the inputs; with the engine's streaming off it writes
// every document at the end.
case_writer replayed(const vexa_test::pinned_output& pinned, const std::string& step)
{
    return [pinned, step](engine::pdf_engine& pdf, const fs::path& dir) -> fs::path {
        const fs::path job = dir / "job";
        fs::create_directories(job);
        const fs::path script = dir / "step.sts";
        std::ofstream(script, std::ios::binary) << step;
        std::vector<std::string> argv{RUN_SCRIPT, "--yes"};
        if (!pdf.state().streaming_allowed)
            argv.push_back("--at-the-end");
        argv.push_back(script.string());
        for (const std::string& input : pinned.inputs) {
            fs::copy_file(vexa_test::test_data("fidelity") / input, job / input);
            argv.push_back((job / input).string());
        }
        std::vector<std::pair<const char*, QByteArray>> saved;
        for (const auto& [var, folder] : {std::pair{"XDG_DATA_HOME", "data"}, std::pair{"HOME", "home"}}) {
            saved.emplace_back(var, qgetenv(var));
            qputenv(var, QByteArray::fromStdString((dir / folder).string()));
        }
        const vexa_test::command_result run = vexa_test::run_command(argv);
        for (const auto& [var, value] : saved)
            qputenv(var, value);
        if (run.exit_code != 0) {
            ADD_FAILURE() << run.output;
            return {};
        }
        return job / pinned.output;
    };
}

// The tools of the pinned steps that write each page as soon as it is made (the others
// copy the input's pages, work on the input's own document or wrote a larger file so:
// they write their document at the end).
const std::set<std::string> streaming_steps = {"duplicate", "duplicate2", "ss_perfect", "resize",      "resize_def",
                                                "scale",     "scale2",     "split",      "split2",      "shapes",
                                                "ups",       "ups2",       "ups_def",    "gang",        "single_copy",
                                                "signature", "centre_pin", "join",       "join2",       "labels",
                                                "combine",   "combine_blank", "select",    "reverse",     "page_e",
                                                "page_h",    "rotate",     "rotate_def", "interleave"};

// The page orders' pinned steps that write at the end all the same: a page list that
// takes a page twice (the second is a page of its own, made from the first).
const std::set<std::string> orders_taking_a_page_twice = {"select"};

// Whether the fixture has an interactive form.
bool has_form(const fs::path& file)
{
    QPDF pdf;
    const std::string name = file.string();
    pdf.processFile(name.c_str());
    return pdf.getRoot().hasKey("/AcroForm");
}

// The links fixture without its form (its widgets stay as annotations): links, outlines
// and named destinations, carried at the end to pages copied long before. With
// `as_objects`, the annotations a page holds in its /Annots are objects of their own.
fs::path links_without_form(const fs::path& dir, bool as_objects = false)
{
    QPDF pdf;
    const std::string from = (vexa_test::test_data("fidelity") / "links_objstm.pdf").string();
    pdf.processFile(from.c_str());
    pdf.getRoot().removeKey("/AcroForm");
    if (as_objects)
        for (QPDFObjectHandle page : pdf.getAllPages()) {
            QPDFObjectHandle annots = page.getKey("/Annots");
            if (!annots.isArray())
                continue;
            std::vector<QPDFObjectHandle> items = annots.getArrayAsVector();
            for (QPDFObjectHandle& a : items)
                if (a.isDictionary() && !a.isIndirect())
                    a = pdf.makeIndirectObject(a.shallowCopy());
            page.replaceKey("/Annots", QPDFObjectHandle::newArray(items));
        }
    const fs::path to = dir / (as_objects ? "links_as_objects.pdf" : "links_no_form.pdf");
    const std::string name = to.string();
    QPDFWriter w(pdf, name.c_str());
    w.setObjectStreamMode(qpdf_o_generate);
    w.write();
    return to;
}

// COMBINE of `inputs` (made in the case's folder), blanks filling each up to `multiple`
// pages when it is above 0.
case_writer combined(std::function<QStringList(const fs::path& dir)> inputs, int multiple)
{
    return [inputs, multiple](engine::pdf_engine& pdf, const fs::path& dir) {
        pagetools::combine_settings s;
        if (multiple > 0) {
            s.add_blank = true;
            s.multiples = multiple;
        }
        return written(pagetools::do_combine(s, pdf, inputs(dir)));
    };
}

// The page tool's `operation` with the page field `pages` on `input` (made in the case's
// folder).
case_writer page_order(pagetools::page_operation operation, const QString& pages,
                       std::function<fs::path(const fs::path& dir)> input)
{
    return [operation, pages, input](engine::pdf_engine& pdf, const fs::path& dir) {
        pagetools::page_settings s;
        s.even_odd = operation;
        s.ex_pages = pages;
        return written(pagetools::write_page_operation(s, pdf, q(input(dir))));
    };
}

// Rotate on `input`, the pages of `sides` turned by `by`.
case_writer rotated(pagetools::page_set sides, pagetools::turn by, const QString& pages,
                    std::function<fs::path(const fs::path& dir)> input)
{
    return [sides, by, pages, input](engine::pdf_engine& pdf, const fs::path& dir) {
        pagetools::rotate_settings s;
        s.sides = sides;
        s.rot = by;
        s.ex_pages = pages;
        return written(pagetools::write_rotated(s, pdf, q(input(dir))));
    };
}

// Flip on `input`, every page mirrored about `axis`.
case_writer flipped(pagetools::flip_axis axis, const std::string& input)
{
    pagetools::rotate_settings s;
    s.rotate_flip = pagetools::rotate_mode::flip;
    s.hor_ver = axis;
    return [s, input](engine::pdf_engine& pdf, const fs::path& dir) {
        return written(pagetools::write_pdf_flip(s, pdf, q(copied_input(input, dir))));
    };
}

// A variable-data run of the job `make` sets up in the folder.
case_writer variable(std::function<vd::run_job(const fs::path& dir)> make)
{
    return [make](engine::pdf_engine& pdf, const fs::path& dir) -> fs::path {
        const vd::run_job job = make(dir);
        vd::kept_report report;
        const vd::run_outcome outcome = vd::run_variable_data(job, pdf, report);
        if (vd_test::status_word(report) != "END" || outcome.outputs.size() != 1) {
            ADD_FAILURE() << report.message.toStdString();
            return {};
        }
        return outcome.outputs.front().toStdString();
    };
}

// An album of the photos of the album tests (a large one, CMYK, one stored turned, a PNG with
// transparency, a panorama over two pages) as `adjust` sets it up, with two photo workers;
// the engine's switch decides whether it may write its sheets as it draws them.
case_writer album_of(std::function<void(album::album_job&)> adjust)
{
    return [adjust](engine::pdf_engine& pdf, const fs::path& dir) -> fs::path {
        fs::create_directories(dir / "out");
        album::album_job job = album_test::acceptance_job(dir / "photos", dir / "out");
        adjust(job);
        const album_test::outcome done = album_test::run(job, {}, {}, 2, pdf.state().streaming_allowed);
        if (done.status != "END" || done.result.pdf_out.isEmpty()) {
            ADD_FAILURE() << done.message;
            return {};
        }
        return done.result.pdf_out.toStdString();
    };
}

std::vector<streamed_case> cases()
{
    std::vector<streamed_case> table;
    const std::map<std::string, std::string> pinned_steps = vexa_test::tool_steps();
    for (const vexa_test::pinned_output& pinned : vexa_test::pinned_outputs())
        if (streaming_steps.count(pinned.step_name)) {
            // The page orders copy an input's pages with form fields out of its document.
            const bool form = (pinned.step_name.starts_with("page") ||
                               pinned.step_name.starts_with("rotate") || pinned.step_name == "select" ||
                               pinned.step_name == "reverse") &&
                              std::ranges::any_of(pinned.inputs, [](const std::string& input) {
                                  return has_form(vexa_test::test_data("fidelity") / input);
                              });
            table.push_back({pinned.name, replayed(pinned, pinned_steps.at(pinned.step_name)),
                             form || orders_taking_a_page_twice.count(pinned.step_name) > 0});
        }
    // The page orders on the input's own document: links, outline items, named
    // destinations and page labels, to pages taken before and after and to pages left out.
    using pagetools::page_operation;
    const auto links = [](const fs::path& dir) { return links_without_form(dir); };
    const auto links_as_objects = [](const fs::path& dir) { return links_without_form(dir, true); };
    table.push_back({"select__links_no_form", page_order(page_operation::select, "1,3-5,8", links)});
    table.push_back({"select_every_page__links_no_form", page_order(page_operation::select, "1-8", links)});
    table.push_back({"select__links_as_objects", page_order(page_operation::select, "8,1,3-5", links_as_objects)});
    table.push_back({"delete__links_as_objects", page_order(page_operation::delete_pages, "2,6", links_as_objects)});
    table.push_back({"reverse__links_as_objects", page_order(page_operation::reverse, "", links_as_objects)});
    table.push_back({"odd__hashes", page_order(page_operation::odd, "", [](const fs::path& dir) {
                         return copied_input("hashes", dir);
                     })});
    table.push_back({"even__inherit_objstm", page_order(page_operation::even, "", [](const fs::path& dir) {
                         return copied_input("inherit_objstm", dir);
                     })});
    // Rotate: links and outline items on turned pages; the pages shown upright of sixty
    // sizes; a page list.
    table.push_back({"rotate__links_as_objects",
                     rotated(pagetools::page_set::all, pagetools::turn::by_90, "", links_as_objects)});
    table.push_back({"rotate_landscape__sizes_objstm",
                     rotated(pagetools::page_set::landscape, pagetools::turn::by_270, "", [](const fs::path& dir) {
                         return copied_input("sizes_objstm", dir);
                     })});
    table.push_back({"rotate_listed__inherit_objstm",
                     rotated(pagetools::page_set::select, pagetools::turn::by_180, "2,4-5", [](const fs::path& dir) {
                         return copied_input("inherit_objstm", dir);
                     })});
    // Links, outlines and destinations of both files, to pages copied before and after,
    // blank pages between.
    const auto links_and_hashes = [](const fs::path& dir) {
        return QStringList{q(links_without_form(dir)), q(copied_input("hashes", dir))};
    };
    const auto hashes_and_links = [](const fs::path& dir) {
        return QStringList{q(copied_input("hashes", dir)), q(links_without_form(dir))};
    };
    table.push_back({"combine__links_no_form+hashes", combined(links_and_hashes, 0)});
    const auto both_links = [](const fs::path& dir) {
        return QStringList{q(links_without_form(dir, true)), q(links_without_form(dir))};
    };
    table.push_back({"combine__links_as_objects+links_no_form", combined(both_links, 0)});
    // Files of as many pages interleaved: each page copied once.
    table.push_back({"interleave__links_as_objects+links_no_form",
                     [both_links](engine::pdf_engine& pdf, const fs::path& dir) {
                         return written(pagetools::do_int(pdf, both_links(dir)));
                     }});
    // Files of unequal page counts: the shorter one's pages, their links with them, copied
    // again, each a page of its own.
    table.push_back({"interleave__links_as_objects+hashes", [](engine::pdf_engine& pdf, const fs::path& dir) {
                         toolkit::reporter repeat;
                         repeat.ask_yes_no = [](const QString&) { return true; };
                         return written(pagetools::do_int(
                             pdf, {q(copied_input("hashes", dir)), q(links_without_form(dir, true))}, repeat));
                     }});
    table.push_back({"combine_blank__hashes+links_no_form", combined(hashes_and_links, 4)});
    // Two inputs with form fields of the same names: the second's are renamed as they join
    // the output's form, while the pages before are in the file already.
    table.push_back({"combine__links_objstm+links_objstm", combined(
                                                                [](const fs::path& dir) {
                                                                    fs::create_directories(dir / "second");
                                                                    return QStringList{
                                                                        q(copied_input("links_objstm", dir)),
                                                                        q(copied_input("links_objstm", dir / "second"))};
                                                                },
                                                                0)});
    // The second file after page 3 of the first; in place of its pages 2 to 4 (whose links
    // and outline items lose their page, and are removed), with the first's links objects
    // of their own, in its pages' /Annots, or widgets of its form.
    const std::pair<const char*, std::function<fs::path(const fs::path&)>> firsts[] = {
        {"links_as_objects", [](const fs::path& dir) { return links_without_form(dir, true); }},
        {"links_no_form", [](const fs::path& dir) { return links_without_form(dir); }},
        {"links_objstm", [](const fs::path& dir) { return copied_input("links_objstm", dir); }}};
    for (const auto& [mode, field] : {std::pair{"i", "3"}, std::pair{"r", "2-4"}})
        for (const auto& [first, make_first] : firsts)
            table.push_back({std::string(std::string(mode) == "i" ? "insert__" : "replace__") + first + "+hashes",
                             [mode, field, make_first](engine::pdf_engine& pdf, const fs::path& dir) {
                                 pagetools::combine_settings s;
                                 s.after = field;
                                 s.replace_page = field;
                                 const QStringList files{q(make_first(dir)), q(copied_input("hashes", dir))};
                                 return written(pagetools::do_insert_replace(mode, s, pdf, files));
                             }});
    // The replayed TILE steps of the pinned outputs, each on the inputs it is pinned for.
    std::map<std::string, QString> steps;
    const fs::path data = vexa_test::test_data("fidelity");
    for (const auto& row : vexa_test::table_rows(data / "tool_steps.txt"))
        if (row.size() == 2 && row[0].starts_with("tile"))
            steps[row[0]] = QString::fromStdString(row[1]).split(QStringLiteral("\\r\\n")).value(1);
    for (const auto& row : vexa_test::table_rows(data / "tool_outputs.txt")) {
        const std::size_t split = row[0].find("__");
        if (row.size() == 3 && split != std::string::npos && steps.count(row[0].substr(0, split)))
            table.push_back({row[0], tiled(steps[row[0].substr(0, split)], row[0].substr(split + 2))});
    }
    // Links, notes and destinations (carried at the end, to pages written long before);
    // small sheets, each odd page backed by the next, a caption strip.
    table.push_back({"tile__links_objstm",
                     tiled("sh_wd~148mm|sh_ht~210mm|prt_wd~138mm|prt_ht~200mm|overlap~10mm|info_space~0mm|"
                           "auto_rotate~1|",
                           "links_objstm")});
    table.push_back({"tile_duplex__uniform8_objstm",
                     tiled("sh_wd~100mm|sh_ht~100mm|prt_wd~90mm|prt_ht~90mm|overlap~5mm|info_space~8mm|duplex~1|"
                           "auto_rotate~0|",
                           "uniform8_objstm")});
    // Flip, which no pinned step runs: pages of sixty sizes, inherited boxes and turns,
    // links and destinations.
    for (const char* input : {"sizes_objstm", "inherit_objstm", "links_objstm"})
        table.push_back({std::string("flip__") + input, flipped(pagetools::flip_axis::horizontal, input)});
    table.push_back({"flip_vertical__uniform8_objstm", flipped(pagetools::flip_axis::vertical, "uniform8_objstm")});
    // The business cards of the walk-through: the template placed under six fields, 2 x 2
    // on A4 with cut marks.
    table.push_back({"variable_data__business_cards", variable([](const fs::path& dir) {
                         return vd_test::acceptance_job(vd_test::make_card_pdf(dir / "card.pdf", 250, 160),
                                                        q(dir / "people.txt"),
                                                        vd_test::people_records(dir / "people.txt"));
                     })});
    // 250 cards of a name each: more pages than an object stream holds.
    table.push_back({"variable_data__250_cards", variable([](const fs::path& dir) {
                         vd::run_job job = vd_test::single_card_job(dir);
                         QStringList names;
                         for (int i = 1; i <= 250; ++i)
                             names << QStringLiteral("Name %1").arg(i);
                         job.records = std::make_shared<vd::record_store>(QStringList{"Name"}, names);
                         job.data_file = q(dir / "list.txt");
                         job.m_pg_qty = QStringLiteral("250");
                         job.m_var = {vd_test::row({"Text", "10", "10", "", "0", "", "", "[Name]", "DejaVu Sans", "10",
                                                    "0 0 0 1,None,.25,100,100,0", ""})};
                         return job;
                     })});
    // The album of the acceptance scenario, horizontal and vertical.
    table.push_back({"album__acceptance", album_of([](album::album_job&) {})});
    table.push_back(
        {"album__vertical", album_of([](album::album_job& job) { job.m_hor_ver = QStringLiteral("Ver"); })});
    return table;
}

class StreamedOutputs : public ::testing::TestWithParam<streamed_case> {};

TEST_P(StreamedOutputs, MeanWhatTheDocumentWrittenAtTheEndMeant)
{
    const streamed_case& c = GetParam();
    vexa_test::temp_dir dir;
    fs::path written[2];
    for (int streamed = 0; streamed < 2; ++streamed) {
        const fs::path folder = dir / (streamed ? "streamed" : "at_the_end");
        fs::create_directories(folder);
        engine::pdf_engine pdf;
        pdf.state().streaming_allowed = streamed == 1;
        written[streamed] = c.write(pdf, folder);
        ASSERT_FALSE(written[streamed].empty());
    }
    if (c.at_the_end)
        EXPECT_EQ(vexa_test::read_pdf_without_id(written[1]), vexa_test::read_pdf_without_id(written[0]))
            << "the tool writes its document at the end";
    else
        EXPECT_NE(vexa_test::read_pdf_without_id(written[1]), vexa_test::read_pdf_without_id(written[0]))
            << "the tool writes its pages as it makes them";
    for (const std::string& fault : fidelity_test::meaning_differences(written[0], written[1], dir / "renders"))
        ADD_FAILURE() << fault;
}

INSTANTIATE_TEST_SUITE_P(Tools, StreamedOutputs, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<streamed_case>& info) {
                             return vexa_test::case_test_name(info.param.name);
                         });

} // namespace
