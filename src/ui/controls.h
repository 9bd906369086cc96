#pragma once
// The controls of the desktop layer: thin wrappers over Qt widgets that behave
// as the program's windows expect of their framework.
//
// Event rules every handler relies on:
//  - A change made by code raises the control's change event at once, nested,
//    exactly as a user's change does; setting the value a control already holds
//    raises nothing (check box, popup menu, text field, text area, list box
//    selection, slider, scroll bar, tab panel).
//  - Exception: selecting a radio button that is already selected raises its
//    action again.
//  - Filling or clearing a popup menu raises nothing and selects nothing; row -1
//    is "no selection".
//  - A list box raises cell-text change for the user's in-place edits only, not
//    when code sets a cell.
//  - Handlers run only while their window is alive (see ui::window).
//
// Handlers are std::function members named after the framework's events
// (on_action, on_change, on_text_change, ...). Handlers returning bool answer
// "handled": true stops the control's own reaction (a key not typed, a click not
// selecting, a drag refused).
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QTableWidget>
#include <QWidget>

#include "ui/control.h"

class QButtonGroup;
class QPainter;
class QTabBar;
class QToolButton;

namespace ui {

/// Files dropped on a control, filtered by extension (bevel buttons, list boxes,
/// canvases). A drag is offered to the control when at least one of its files
/// has an accepted extension; the drop then hands over every file, in order.
class file_drops {
public:
    std::function<void(const QStringList& files)> on_drop_object;
    std::function<bool(const QStringList& files)> on_drag_enter; // true refuses the drag
    std::function<void()> on_drag_exit;

    /// Extensions accepted without the dot, compared without regard to case ("pdf");
    /// "*" takes every file.
    void accept_files(const QStringList& extensions);
    const QStringList& accepted_files() const { return extensions_; }
    /// A drag that offers a file of an accepted kind hands the handler every file it
    /// carries, the others too (the handler refuses them itself).
    void hand_on_every_file(bool every) { every_file_ = every; }

protected:
    bool drag_enter(const control& c, QDropEvent* e);
    void drag_leave(const control& c);
    bool drop(const control& c, QDropEvent* e);
    /// True when at least one of the files has an accepted extension.
    bool offers(const QStringList& files) const;

private:
    bool takes(const QString& file) const;
    QStringList extensions_;
    bool every_file_ = false;
};

class push_button : public QPushButton, public control {
public:
    explicit push_button(QWidget* parent = nullptr);
    std::function<void()> on_action;

    /// Presses the button from code: raises the action as a click does, also
    /// when the button is hidden (nothing when it is disabled).
    void push();
    /// The caption, shown at once, also while a handler still runs (stages of a run).
    void set_caption(const QString& caption);
    /// The caption's colour, shown at once.
    void set_text_color(const QColor& c);
    QWidget* widget() override { return this; }
    void apply(const control_record& r) override;
};

/// A button that takes dropped files shows every drag of files to its window
/// (on_drag_enter, then on_drag_exit when it leaves or is let go), also one that holds
/// no file of its kinds, which it never lets drop.
class bevel_button : public push_button, public file_drops {
public:
    explicit bevel_button(QWidget* parent = nullptr);
    void apply(const control_record& r) override;

protected:
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dragLeaveEvent(QDragLeaveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    bool shown_only_ = false; // the drag over the button may not drop
};

class check_box : public QCheckBox, public control {
public:
    explicit check_box(QWidget* parent = nullptr);
    std::function<void()> on_action; // the tick changed, by the user or by code

    bool value() const { return isChecked(); }
    void set_value(bool ticked) { setChecked(ticked); }
    QWidget* widget() override { return this; }
    void apply(const control_record& r) override;
};

/// One member of a radio set. The members of a set (one name, several indexes)
/// are exclusive among themselves, wherever they sit.
class radio_button : public QRadioButton, public control {
public:
    explicit radio_button(QWidget* parent = nullptr);
    std::function<void()> on_action; // this member became selected, or was selected again by code

    bool value() const { return isChecked(); }
    /// Selecting raises the action also when this member is already selected.
    void set_value(bool selected);
    QWidget* widget() override { return this; }
    void apply(const control_record& r) override;

private:
    friend class window;
    QButtonGroup* group_ = nullptr;
};

class popup_menu : public QComboBox, public control {
public:
    explicit popup_menu(QWidget* parent = nullptr);
    std::function<void()> on_change; // the selected row changed, by the user or by code

    int list_index() const { return currentIndex(); }
    void set_list_index(int row);                  // -1: no selection
    QString text() const { return currentText(); } // of the selected row; empty for none
    int row_count() const { return count(); }
    QString row(int i) const { return itemText(i); }
    void add_row(const QString& text); // selects nothing, raises nothing
    void insert_row(int at, const QString& text);
    void remove_row(int row); // raises nothing; removing the selected row leaves none selected
    void delete_all_rows();   // raises nothing
    /// The width the closed menu has for its chosen row's text, in pixels.
    int text_room() const;
    /// Whether row `i` shows whole in the closed menu (the open list shows every row whole).
    bool shows_whole(int i) const;
    QWidget* widget() override { return this; }
    void apply(const control_record& r) override;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    // A chosen row longer than the closed menu shows whole in its tooltip as well.
    void update_full_text_tip();
    bool quiet_ = false;
    bool tip_is_text_ = false;
};

class text_field : public QLineEdit, public control {
public:
    explicit text_field(QWidget* parent = nullptr);
    std::function<void()> on_text_change; // by the user or by code; never for the same text
    std::function<void()> on_sel_change;
    std::function<void()> on_got_focus;
    std::function<void()> on_lost_focus;
    std::function<bool(const QString& key)> on_key_down; // true: the key is not typed
    std::function<void(const QString& key)> on_key_up;   // after the key was typed

    void set_text(const QString& t);
    /// Moves the keyboard focus here and selects the whole text.
    void focus_and_select();
    /// The width the field has for its text, in pixels (its inside less the line
    /// edit's own margins and the cursor's place after the last character).
    int text_room() const;
    QWidget* widget() override { return this; }
    void apply(const control_record& r) override;

protected:
    void changeEvent(QEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    // The selection the focus handler made when a click gave the field the focus: the
    // click that follows keeps it instead of placing the cursor.
    struct kept_selection {
        int start = -1;
        int length = 0;
    };
    kept_selection click_keeps_{};
    // A field the user cannot type in (a file name the window shows) holds a text
    // longer than it shows in its tooltip as well.
    void update_full_text_tip();
    bool tip_is_text_ = false;
};

class text_area : public QPlainTextEdit, public control {
public:
    explicit text_area(QWidget* parent = nullptr);
    std::function<void()> on_text_change; // by the user or by code; never for the same text
    std::function<void()> on_sel_change;

    QString text() const { return toPlainText(); }
    void set_text(const QString& t);
    void append_text(const QString& t);
    /// The selection shows only while the area has the focus (without the focus it is
    /// painted in the colours of the unselected text).
    void hide_selection_without_focus();
    QWidget* widget() override { return this; }
    void apply(const control_record& r) override;
};

class label : public QLabel, public control {
public:
    explicit label(QWidget* parent = nullptr);
    std::function<bool(int x, int y)> on_mouse_down;

    void set_text(const QString& t) { setText(t); }
    void set_text_color(const QColor& c);
    QWidget* widget() override { return this; }
    void apply(const control_record& r) override;

protected:
    void mousePressEvent(QMouseEvent* e) override;
};

class list_box : public QTableWidget, public control, public file_drops {
public:
    explicit list_box(QWidget* parent = nullptr);
    std::function<void()> on_change; // the selected row changed
    /// A click in a cell; x, y relative to the cell. true: the click is handled
    /// (no selection change).
    std::function<bool(int row, int column, int x, int y)> on_cell_click;
    /// The user finished editing a cell in place and its text changed (with
    /// report_typing, at each change of the text while the user types).
    std::function<void(int row, int column)> on_cell_text_change;
    /// The text typed into a cell goes into the cell at each keystroke, and each
    /// change is told to on_cell_text_change.
    bool report_typing = false;
    /// Return or Enter pressed in a cell being edited in place, after its text was taken
    /// into the cell (changed or not).
    std::function<void(int row, int column)> on_cell_return;
    /// Paints a cell's background; true: the default background is not drawn.
    std::function<bool(QPainter& p, int row, int column, const QRect& cell)> on_cell_background_paint;
    /// Paints over a cell's background (the selected row's highlight included), just
    /// before its text; true: the text is not drawn.
    std::function<bool(QPainter& p, int row, int column, const QRect& cell)> on_cell_text_paint;
    std::function<void(int column)> on_header_pressed;

    int list_index() const; // -1: none selected
    void set_list_index(int row);
    /// The keys held down at the last mouse press in the list (read from on_cell_click).
    Qt::KeyboardModifiers press_modifiers() const { return press_modifiers_; }
    int row_count() const { return rowCount(); }
    void add_row(const QStringList& cells);
    void add_row(const QString& first_cell) { add_row(QStringList{first_cell}); }
    void insert_row(int at, const QStringList& cells);
    void remove_row(int row);
    void delete_all_rows();
    QString cell(int row, int column) const;
    void set_cell(int row, int column, const QString& text); // raises no cell-text change
    /// Opens a cell for editing in place.
    void edit_cell(int row, int column);
    /// Headings from one tab-separated text; an empty text hides the header.
    void set_headings(const QString& tab_separated);
    /// Column widths as "75,175".
    void set_column_widths(const QString& widths);
    /// The whole text of a cell too narrow to show it (its tooltip), or empty when
    /// the cell shows it whole. Texts too long for their cells are shortened in the
    /// middle, so that a path keeps its start and its file name.
    QString full_text_tip(int row, int column) const;
    /// Where show_thin_grid draws its lines: under the default background (a selected
    /// row's highlight covers them), or over it, just before the text.
    enum class grid_layer { under_background, over_background };
    /// Paints the list's thin grid: the left and top edges of every cell in a
    /// quarter-point black line (sets on_cell_background_paint, or on_cell_text_paint
    /// over the background).
    void show_thin_grid(grid_layer layer = grid_layer::under_background);
    /// The last column takes the width the others leave, also less than its first width
    /// (the header keeps a stretched last column at least as wide as it was made).
    void last_column_takes_the_rest();
    QWidget* widget() override { return this; }
    void apply(const control_record& r) override;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dragLeaveEvent(QDragLeaveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    friend class list_delegate;
    Qt::KeyboardModifiers press_modifiers_;
    void user_edited(int row, int column);
    void return_pressed(int row, int column);
    bool paint_background(QPainter& p, int row, int column, const QRect& cell);
    bool paint_text_layer(QPainter& p, int row, int column, const QRect& cell);
};

/// A tab panel whose pages cover the whole panel, so controls on a page keep
/// the window's coordinates less the panel's origin. Only the tabs and the
/// pane take input and paint: a window control lying over the empty part of the
/// tab strip (HELP) stays visible and clickable.
class tab_panel : public QWidget, public control {
public:
    explicit tab_panel(QWidget* parent = nullptr);
    std::function<void()> on_change;

    int value() const; // the page shown, from 0
    void set_value(int page);
    int page_count() const;
    /// The page widget; `number` counts from 1 as the layout tables do.
    QWidget* page(int number) const;
    void set_captions(const QStringList& captions);
    QWidget* widget() override { return this; }
    void apply(const control_record& r) override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void show_page(int index);
    void update_mask();
    QRect pane() const;

    QTabBar* bar_ = nullptr;
    std::vector<QWidget*> pages_;
};

class progress_bar : public QProgressBar, public control {
public:
    explicit progress_bar(QWidget* parent = nullptr);
    void set_value(int v) { setValue(v); }
    void set_maximum(int m) { setMaximum(m); }
    QWidget* widget() override { return this; }
    void apply(const control_record& r) override;
};

class slider : public QSlider, public control {
public:
    explicit slider(QWidget* parent = nullptr);
    std::function<void()> on_value_changed; // by code, or by the user also while dragging
    void set_value(int v) { setValue(v); }
    QWidget* widget() override { return this; }
    void apply(const control_record& r) override;
};

class scroll_bar : public QScrollBar, public control {
public:
    explicit scroll_bar(QWidget* parent = nullptr);
    std::function<void()> on_value_changed;
    void set_value(int v) { setValue(v); }
    QWidget* widget() override { return this; }
    void apply(const control_record& r) override;
};

class up_down_arrows : public QWidget, public control {
public:
    explicit up_down_arrows(QWidget* parent = nullptr);
    std::function<void()> on_up;
    std::function<void()> on_down;
    QToolButton* up_button() const { return up_; }
    QToolButton* down_button() const { return down_; }
    QWidget* widget() override { return this; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QToolButton* up_;
    QToolButton* down_;
};

/// A surface the window paints itself. Mouse drag and up follow only a mouse
/// down that the handler answered with true.
class canvas : public QWidget, public control, public file_drops {
public:
    explicit canvas(QWidget* parent = nullptr);
    std::function<void(QPainter& p)> on_paint;
    std::function<bool(int x, int y)> on_mouse_down;
    std::function<void(int x, int y)> on_mouse_drag;
    std::function<void(int x, int y)> on_mouse_up;
    /// The pointer moved over the canvas outside a press it took (a button down or not).
    std::function<void(int x, int y)> on_mouse_move;

    void refresh() { update(); } // repaint soon; refresh_now() repaints before returning
    QWidget* widget() override { return this; }
    void apply(const control_record& r) override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dragLeaveEvent(QDragLeaveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    bool pressed_ = false;
};

class group_box : public QGroupBox, public control {
public:
    explicit group_box(QWidget* parent = nullptr);
    QWidget* widget() override { return this; }
    void apply(const control_record& r) override;
};

class placard : public QFrame, public control {
public:
    explicit placard(QWidget* parent = nullptr);
    QWidget* widget() override { return this; }
};

/// Rectangle and oval: a fill and a border.
class shape : public QWidget, public control {
public:
    explicit shape(bool oval, QWidget* parent = nullptr);
    void set_fill(const QColor& c);
    QColor fill() const { return fill_; }
    QWidget* widget() override { return this; }
    void apply(const control_record& r) override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    bool oval_;
    QColor fill_, border_;
    double border_width_ = 1;
};

/// A straight line between two points in window coordinates; the widget covers
/// the line's bounding box in its parent.
class line : public QWidget, public control {
public:
    explicit line(QWidget* parent = nullptr);
    /// Moves the end points (window coordinates).
    void set_points(int x1, int y1, int x2, int y2);
    QLine points() const { return points_; }
    QWidget* widget() override { return this; }
    void apply(const control_record& r) override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QLine points_;
    QColor color_ = Qt::black;
    double thickness_ = 1;
};

} // namespace ui
