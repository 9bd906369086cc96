// What the imposition windows show around a run: the action button's captions file by
// file, where the summary comes among them, the progress bar and the current-file field
// when the run ends, by hand, while a script records and while one replays.
#include "ups_test_util.h"

#include "common/run_in_mode.h"

#include <QFile>
#include <functional>

#include "imposition/centre_pin/centre_pin_window.h"
#include "imposition/gang/gang_window.h"
#include "imposition/single_copy/single_copy_window.h"

namespace {

using ups_test::ups_window_test;

class ImpositionRunCaptions : public ups_window_test {
protected:
    QString input(const QString& name) const { return QString::fromStdString((data / name.toStdString()).string()); }
};

using vexa_test::run_case;

TEST_F(ImpositionRunCaptions, TheButtonTheSummaryTheBarAndTheFileFieldAfterEachFileAndAtTheEnd)
{
    for (const char* name : {"a.pdf", "b.pdf"})
        nup_test::make_input(data / name, std::vector<nup_test::page_def>(4));
    {
        QFile broken(input("x.pdf"));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("not a PDF file");
    }
    const QStringList ab{"a.pdf", "b.pdf"};
    const auto sheet = [](toolkit::tool_window* w) {
        const std::pair<const char*, const char*> texts[] = {
            {"sh_wd", "320"}, {"sh_ht", "475"}, {"prt_wd", "315"}, {"prt_ht", "450"}};
        for (const auto& [name, text] : texts)
            w->text_field(name)->set_text(text);
        return w;
    };
    const auto single_copy_window = [&] { return sheet(open<imposition::single_copy>()); };
    const auto gang_window = [&] { return sheet(open<imposition::gang>()); };
    const auto centre_pin_window = [this] { return static_cast<toolkit::tool_window*>(open<imposition::centre_pin>()); };
    const auto ups_window = [&] { return sheet(open<imposition::ups>()); };
    const std::string sheet_stages = "Reading page sizes. | Laying out pages. | Wrting Imposed PDF";
    const std::string pin_stages = "Checking page sizes. | Laying out pages. | Writing imposed PDF";
    const std::string ups_stages = "Reading page sizes. | Laying out pages. | Writing PDF";
    // By hand the summary comes while the last file's stage still shows, then the caption
    // and the bar rest; while a script records or replays they stay as the writer left
    // them after each file and at the end (a recorded n-up run rests once its step is
    // written); only by hand is the field emptied.
    const run_case cases[] = {
        {"single copy by hand", single_copy_window, "", ab,
         sheet_stages + " | Impose Single Copy | " + sheet_stages + " | (told) | Impose Single Copy", false, ""},
        {"single copy recorded", single_copy_window, "n", ab, sheet_stages + " | " + sheet_stages + " | (told)", false,
         "b.pdf"},
        {"single copy replayed", single_copy_window, "r", ab, sheet_stages + " | " + sheet_stages, false, "b.pdf"},
        {"single copy by hand, the last file fails", single_copy_window, "", {"a.pdf", "x.pdf"},
         sheet_stages + " | Impose Single Copy | (told)", false, ""},
        {"gang by hand", gang_window, "", ab,
         sheet_stages + " | Impose Gang Printing | " + sheet_stages + " | (told) | Impose Gang Printing", false, ""},
        {"gang recorded", gang_window, "n", ab, sheet_stages + " | " + sheet_stages + " | (told)", true, "b.pdf"},
        {"gang replayed", gang_window, "r", ab, sheet_stages + " | " + sheet_stages, true, "b.pdf"},
        {"centre pin by hand", centre_pin_window, "", ab,
         pin_stages + " | Impose Pages | " + pin_stages + " | (told) | Impose Pages", false, ""},
        {"centre pin recorded", centre_pin_window, "n", ab, pin_stages + " | " + pin_stages + " | (told)", false,
         "b.pdf"},
        {"centre pin replayed", centre_pin_window, "r", ab, pin_stages + " | " + pin_stages, false, "b.pdf"},
        {"n-up by hand", ups_window, "", ab, ups_stages + " | Impose Pages | " + ups_stages + " | (told) | Impose Pages",
         false, ""},
        {"n-up recorded", ups_window, "n", ab, ups_stages + " | " + ups_stages + " | (told) | Impose Pages", false,
         "b.pdf"},
        {"n-up replayed", ups_window, "r", ab, ups_stages + " | " + ups_stages, false, "b.pdf"},
        // A file that fails ends an n-up run, resting in every mode.
        {"n-up recorded, a file that fails", ups_window, "n", {"a.pdf", "x.pdf", "b.pdf"},
         ups_stages + " | (told) | Impose Pages", false, "x.pdf"},
    };
    for (const run_case& c : cases) {
        vexa_test::expect_run_case(c, [this](const QString& name) { return input(name); });
        flush();
    }
}

} // namespace
