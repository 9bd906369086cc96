// Every tool whose pages now go to the file as they are made writes an output that means
// what the document written at the end meant: the same pages, boxes, resources and document
// parts, identical renders on every plate with both renderers and Ghostscript's separations,
// `qpdf --check` clean, no new MuPDF warning, no larger. Each case writes the same input
// twice through the tool's writer, once with the engine's streaming switched off (the file
// as it was written until now) and once as the tool writes it.
#include "fidelity_support.h"
#include "output_equivalence.h"

#include "common/test_support.h"
#include "engine/engine_state.h"
#include "engine/pdf_engine.h"
#include "pagetools/tile/tile_settings.h"
#include "pagetools/tile/tile_writer.h"
#include "toolkit/script_record.h"
#include "toolkit/settings_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using fidelity_test::q;

struct streamed_case {
    std::string name;
    std::string input; // under tests/data/fidelity
    std::function<toolkit::write_result(engine::pdf_engine&, const QString& input)> write;
};

void PrintTo(const streamed_case& c, std::ostream* out)
{
    *out << c.name;
}

std::function<toolkit::write_result(engine::pdf_engine&, const QString&)>
tiled(std::initializer_list<std::pair<const char*, const char*>> texts)
{
    pagetools::tile_settings s;
    toolkit::script_record record;
    for (const auto& [key, text] : texts)
        record.add(key, QString(text));
    toolkit::settings_from_record(pagetools::tile_table(), record, s, QStringLiteral("mm"));
    return [s](engine::pdf_engine& pdf, const QString& input) { return pagetools::write_tiled(s, pdf, input); };
}

std::vector<streamed_case> cases()
{
    // A5 sheets, 10 mm shared, turned where that takes fewer; A4 sheets with a caption
    // strip; small sheets with each odd page backed by the next.
    const auto a5 = tiled({{"sh_wd", "148mm"}, {"sh_ht", "210mm"}, {"prt_wd", "138mm"}, {"prt_ht", "200mm"},
                           {"overlap", "10mm"}, {"info_space", "0mm"}, {"auto_rotate", "1"}});
    const auto a4 = tiled({{"sh_wd", "210mm"}, {"sh_ht", "297mm"}, {"prt_wd", "190mm"}, {"prt_ht", "277mm"},
                           {"overlap", "10mm"}, {"info_space", "10mm"}});
    const auto duplex = tiled({{"sh_wd", "100mm"}, {"sh_ht", "100mm"}, {"prt_wd", "90mm"}, {"prt_ht", "90mm"},
                               {"overlap", "5mm"}, {"info_space", "8mm"}, {"duplex", "1"}, {"auto_rotate", "0"}});
    std::vector<streamed_case> table;
    // Boxes inherited, sixty page sizes, a deep page tree, names with a "#" (escaped, and
    // bare as another writer left them), links, notes and destinations.
    for (const char* input : {"sizes_objstm", "deep_objstm", "hashes", "links_objstm"})
        table.push_back({std::string("tile_a5_") + input, input, a5});
    for (const char* input : {"inherit_objstm", "hashes_objstm"})
        table.push_back({std::string("tile_a4_") + input, input, a4});
    table.push_back({"tile_duplex_uniform8_objstm", "uniform8_objstm", duplex});
    return table;
}

class StreamedOutputs : public ::testing::TestWithParam<streamed_case> {};

TEST_P(StreamedOutputs, MeanWhatTheDocumentWrittenAtTheEndMeant)
{
    const streamed_case& c = GetParam();
    vexa_test::temp_dir dir;
    const fs::path input = dir / (c.input + ".pdf");
    fs::copy_file(vexa_test::test_data("fidelity") / (c.input + ".pdf"), input);

    fs::path written[2];
    for (int streamed = 0; streamed < 2; ++streamed) {
        engine::pdf_engine pdf;
        pdf.state().streaming_allowed = streamed == 1;
        const toolkit::write_result result = c.write(pdf, q(input));
        ASSERT_TRUE(result.ok) << result.error.toStdString();
        written[streamed] = dir / (streamed ? "streamed.pdf" : "at_the_end.pdf");
        fs::rename(result.output.toStdString(), written[streamed]);
    }
    EXPECT_NE(vexa_test::read_pdf_without_id(written[1]), vexa_test::read_pdf_without_id(written[0]))
        << "the tool writes its pages as it makes them";
    for (const std::string& fault : fidelity_test::meaning_differences(written[0], written[1], dir / "renders"))
        ADD_FAILURE() << fault;
}

INSTANTIATE_TEST_SUITE_P(Tools, StreamedOutputs, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<streamed_case>& info) { return info.param.name; });

} // namespace
