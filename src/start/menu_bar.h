#pragma once
// The program's one menu bar: an Edit menu whose commands act on the focused
// text field or text area (Undo, Cut, Copy, Paste, Delete, Select All).
#include <QObject>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace start {

class MenuBar1 : public QObject {
public:
    /// The shared menu; its items are found by name (EditUndo, UntitledMenu1,
    /// EditCut, EditCopy, EditPaste, EditClear, UntitledMenu0, EditSelectAll).
    QMenu* EditMenu() const { return edit_; }
    QAction* item(const QString& name) const;

    /// Puts the menu bar on a window's frame, in the top left corner.
    QMenuBar* attach_to(QWidget* frame) const;

private:
    friend MenuBar1& MenuBar1_instance();
    MenuBar1();
    void Constructor();
    void Untitled0();
    QMenu* edit_ = nullptr;
};

/// The one menu bar, made on first use.
MenuBar1& MenuBar1_instance();

} // namespace start
