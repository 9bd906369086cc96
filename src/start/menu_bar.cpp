/*
 * Builds a single Edit menu and puts it on a new menu bar for each window frame that asks, so the
 * windows share the same actions. The first call of MenuBar1_instance constructs the object, which
 * fills the menu and then registers attach_to with the ui library as the maker of menu bars. No
 * action holds a target: when one is triggered, edit_focused looks up the widget focused at that
 * moment and calls the matching function on it.
 */
#include "start/menu_bar.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>

#include "ui/window.h"

namespace start {

namespace {

// The framework's standard edit handling: each command goes to the focused
// text control.
void edit_focused(const QString& command)
{
    QWidget* w = QApplication::focusWidget();
    if (auto* field = qobject_cast<QLineEdit*>(w)) {
        if (command == "EditUndo")
            field->undo();
        else if (command == "EditCut")
            field->cut();
        else if (command == "EditCopy")
            field->copy();
        else if (command == "EditPaste")
            field->paste();
        else if (command == "EditClear")
            field->del();
        else if (command == "EditSelectAll")
            field->selectAll();
    } else if (auto* area = qobject_cast<QPlainTextEdit*>(w)) {
        // With nothing selected, Delete does nothing here, while QLineEdit::del above removes the
        // character after the cursor.
        if (command == "EditUndo")
            area->undo();
        else if (command == "EditCut")
            area->cut();
        else if (command == "EditCopy")
            area->copy();
        else if (command == "EditPaste")
            area->paste();
        else if (command == "EditClear")
            area->textCursor().removeSelectedText();
        else if (command == "EditSelectAll")
            area->selectAll();
    }
}

// Items are enabled while a text control has the focus.
void enable_items(QMenu* menu)
{
    QWidget* w = QApplication::focusWidget();
    const bool text = qobject_cast<QLineEdit*>(w) != nullptr || qobject_cast<QPlainTextEdit*>(w) != nullptr;
    for (QAction* a : menu->actions())
        if (!a->isSeparator())
            a->setEnabled(text);
}

} // namespace

MenuBar1::MenuBar1()
{
    Constructor();
}

void MenuBar1::Constructor()
{
    // The menu must exist before the maker is registered, since attach_to adds edit_ to the bar it
    // makes.
    Untitled0();
    // Every tool window shows the same menu bar.
    ui::set_menu_bar_maker([this](QWidget* frame) { attach_to(frame); });
}

void MenuBar1::Untitled0()
{
    edit_ = new QMenu("&Edit");
    edit_->setObjectName("EditMenu");
    struct entry {
        const char* name;
        const char* text;
        QKeySequence shortcut;
    };
    const entry entries[] = {
        {"EditUndo", "&Undo", QKeySequence("Ctrl+Z")},
        {"UntitledMenu1", "-", {}},
        {"EditCut", "Cu&t", QKeySequence("Ctrl+X")},
        {"EditCopy", "&Copy", QKeySequence("Ctrl+C")},
        {"EditPaste", "&Paste", QKeySequence("Ctrl+V")},
        {"EditClear", "&Delete", {}},
        {"UntitledMenu0", "-", {}},
        {"EditSelectAll", "Select &All", QKeySequence("Ctrl+A")},
    };
    for (const entry& e : entries) {
        QAction* a = QString(e.text) == "-" ? edit_->addSeparator() : edit_->addAction(e.text);
        a->setObjectName(e.name);
        a->setShortcut(e.shortcut);
        // The focused text control handles its own keys; the shortcut is shown
        // and works for the menu's window only.
        a->setShortcutContext(Qt::WidgetShortcut);
        // Copied into the lambda by value, because the entries array is gone by the time an item
        // is chosen.
        const QString name = e.name;
        connect(a, &QAction::triggered, this, [name] { edit_focused(name); });
    }
    connect(edit_, &QMenu::aboutToShow, this, [this] { enable_items(edit_); });
}

QAction* MenuBar1::item(const QString& name) const
{
    // This name sits on the QMenu itself, not on one of its actions, so the loop below would miss
    // it.
    if (name == "EditMenu")
        return edit_->menuAction();
    for (QAction* a : edit_->actions())
        if (a->objectName() == name)
            return a;
    return nullptr;
}

QMenuBar* MenuBar1::attach_to(QWidget* frame) const
{
    auto* bar = new QMenuBar(frame);
    bar->setObjectName("MenuBar1");
    bar->setNativeMenuBar(false);
    // QMenuBar::addMenu takes no ownership, so the shared menu outlives a bar destroyed with its
    // frame.
    bar->addMenu(edit_);
    // Measured only after the menu is added, so that the size has room for the Edit title.
    const QSize size = bar->sizeHint();
    bar->setGeometry(0, 0, size.width(), size.height());
    return bar;
}

MenuBar1& MenuBar1_instance()
{
    // Never deleted, so the object captured by the registered maker stays valid until the program
    // ends.
    static MenuBar1* bar = new MenuBar1();
    return *bar;
}

} // namespace start
