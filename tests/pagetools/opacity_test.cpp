// The opacity tool: its writer and its window.
#include <QFile>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include "page_tool_fixtures.h"
#include "common/numbered_objects_pdf.h"
#include "common/screenshots.h"
#include "core/program_state.h"
#include "start/tool_grid.h"
#include "pagetools/opacity/opacity_window.h"

namespace {

using namespace pagetools_test;

// A page whose content sets an opacity of its own (1) and overlaps two squares:
// red at the left, blue over its right half.
page_spec layered_page()
{
    return {.content = [](engine::pdf_engine& pdf, double w, double h) {
        engine::ext_gstate opaque;
        opaque.fill_alpha = 1;
        pdf.set_ext_gstate(pdf.create_ext_gstate(opaque));
        pdf.set_fill_color({1.0, 0.0, 0.0});
        pdf.rectangle(0, 0, w / 2, h, engine::paint::fill);
        pdf.set_fill_color({0.0, 0.0, 1.0});
        pdf.rectangle(w / 4, 0, w / 2, h, engine::paint::fill);
    }};
}

bool near(const QColor& c, int r, int g, int b, int tolerance = 14)
{
    return std::abs(c.red() - r) <= tolerance && std::abs(c.green() - g) <= tolerance &&
           std::abs(c.blue() - b) <= tolerance;
}

std::string text(const QColor& c)
{
    return QString("%1,%2,%3").arg(c.red()).arg(c.green()).arg(c.blue()).toStdString();
}

class OpacityWriter : public page_tool_test {};

// Each object fades by itself, as under a graphics state set on the page: where two
// overlap, the lower one shows through. An opacity the page sets itself is faded too.
TEST_F(OpacityWriter, EachObjectFadesAndOneThatSetsItsOwnOpacityToo)
{
    const QString input = make_pdf(path("layers.pdf"), {layered_page()});
    const auto r = pagetools::write_opacity({.stroke_opacity_value = 50, .fill_opacity_value = 50},
                                            core::shared_pdf_engine(), input);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.output, path("layers_opacity.pdf"));
    EXPECT_TRUE(qpdf_clean(r.output));
    const QImage page = render(r.output, 1);
    // Red alone, at half its strength over the white paper, although the page sets an opacity of 1.
    EXPECT_TRUE(near(colour_at(page, 0.1, 0.5), 255, 128, 128)) << text(colour_at(page, 0.1, 0.5));
    // Where blue covers red, half of blue over half of red.
    EXPECT_TRUE(near(colour_at(page, 0.4, 0.5), 128, 64, 191)) << text(colour_at(page, 0.4, 0.5));
    EXPECT_TRUE(near(colour_at(page, 0.65, 0.5), 128, 128, 255)) << text(colour_at(page, 0.65, 0.5));
    EXPECT_TRUE(is_white(colour_at(page, 0.9, 0.5)));
}

// A 200 pt square page: a red line 20 pt wide, stroked, across its upper half and a blue
// box, filled, in its lower half; made by hand so the page can be a transparency group
// and set an opacity of its own.
QString make_line_and_box(const QString& file, bool group, bool own_opacity)
{
    const std::string content = std::string(own_opacity ? "/Own gs " : "") +
                                "1 0 0 RG 20 w 20 150 m 180 150 l S 0 0 1 rg 40 20 120 80 re f";
    const std::string page = std::string("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R ") +
                             (group ? "/Group << /S /Transparency /CS /DeviceRGB >> " : "") +
                             "/Resources << /ExtGState << /Own << /CA 1 /ca 1 >> >> >> >>";
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromStdString(vexa_test::numbered_objects_pdf({
        {"<< /Type /Catalog /Pages 2 0 R >>"},
        {"<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
        {page},
        {"<< >>", content},
    })));
    return file;
}

// The page as each of three renderers prints it.
QImage rendered_by(const std::string& renderer, const QString& pdf)
{
    vexa_test::temp_dir out;
    const std::string png = (out / "page.png").string();
    std::vector<std::string> argv;
    if (renderer == "mupdf")
        argv = {"mutool", "draw", "-q", "-r", "36", "-o", png, pdf.toStdString(), "1"};
    else if (renderer == "poppler")
        argv = {"pdftoppm", "-r", "36", "-png", "-singlefile", pdf.toStdString(), (out / "page").string()};
    else
        argv = {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-r36", "-sOutputFile=" + png,
                pdf.toStdString()};
    const auto r = vexa_test::run_command(argv);
    EXPECT_EQ(r.exit_code, 0) << renderer << ": " << r.output;
    return QImage(QString::fromStdString(png));
}

// Strokes print at the stroke opacity and fills at the fill opacity, on every renderer,
// also on a page that is a transparency group and one that sets an opacity of its own.
TEST_F(OpacityWriter, StrokesFadeByTheStrokeOpacityAndFillsByTheFillOpacity)
{
    const struct {
        const char* name;
        bool group, own_opacity;
    } pages[] = {{"a plain page", false, false},
                 {"a page that is a transparency group", true, false},
                 {"a group that sets full opacity itself", true, true}};
    const struct {
        double stroke, fill;
        int line_gb, box_rg; // the line's green and blue, the box's red and green
    } fades[] = {{30, 100, 178, 0}, {100, 30, 0, 178}, {30, 30, 178, 178}};
    for (const auto& p : pages) {
        const QString input = make_line_and_box(path("line.pdf"), p.group, p.own_opacity);
        for (const auto& f : fades) {
            const auto r = pagetools::write_opacity({.stroke_opacity_value = f.stroke, .fill_opacity_value = f.fill},
                                                    core::shared_pdf_engine(), input);
            ASSERT_TRUE(r.ok) << r.error.toStdString();
            EXPECT_TRUE(qpdf_clean(r.output));
            for (const char* renderer : {"mupdf", "poppler", "ghostscript"}) {
                SCOPED_TRACE(testing::Message() << p.name << ", stroke " << f.stroke << " fill " << f.fill << ", "
                                                << renderer);
                const QImage page = rendered_by(renderer, r.output);
                ASSERT_FALSE(page.isNull());
                const QColor line = colour_at(page, 0.5, 0.25), box = colour_at(page, 0.5, 0.7);
                EXPECT_TRUE(near(line, 255, f.line_gb, f.line_gb)) << "line " << text(line);
                EXPECT_TRUE(near(box, f.box_rg, f.box_rg, 255)) << "box " << text(box);
                EXPECT_TRUE(is_white(colour_at(page, 0.5, 0.05)));
            }
        }
    }
}

TEST_F(OpacityWriter, FadesTheChosenPagesAtTheAskedOpacity)
{
    struct fade_case {
        const char* name;
        pagetools::opacity_settings settings;
        std::vector<int> red_green; // per page: the green of the mark (0 unfaded, 255 gone)
    };
    const std::vector<fade_case> cases = {
        {"selected pages",
         {.stroke_opacity_value = 30,
          .fill_opacity_value = 30,
          .ex_pages = "2-3",
          .sides = pagetools::page_set::select},
         {0, 178, 178, 0}},
        {"all pages whatever the list",
         {.stroke_opacity_value = 75, .fill_opacity_value = 75, .ex_pages = "1"},
         {64, 64, 64, 64}},
        {"100 as the window opens", {}, {0, 0, 0, 0}},
        {"the fill opacity fades the filled mark",
         {.stroke_opacity_value = 100, .fill_opacity_value = 50},
         {128, 128, 128, 128}},
        {"0 and words are none", {.stroke_opacity_value = 0, .fill_opacity_value = std::nullopt}, {255, 255, 255, 255}},
        {"above 100 is full", {.stroke_opacity_value = 150, .fill_opacity_value = 150}, {0, 0, 0, 0}},
        {"below 0 is none", {.stroke_opacity_value = -20, .fill_opacity_value = -5}, {255, 255, 255, 255}},
    };
    const QString input = make_pdf(path("four.pdf"), 4);
    for (const fade_case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = pagetools::write_opacity(c.settings, core::shared_pdf_engine(), input);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        ASSERT_EQ(read_pages(r.output).size(), 4u);
        for (int p = 1; p <= 4; ++p) {
            const QColor mark = colour_at(render(r.output, p), 0.1, 0.9);
            const int g = c.red_green[size_t(p - 1)];
            EXPECT_TRUE(near(mark, 255, g, g)) << "page " << p << ": " << text(mark);
        }
    }
}

TEST_F(OpacityWriter, PagesKeepTheirShownSizeAndTurn)
{
    const QString input = make_pdf(
        path("turned.pdf"), {{.width = 200, .height = 300, .rotate = 90},
                             {.width = 200, .height = 300, .rotate = 180},
                             {.width = 400, .height = 500, .crop = engine::rect{100, 100, 300, 400}},
                             {.width = 400, .height = 500, .rotate = 90, .crop = engine::rect{100, 100, 300, 400}}});
    const auto r = pagetools::write_opacity({.stroke_opacity_value = 50, .fill_opacity_value = 50},
                                            core::shared_pdf_engine(), input);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const auto pages = read_pages(r.output);
    ASSERT_EQ(pages.size(), 4u);
    EXPECT_NEAR(pages[0].media_width, 300, 0.01);
    EXPECT_NEAR(pages[0].media_height, 200, 0.01);
    for (const page_info& p : pages)
        EXPECT_EQ(p.rotate, 0) << "the turn is in the placed page";
    // Nothing is cut away: a page keeps its whole media box (turned upright), and its crop
    // box, turned with it, shows what the input showed; what lies outside it (the bleed)
    // is still there for the press.
    EXPECT_NEAR(pages[2].media_width, 400, 0.01);
    EXPECT_NEAR(pages[2].media_height, 500, 0.01);
    EXPECT_NEAR(pages[3].media_width, 500, 0.01);
    EXPECT_NEAR(pages[3].media_height, 400, 0.01);
    engine::pdf_engine out;
    ASSERT_GE(out.open_import_file(r.output.toStdU16String()), 0) << out.last_error();
    const struct {
        int page;
        engine::rect crop;
    } crops[] = {{3, {100, 100, 300, 400}}, {4, {100, 100, 400, 300}}};
    for (const auto& c : crops) {
        const auto crop = out.in_box(c.page, engine::box_kind::crop);
        ASSERT_TRUE(crop) << c.page;
        EXPECT_NEAR(crop->left, c.crop.left, 0.01) << c.page;
        EXPECT_NEAR(crop->bottom, c.crop.bottom, 0.01) << c.page;
        EXPECT_NEAR(crop->right, c.crop.right, 0.01) << c.page;
        EXPECT_NEAR(crop->top, c.crop.top, 0.01) << c.page;
    }
    // The turned page with a crop box shows its mark where a viewer showed it: upper left.
    EXPECT_TRUE(near(colour_at(render(r.output, 4), 0.1, 0.1), 255, 128, 128));
    EXPECT_TRUE(is_white(colour_at(render(r.output, 4), 0.9, 0.9)));
    // Turned a quarter the mark shows at the upper left; turned half, at the upper right.
    EXPECT_TRUE(near(colour_at(render(r.output, 1), 0.05, 0.05), 255, 128, 128));
    EXPECT_TRUE(near(colour_at(render(r.output, 2), 0.95, 0.05), 255, 128, 128));
    EXPECT_TRUE(near(colour_at(render(r.output, 3), 0.1, 0.9), 255, 128, 128));
    EXPECT_TRUE(is_white(colour_at(render(r.output, 3), 0.9, 0.1)));
}

TEST_F(OpacityWriter, ABrokenInputIsReportedWithNoOutput)
{
    const auto r = pagetools::write_opacity({}, core::shared_pdf_engine(), make_broken(path("bad.pdf")));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.startsWith("Unable to open bad.pdf")) << r.error.toStdString();
    EXPECT_FALSE(QFile::exists(path("bad_opacity.pdf")));
}

// ---- the window ----------------------------------------------------------------------

class OpacityWindow : public page_tool_test {};

TEST_F(OpacityWindow, OpensAtFullOpacityForAllPages)
{
    auto* w = open<pagetools::opacity>();
    EXPECT_EQ(ui::check_layout(*w).join('\n'), "");
    EXPECT_EQ(w->frame()->windowTitle(), "Set Opacity of Pages");
    EXPECT_EQ(w->action_button()->text(), "Set Page Opacity");
    EXPECT_TRUE(w->sides(2)->value());
    EXPECT_EQ(w->ex_pages()->text(), "") << "opening runs no page handler";
    EXPECT_TRUE(w->ex_pages()->isEnabled());
    EXPECT_EQ(w->stroke_opacity_value()->text(), "100");
    EXPECT_EQ(w->fill_opacity_slider()->value(), 100);
    EXPECT_TRUE(w->same_value()->value());
    EXPECT_FALSE(w->progress()->isVisible());
    vexa_test::save_screenshot(w->frame(), "opacity_window");
    EXPECT_EQ(help_title(w, "help_opacity"), "OPACITY - Help");
}

// Tab leads over the tab page from the drop button to the page choice, the page field,
// the stroke and fill opacities and "Same", then to HELP and SCRIPT.
TEST_F(OpacityWindow, TabLeadsThroughTheControlsInTheirOrder)
{
    auto* w = open<pagetools::opacity>();
    expect_focus_order({w->action_button(), w->find<QWidget>("pdf_file"), w->sides(2), w->sides(1), w->sides(0),
                        w->sides(3), w->ex_pages(), w->stroke_opacity_slider(), w->stroke_opacity_value(),
                        w->fill_opacity_slider(), w->fill_opacity_value(), w->same_value(),
                        w->find<QWidget>("help_button"), w->find<QWidget>("script_button")});
}

TEST_F(OpacityWindow, SlidersAndFieldsKeepInStep)
{
    auto* w = open<pagetools::opacity>();
    w->stroke_opacity_slider()->set_value(40);
    EXPECT_EQ(w->stroke_opacity_value()->text(), "40");
    EXPECT_EQ(w->fill_opacity_value()->text(), "40");
    EXPECT_EQ(w->fill_opacity_slider()->value(), 40);

    w->same_value()->set_value(false);
    w->fill_opacity_slider()->set_value(30);
    EXPECT_EQ(w->fill_opacity_value()->text(), "30");
    EXPECT_EQ(w->stroke_opacity_value()->text(), "40");
    w->same_value()->set_value(true);
    EXPECT_EQ(w->stroke_opacity_slider()->value(), 40) << "ticking the box changes nothing by itself";

    w->same_value()->set_value(false);
    w->fill_opacity_value()->set_text("72.6");
    EXPECT_EQ(w->fill_opacity_slider()->value(), 72);
    w->fill_opacity_value()->set_text("abc");
    EXPECT_EQ(w->fill_opacity_slider()->value(), 0);
}

TEST_F(OpacityWindow, PageButtonsFillThePageField)
{
    auto* w = open<pagetools::opacity>();
    w->sides(0)->set_value(true);
    EXPECT_EQ(w->ex_pages()->text(), "Odd");
    EXPECT_FALSE(w->ex_pages()->isEnabled());
    w->sides(3)->set_value(true);
    EXPECT_EQ(w->ex_pages()->text(), "");
    EXPECT_TRUE(w->ex_pages()->isEnabled());
    w->ex_pages()->set_text("1,5-7");
    w->sides(2)->set_value(true);
    EXPECT_EQ(w->ex_pages()->text(), "All");
}

TEST_F(OpacityWindow, ADropFadesTheFilesAndSaysSo)
{
    const QString a = make_pdf(path("brochure.pdf"), 2);
    const QString b = make_pdf(path("b.pdf"), 1);
    auto* w = open<pagetools::opacity>();
    w->fill_opacity_value()->set_text("50");
    w->action_button_DropObject({a});
    EXPECT_EQ(answers.messages(), QStringList{"brochure_opacity.pdf file with opacity created."});
    EXPECT_TRUE(near(colour_at(render(path("brochure_opacity.pdf"), 2), 0.1, 0.9), 255, 128, 128));
    w->action_button_DropObject({a, make_broken(path("bad.pdf")), b});
    ASSERT_EQ(answers.messages().size(), 3);
    EXPECT_TRUE(answers.messages()[1].startsWith("Unable to open bad.pdf"));
    EXPECT_EQ(answers.messages()[2], "2 files with opacity created.");
    EXPECT_EQ(w->action_button()->text(), "Set Page Opacity");
    EXPECT_EQ(w->pdf_file()->text(), "");
    EXPECT_FALSE(w->progress()->isVisible());
    // A run whose last file failed ends on that failure, with no summary.
    w->action_button_DropObject({a, make_broken(path("bad.pdf"))});
    ASSERT_EQ(answers.messages().size(), 4);
    EXPECT_TRUE(answers.messages()[3].startsWith("Unable to open bad.pdf"));
}

// Every control of the form is reached through a member of its own name.
TEST_F(OpacityWindow, EveryControlHasAMemberOfItsName)
{
    auto* w = open<pagetools::opacity>();
    pagetools_test::expect_members_named({{"TabPanel1", w->TabPanel1()},
                                          {"Label1", w->Label1()},
                                          {"Label11", w->Label11()},
                                          {"Label13", w->Label13()},
                                          {"Label14", w->Label14()},
                                          {"Label15", w->Label15()},
                                          {"ex_pages", w->ex_pages()},
                                          {"same_value", w->same_value()}});
    EXPECT_EQ(w->Label13()->text(), "e.g. 1,5-7,10");
    EXPECT_EQ(w->Label14()->text(), "Stroke Opacity %");
    EXPECT_EQ(w->Label15()->text(), "Fill Opacity %");
}

// The window's write_pdf fades the input being processed into its output beside it.
TEST_F(OpacityWindow, WritePdfFadesTheInputBeingProcessed)
{
    const QString a = make_pdf(path("a.pdf"), 2);
    auto* w = open<pagetools::opacity>();
    w->fill_opacity_value()->set_text("50");
    const toolkit::write_result r = written_for(w, a);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.output, path("a_opacity.pdf"));
    EXPECT_EQ(read_pages(r.output).size(), 2u);
}

// The tool sets no limit of its own: 150 writes the pages at full opacity, -5 with none.
TEST_F(OpacityWindow, AnOpacityOutsideZeroToHundredIsWrittenAsThePdfHoldsIt)
{
    const QString a = make_pdf(path("a.pdf"), 2);
    auto* w = open<pagetools::opacity>();
    w->same_value()->set_value(false);
    struct typed {
        const char* stroke;
        const char* fill;
        int green; // of the page's mark: 0 unfaded, 255 gone
    };
    const typed cases[] = {{"100", "150", 0}, {"100.5", "100", 0}, {"-5", "-5", 255}};
    for (const typed& c : cases) {
        QFile::remove(path("a_opacity.pdf"));
        w->stroke_opacity_value()->set_text(c.stroke);
        w->fill_opacity_value()->set_text(c.fill);
        w->action_button_DropObject({a});
        EXPECT_EQ(answers.messages().last(), "a_opacity.pdf file with opacity created.") << c.fill;
        ASSERT_TRUE(QFile::exists(path("a_opacity.pdf"))) << c.fill;
        EXPECT_FALSE(w->last_run_failed());
        for (int p = 1; p <= 2; ++p) {
            const QColor mark = colour_at(render(path("a_opacity.pdf"), p), 0.1, 0.9);
            EXPECT_TRUE(near(mark, 255, c.green, c.green)) << c.fill << " page " << p << ": " << text(mark);
        }
    }
    EXPECT_EQ(vexa_test::run_command({"qpdf", "--check", path("a_opacity.pdf").toStdString()}).exit_code, 0);
}

TEST_F(OpacityWindow, ReplaysItsStepAndHandsTheOutputsOn)
{
    const QString a = make_pdf(path("a.pdf"), 3);
    core::script_var_names = {"opa"};
    core::script_var_values = {"50"};
    replay("stroke_opacity_value~80|fill_opacity_value~{opa}|same_value~1|ex_pages~2|sides~0,0,0,1");
    core::input_files = {a};
    ui::timer::time_scale = 0.1;
    QPointer<pagetools::opacity> w = open<pagetools::opacity>();
    EXPECT_EQ(w->stroke_opacity_value()->text(), "80") << "both recorded values stay";
    EXPECT_EQ(w->fill_opacity_value()->text(), "50");
    EXPECT_TRUE(w->same_value()->value());
    EXPECT_TRUE(w->sides(3)->value());
    EXPECT_EQ(w->ex_pages()->text(), "2") << "the recorded list outlives the page button's handler";
    ASSERT_TRUE(wait_until([&] { return w.isNull() || w->is_closed(); }));
    EXPECT_TRUE(answers.messages().isEmpty());
    EXPECT_EQ(core::input_files, QStringList{path("a_opacity.pdf")});
    EXPECT_TRUE(is_red(colour_at(render(path("a_opacity.pdf"), 1), 0.1, 0.9)));
    EXPECT_TRUE(near(colour_at(render(path("a_opacity.pdf"), 2), 0.1, 0.9), 255, 128, 128));
}

TEST_F(OpacityWindow, RecordingWritesTheStep)
{
    const QString a = make_pdf(path("a.pdf"), 1);
    core::script_file_out = core::text_file_stream::open_write(path("rec.sts"));
    core::script_mode = "n";
    auto* w = open<pagetools::opacity>();
    w->stroke_opacity_slider()->set_value(40);
    w->sides(3)->set_value(true);
    w->ex_pages()->set_text("1,5-7");
    w->action_button_DropObject({a});
    EXPECT_EQ(answers.messages(), (QStringList{"The page list \"1,5-7\" goes past the end of a.pdf, which has 1 page: "
                                               "the pages after page 1 are left out.",
                                               "a_opacity.pdf file with opacity created."}));
    EXPECT_EQ(core::input_files, QStringList{path("a_opacity.pdf")});
    EXPECT_EQ(w->action_button()->text(), "Writing PDF with opacity.") << "the writer's last caption stays";
    EXPECT_TRUE(w->progress()->isVisible()) << "the bar stays at its last value";
    EXPECT_EQ(w->progress()->value(), 1);
    EXPECT_EQ(w->pdf_file()->text(), "a.pdf") << "only by hand is the field emptied";
    ASSERT_TRUE(core::script_file_out->close());
    EXPECT_EQ(vexa_test::read_file(path("rec.sts").toStdString()),
              "opacity\r\nstroke_opacity_value~40|fill_opacity_value~40|same_value~1|ex_pages~1,5-7|"
              "sides~0,0,0,1\r\n");
}

// A replay paused at the window waits for the user on "RESUME"; the press runs on the
// replay's files with no dialog and closes the window. A replay with no files leaves the
// window open once its timer has fired.
TEST_F(OpacityWindow, APausedReplayWaitsForThePressAndAReplayWithoutFilesStaysOpen)
{
    const QString a = make_pdf(path("a.pdf"), 1);
    ui::timer::time_scale = 0.1;
    replay("stroke_opacity_value~50|fill_opacity_value~50|same_value~1|ex_pages~|sides~0,0,1,0");
    core::wait_flag = true;
    core::input_files = {a};
    QPointer<pagetools::opacity> paused = open<pagetools::opacity>();
    ASSERT_TRUE(wait_until([&] { return paused->action_button()->text() == "RESUME"; }));
    EXPECT_FALSE(QFile::exists(path("a_opacity.pdf"))) << "nothing runs until the button is pressed";
    paused->action_button()->push();
    EXPECT_TRUE(answers.calls().empty()) << "no dialog, and no message in a replay";
    EXPECT_TRUE(QFile::exists(path("a_opacity.pdf")));
    EXPECT_FALSE(core::wait_flag);
    EXPECT_TRUE(paused.isNull() || paused->is_closed());
    EXPECT_EQ(core::input_files, QStringList{path("a_opacity.pdf")});
    flush();

    replay("stroke_opacity_value~50|fill_opacity_value~50|same_value~1|ex_pages~|sides~0,0,1,0");
    core::input_files.clear();
    QPointer<pagetools::opacity> idle = open<pagetools::opacity>();
    QElapsedTimer waited;
    waited.start();
    wait_until([&] { return waited.elapsed() > 100; });
    ASSERT_FALSE(idle.isNull());
    EXPECT_FALSE(idle->is_closed()) << "the window waits for the user to close it";
    EXPECT_EQ(idle->action_button()->text(), "Set Page Opacity");
}

TEST_F(OpacityWindow, TheStartButtonAndTheScriptWordOpenTheTool)
{
    expect_start_button_and_script_word_open<pagetools::opacity>(pagetools::register_opacity_tool, "opacity");
}

} // namespace
