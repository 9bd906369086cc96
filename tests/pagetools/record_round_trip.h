#pragma once
// For a window test: the settings a run takes from a window's controls, for a table of
// control states, equal those read back from the step's record, both headless (the
// record through the tool's table) and replayed into a fresh window, whose own record
// is the same line again.
#include <functional>
#include <vector>

#include "page_tool_fixtures.h"
#include "toolkit/settings_table.h"
#include "common/record_values.h"

namespace pagetools_test {

template <class probe>
struct controls_case {
    const char* name;
    std::function<void(probe&)> set; // what the user does in the window
};

class record_round_trip_test : public page_tool_test {
protected:
    /// `probe` makes write_record public; `headless` reads a record without a window;
    /// `same` says whether two settings ask for the same run (by default: equal).
    template <class probe, class S>
    void check_round_trip(const std::vector<controls_case<probe>>& cases,
                          const std::function<S(const toolkit::script_record&)>& headless,
                          const std::function<bool(const S&, const S&)>& same = std::equal_to<S>())
    {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            core::script_mode.clear();
            auto* w = open<probe>();
            c.set(*w);
            const S from_controls = w->settings();
            toolkit::script_record record;
            w->write_record(record);
            const QString line = record.line();
            w->close();
            flush();

            EXPECT_TRUE(same(headless(toolkit::script_record::parse(line)), from_controls)) << line.toStdString();

            replay(line);
            core::input_files.clear();
            auto* replayed = open<probe>();
            EXPECT_TRUE(same(replayed->settings(), from_controls)) << "replayed: " << line.toStdString();
            toolkit::script_record again;
            replayed->write_record(again);
            EXPECT_EQ(vexa_test::record_by_value(again.line()), vexa_test::record_by_value(line))
                << "a replay records what it read";
            replayed->close();
            flush();
        }
    }
};

} // namespace pagetools_test
