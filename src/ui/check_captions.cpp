#include "ui/check_captions.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTabBar>

#include "ui/list_columns.h"
#include "ui/window.h"

namespace ui {

namespace {

QString describe(const control& c)
{
    return describe_control(c);
}

// "left,top width x height", as the problems name a place.
QString rect_text(const QRect& r)
{
    return QStringLiteral("%1,%2 %3 x %4").arg(r.left()).arg(r.top()).arg(r.width()).arg(r.height());
}

// True when a caption Qt reads for an access letter holds a single "&".
bool has_access_letter(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'&')
            continue;
        if (i + 1 < text.size() && text[i + 1] == u'&') {
            ++i;
            continue;
        }
        return true;
    }
    return false;
}

// What a button, a box or a tab shows of a caption Qt reads for access letters.
QString without_access_letters(const QString& text)
{
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        else if (text[i] == u'&')
            continue;
        shown += text[i];
    }
    return shown;
}

// The widest line of a text that breaks at "\n" (and "\r", as the program writes it).
int text_width(const QFontMetrics& fm, const QString& text)
{
    int widest = 0;
    for (const QString& line : QString(text).replace(u'\r', u'\n').split(u'\n'))
        widest = std::max(widest, fm.horizontalAdvance(line));
    return widest;
}

int line_count(const QString& text)
{
    return int(QString(text).replace(u'\r', u'\n').split(u'\n').size());
}

} // namespace

QRect ink_rect(const QFont& font, const QString& text, Qt::Alignment alignment, const QRect& room)
{
    // Drawn as the label draws it, by its alignment in its room, but not clipped, on a sheet
    // with room around the box for whatever reaches out of it. A pixel is ink where the
    // glyphs leave a trace the eye can tell from the background (the faintest edge of
    // smoothing counts, as on screen).
    const QFontMetrics fm(font);
    const int pad = fm.height() + fm.maxWidth();
    QImage sheet(room.width() + 2 * pad, room.height() + 2 * pad, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::transparent);
    QPainter painter(&sheet);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(pad, pad, room.width(), room.height()), static_cast<int>(alignment) | Qt::TextDontClip,
                     QString(text).replace(u'\r', u'\n'));
    painter.end();
    constexpr int trace = 8; // of 255, as a grey a step from the background
    int left = sheet.width(), right = -1, top = sheet.height(), bottom = -1;
    for (int y = 0; y < sheet.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(sheet.constScanLine(y));
        for (int x = 0; x < sheet.width(); ++x)
            if (qAlpha(row[x]) > trace) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    }
    if (right < 0)
        return {};
    return QRect(QPoint(left, top), QPoint(right, bottom)).translated(room.topLeft() - QPoint(pad, pad));
}

int min_caption_pixels()
{
    return std::max(9, form_font_pixels(9));
}

namespace {

void check_label(control& c, QLabel& l, QStringList& problems)
{
    const QString text = l.text();
    if (text.isEmpty() || l.textFormat() == Qt::RichText || (l.textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
        return;
    if (text.contains(QStringLiteral("&&")))
        problems << describe(c) + ": shows a doubled ampersand in \"" + text + "\"";
    if (QFontInfo(l.font()).pixelSize() < min_caption_pixels())
        problems << describe(c) + ": \"" + text + "\" in a font of " + QString::number(QFontInfo(l.font()).pixelSize()) +
                        " pixels, too small to read";
    const QFontMetrics fm(l.font());
    QRect room = l.contentsRect().marginsRemoved(QMargins(l.margin(), l.margin(), l.margin(), l.margin()));
    if (l.indent() > 0)
        room.adjust(l.indent(), 0, 0, 0);
    else if (l.indent() < 0 && l.frameWidth() > 0)
        room.adjust(fm.horizontalAdvance(u'x') / 2, 0, 0, 0);
    int width = 0, height = 0;
    if (l.wordWrap()) {
        const QRect needed = fm.boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap | l.alignment(),
                                             QString(text).replace(u'\r', u'\n'));
        width = needed.width();
        height = needed.height();
    } else {
        // The label draws its text clipped to its room: the text shows whole when its ink
        // does, wherever the font's advance and line height reach.
        const QRect ink = ink_rect(l.font(), text, l.alignment(), room);
        if (ink.isEmpty())
            return; // blanks only: nothing to cut
        const QRect needed = ink.united(room);
        width = needed.width();
        height = needed.height();
    }
    if (width > room.width() || height > room.height())
        problems << describe(c) + ": \"" + text + "\" needs " + QString::number(width) + " x " +
                        QString::number(height) + " pixels, has " + QString::number(room.width()) + " x " +
                        QString::number(room.height());
}

void check_button(control& c, QAbstractButton& b, QStringList& problems)
{
    const QString text = b.text();
    if (text.isEmpty())
        return;
    if (has_access_letter(text))
        problems << describe(c) + ": a single ampersand in \"" + text + "\" is taken as an access letter and not shown";
    QStyleOptionButton option;
    option.initFrom(&b);
    option.text = text;
    const bool box = c.kind() == kind::check_box || c.kind() == kind::radio_button;
    const QRect room = b.style()->subElementRect(
        box ? (c.kind() == kind::check_box ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents)
            : QStyle::SE_PushButtonContents,
        &option, &b);
    const QFontMetrics fm(b.font());
    const QString shown = without_access_letters(text);
    const int width = text_width(fm, shown), height = fm.height() * line_count(shown);
    // A check box's text starts a few pixels into its part (the style's spacing).
    const int inset = box ? 2 : 0;
    if (width + inset > room.width() || (height > room.height() && height > b.height()))
        problems << describe(c) + ": \"" + shown + "\" needs " + QString::number(width + inset) + " x " +
                        QString::number(height) + " pixels, has " + QString::number(room.width()) + " x " +
                        QString::number(room.height());
}

void check_tabs(control& c, QWidget& panel, QStringList& problems)
{
    auto* bar = panel.findChild<QTabBar*>();
    if (bar == nullptr)
        return;
    for (int i = 0; i < bar->count(); ++i) {
        const QString text = bar->tabText(i);
        if (has_access_letter(text))
            problems << describe(c) + ": a single ampersand in the tab \"" + text +
                            "\" is taken as an access letter and not shown";
        const QRect tab = bar->tabRect(i).translated(bar->pos());
        if (!panel.rect().contains(tab))
            problems << describe(c) + ": the tab \"" + without_access_letters(text) + "\" reaches outside the panel";
    }
}

void check_headings(control& c, QTableWidget& list, QStringList& problems)
{
    QHeaderView* header = list.horizontalHeader();
    if (header == nullptr || header->isHidden())
        return;
    const QFontMetrics fm(header->font());
    for (int column = 0; column < list.columnCount(); ++column) {
        const QTableWidgetItem* item = list.horizontalHeaderItem(column);
        if (item == nullptr || item->text().isEmpty() || header->isSectionHidden(column))
            continue;
        const QString text = item->text();
        if (text.contains(QStringLiteral("&&")))
            problems << describe(c) + ": the heading \"" + text + "\" shows a doubled ampersand";
        const int needed = heading_width_needed(*header, text);
        const int at = header->sectionViewportPosition(column);
        if (at >= header->width())
            continue; // scrolled to, not cut
        const int room = std::min(header->sectionSize(column), header->width() - at);
        if (needed > room)
            problems << describe(c) + ": the heading \"" + text + "\" needs " + QString::number(needed) +
                            " pixels, its column has " + QString::number(room);
    }
    // A column the list shows only a sliver of, its text cut to a character or two; in a
    // list that scrolls across, with its bar standing, the column at the edge is the one
    // the bar leads on to.
    for (int column = 0; column < list.columnCount() && list.horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOn;
         ++column) {
        if (header->isSectionHidden(column))
            continue;
        const int at = header->sectionViewportPosition(column);
        const int shown = std::min(header->sectionSize(column), list.viewport()->width() - at);
        if (shown > 0 && shown < header->sectionSize(column) && shown < 4 * fm.averageCharWidth())
            problems << describe(c) + ": shows a sliver of " + QString::number(shown) + " pixels of column " +
                            QString::number(column);
    }
}

void check_popup(control& c, QComboBox& menu, QStringList& problems)
{
    for (int row = 0; row < menu.count(); ++row)
        if (menu.itemText(row).contains(QStringLiteral("&&")))
            problems << describe(c) + ": the row \"" + menu.itemText(row) + "\" shows a doubled ampersand";
}

// The top of a text `height` high set in `room` by its vertical alignment.
int text_top(Qt::Alignment alignment, const QRect& room, int height)
{
    if (alignment & Qt::AlignTop)
        return room.top();
    if (alignment & Qt::AlignBottom)
        return room.bottom() + 1 - height;
    return room.top() + (room.height() - height) / 2;
}

} // namespace

QRect caption_area(control& c)
{
    QWidget* w = c.widget();
    if (auto* l = dynamic_cast<QLabel*>(w)) {
        if (l->text().isEmpty() || l->wordWrap())
            return {};
        const int width = text_width(QFontMetrics(l->font()), l->text());
        const QRect room = l->contentsRect();
        int x = room.left();
        if (l->alignment() & Qt::AlignRight)
            x = room.right() + 1 - width;
        else if (l->alignment() & Qt::AlignHCenter)
            x = room.left() + (room.width() - width) / 2;
        const int height = QFontMetrics(l->font()).height() * line_count(l->text());
        return QRect(x, text_top(l->alignment(), room, height), width, height).translated(l->pos());
    }
    if (c.kind() == kind::check_box || c.kind() == kind::radio_button) {
        auto* b = static_cast<QAbstractButton*>(dynamic_cast<QAbstractButton*>(w));
        if (b == nullptr || b->text().isEmpty())
            return {};
        QStyleOptionButton option;
        option.initFrom(b);
        option.text = b->text();
        const QRect room = b->style()->subElementRect(
            c.kind() == kind::check_box ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &option, b);
        const int width = text_width(QFontMetrics(b->font()), without_access_letters(b->text())) + 2;
        const int height = QFontMetrics(b->font()).height() * line_count(without_access_letters(b->text()));
        return QRect(room.left(), text_top(Qt::AlignVCenter, b->rect(), height), width, height).translated(b->pos());
    }
    return {};
}

namespace {

// The kinds a caption must not be drawn over.
bool shows_something(kind k)
{
    switch (k) {
    case kind::push_button:
    case kind::bevel_button:
    case kind::check_box:
    case kind::radio_button:
    case kind::popup_menu:
    case kind::text_field:
    case kind::text_area:
    case kind::label:
    case kind::list_box:
    case kind::slider:
    case kind::scroll_bar:
    case kind::up_down_arrows: return true;
    default: return false;
    }
}

// The rows at the foot of a text area that a caption made after it may be drawn over.
constexpr int bottom_band = 6;

// A caption drawn over another control that is shown beside it (both shown at the same
// time: neither is hidden, and they share a container).
void check_overlaps(const window& w, QStringList& problems)
{
    for (control* c : w.controls()) {
        QWidget* widget = c->widget();
        if (widget == nullptr || widget->isHidden())
            continue;
        const QRect area = caption_area(*c);
        if (area.isEmpty())
            continue;
        for (control* other : w.controls()) {
            QWidget* o = other->widget();
            if (other == c || o == nullptr || o->isHidden() || o->parentWidget() != widget->parentWidget() ||
                !shows_something(other->kind()))
                continue;
            // Overlapping boxes themselves are the table's business; the caption is ours.
            // Another label shows only its text: two captions clash where their texts do.
            QRect shown = o->geometry();
            if (auto* l = dynamic_cast<QLabel*>(o)) {
                if (l->text().isEmpty())
                    continue;
                if (!l->wordWrap())
                    shown = caption_area(*other);
            }
            // A caption beneath the control, that lets the mouse through to it, is not
            // drawn over it: the control shows whole and takes its clicks.
            const QObjectList& stack = widget->parentWidget()->children();
            if (widget->testAttribute(Qt::WA_TransparentForMouseEvents) && stack.indexOf(widget) < stack.indexOf(o))
                continue;
            // A label's caption drawn on top of the lowest rows of a text area made before it
            // (a help window's notice line under its text) covers only the area's frame and
            // the foot of its scroll bar: the area's text and the caption both stay whole.
            const QRect covered = area.intersected(shown);
            if (c->kind() == kind::label && other->kind() == kind::text_area && !covered.isEmpty() &&
                stack.indexOf(widget) > stack.indexOf(o) && covered.bottom() == shown.bottom() &&
                covered.height() <= bottom_band)
                continue;
            if (area.intersects(shown) && !widget->geometry().contains(o->geometry()))
                problems << describe(*c) + ": its caption (" + rect_text(area) + ") runs into " + describe(*other) +
                                " (" + rect_text(shown) + ")";
        }
    }
}

// A control on a tab page lies inside the panel's frame, not over its border; one that
// its form places out to the panel's edge may cover the border, but no more. A label
// placed so may reach past the edge with its empty margin: the page cuts off nothing of
// its caption.
void check_panel_frames(const window& w, QStringList& problems)
{
    for (control* c : w.controls()) {
        QWidget* widget = c->widget();
        if (widget == nullptr || c->record().parent.isEmpty())
            continue;
        auto* panel = dynamic_cast<tab_panel*>(w.find(c->record().parent));
        if (panel == nullptr)
            continue;
        const int border = panel->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, panel);
        const QRect inside =
            c->record().on_panel_edge ? panel->rect() : panel->rect().adjusted(border, 0, -border, -border);
        QRect shown = widget->geometry();
        if (c->record().on_panel_edge && c->kind() == kind::label)
            if (const QRect text = caption_area(*c); !text.isEmpty())
                shown = text;
        if (!inside.contains(shown))
            problems << describe(*c) + ": lies over the border of " + c->record().parent + " (" +
                            rect_text(widget->geometry()) + " outside " + rect_text(inside) + ")";
    }
}

} // namespace

QStringList check_captions(window& w)
{
    QStringList problems;
    for (control* c : w.controls()) {
        QWidget* widget = c->widget();
        if (widget == nullptr)
            continue;
        switch (c->kind()) {
        case kind::label:
            if (auto* l = dynamic_cast<QLabel*>(widget))
                check_label(*c, *l, problems);
            break;
        case kind::push_button:
        case kind::bevel_button:
        case kind::check_box:
        case kind::radio_button:
            if (auto* b = dynamic_cast<QAbstractButton*>(widget))
                check_button(*c, *b, problems);
            break;
        case kind::tab_panel: check_tabs(*c, *widget, problems); break;
        case kind::list_box:
            if (auto* list = dynamic_cast<QTableWidget*>(widget))
                check_headings(*c, *list, problems);
            break;
        case kind::popup_menu:
            if (auto* menu = dynamic_cast<QComboBox*>(widget))
                check_popup(*c, *menu, problems);
            break;
        default: break;
        }
    }
    check_overlaps(w, problems);
    check_panel_frames(w, problems);
    return problems;
}

} // namespace ui
