// How each tool ends its step line: most write the last item's value and end the line
// there, some put a "|" after the last item as after every other. A replay reads both
// alike: the line as recorded and the same line with its closing "|" added or taken
// away set the same controls, so the window records the same line again.
#include <QFile>

#include "app/all_tools.h"
#include "script_fixture.h"
#include "common/record_values.h"
#include "toolkit/tool_registry.h"
#include "toolkit/tool_window.h"

namespace {

struct line_end_case {
    const char* word;
    bool closing_bar; // a "|" after the last item
};

void PrintTo(const line_end_case& c, std::ostream* out)
{
    *out << c.word;
}

const line_end_case line_end_cases[] = {
    {"ups", true},           {"page", true},         {"signature", true},     {"gang", true},
    {"single_copy", true},   {"combine", true},      {"optimize_pdf", true},  {"pdf_jpeg", true},
    {"split", false},        {"tile", false},        {"duplicate", false},    {"ss_perfect", false},
    {"centre_pin", false},   {"join", false},        {"blank_page", false},   {"resize", false},
    {"rotate", false},       {"scale", false},       {"opacity", false},      {"add_text", false},
    {"shapes", false},       {"opa_marks", false},   {"blank_pdf", false},    {"jpeg_pdf", false},
};

class StepLineEnd : public script_fixture, public ::testing::WithParamInterface<line_end_case> {
protected:
    void SetUp() override
    {
        script_fixture::SetUp();
        register_all_tools();
        core::pref_unit = "mm";
    }

    /// The step line the tool's window records, opened as a replay of `replayed` when
    /// that is given, else as the user opens it.
    QString recorded_line(const QString& word, const std::optional<QString>& replayed)
    {
        if (replayed) {
            const QString script = root() + "/replayed.txt";
            QFile f(script);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write((*replayed + "\r\n").toUtf8());
            f.close();
            core::fin = core::text_file_stream::open_read(script);
            core::script_mode = "r";
        }
        core::input_files.clear();
        toolkit::tool_window* w = toolkit::open_tool_window(word);
        core::script_mode.clear(); // the replay timer presses nothing: only the settings are read
        core::fin.reset();
        if (w == nullptr) {
            ADD_FAILURE() << "no tool window for " << word.toStdString();
            return {};
        }
        keep(w);
        const QString out = root() + "/recorded.txt";
        core::script_file_out = core::text_file_stream::open_write(out);
        w->write_script();
        EXPECT_TRUE(core::script_file_out->close());
        core::script_file_out.reset();
        w->close();
        flush();
        const QStringList lines = read_text(out).split("\r\n");
        EXPECT_EQ(lines.value(0), word);
        return lines.value(1);
    }
};

TEST_P(StepLineEnd, TheLineEndsAsTheToolWritesItAndReadsTheSameEitherWay)
{
    const line_end_case& c = GetParam();
    const QString line = recorded_line(c.word, std::nullopt);
    ASSERT_FALSE(line.isEmpty());
    EXPECT_EQ(line.endsWith('|'), c.closing_bar) << line.toStdString();
    EXPECT_FALSE(line.endsWith("||")) << line.toStdString();

    QString with_bar = line, without_bar = line;
    if (c.closing_bar)
        without_bar.chop(1);
    else
        with_bar += '|';
    // A replayed length shows its field's decimals: the values are what must come back.
    EXPECT_EQ(vexa_test::record_by_value(recorded_line(c.word, with_bar)), vexa_test::record_by_value(line))
        << "replayed with a closing \"|\"";
    EXPECT_EQ(vexa_test::record_by_value(recorded_line(c.word, without_bar)), vexa_test::record_by_value(line))
        << "replayed without a closing \"|\"";
}

INSTANTIATE_TEST_SUITE_P(EveryTool, StepLineEnd, ::testing::ValuesIn(line_end_cases),
                         [](const auto& info) { return std::string(info.param.word); });

} // namespace
