// The kit's run loop without a window: what reaches the view, how often, and the rules
// of a run (entries that end it, outputs handed on, summaries, warnings).
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

#include "common/run_cancel_support.h"
#include "common/test_support.h"

namespace {

class RunLoop : public ::testing::Test {
protected:
    QString file(const QString& name)
    {
        const QString path = QString::fromStdString((dir_ / name.toStdString()).string());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return path;
    }
    static toolkit::write_result written(const QString& input)
    {
        toolkit::write_result r;
        r.ok = true;
        r.output = input + ".out";
        return r;
    }
    static QString count_summary(int files, const QString& name) { return QString::number(files) + " " + name; }
    /// Each case (its name, files, mode and rules) run through `write` on a view and a
    /// list of its own, then checked.
    template <class Case, std::size_t N, class Check>
    static void run_cases(const Case (&cases)[N], const toolkit::run_loop::file_writer& write, const Check& check)
    {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            vexa_test::recording_view view;
            toolkit::run_context context{c.files, "mm", c.mode};
            toolkit::run_loop loop(view, context);
            loop.run(write, count_summary, c.rules);
            check(c, view, context);
        }
    }

    vexa_test::temp_dir dir_;
    vexa_test::recording_view view_;
};

} // namespace

TEST_F(RunLoop, ABusyWriterReachesTheViewAtMostThirtyTimesASecondAndItsLastStateAlways)
{
    toolkit::run_context context{{file("a.pdf")}, "mm", ""};
    toolkit::run_loop loop(view_, context);
    constexpr qint64 total = 200000;
    QElapsedTimer clock;
    clock.start();
    loop.run(
        [&](const toolkit::reporter& report, const QString& input, const QStringList&) {
        report.show_stage("Laying out pages.");
        for (qint64 i = 0; i <= total; ++i) {
            report.show_progress(i, total);
            if (report.cancelled())
                break;
        }
        return written(input);
        },
        count_summary);
    const qint64 ms = clock.elapsed();
    // The bar appearing, one update per interval, and the last value.
    EXPECT_LE(view_.values.size(), ms / toolkit::run_loop::update_interval_ms + 3) << ms << " ms";
    ASSERT_FALSE(view_.values.isEmpty());
    EXPECT_EQ(view_.values.first(), 0);
    EXPECT_EQ(view_.values.last(), total);
    EXPECT_EQ(view_.stages, QStringList{"Laying out pages."});
}

TEST_F(RunLoop, ALongRunShowsAMovingBar)
{
    toolkit::run_context context{{file("a.pdf")}, "mm", ""};
    toolkit::run_loop loop(view_, context);
    loop.run(
        [&](const toolkit::reporter& report, const QString& input, const QStringList&) {
        for (int i = 0; i <= 40; ++i) {
            report.show_progress(i, 40);
            QThread::msleep(5);
        }
        report.hide_progress(0, 40);
        return written(input);
        },
        count_summary);
    // About 200 ms: several values between the first and the last, then the bar hidden.
    EXPECT_GE(view_.values.size(), 4);
    EXPECT_EQ(view_.values.first(), 0);
    EXPECT_FALSE(view_.bar_visible);
}

TEST_F(RunLoop, RulesOfARun)
{
    const QString a = file("a.pdf"), b = file("b.pdf");
    const QString missing = a + ".gone";
    const auto fail_b = [&](const toolkit::reporter&, const QString& input, const QStringList&) {
        if (input != b && input != missing)
            return written(input);
        toolkit::write_result r;
        r.error = input == b ? "b refused" : "";
        return r;
    };
    const struct {
        const char* name;
        QStringList files;
        QString mode;
        toolkit::run_rules rules;
        QStringList files_after, told, failed, summaries;
    } cases[] = {
        {"by hand, every file written", {a, a}, "", {}, {a, a}, {}, {}, {"2 a.pdf.out"}},
        {"replay hands outputs on",
         {a, b, a},
         "r",
         {},
         {a + ".out", b, a + ".out"},
         {"b refused"},
         {b},
         {"2 a.pdf.out"}},
        {"no summary when the last file failed",
         {a, b},
         "",
         {.summary_needs_last_file = true},
         {a, b},
         {"b refused"},
         {b},
         {""}},
        {"a file that has gone ends the run, told and failed",
         {a, missing, a},
         "n",
         {},
         {a + ".out", missing, a},
         {"Input file not found: " + missing},
         {missing},
         {}},
        {"an empty entry ends the run without a word", {a, "", a}, "n", {}, {a + ".out", "", a}, {}, {}, {}},
        {"a missing file goes to the writer",
         {missing, a},
         "",
         {.missing_files_fail = true},
         {missing, a},
         {""},
         {missing},
         {"1 a.pdf.out"}},
        {"an empty reason is not told",
         {missing},
         "",
         {.missing_files_fail = true, .tell_empty_errors = false},
         {missing},
         {},
         {missing},
         {""}},
    };
    run_cases(cases, fail_b, [](const auto& c, const auto& view, const auto& context) {
        EXPECT_EQ(context.files, c.files_after);
        EXPECT_EQ(view.told, c.told);
        EXPECT_EQ(view.failed, c.failed);
        EXPECT_EQ(view.summaries, c.summaries);
    });
}

// What comes back after each file and at the end: by hand the resting state after every
// file (or, where the tool keeps a failed file's stage, only after a written one); while a
// script runs the tool's caption at the end, its resting state after each file, or the
// writer's stage kept to the end, as the tool's rules say.
TEST_F(RunLoop, WhatRestsAroundTheFiles)
{
    const QString a = file("a.pdf"), b = file("b.pdf");
    const auto fail_b = [&](const toolkit::reporter&, const QString& input, const QStringList&) {
        return input == b ? toolkit::write_result{} : written(input);
    };
    const struct {
        const char* name;
        QStringList files;
        QString mode;
        toolkit::run_rules rules;
        QString rests, field;
    } cases[] = {
        {"by hand, failed or not", {a, b}, "", {}, "rest rest end", ""},
        {"by hand a script's rule changes nothing", {a, b}, "", {.last_stage_stays_when_scripted = true},
         "rest rest end", ""},
        {"by hand a failure keeps the stage", {a, b}, "", {.failure_keeps_stage = true}, "rest keep end", ""},
        {"by hand a later file rests again", {b, a}, "", {.failure_keeps_stage = true}, "rest end", ""},
        {"recording puts the caption back at the end", {a}, "n", {}, "end", "a.pdf"},
        {"recording keeps the stage", {a}, "n", {.last_stage_stays_when_scripted = true}, "keep end", "a.pdf"},
        {"recording keeps a failed file's stage too",
         {a, b},
         "n",
         {.last_stage_stays_when_scripted = true},
         "keep end",
         "b.pdf"},
        {"replay keeps a failed file's stage too", {b}, "r", {.last_stage_stays_when_scripted = true}, "keep end",
         "b.pdf"},
        {"resting while a script runs",
         {a, b},
         "r",
         {.rest_in_every_mode = true, .last_stage_stays_when_scripted = true},
         "rest rest end",
         "b.pdf"},
        {"the field empties in every mode",
         {a},
         "r",
         {.rest_in_every_mode = true, .field_empties_in_every_mode = true},
         "rest end",
         ""},
        {"nothing run, nothing kept", {}, "n", {.last_stage_stays_when_scripted = true}, "end", ""},
        // Files that end as by hand while a script runs keep a failed file's stage too.
        {"a script's run ends each file as by hand",
         {a, b},
         "r",
         {.failure_keeps_stage = true, .rest_in_every_mode = true},
         "rest keep end",
         "b.pdf"},
        {"a recording's written files rest as by hand",
         {b, a},
         "n",
         {.failure_keeps_stage = true, .rest_in_every_mode = true},
         "rest end",
         "a.pdf"},
        // The summary before the last file rests, while the writer's stage still shows.
        {"by hand the summary comes before the last rest", {b, a}, "", {.summary_before_rest = true},
         "rest summary rest end", ""},
        {"a failed last file tells no summary first",
         {a, b},
         "",
         {.summary_needs_last_file = true, .summary_before_rest = true},
         "rest rest end",
         ""},
        {"a recording tells it before keeping the stage",
         {a},
         "n",
         {.last_stage_stays_when_scripted = true, .summary_before_rest = true},
         "summary keep end",
         "a.pdf"},
    };
    run_cases(cases, fail_b, [](const auto& c, const auto& view, const auto&) {
        EXPECT_EQ(view.rests.join(' '), c.rests);
        EXPECT_EQ(view.file_field, c.field);
        // A summary told before the rest is not told again at the end.
        if (c.rules.summary_before_rest)
            EXPECT_EQ(view.summaries.value(view.summaries.size() - 1, "none"), "");
    });
}

// A warning reaches the view in every mode: a replay no longer drops it (the tool
// window hands it to the script runner there).
TEST_F(RunLoop, WarningsReachTheViewInEveryModeWithTheirInput)
{
    for (const QString mode : {"", "n", "r"}) {
        vexa_test::recording_view view;
        toolkit::run_context context{{file("a.pdf")}, "mm", mode};
        toolkit::run_loop loop(view, context);
        loop.run(
            [](const toolkit::reporter& report, const QString& input, const QStringList&) {
            report.warn("Warning : Split value covers only 90 %");
            return written(input);
            },
            count_summary);
        EXPECT_EQ(view.told, QStringList{"Warning : Split value covers only 90 %"}) << mode.toStdString();
        EXPECT_EQ(view.warned_about, QStringList{file("a.pdf")}) << mode.toStdString();
    }
}
