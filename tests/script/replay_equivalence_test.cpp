// Every tool's step replays to the window's own run whatever the preferred unit: a
// step is recorded from its window with lengths typed in millimetres, then the script
// runner replays it under "mm", "in" and "pt", and each output has the page boxes and
// the placements (every drawing call with its matrix, as `mutool trace` gives them) of
// the window's run, within 0.01 pt.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>

#include "app/all_tools.h"
#include "common/test_support.h"
#include "common/window_test.h"
#include "core/file_types.h"
#include "core/length_fields.h"
#include "core/program_state.h"
#include "engine/pdf_engine.h"
#include "script/runner.h"
#include "start/start_files.h"
#include "toolkit/tool_registry.h"
#include "toolkit/tool_window.h"
#include "ui/controls.h"

namespace {

// ---- what a tool's window is given ---------------------------------------------------------

/// Sets the window up as the user would; `inputs` are the files the run will take.
using window_set_up = std::function<void(toolkit::tool_window& w, const QStringList& inputs)>;

/// Types a length (or any text) into a field as the user does: the text, then the
/// field loses the focus (a length field shows two decimals).
void type(toolkit::tool_window& w, const char* field, const QString& text)
{
    ui::text_field* f = w.text_field(field);
    f->set_text(text);
    if (core::measure* m = core::measure::of(f))
        m->Event_LostFocus();
}

void tick(toolkit::tool_window& w, const char* box, bool on = true)
{
    w.check_box(box)->set_value(on);
}

void pick(toolkit::tool_window& w, const char* menu, int row)
{
    w.popup(menu)->set_list_index(row);
}

struct tool_case {
    const char* word;
    window_set_up set_up;
    int pages = 4; // A4 pages of each input
    int files = 1; // inputs of the run
    bool saves = false; // the run asks where to save its one output
    const char* beside = nullptr; // the output is written beside each input with this
                                  // suffix, and the inputs stay the step's files (the
                                  // script run names the outputs)
};

void PrintTo(const tool_case& c, std::ostream* out)
{
    *out << c.word;
}

// Four A4 pages (or `pages`), each with a coloured panel and a corner square.
void make_input(const QString& file, int pages)
{
    engine::pdf_engine pdf;
    pdf.create_document(file.toStdString());
    for (int p = 0; p < pages; ++p) {
        pdf.append_page();
        pdf.set_page_width(595.28);
        pdf.set_page_height(841.89);
        pdf.set_fill_color({0.2 * (p % 5), 0.5, 1.0 - 0.2 * (p % 5)});
        pdf.rectangle(40, 60, 500, 700, engine::paint::fill);
        pdf.set_fill_color({0.0, 0.0, 0.0});
        pdf.rectangle(10 + 20 * p, 10, 30, 30, engine::paint::fill);
    }
    pdf.close_document();
}

// ---- what an output is ------------------------------------------------------------------------

/// A text with its numbers taken out: the words between them, and the numbers.
struct numbers_in {
    QStringList words;
    std::vector<double> numbers;
};

numbers_in split_numbers(QString text)
{
    // Subset font names carry a tag that may differ between two writes.
    text.replace(QRegularExpression("\\b[A-Z]{6}\\+"), QString());
    static const QRegularExpression number("-?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?");
    numbers_in out;
    qsizetype at = 0;
    for (auto it = number.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out.words << text.mid(at, m.capturedStart() - at);
        out.numbers.push_back(m.captured().toDouble());
        at = m.capturedEnd();
    }
    out.words << text.mid(at);
    return out;
}

/// The page boxes and every drawing call of a PDF, as MuPDF sees them.
QString placements(const QString& pdf)
{
    const auto boxes = vexa_test::run_command({"mutool", "pages", pdf.toStdString()});
    const auto trace = vexa_test::run_command({"mutool", "trace", pdf.toStdString()});
    if (boxes.exit_code != 0 || trace.exit_code != 0)
        return {};
    QString text = QString::fromStdString(boxes.output + trace.output);
    // The file's own name is no placement.
    text.replace(QFileInfo(pdf).absolutePath(), "FOLDER");
    return text;
}

/// Empty when the two outputs place the same within 0.01 pt; else where they differ.
std::string differences(const QString& want_pdf, const QString& got_pdf)
{
    const QString want_text = placements(want_pdf), got_text = placements(got_pdf);
    if (want_text.isEmpty() || got_text.isEmpty())
        return "cannot be read: " + (want_text.isEmpty() ? want_pdf : got_pdf).toStdString();
    const numbers_in want = split_numbers(want_text), got = split_numbers(got_text);
    if (want.words != got.words || want.numbers.size() != got.numbers.size()) {
        for (qsizetype i = 0; i < std::min(want.words.size(), got.words.size()); ++i)
            if (want.words[i] != got.words[i])
                return "the drawing differs at \"" + want.words[i].left(200).toStdString() + "\" / \"" +
                       got.words[i].left(200).toStdString() + "\"";
        return "the drawing differs in length";
    }
    for (std::size_t i = 0; i < want.numbers.size(); ++i)
        if (std::abs(want.numbers[i] - got.numbers[i]) > 0.01)
            return "a number differs after \"" + want.words[qsizetype(i)].right(120).toStdString() +
                   "\": " + std::to_string(want.numbers[i]) + " by hand, " + std::to_string(got.numbers[i]) +
                   " replayed";
    return {};
}

// ---- the tools -------------------------------------------------------------------------------------

const std::vector<tool_case>& tool_cases()
{
    static const std::vector<tool_case> cases = {
        {"ups",
         [](toolkit::tool_window& w, const QStringList&) {
        type(w, "sh_wd", "460");
        type(w, "sh_ht", "320");
        type(w, "prt_wd", "450");
        type(w, "prt_ht", "310");
        type(w, "rows", "1");
        type(w, "columns", "2");
        type(w, "bleed", "3");
        type(w, "xg", "7.3");
        type(w, "yg", "0");
        tick(w, "r_mark");
        type(w, "r_offset", "4.1");
         }},
        {"gang",
         [](toolkit::tool_window& w, const QStringList&) {
        type(w, "sh_wd", "480");
        type(w, "sh_ht", "330");
        type(w, "prt_wd", "470");
        type(w, "prt_ht", "320");
        type(w, "xg", "5.5");
        type(w, "yg", "2.5");
        type(w, "bleed", "2");
         }},
        {"single_copy",
         [](toolkit::tool_window& w, const QStringList&) {
        type(w, "sh_wd", "460");
        type(w, "sh_ht", "330");
        type(w, "prt_wd", "450");
        type(w, "prt_ht", "320");
        type(w, "bleed", "2.7");
         }},
        {"signature",
         [](toolkit::tool_window& w, const QStringList&) {
        type(w, "sh_wd", "640");
        type(w, "sh_ht", "460");
        type(w, "prt_wd", "630");
        type(w, "prt_ht", "450");
        type(w, "bleed", "3");
        type(w, "h_gap", "6.3");
        type(w, "v_gap", "4.1");
         },
         8},
        {"centre_pin",
         [](toolkit::tool_window& w, const QStringList&) {
        type(w, "thick", "0.13");
        type(w, "bleed", "3.3");
         },
         8},
        {"tile",
         [](toolkit::tool_window& w, const QStringList&) {
        type(w, "sh_wd", "210");
        type(w, "sh_ht", "148");
        type(w, "prt_wd", "200");
        type(w, "prt_ht", "138");
        type(w, "overlap", "7.7");
         }},
        {"combine",
         [](toolkit::tool_window& w, const QStringList& inputs) {
        w.list_box("file_list")->on_drop_object(inputs);
        tick(w, "join_hor");
        type(w, "gx", "5");
         },
         4, 2},
        {"resize",
         [](toolkit::tool_window& w, const QStringList&) {
        type(w, "topm", "10");
        type(w, "leftm", "10");
        type(w, "rightm", "10");
        type(w, "bottomm", "10");
         }},
        {"join",
         [](toolkit::tool_window& w, const QStringList&) {
        type(w, "g_x", "6.35");
        type(w, "bleed", "3");
         }},
        {"scale",
         [](toolkit::tool_window& w, const QStringList&) {
        tick(w, "values");
        type(w, "s_width", "203.3");
        type(w, "s_height", "281.7");
         }},
        {"shapes",
         [](toolkit::tool_window& w, const QStringList&) {
        type(w, "p_x1", "20.3");
        type(w, "p_y1", "15.2");
        type(w, "p_x2", "80.9");
        type(w, "p_y2", "60.1");
         }},
        {"split",
         [](toolkit::tool_window& w, const QStringList&) {
        type(w, "olap", "4.4");
        type(w, "margin", "6.1");
         }},
        {"add_text",
         [](toolkit::tool_window& w, const QStringList&) {
        type(w, "p_x", "20");
        type(w, "p_y", "15");
        pick(w, "font_type", 1);
         }},
        {"blank_pdf",
         [](toolkit::tool_window& w, const QStringList&) {
        type(w, "page_width", "210.3");
        type(w, "page_height", "297");
         },
         4, 1, true},
        {"rotate", {}},
        {"duplicate", {}},
        {"blank_page", [](toolkit::tool_window& w, const QStringList&) { type(w, "fblanks", "2"); }},
        {"opacity", {}},
        {"page", [](toolkit::tool_window& w, const QStringList&) { type(w, "ex_pages", "1,3-4"); }},
        {"ss_perfect", {}},
        {"opa_marks", {}, 4, 1, false, "_opa.pdf"},
        {"optimize_pdf", [](toolkit::tool_window& w, const QStringList&) { tick(w, "convert_gray"); }},
    };
    return cases;
}

/// The step words no window records this way here, and why.
const QMap<QString, QString>& not_recorded_here()
{
    static const QMap<QString, QString> words = {
        {"jpeg_pdf", "the album step takes photos, not PDF pages, and its window's run asks for the album's name"},
        {"variable_data", "the variable-data step runs off the window's thread from a template and a data file; "
                          "its replays are tested with its own files"},
        {"pdf_jpeg", "its outputs are JPEG pictures, whose size is set in pixels, not lengths"},
    };
    return words;
}

class ReplayEquivalence : public window_test, public ::testing::WithParamInterface<tool_case> {
protected:
    void SetUp() override
    {
        window_test::SetUp();
        answers.on_unexpected = {}; // the window's run may ask; the default answers do
        for (const char* var : {"XDG_DATA_HOME", "HOME", "XDG_CONFIG_HOME"})
            saved_env_.push_back({var, qgetenv(var)});
        qputenv("XDG_DATA_HOME", (root() + "/data").toUtf8());
        qputenv("HOME", (root() + "/home").toUtf8());
        qputenv("XDG_CONFIG_HOME", (root() + "/config").toUtf8());
        core::start_program();
        core::product_name = "Vexa PDF PRO";
        ASSERT_TRUE(start::set_up_program(start::data_folder()));
        start::take_font_families(engine::pdf_engine::system_font_families());
        toolkit::clear_tools();
        register_all_tools();
    }
    void TearDown() override
    {
        core::script_file_out.reset();
        window_test::TearDown();
        core::release_engines();
        core::reset_program_state();
        for (const auto& [var, value] : saved_env_)
            qputenv(var, value);
    }
    QString root() const { return QString::fromStdString(dir_.path().string()); }

    vexa_test::temp_dir dir_;
    std::vector<std::pair<const char*, QByteArray>> saved_env_;
};

TEST_P(ReplayEquivalence, AStepTypedInMillimetresReplaysAlikeUnderEveryUnit)
{
    const tool_case& c = GetParam();
    ASSERT_TRUE(toolkit::has_tool(c.word)) << c.word;

    // The window's own run while a script records it, in millimetres.
    core::pref_unit = "mm";
    QDir().mkpath(root() + "/hand");
    QStringList inputs;
    for (int f = 0; f < c.files; ++f) {
        inputs << root() + "/hand/" + QString(QChar('x' - f)) + ".pdf";
        make_input(inputs.back(), c.pages + f);
    }
    const QString script = root() + "/step.sts";
    core::script_file_out = core::text_file_stream::open_write(script);
    ASSERT_TRUE(core::script_file_out);
    core::script_mode = "n";
    toolkit::tool_window* w = toolkit::open_tool_window(c.word);
    ASSERT_NE(w, nullptr);
    keep(w);
    if (c.set_up)
        c.set_up(*w, inputs);
    core::input_files = inputs;
    if (c.saves)
        answers.save_answers.push_back(root() + "/hand/made.pdf");
    w->do_action();
    ASSERT_FALSE(w->last_run_failed()) << answers.messages().join('\n').toStdString();
    const auto written = [&](const QStringList& files) {
        QStringList out;
        for (const QString& file : files)
            out << (c.beside ? QFileInfo(file).path() + "/" + QFileInfo(file).completeBaseName() + c.beside : file);
        return out;
    };
    const QStringList by_hand = written(core::input_files);
    if (!w->is_closed())
        w->close();
    flush();
    core::script_mode.clear();
    ASSERT_TRUE(core::script_file_out->close());
    core::script_file_out.reset();
    QFile recorded(script);
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
    const QString step = QString::fromUtf8(recorded.readAll());
    ASSERT_TRUE(step.startsWith(QString(c.word) + "\r\n")) << step.toStdString();
    ASSERT_FALSE(by_hand.isEmpty());
    for (const QString& out : by_hand) {
        ASSERT_FALSE(inputs.contains(out)) << "the window's run wrote nothing";
        ASSERT_TRUE(QFileInfo::exists(out)) << out.toStdString();
    }

    for (const QString unit : {"mm", "in", "pt"}) {
        SCOPED_TRACE(unit.toStdString() + ": " + step.toStdString());
        core::pref_unit = unit;
        QDir().mkpath(root() + "/" + unit);
        QStringList replay_inputs;
        for (const QString& input : inputs) {
            replay_inputs << root() + "/" + unit + "/" + QFileInfo(input).fileName();
            ASSERT_TRUE(QFile::copy(input, replay_inputs.back()));
        }
        if (c.saves)
            answers.save_answers.push_back(root() + "/" + unit + "/made.pdf");
        const script::execute_result result =
            script::execute({.script = "step", .script_file = script, .files = replay_inputs});
        EXPECT_TRUE(result.ok) << answers.messages().join('\n').toStdString();
        const QStringList replayed = result.outputs;
        ASSERT_EQ(replayed.size(), by_hand.size());
        for (qsizetype i = 0; i < by_hand.size(); ++i) {
            EXPECT_EQ(QFileInfo(replayed[i]).fileName(), QFileInfo(by_hand[i]).fileName());
            EXPECT_EQ(differences(by_hand[i], replayed[i]), "") << replayed[i].toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryToolWord, ReplayEquivalence, ::testing::ValuesIn(tool_cases()),
                         [](const ::testing::TestParamInfo<tool_case>& info) { return std::string(info.param.word); });

// A window's own unit menu switches the unit its lengths are shown and read in while it
// is open; the program-wide preferred unit the user chose is back when it closes, so a
// replayed step that switches the unit leaves every later window, and the preferences,
// as they were.
TEST_F(ReplayEquivalence, AWindowsUnitSwitchEndsWithTheWindow)
{
    const struct {
        const char* word;
        bool replays; // its step records the unit menu
    } cases[] = {{"ups", true}, {"gang", true}, {"single_copy", true}, {"signature", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        core::pref_unit = "mm";
        toolkit::tool_window* w = toolkit::open_tool_window(c.word);
        ASSERT_NE(w, nullptr);
        keep(w);
        pick(*w, "unit", 2); // "in"
        EXPECT_EQ(core::pref_unit.toStdString(), "in") << "the window works in its new unit";
        w->close();
        flush();
        EXPECT_EQ(core::pref_unit.toStdString(), "mm");
        if (!c.replays)
            continue;

        const QString input = root() + "/" + c.word + ".pdf";
        make_input(input, 2);
        const QString script = root() + "/" + c.word + ".sts";
        QFile step(script);
        ASSERT_TRUE(step.open(QIODevice::WriteOnly));
        step.write(QByteArray(c.word) + "\r\nunit~2|\r\n");
        step.close();
        script::execute({.script = c.word, .script_file = script, .files = {input}});
        EXPECT_EQ(core::pref_unit.toStdString(), "mm") << "after the replayed step";
    }
}

// The cases above cover every tool word a script can hold, but those no window can
// record this way (not_recorded_here, with the reason).
TEST(ReplayEquivalenceCoverage, EveryStepWordHasACase)
{
    toolkit::clear_tools();
    register_all_tools();
    QStringList covered;
    for (const tool_case& c : tool_cases())
        covered << c.word;
    for (const QString& word : toolkit::step_words())
        EXPECT_TRUE(covered.contains(word) || not_recorded_here().contains(word)) << word.toStdString();
    toolkit::clear_tools();
}

} // namespace
