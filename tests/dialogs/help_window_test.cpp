// Every help window takes the keyboard in its text: the text is its tab stop, Tab leaves
// it instead of typing a tab, and the notice line under it takes no focus.
#include <QApplication>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include "common/unfocused_selection.h"
#include "common/window_test.h"
#include "core/program_state.h"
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

// Every help window has the one shape: 600 x 400, fixed, with a close box only; the text
// read-only, wrapped, scrolled up and down only; the notice line right-aligned under it.
TEST_F(HelpWindow, EveryWindowHasTheOneShape)
{
    for (const dialogs::help_entry& entry : dialogs::help_catalogue()) {
        SCOPED_TRACE(entry.name.toStdString());
        auto* w = open<dialogs::help_window>(entry);
        QWidget* f = w->frame();
        EXPECT_EQ(f->size(), QSize(600, 400));
        EXPECT_EQ(f->minimumSize(), f->maximumSize());
        EXPECT_EQ(f->windowTitle(), entry.title);
        EXPECT_FALSE(f->windowFlags() & Qt::WindowMinimizeButtonHint);
        EXPECT_FALSE(f->windowFlags() & Qt::WindowMaximizeButtonHint);
        EXPECT_TRUE(f->windowFlags() & Qt::WindowCloseButtonHint);
        ui::text_area* t = w->TextArea1();
        EXPECT_EQ(t->geometry(), QRect(20, entry.text_top, 560, 366));
        EXPECT_TRUE(t->isReadOnly());
        EXPECT_EQ(t->toPlainText(), QString(entry.text).replace("\r\n", "\n"));
        EXPECT_EQ(t->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        EXPECT_NE(t->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        EXPECT_NE(t->lineWrapMode(), QPlainTextEdit::NoWrap);
        EXPECT_EQ(t->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
        EXPECT_FALSE(t->font().bold() || t->font().italic() || t->font().underline());
        ui::label* l = w->copyright_label();
        EXPECT_EQ(l->geometry(), QRect(439, 380, 141, 20));
        EXPECT_TRUE(l->alignment() & Qt::AlignRight);
        EXPECT_FALSE(l->textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard));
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

// Each help window's getter gives its one instance, opened with the notice filled in; a
// closed window gives way to a new one with the text at its start.
TEST_F(HelpWindow, EachGetterGivesTheOneOpenInstance)
{
    const QString notice = core::copyright_text;
    core::copyright_text = "(c) test";
    struct getter {
        const char* name;
        dialogs::help_window* (*get)();
    };
    for (const getter& g : {getter{"help_split", dialogs::help_split_instance},
                            getter{"help_script", dialogs::help_script_instance},
                            getter{"help_manual", dialogs::help_manual_instance},
                            getter{"help_single", dialogs::help_single_instance}}) {
        dialogs::help_window* w = g.get();
        ASSERT_NE(w, nullptr) << g.name;
        EXPECT_EQ(w->name(), g.name);
        EXPECT_TRUE(w->is_open()) << g.name;
        EXPECT_EQ(w->copyright_label()->text(), "(c) test") << g.name;
        EXPECT_EQ(g.get(), w) << g.name << ": a second call gives the same window";
        EXPECT_EQ(dialogs::open_help_window(g.name), w) << g.name;
        w->close();
        flush();
        EXPECT_EQ(dialogs::open_help_window(g.name), nullptr) << g.name;
        dialogs::help_window* again = g.get();
        EXPECT_NE(again, nullptr) << g.name;
        again->close();
        flush();
    }
    core::copyright_text = notice;
}

} // namespace
