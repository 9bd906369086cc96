#pragma once
// The controls a form stands wider than its size, each by just what its caption or its
// longest value needs at the form's fonts: at the given place it shows whole, and one
// pixel narrower it would be cut (a centred note, which keeps its centre: two pixels
// narrower around it).
#include <QLabel>
#include <QRect>
#include <QStringList>
#include <gtest/gtest.h>

#include "common/shown_text.h"
#include "core/length_fields.h"
#include "ui/check_captions.h"
#include "ui/controls.h"
#include "ui/window.h"

namespace vexa_test {

struct widened_control {
    const char* name;
    int index; // ui::no_index for a control of its own
    QRect rect;
    const char* longest; // a field's longest value; nullptr: the control's caption
};

/// The caption problems the window reports for one control.
inline std::string caption_problems(ui::window& w, const ui::control& c)
{
    QStringList mine;
    for (const QString& line : ui::check_captions(w))
        if (line.startsWith(ui::describe_control(c)))
            mine << line;
    return mine.join('\n').toStdString();
}

/// Checks each row: its place, and for a control of its own (not a set member, moved
/// only) that its text shows whole there and is cut one pixel narrower.
inline void expect_widened_by_no_more(ui::window& w, const std::vector<widened_control>& table)
{
    for (const widened_control& row : table) {
        ui::control* c = row.index == ui::no_index ? w.find(row.name) : w.find(row.name, row.index);
        ASSERT_NE(c, nullptr) << row.name;
        EXPECT_EQ(QRect(c->record().left, c->record().top, c->record().width, c->record().height), row.rect)
            << row.name;
        if (row.index != ui::no_index)
            continue;
        QWidget* widget = c->widget();
        const QRect at = widget->geometry();
        const auto* note = dynamic_cast<const QLabel*>(widget);
        const QRect narrower = note != nullptr && (note->alignment() & Qt::AlignHCenter)
                                   ? at.adjusted(1, 0, -1, 0)
                                   : at.adjusted(0, 0, -1, 0);
        if (row.longest != nullptr) {
            ui::text_field* field = w.text_field(row.name);
            const int needed = field->fontMetrics().horizontalAdvance(row.longest);
            EXPECT_GE(field->text_room(), needed) << row.name;
            widget->setGeometry(narrower);
            EXPECT_LT(field->text_room(), needed) << row.name;
        } else {
            EXPECT_EQ(caption_problems(w, *c), "") << row.name;
            widget->setGeometry(narrower);
            EXPECT_NE(caption_problems(w, *c), "") << row.name;
        }
        widget->setGeometry(at);
    }
}

/// A length field standing at its form's place and size.
struct form_sized_field {
    const char* name;
    QRect rect;
};

/// Checks each field's place, and that the text it holds now shows whole there on screen;
/// `how` tells the state the window is in.
inline void expect_form_size_showing_its_text(ui::window& w, const std::vector<form_sized_field>& fields,
                                              const QString& how)
{
    for (const form_sized_field& f : fields) {
        ui::text_field* field = w.text_field(f.name);
        ASSERT_NE(field, nullptr) << f.name;
        EXPECT_EQ(QRect(field->record().left, field->record().top, field->record().width, field->record().height),
                  f.rect)
            << f.name;
        EXPECT_TRUE(shows_text_whole(*field))
            << f.name << " cuts \"" << field->text().toStdString() << "\" " << how.toStdString();
    }
}

/// Ticks each kind of OPA mark in turn and checks that the mark fields, filled with that
/// kind's lengths in `unit`, show them whole at their form's sizes.
inline void expect_each_opa_kind_at_form_size(ui::window& w, const std::vector<form_sized_field>& fields,
                                              const QString& unit)
{
    for (const char* kind : {"circle", "lmark", "toyo", "rect"}) {
        w.check_box(kind)->set_value(true);
        expect_form_size_showing_its_text(w, fields, QString("%1 in %2").arg(kind, unit));
    }
}

/// Types `text` into the length field `name` as a user would, leaving it at the end.
inline void type_length(ui::window& w, const char* name, const QString& text)
{
    ui::text_field* field = w.text_field(name);
    field->set_text(text);
    core::measure::of(field)->Event_LostFocus();
}

/// Checks that a label or check box stands at its form's place and size and shows its
/// caption whole there on screen.
inline void expect_caption_at_form_size(ui::window& w, const char* name, const QRect& rect)
{
    ui::control* c = w.find(name);
    ASSERT_NE(c, nullptr) << name;
    EXPECT_EQ(QRect(c->record().left, c->record().top, c->record().width, c->record().height), rect) << name;
    EXPECT_TRUE(shows_caption_whole(*c->widget())) << name;
}

} // namespace vexa_test
