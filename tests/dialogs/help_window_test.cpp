// Every help window takes the keyboard in its text: the text is its tab stop, Tab leaves
// it instead of typing a tab, and the notice line under it takes no focus.
#include <QApplication>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include "common/unfocused_selection.h"
#include "common/window_test.h"
#include "dialogs/help_texts.h"
#include "dialogs/help_window.h"

namespace {

class HelpWindow : public window_test {};

TEST_F(HelpWindow, TheTextIsTheTabStopAndTabLeavesIt)
{
    for (const dialogs::help_entry& entry : dialogs::help_catalogue()) {
        auto* w = open<dialogs::help_window>(entry);
        EXPECT_TRUE(w->TextArea1()->focusPolicy() & Qt::TabFocus) << entry.name.toStdString();
        EXPECT_TRUE(w->TextArea1()->tabChangesFocus()) << entry.name.toStdString();
        EXPECT_EQ(w->copyright_label()->focusPolicy(), Qt::NoFocus) << entry.name.toStdString();
        w->close();
        flush();
    }
}

// A selection shows while the text has the focus and is hidden while it has none.
TEST_F(HelpWindow, TheSelectionIsHiddenWhileTheTextHasNoFocus)
{
    auto* w = open<dialogs::help_window>(dialogs::help_catalogue().front());
    w->frame()->show();
    QApplication::setActiveWindow(w->frame());
    ASSERT_TRUE(QTest::qWaitForWindowActive(w->frame()));
    vexa_test::expect_selection_only_with_focus(w->TextArea1());
}

} // namespace
