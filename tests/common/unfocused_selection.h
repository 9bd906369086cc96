#pragma once
// Checking that a text area shows its selection only while it has the keyboard focus.
#include <QApplication>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include "ui/controls.h"

namespace vexa_test {

// Selects all of `text` (shown in its active window) and compares the pictures of its
// viewport with and without the focus against the picture with nothing selected.
inline void expect_selection_only_with_focus(ui::text_area* text)
{
    text->setCursorWidth(0); // no blinking cursor in the pictures
    const auto shown = [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return text->viewport()->grab().toImage();
    };
    text->clearFocus();
    const QImage plain = shown();
    text->setFocus();
    text->selectAll();
    EXPECT_NE(shown(), plain) << "the selection shows while the text has the focus";
    text->clearFocus();
    EXPECT_EQ(shown(), plain) << "the selection is hidden while the text has no focus";
}

} // namespace vexa_test
