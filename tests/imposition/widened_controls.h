#pragma once
// The check of a form's controls that stand wider than the form's size: each by just what
// its caption or its longest value needs at the form's fonts, so that one pixel narrower
// it would be cut.
#include <QRect>
#include <QStringList>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>

#include "ui/check_captions.h"
#include "ui/window.h"

namespace widened_test {

struct widened {
    const char* name;
    int index; // ui::no_index, or a member of a control set (moved, not widened: its place only)
    QRect rect;
    const char* longest; // a field's longest value; nullptr: the control's caption
};

/// What the caption check finds wrong with `c` in `w`, one line each.
inline std::string caption_problems(ui::window& w, const ui::control& c)
{
    QStringList mine;
    for (const QString& line : ui::check_captions(w))
        if (line.startsWith(ui::describe_control(c)))
            mine << line;
    return mine.join('\n').toStdString();
}

/// Each row's control stands at its place and size and shows its text whole; one pixel
/// narrower, it would not.
template <class Window>
void expect_widened_by_no_more(Window* w, std::initializer_list<widened> table)
{
    for (const widened& row : table) {
        ui::control* c = row.index == ui::no_index ? w->find(row.name) : w->find(row.name, row.index);
        ASSERT_NE(c, nullptr) << row.name;
        EXPECT_EQ(QRect(c->record().left, c->record().top, c->record().width, c->record().height), row.rect)
            << row.name;
        if (row.index != ui::no_index)
            continue;
        QWidget* widget = c->widget();
        const QRect at = widget->geometry();
        if (row.longest != nullptr) {
            auto* field = w->field(row.name);
            const int needed = field->fontMetrics().horizontalAdvance(row.longest);
            EXPECT_GE(field->text_room(), needed) << row.name;
            widget->resize(at.width() - 1, at.height());
            EXPECT_LT(field->text_room(), needed) << row.name;
        } else {
            EXPECT_EQ(caption_problems(*w, *c), "") << row.name;
            widget->resize(at.width() - 1, at.height());
            EXPECT_NE(caption_problems(*w, *c), "") << row.name;
        }
        widget->setGeometry(at);
    }
}

} // namespace widened_test
