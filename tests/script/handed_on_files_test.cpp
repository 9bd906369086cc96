// What a script run hands on and lists as its results with real tools: the OPA marks
// step leaves its inputs as the files of the next step (stored scripts rely on it), but
// the run names the marked file as its result, and a step after it is told to work on
// the file without the marks; a replayed step refused for a page list past the end of
// the file fails the run.
#include <QFileInfo>

#include "app/all_tools.h"
#include "core/program_state.h"
#include "engine/pdf_engine.h"
#include "script/runner.h"
#include "script_fixture.h"
#include "toolkit/tool_registry.h"

namespace {

class HandedOnFiles : public script_fixture {
protected:
    void SetUp() override
    {
        script_fixture::SetUp();
        answers.on_unexpected = {};
        register_all_tools();
    }
    void TearDown() override
    {
        script_fixture::TearDown();
        core::release_engines();
        toolkit::clear_tools();
    }

    /// A PDF of `pages` A4 pages in the files folder.
    QString pdf(const QString& name, int pages = 2) const
    {
        engine::pdf_engine out;
        const QString path = file(name);
        out.create_document(path.toStdString());
        for (int p = 0; p < pages; ++p) {
            out.append_page();
            out.set_page_width(595.28);
            out.set_page_height(841.89);
            out.rectangle(40, 60, 100, 100, engine::paint::fill);
        }
        out.close_document();
        return path;
    }
};

const QString opa_step = "opa_marks";
const QString opa_line = "opa_cnc~1|opa_dia~4|top_margin~13.5|side_margin~3|white~2|opa_color~0|opa_value~0 0 0 1|"
                         "bar_code~0";
const QString rotate_step = "rotate";
const QString rotate_line = "rotate_flip~1,0|hor_ver~1,0|rot~0|sides~0,0,1,0,0,0|ex_pages~All|";

TEST_F(HandedOnFiles, AnOpaStepAloneNamesTheMarkedFileAsTheRunsResult)
{
    const QString in = pdf("in.pdf");
    write_script("marks", {opa_step, opa_line});
    const script::execute_result r = script::execute({.script = "marks", .files = {in}});
    EXPECT_TRUE(r.ok) << answers.messages().join('\n').toStdString();
    EXPECT_EQ(r.outputs, QStringList{file("in_opa.pdf")});
    EXPECT_TRUE(QFileInfo::exists(file("in_opa.pdf")));
    EXPECT_TRUE(r.warnings.isEmpty()) << r.warnings.join('\n').toStdString();
}

TEST_F(HandedOnFiles, AStepAfterOpaWorksOnTheUnmarkedFileAndIsToldSoOnce)
{
    const QString a = pdf("a.pdf"), b = pdf("b.pdf");
    write_script("marks_then_turn", {opa_step, opa_line, rotate_step, rotate_line});
    const script::execute_result r = script::execute({.script = "marks_then_turn", .files = {a, b}});
    EXPECT_TRUE(r.ok) << answers.messages().join('\n').toStdString();
    // The rotate step took the inputs, as stored scripts expect; the marked files are
    // results of the run too.
    EXPECT_EQ(r.outputs,
              (QStringList{file("a_opa.pdf"), file("b_opa.pdf"), file("a_rotated.pdf"), file("b_rotated.pdf")}))
        << r.outputs.join('\n').toStdString();
    for (const QString& output : r.outputs)
        EXPECT_TRUE(QFileInfo::exists(output)) << output.toStdString();
    EXPECT_EQ(r.warnings, QStringList{"Step 2 (rotate) works on a.pdf and b.pdf without the marks of step 1 "
                                      "(opa_marks), which are in a_opa.pdf and b_opa.pdf only."});
    EXPECT_TRUE(r.messages.contains(r.warnings.value(0)));
}

TEST_F(HandedOnFiles, AnOpaStepAfterAnotherMarksThatStepsOutput)
{
    const QString in = pdf("in.pdf");
    write_script("turn_then_marks", {rotate_step, rotate_line, opa_step, opa_line});
    const script::execute_result r = script::execute({.script = "turn_then_marks", .files = {in}});
    EXPECT_TRUE(r.ok) << answers.messages().join('\n').toStdString();
    EXPECT_EQ(r.outputs, QStringList{file("in_rotated_opa.pdf")}) << r.outputs.join('\n').toStdString();
    EXPECT_TRUE(r.warnings.isEmpty());
}

TEST_F(HandedOnFiles, AReplayedAddTextWhosePageListIsPastTheEndWritesTheFileUnstampedAndTellsIt)
{
    const QString in = pdf("doc10.pdf", 10);
    write_script("stamp", {"add_text", "p_x~20.00mm|p_y~15.00mm|odd_even~0,0,0,1|pg_no~20-30|"});
    const script::execute_result r = script::execute({.script = "stamp", .files = {in}});
    EXPECT_TRUE(r.ok) << answers.messages().join('\n').toStdString();
    const QString told =
        "The page list \"20-30\" selects no page of doc10.pdf, which has 10 pages: no page is stamped.";
    EXPECT_EQ(r.warnings, QStringList{told});
    EXPECT_TRUE(answers.messages().contains("Step 1 (add_text), doc10.pdf: " + told))
        << answers.messages().join('\n').toStdString();
    EXPECT_EQ(r.outputs, QStringList{file("doc10_text.pdf")});
    EXPECT_TRUE(QFileInfo::exists(file("doc10_text.pdf")));
}

} // namespace
