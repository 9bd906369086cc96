// A typed grid larger than its sheet is written as laid out, running off the sheet, and
// the copies off it are told as the file is written; a grid that fits is written
// without a word. And the form reads cleanly: captions and values are not cut, the notes
// are drawn at their sizes.
#include "ups_test_util.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontInfo>
#include <fstream>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionButton>

#include "common/screenshots.h"
#include "start/menu_bar.h"
#include "ui/check_captions.h"

using imposition::ups;
using namespace nup_test;
using ups_test::ups_window_test;

namespace {

constexpr double mm = 72 / 25.4;

class ups_fit_test : public ups_window_test {
protected:
    void impose(ups* w, const QStringList& files)
    {
        answers.open_answers.push_back(files);
        w->action_button()->push();
    }
};

TEST_F(ups_fit_test, five_by_five_a5_on_the_custom_sheet_runs_off_it_and_is_told)
{
    const auto in = make_a5_input(data / "a5.pdf", 2);
    const auto out = data / "a5_ups.pdf";
    ups* w = open_ups();
    ASSERT_EQ(w->sh_wd()->text(), "320.00");
    ASSERT_EQ(w->sh_ht()->text(), "475.00");
    w->rows()->set_text("5");
    w->columns()->set_text("5");
    impose(w, {qpath(in)});
    // 740 x 1050 mm of copies centred on 320 x 475 mm: on each sheet the middle copy
    // lies on it, the eight around it run off an edge, the outer sixteen lie off it.
    EXPECT_EQ(answers.messages(),
              (QStringList{"16 copies lie partly outside the sheet; 32 copies lie wholly outside the sheet",
                           "a5_ups.pdf file created with 5 columns and 5 rows."}));
    EXPECT_FALSE(w->last_run_failed());
    ASSERT_TRUE(qpdf_clean(out));
    const page_info info = read_back(out);
    EXPECT_EQ(info.count, 2);
    EXPECT_NEAR(info.media.width(), 320 * mm, 0.02);
    EXPECT_NEAR(info.media.height(), 475 * mm, 0.02);
    // The grid centred: the middle copy from (86, 132.5) mm with its corner marker, the
    // copy left of it cut at the sheet's left edge, the one above it at the top edge.
    for (int page = 1; page <= 2; ++page) {
        SCOPED_TRACE(page);
        const image img = render(out, page, 36);
        EXPECT_TRUE(is_black(img.at(86 * mm + 5, 132.5 * mm + 5)));
        EXPECT_TRUE(near(img.at(160 * mm, 237.5 * mm), page_rgb(page)));
        EXPECT_TRUE(near(img.at(2 * mm, 237.5 * mm), page_rgb(page)));
        EXPECT_TRUE(near(img.at(160 * mm, 473 * mm), page_rgb(page)));
    }

    // Two by two fits and is written without a word.
    w->rows()->set_text("2");
    w->columns()->set_text("2");
    impose(w, {qpath(in)});
    EXPECT_EQ(answers.messages().last(), "a5_ups.pdf file created with 2 columns and 2 rows.");
    EXPECT_EQ(answers.messages().size(), 3);
    EXPECT_TRUE(qpdf_clean(out));
}

// The text a check box shows needs its indicator and the gap beside it as well.
int check_box_needs(QCheckBox* box)
{
    QStyleOptionButton option;
    option.initFrom(box);
    const int indicator = box->style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, box);
    const int spacing = box->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option, box);
    return indicator + spacing + box->fontMetrics().horizontalAdvance(box->text().replace("&&", "&"));
}

TEST_F(ups_fit_test, the_form_reads_cleanly)
{
    start::MenuBar1_instance(); // the program's Edit menu, as the running program shows it
    ups* w = open_ups();
    // Captions are not cut: a check box's text with its indicator within the box, a
    // label's ink within the label.
    const QStringList caption_problems = ui::check_captions(*w);
    for (const ui::control* c : w->controls()) {
        auto* box = dynamic_cast<QCheckBox*>(const_cast<ui::control*>(c)->widget());
        if (box != nullptr) {
            EXPECT_LE(check_box_needs(box), box->width()) << box->objectName().toStdString();
        }
        if (c->kind() == ui::kind::label) {
            const QString mine = ui::describe_control(*c) + ":";
            for (const QString& line : caption_problems)
                EXPECT_FALSE(line.startsWith(mine)) << line.toStdString();
        }
    }
    // "Save Desc." reaches to the tab panel's edge, no further.
    const QRect panel = w->find<ui::tab_panel>("TabPanel1")->geometry();
    const QRect save = w->push_button("PushButton6")
                           ->geometry()
                           .translated(w->push_button("PushButton6")->parentWidget()->mapTo(w->frame(), QPoint(0, 0)));
    EXPECT_EQ(save.right(), panel.right());
    // A two-decimal OPA value keeps a margin in its field.
    w->field("t_margin")->set_text("12.50");
    auto* field = w->field("t_margin");
    const int text = field->fontMetrics().horizontalAdvance("12.50");
    const QMargins margins = field->textMargins();
    EXPECT_LE(
        text + 2 * field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 4 + margins.left() + margins.right(),
        field->width());
    // The notes are drawn at the form's sizes, never larger than body text.
    const int body = QFontInfo(QApplication::font()).pixelSize();
    const struct {
        const char* name;
        int points;
    } notes[] = {{"Label11", 11}, {"Label12", 10}, {"Label21", 10}, {"Label39", 10}};
    for (const auto& n : notes) {
        const int px = QFontInfo(w->label(n.name)->font()).pixelSize();
        EXPECT_EQ(px, ui::form_font_pixels(n.points)) << n.name;
        EXPECT_LE(px, body) << n.name;
        EXPECT_GE(px, body * n.points / 12) << n.name;
    }
    vexa_test::save_screenshot(w->frame(), "ups_form");
}

} // namespace

namespace {

// Where the form gives the controls that were moved or widened to read cleanly, and
// how far each may stray from it: notes stay centred on their place, buttons stay
// on their row within a few pixels.
TEST_F(ups_fit_test, moved_controls_stay_on_their_places_in_the_form)
{
    ups* w = open_ups();
    struct row {
        const char* name;
        int left, top, width, height; // as the form gives it
        bool centred;                 // a note: same centre, at least as wide
    };
    const row rows[] = {
        {"Label11", 252, 533, 396, 20, true},       {"Label39", 524, 306, 242, 20, true},
        {"sheet_outline", 60, 335, 100, 20, false}, {"PushButton6", 770, 353, 80, 20, false},
        {"PushButton7", 681, 353, 80, 20, false},   {"t_margin", 150, 467, 40, 22, false},
    };
    for (const row& r : rows) {
        const ui::control_record* rec = nullptr;
        for (const ui::control_record& x : static_cast<ui::window*>(w)->rows())
            if (x.name == r.name)
                rec = &x;
        ASSERT_NE(rec, nullptr) << r.name;
        EXPECT_EQ(rec->top, r.top) << r.name;
        EXPECT_EQ(rec->height, r.height) << r.name;
        EXPECT_GE(rec->width, r.width) << r.name;
        if (r.centred) {
            EXPECT_EQ(2 * rec->left + rec->width, 2 * r.left + r.width) << r.name;
        } else {
            EXPECT_LE(std::abs(rec->left - r.left), 6) << r.name;
            EXPECT_LE(rec->width - r.width, 12) << r.name;
        }
    }
}

} // namespace
