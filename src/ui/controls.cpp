/*
 * Turns Qt widgets into the program's controls: table rows become widget settings, and Qt's
 * signals and events become calls of the window's handlers. Handler calls go through notify() and
 * control::run() to the owning window's dispatch. The apply() overrides here run control::apply()
 * first, directly or through their base, and then add their kind's settings. Many controls raise
 * their handler from a Qt change signal, so a value set by code raises it as a user's change does,
 * unless a quiet flag or an equality test holds it back. Dropped files share one filter, used by
 * bevel buttons and canvases.
 */
#include "ui/controls.h"

#include "ui/check_captions.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QFontInfo>
#include <QMimeData>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QToolButton>
#include <QUrl>

#include "ui/window.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ui {

const char* kind_name(kind k)
{
    // There is no default case, so a compiler can warn when a new kind has no name here; the
    // return below serves values outside the enumeration.
    switch (k) {
    case kind::push_button: return "push button";
    case kind::bevel_button: return "bevel button";
    case kind::check_box: return "check box";
    case kind::radio_button: return "radio button";
    case kind::popup_menu: return "popup menu";
    case kind::text_field: return "text field";
    case kind::text_area: return "text area";
    case kind::label: return "label";
    case kind::list_box: return "list box";
    case kind::tab_panel: return "tab panel";
    case kind::progress_bar: return "progress bar";
    case kind::slider: return "slider";
    case kind::scroll_bar: return "scroll bar";
    case kind::up_down_arrows: return "up-down arrows";
    case kind::canvas: return "canvas";
    case kind::group_box: return "group box";
    case kind::placard: return "placard";
    case kind::rectangle: return "rectangle";
    case kind::oval: return "oval";
    case kind::line: return "line";
    case kind::timer: return "timer";
    }
    return "control";
}

// ---- control ---------------------------------------------------------------

void control::run(const std::function<void()>& call) const
{
    // A control with no owner drops the call, and the notify() that returns bool then answers
    // false.
    if (owner_ != nullptr)
        owner_->dispatch(call);
}

void control::refresh_now()
{
    // repaint() draws before it returns, where update() would wait for the event loop. Controls
    // without a widget are passed over.
    if (QWidget* w = widget())
        w->repaint();
}

namespace {

void set_text_colour(QWidget* w, const QColor& c)
{
    // Different widgets draw their text with different palette roles, so all three are set.
    // setColor() without a colour group covers them all, so a disabled control shows this colour
    // too.
    QPalette p = w->palette();
    for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        p.setColor(role, c);
    w->setPalette(p);
}

Qt::Alignment qt_alignment(align a, Qt::Alignment standard)
{
    // `standard` is the caller's choice for its kind and is used only when the row names no
    // alignment.
    switch (a) {
    case align::left: return Qt::AlignLeft | Qt::AlignVCenter;
    case align::centre: return Qt::AlignHCenter | Qt::AlignVCenter;
    case align::right: return Qt::AlignRight | Qt::AlignVCenter;
    case align::standard: break;
    }
    return standard;
}

} // namespace

QString shown_caption(const QString& stored)
{
    QString shown = stored;
    // Pairs are replaced from left to right and the result is not scanned again: "a && b" gives "a
    // & b", "&&&&" gives "&&", and a single "&" stays.
    shown.replace(QStringLiteral("&&"), QStringLiteral("&"));
    return shown;
}

int form_font_pixels(int points)
{
    // The forms give their notes' sizes against a 12-point system font. Drawn in the
    // same proportion to the system font here, a note stays smaller than body text (or
    // as large) and grows with it on a screen of more dots per inch.
    const int body = QFontInfo(QApplication::font()).pixelSize();
    // With a system font 13 pixels high, 9 points give 9 * 13 / 12.0 = 9.75, rounded to 10. The
    // lower bound of 1 is there because a QFont takes no pixel size of zero.
    return std::max(1, static_cast<int>(std::lround(points * body / 12.0)));
}

void control::apply(const control_record& r)
{
    QWidget* w = widget();
    if (w == nullptr)
        return;
    // A member of a set carries its index in the object name, as in "unit_label(0)", so members
    // sharing a name can be told apart.
    w->setObjectName(r.index == no_index ? r.name : QString("%1(%2)").arg(r.name).arg(r.index));
    w->setHidden(!r.visible);
    w->setEnabled(r.enabled);
    // The font starts from the widget's own, so a row that asks only for bold keeps family and
    // size. A row with neither size nor bold leaves the font untouched.
    if (r.font_size > 0 || r.bold) {
        QFont f = w->font();
        if (r.font_size > 0 && r.form_points)
            f.setPixelSize(form_font_pixels(r.font_size));
        else if (r.font_size > 0)
            f.setPointSize(r.font_size);
        f.setBold(r.bold);
        w->setFont(f);
    }
    if (r.text_color.isValid())
        set_text_colour(w, r.text_color);
    // A row that takes no focus wins over its tab stop setting. With neither restriction the
    // policy from the constructor stays, such as a bevel button's NoFocus.
    if (!r.takes_focus)
        w->setFocusPolicy(Qt::NoFocus);
    else if (!r.tab_stop)
        w->setFocusPolicy(Qt::ClickFocus);
}

// ---- dropped files ---------------------------------------------------------

namespace {

QStringList dropped_files(const QMimeData* data)
{
    // Keeps the order of the drop and leaves out URLs that are not local files, so a dragged web
    // link yields an empty list.
    QStringList files;
    if (data == nullptr)
        return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    return files;
}

} // namespace

void file_drops::accept_files(const QStringList& extensions)
{
    extensions_ = extensions;
}

bool file_drops::takes(const QString& file) const
{
    // "*" takes every file, also one without an extension. Otherwise only the part after the last
    // dot counts, in either case: "plan.v2.PDF" matches "pdf". An empty list takes nothing.
    return extensions_.contains(QStringLiteral("*")) ||
           extensions_.contains(QFileInfo(file).suffix(), Qt::CaseInsensitive);
}

bool file_drops::offers(const QStringList& files) const
{
    // One fitting file is enough: with "pdf" registered, a drag of a.txt and b.pdf is offered.
    for (const QString& f : files)
        if (takes(f))
            return true;
    return false;
}

bool file_drops::drag_enter(const control& c, QDropEvent* e)
{
    const QStringList files = dropped_files(e->mimeData());
    // The handler answers true to refuse the drag. It is asked only when some file fits, and an
    // unset handler counts as no refusal.
    if (!offers(files) || c.notify(on_drag_enter, files)) {
        e->ignore();
        return false;
    }
    e->acceptProposedAction();
    return true;
}

void file_drops::drag_leave(const control& c)
{
    c.notify(on_drag_exit);
}

bool file_drops::drop(const control& c, QDropEvent* e)
{
    // Only files of the registered kinds reach the handler, or, when it asks for every
    // file, all files of a drop that offers one of them.
    const QStringList dropped = dropped_files(e->mimeData());
    QStringList files;
    for (const QString& f : dropped) {
        if (extensions_.isEmpty() || takes(f))
            files << f;
    }
    if (files.isEmpty())
        return false;
    // This comes after the empty test, so a drop in which no file fits is still turned away. With
    // "pdf" registered, a.pdf and b.txt reach the handler as a.pdf alone, or as both when
    // every_file_ is set.
    if (every_file_)
        files = dropped;
    e->acceptProposedAction();
    c.notify(on_drop_object, files);
    return true;
}

// ---- buttons ---------------------------------------------------------------

push_button::push_button(QWidget* parent) : QPushButton(parent)
{
    QObject::connect(this, &QPushButton::clicked, this, [this] { notify(on_action); });
}

void push_button::push()
{
    // Calls the handler directly and not through click(), so the button is not drawn pressed. A
    // disabled button does nothing, as with a real click.
    if (isEnabled())
        notify(on_action);
}

void push_button::set_caption(const QString& caption)
{
    setText(caption);
    // Draws at once, so the new caption is seen even while a long handler keeps the event loop
    // waiting.
    repaint();
}

void push_button::set_text_color(const QColor& c)
{
    set_text_colour(this, c);
    repaint();
}

void push_button::apply(const control_record& r)
{
    control::apply(r);
    setText(r.text);
    setDefault(r.is_default);
}

bevel_button::bevel_button(QWidget* parent) : push_button(parent)
{
    setAcceptDrops(true);
    setFocusPolicy(Qt::NoFocus);
}

void bevel_button::apply(const control_record& r)
{
    push_button::apply(r);
    accept_files(r.drop_types);
    // A caption set to the start of the line; centred otherwise, as every button draws it.
    if (r.alignment == align::left)
        setStyleSheet(QStringLiteral("text-align: left;"));
}

void bevel_button::dragEnterEvent(QDragEnterEvent* e)
{
    // Cleared at the start of a drag, so the state of an earlier one cannot leak into this one.
    shown_only_ = false;
    if (drag_enter(*this, e))
        return;
    // Files none of which may be dropped here: the window still sees the drag (its
    // caption tells the user so) and its end, but the button takes nothing.
    const QStringList files = dropped_files(e->mimeData());
    // drag_enter() has already asked the handler when some file fits, so offers() ends the matter
    // here and the handler is not asked twice. For "pdf" and a dragged a.txt it was not asked yet,
    // and this call is its first; true again means refusal.
    if (files.isEmpty() || accepted_files().isEmpty() || !on_drag_enter || offers(files) ||
        notify(on_drag_enter, files))
        return;
    shown_only_ = true;
    // Accepting the event keeps the later drag events coming to this button, while IgnoreAction
    // tells the source that nothing will be taken.
    e->setDropAction(Qt::IgnoreAction);
    e->accept();
}
void bevel_button::dragMoveEvent(QDragMoveEvent* e)
{
    if (shown_only_)
        e->ignore();
    else
        e->acceptProposedAction();
}
void bevel_button::dragLeaveEvent(QDragLeaveEvent*)
{
    shown_only_ = false;
    drag_leave(*this);
}
void bevel_button::dropEvent(QDropEvent* e)
{
    // A release of files that were only shown ends like a drag that left: the exit handler runs
    // and the drop handler does not.
    if (shown_only_) {
        shown_only_ = false;
        e->ignore();
        drag_leave(*this);
        return;
    }
    drop(*this, e);
}

check_box::check_box(QWidget* parent) : QCheckBox(parent)
{
    // toggled also fires when code changes the tick. The tick set by apply() raises nothing, since
    // handlers are wired after it.
    QObject::connect(this, &QCheckBox::toggled, this, [this] { notify(on_action); });
}

void check_box::apply(const control_record& r)
{
    control::apply(r);
    setText(r.text);
    setChecked(r.value != 0);
}

radio_button::radio_button(QWidget* parent) : QRadioButton(parent)
{
    setAutoExclusive(false); // the set's button group makes the members exclusive
    QObject::connect(this, &QRadioButton::toggled, this, [this](bool on) {
        // Choosing a member also toggles the former one off; only the newly chosen member raises
        // its handler.
        if (on)
            notify(on_action);
    });
}

void radio_button::set_value(bool selected)
{
    // Setting a chosen button again emits no toggled signal, so the handler is called here by
    // hand: every selection by code raises it, changed or not.
    if (selected && isChecked()) {
        notify(on_action);
        return;
    }
    // Exclusivity is lifted only around the clearing, which can leave the set with no member
    // chosen. The handler is silent, as it answers only to switching on.
    if (!selected && group_ != nullptr) {
        // An exclusive group refuses to clear its selected member.
        group_->setExclusive(false);
        setChecked(false);
        group_->setExclusive(true);
        return;
    }
    setChecked(selected);
}

void radio_button::apply(const control_record& r)
{
    control::apply(r);
    setText(r.text);
    setChecked(r.value != 0);
}

// ---- popup menu ------------------------------------------------------------

namespace {

// Puts `text` in the widget's tooltip when it is `cut` (shown in part), and takes a
// tooltip it put there away when it is not; a tooltip of the window's own stays.
void full_text_in_tip(QWidget& w, bool& tip_is_text, const QString& text, bool cut)
{
    // tip_is_text is the caller's record that the present tooltip came from here; only such a
    // tooltip is cleared.
    if (!cut) {
        if (tip_is_text)
            w.setToolTip(QString());
        tip_is_text = false;
        return;
    }
    if (!tip_is_text && !w.toolTip().isEmpty())
        return;
    // Also reached when the tip is already ours, so it follows a changed text.
    w.setToolTip(text);
    tip_is_text = true;
}

} // namespace

popup_menu::popup_menu(QWidget* parent) : QComboBox(parent)
{
    // quiet_ holds back only the handler; the tooltip is brought up to date on every change of
    // row.
    QObject::connect(this, &QComboBox::currentIndexChanged, this, [this] {
        update_full_text_tip();
        if (!quiet_)
            notify(on_change);
    });
}

int popup_menu::text_room() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The style draws the chosen row one pixel inside the edit field on either side.
    return style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this).width() - 2;
}

bool popup_menu::shows_whole(int i) const
{
    return fontMetrics().horizontalAdvance(itemText(i)) <= text_room();
}

void popup_menu::update_full_text_tip()
{
    // With no row chosen the index is -1; the first test then stops the measuring and any tip set
    // here is removed.
    full_text_in_tip(*this, tip_is_text_, currentText(), currentIndex() >= 0 && !shows_whole(currentIndex()));
}

void popup_menu::resizeEvent(QResizeEvent* e)
{
    QComboBox::resizeEvent(e);
    update_full_text_tip();
}

void popup_menu::set_list_index(int row)
{
    // An index out of range clears the choice: with 3 rows, 5 becomes -1. The handler runs only if
    // the chosen row really changes.
    if (row < -1 || row >= count())
        row = -1;
    if (row != currentIndex())
        setCurrentIndex(row);
}

// Qt selects row 0 when the first row is added and reports clearing as a
// change; the program's menus do neither.
void popup_menu::add_row(const QString& text)
{
    insert_row(count(), text);
}

void popup_menu::insert_row(int at, const QString& text)
{
    // The same row stays chosen though its number may move. With row 1 chosen, inserting at 0
    // makes it 2 and inserting at 2 leaves it 1; with none chosen it stays -1, undoing Qt's own
    // choice of row 0.
    const int selected = currentIndex();
    quiet_ = true;
    insertItem(at, text);
    setCurrentIndex(selected < 0 ? -1 : (at <= selected ? selected + 1 : selected));
    quiet_ = false;
}

void popup_menu::remove_row(int row)
{
    if (row < 0 || row >= count())
        return;
    // With row 2 chosen, removing row 0 makes it 1, removing row 3 leaves it 2, and removing row 2
    // itself leaves none chosen instead of a neighbour.
    const int selected = currentIndex();
    quiet_ = true;
    removeItem(row);
    setCurrentIndex(row == selected ? -1 : (row < selected ? selected - 1 : selected));
    quiet_ = false;
}

void popup_menu::delete_all_rows()
{
    quiet_ = true;
    clear();
    quiet_ = false;
}

void popup_menu::apply(const control_record& r)
{
    control::apply(r);
    // A menu shows its rows as they stand: the table's "&&" is one "&".
    for (const QString& row : r.rows)
        add_row(shown_caption(row));
    // Set only after the rows are in, because insert_row() switches quiet_ off when it ends. A row
    // that names no selection starts at 0, the first entry.
    quiet_ = true;
    setCurrentIndex(r.rows.isEmpty() ? -1 : r.value);
    quiet_ = false;
}

// ---- text ------------------------------------------------------------------

text_field::text_field(QWidget* parent) : QLineEdit(parent)
{
    // A text field takes a text of any length (a line edit would cut it at 32,767
    // characters: a long page list or layout line typed or replayed, lost at its end).
    setMaxLength(std::numeric_limits<int>::max());
    QObject::connect(this, &QLineEdit::textChanged, this, [this] {
        update_full_text_tip();
        notify(on_text_change);
    });
    QObject::connect(this, &QLineEdit::selectionChanged, this, [this] { notify(on_sel_change); });
}

int text_field::text_room() const
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    // The style's contents rectangle already leaves out the frame. With contents 100 pixels wide
    // and no margins, 95 are left for the text.
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    const QMargins margins = textMargins();
    // QLineEdit keeps two pixels free on either side of its text.
    return contents.width() - margins.left() - margins.right() - 2 * 2 - 1;
}

void text_field::update_full_text_tip()
{
    // Only a disabled or read-only field gets the tip; a field open to typing loses one set here.
    const bool locked = !isEnabled() || isReadOnly();
    full_text_in_tip(*this, tip_is_text_, text(), locked && fontMetrics().horizontalAdvance(text()) > text_room());
}

void text_field::changeEvent(QEvent* e)
{
    QLineEdit::changeEvent(e);
    // These changes alter the lock or the text's width without a textChanged signal, so the tip is
    // worked out again here.
    if (e->type() == QEvent::EnabledChange || e->type() == QEvent::ReadOnlyChange || e->type() == QEvent::FontChange)
        update_full_text_tip();
}

void text_field::resizeEvent(QResizeEvent* e)
{
    QLineEdit::resizeEvent(e);
    update_full_text_tip();
}

void text_field::set_text(const QString& t)
{
    // Even for an equal text, setText() would reset the cursor, selection and undo history.
    if (t == text())
        return;
    setText(t);
    // A text put into a field the user is not typing in reads from its start, as a
    // field too short for it would otherwise show only its end.
    if (!hasFocus())
        setCursorPosition(0);
}

void text_field::focus_and_select()
{
    // The reason is not a mouse one, so focusInEvent() keeps no selection for a coming press.
    // selectAll() comes last and overrides what on_got_focus selected.
    setFocus(Qt::OtherFocusReason);
    selectAll();
}

void text_field::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    notify(on_got_focus);
    // The press that gives the focus reaches the field only after this; it would put the
    // cursor where it was pressed and drop what the handler selected.
    if (e->reason() == Qt::MouseFocusReason && on_got_focus && hasSelectedText()) {
        click_keeps_ = {selectionStart(), selectionLength()};
        // The queued call runs after the press now being handled, so a kept selection cannot reach
        // a later, separate click. With the field as context, the call is dropped if the field is
        // deleted first.
        QMetaObject::invokeMethod(this, [this] { click_keeps_ = {}; }, Qt::QueuedConnection);
    }
}

void text_field::mousePressEvent(QMouseEvent* e)
{
    // Taken and cleared before anything else, so one press of any button uses it up. The base
    // class then places its cursor, and the selection is put back over that; a Shift click keeps
    // its usual meaning of extending the selection.
    const kept_selection kept = click_keeps_;
    click_keeps_ = {};
    QLineEdit::mousePressEvent(e);
    if (kept.start >= 0 && e->button() == Qt::LeftButton && !(e->modifiers() & Qt::ShiftModifier))
        setSelection(kept.start, kept.length);
}

void text_field::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    notify(on_lost_focus);
}

void text_field::keyPressEvent(QKeyEvent* e)
{
    // A handler that returns true swallows the key, and the field never sees it. Keys that produce
    // no text, such as the arrows, bypass the handler and go straight to the line edit.
    if (!e->text().isEmpty() && notify(on_key_down, e->text())) {
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void text_field::keyReleaseEvent(QKeyEvent* e)
{
    // The line edit goes first, then the handler is told of the release.
    QLineEdit::keyReleaseEvent(e);
    if (!e->text().isEmpty())
        notify(on_key_up, e->text());
}

void text_field::apply(const control_record& r)
{
    control::apply(r);
    setText(r.text);
    setCursorPosition(0); // a long text shows its start, not its end
    setReadOnly(r.read_only);
    setAlignment(qt_alignment(r.alignment, Qt::AlignLeft | Qt::AlignVCenter));
}

text_area::text_area(QWidget* parent) : QPlainTextEdit(parent)
{
    // Tab moves on to the next control instead of typing a tab character.
    setTabChangesFocus(true);
    QObject::connect(this, &QPlainTextEdit::textChanged, this, [this] { notify(on_text_change); });
    QObject::connect(this, &QPlainTextEdit::selectionChanged, this, [this] { notify(on_sel_change); });
}

void text_area::hide_selection_without_focus()
{
    // Gives selected text the colours of plain text in the inactive state: the selection still
    // exists but cannot be seen until the focus returns.
    QPalette p = palette();
    p.setBrush(QPalette::Inactive, QPalette::Highlight, p.brush(QPalette::Inactive, QPalette::Base));
    p.setBrush(QPalette::Inactive, QPalette::HighlightedText, p.brush(QPalette::Inactive, QPalette::Text));
    setPalette(p);
}

// setPlainText reports a change even for the same text.
void text_area::set_text(const QString& t)
{
    if (t != toPlainText())
        setPlainText(t);
}

void text_area::append_text(const QString& t)
{
    if (t.isEmpty())
        return;
    // A separate cursor adds the text at the end without resetting the undo history as
    // setPlainText() would. No line break is added; the caller supplies its own.
    QTextCursor c(document());
    c.movePosition(QTextCursor::End);
    c.insertText(t);
}

void text_area::apply(const control_record& r)
{
    control::apply(r);
    setPlainText(r.text);
    setReadOnly(r.read_only);
}

label::label(QWidget* parent) : QLabel(parent) {}

void label::set_text_color(const QColor& c)
{
    set_text_colour(this, c);
    repaint();
}

void label::mousePressEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    // True from the handler ends the press here; with false, or no handler, QLabel treats it as
    // usual.
    if (!notify(on_mouse_down, p.x(), p.y()))
        QLabel::mousePressEvent(e);
}

void label::apply(const control_record& r)
{
    control::apply(r);
    // A label shows its text as it stands: the table's "&&" is one "&".
    setText(shown_caption(r.text));
    setAlignment(qt_alignment(r.alignment, Qt::AlignLeft | Qt::AlignVCenter));
}

// ---- value controls --------------------------------------------------------

progress_bar::progress_bar(QWidget* parent) : QProgressBar(parent)
{
    setTextVisible(false);
}

void progress_bar::apply(const control_record& r)
{
    control::apply(r);
    // The bar runs from 0, and the row's minimum is not used. The range must come first, since a
    // progress bar ignores a value outside it.
    setRange(0, r.maximum);
    setValue(r.value);
}

namespace {

template <class Ranged>
void apply_range(Ranged* w, const control_record& r)
{
    // The shape decides the direction: 200 x 20 lies flat, 20 x 200 stands upright, and a square
    // counts as horizontal.
    w->setOrientation(r.width >= r.height ? Qt::Horizontal : Qt::Vertical);
    // Must precede setValue(), which clamps to the range in force: against Qt's initial 0 to 99, a
    // value of 150 would become 99.
    w->setRange(r.minimum, r.maximum);
    w->setSingleStep(r.line_step);
    w->setPageStep(r.page_step);
    w->setValue(r.value);
    // valueChanged then fires while the thumb is being dragged, not only on release.
    w->setTracking(true);
}

} // namespace

slider::slider(QWidget* parent) : QSlider(parent)
{
    QObject::connect(this, &QSlider::valueChanged, this, [this] { notify(on_value_changed); });
}

void slider::apply(const control_record& r)
{
    control::apply(r);
    apply_range(this, r);
    setTickPosition(r.ticks_below ? QSlider::TicksBelow : QSlider::NoTicks);
}

scroll_bar::scroll_bar(QWidget* parent) : QScrollBar(parent)
{
    QObject::connect(this, &QScrollBar::valueChanged, this, [this] { notify(on_value_changed); });
}

void scroll_bar::apply(const control_record& r)
{
    control::apply(r);
    apply_range(this, r);
}

up_down_arrows::up_down_arrows(QWidget* parent)
    : QWidget(parent), up_(new QToolButton(this)), down_(new QToolButton(this))
{
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {up_, down_}) {
        // Holding an arrow down repeats clicked, and so the handler. Without focus of their own,
        // the arrows leave it in the field the user is editing.
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
    }
    QObject::connect(up_, &QToolButton::clicked, this, [this] { notify(on_up); });
    QObject::connect(down_, &QToolButton::clicked, this, [this] { notify(on_down); });
}

void up_down_arrows::resizeEvent(QResizeEvent*)
{
    // The lower arrow takes the odd pixel: a height of 21 gives 10 and 11, with no gap.
    const int half = height() / 2;
    up_->setGeometry(0, 0, width(), half);
    down_->setGeometry(0, half, width(), height() - half);
}

// ---- canvas ----------------------------------------------------------------

canvas::canvas(QWidget* parent) : QWidget(parent)
{
    setAcceptDrops(true);
    setMouseTracking(true); // moves with no button down reach the canvas too
}

void canvas::apply(const control_record& r)
{
    control::apply(r);
    accept_files(r.drop_types);
    if (r.fill_color.isValid()) {
        QPalette p = palette();
        p.setColor(QPalette::Window, r.fill_color);
        setPalette(p);
        // A plain child widget does not paint its palette's background unless this is on.
        setAutoFillBackground(true);
    }
}

void canvas::paintEvent(QPaintEvent*)
{
    // The painter lives only for this event, so a handler must not keep it.
    QPainter p(this);
    notify(on_paint, p);
}

void canvas::mousePressEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    // The handler's answer decides what follows: true makes later moves drags and reports the
    // release; after false they stay plain moves and the release is not reported.
    pressed_ = notify(on_mouse_down, p.x(), p.y());
}

void canvas::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    if (pressed_)
        notify(on_mouse_drag, p.x(), p.y());
    else
        notify(on_mouse_move, p.x(), p.y());
}

void canvas::mouseReleaseEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    if (pressed_) {
        // Cleared before the handler runs, so a move arriving while it is busy does not count as a
        // drag.
        pressed_ = false;
        notify(on_mouse_up, p.x(), p.y());
    }
}

void canvas::dragEnterEvent(QDragEnterEvent* e)
{
    drag_enter(*this, e);
}
void canvas::dragMoveEvent(QDragMoveEvent* e)
{
    e->acceptProposedAction();
}
void canvas::dragLeaveEvent(QDragLeaveEvent*)
{
    drag_leave(*this);
}
void canvas::dropEvent(QDropEvent* e)
{
    drop(*this, e);
}

// ---- containers and shapes -------------------------------------------------

group_box::group_box(QWidget* parent) : QGroupBox(parent) {}

void group_box::apply(const control_record& r)
{
    control::apply(r);
    setTitle(r.text);
}

placard::placard(QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
}

shape::shape(bool oval, QWidget* parent) : QWidget(parent), oval_(oval) {}

void shape::set_fill(const QColor& c)
{
    fill_ = c;
    update();
}

void shape::apply(const control_record& r)
{
    control::apply(r);
    fill_ = r.fill_color;
    // A row without a border colour gets black, while an invalid fill colour leaves the inside
    // unpainted.
    border_ = r.border_color.isValid() ? r.border_color : QColor(Qt::black);
    border_width_ = r.border_width;
}

void shape::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, oval_);
    p.setBrush(fill_.isValid() ? QBrush(fill_) : QBrush(Qt::NoBrush));
    // A width of 0 needs NoPen, because Qt draws a pen of width 0 as a one-pixel line.
    if (border_width_ > 0)
        p.setPen(QPen(border_, border_width_));
    else
        p.setPen(Qt::NoPen);
    // A pen is centred on its path, so the path moves in by half its width to keep the border
    // inside the widget: a 100 x 50 box with a border of 2 is drawn from 1, 1 at 98 x 48.
    const double inset = border_width_ / 2;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    if (oval_)
        p.drawEllipse(box);
    else
        p.drawRect(box);
}

line::line(QWidget* parent) : QWidget(parent)
{
    // The box around a slanting line may cover other controls; clicks on it pass through to them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void line::set_points(int x1, int y1, int x2, int y2)
{
    points_ = QLine(x1, y1, x2, y2);
    // The points stay in window coordinates; only the widget's box is converted to the parent's.
    const QPoint origin = parentWidget() ? parentWidget()->mapTo(QWidget::window(), QPoint()) : QPoint();
    // The padding gives the stroke room, as a level line's box would otherwise be one pixel high.
    // From 10, 20 to 110, 20 at thickness 1 the pad is 1, so the box spans 9 to 111 and 19 to 21;
    // a parent at 5, 15 places it at 4, 4.
    const int pad = int(thickness_ / 2 + 1);
    const QRect box = QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2)))
                          .adjusted(-pad, -pad, pad, pad);
    setGeometry(box.translated(-origin));
    update();
}

void line::apply(const control_record& r)
{
    control::apply(r);
    if (r.border_color.isValid())
        color_ = r.border_color;
    // Set before set_points(), which works out its padding from the thickness.
    thickness_ = r.border_width;
    set_points(r.left, r.top, r.x2, r.y2);
}

void line::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(QPen(color_, thickness_));
    // The widget's place in the window is looked up at every paint and taken off the stored
    // points, which gives the widget's own coordinates.
    const QPoint origin = mapTo(QWidget::window(), QPoint());
    p.drawLine(points_.translated(-origin));
}

} // namespace ui
