#include "core/program_state.h"
#include "core/script_values.h"

#include "qt_print.h"

#include <gtest/gtest.h>

namespace {

struct script_values : ::testing::Test {
    void SetUp() override { core::reset_program_state(); }
    void TearDown() override { core::reset_program_state(); }
};

TEST_F(script_values, booleans)
{
    EXPECT_EQ(core::one_zero(true), "1");
    EXPECT_EQ(core::one_zero(false), "0");
    EXPECT_TRUE(core::true_false("1"));
    EXPECT_TRUE(core::true_false("1abc"));
    EXPECT_FALSE(core::true_false("0"));
    EXPECT_FALSE(core::true_false(""));
    EXPECT_FALSE(core::true_false("True"));
    EXPECT_FALSE(core::true_false("1.5"));
}

TEST_F(script_values, variables_in_braces)
{
    // Names and values are paired by position, so both lists must stay equally long and in the
    // same order.
    core::script_var_names = {"a", "b", "loop"};
    core::script_var_values = {"5", "x", "{a}"};
    const struct {
        const char* text;
        const char* decoded;
    } cases[] = {
        {"plain } text", "plain } text"},
        {"{a}-{b}", "5-x"},
        {"{A}", "5"},
        {"{c}", ""},
        {"{a}{a}", "55"},
        {"{loop}", "{a}"},
        {"ab{cd", "abcd"},
        {"ab{}cd", "abcd"},
        {"{a{b}c}", "c}"},
    };
    // A value is inserted as it stands and not decoded again, so "{loop}" gives "{a}". A reference
    // ends at the first closing brace: "{a{b}c}" looks up the unknown name "a{b", which gives
    // nothing, and leaves "c}".
    for (const auto& c : cases)
        EXPECT_EQ(core::decode_desc(QString::fromUtf8(c.text)), c.decoded) << c.text;
}

TEST_F(script_values, no_variables_removes_every_reference)
{
    EXPECT_EQ(core::decode_desc("x{a}y{b}z"), "xyz");
}

} // namespace

#include "ui/scripted_services.h"

namespace {

TEST_F(script_values, questions_go_through_the_ui_services)
{
    ui::scripted_services answers;
    ui::services_scope use(answers);
    // Answers are used up in the order of the questions, one for each call.
    answers.yes_no_answers = {true, false};
    EXPECT_TRUE(core::ask_yes_no("Save Preferences ?"));
    EXPECT_FALSE(core::ask_yes_no("Over write /x ?"));
    EXPECT_EQ(answers.texts("yes_no"), (QStringList{"Save Preferences ?", "Over write /x ?"}));
}

} // namespace
