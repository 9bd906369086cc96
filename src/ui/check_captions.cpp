#include "ui/check_captions.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTabBar>

#include "ui/window.h"

namespace ui {

namespace {

QString describe(const control& c)
{
    return describe_control(c);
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

void check_label(control& c, QLabel& l, QStringList& problems)
{
    const QString text = l.text();
    if (text.isEmpty() || l.textFormat() == Qt::RichText || (l.textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
        return;
    if (text.contains(QStringLiteral("&&")))
        problems << describe(c) + ": shows a doubled ampersand in \"" + text + "\"";
    if (QFontInfo(l.font()).pixelSize() < min_caption_pixels)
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
        width = text_width(fm, text);
        height = fm.height() * line_count(text);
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
    const int margin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (int column = 0; column < list.columnCount(); ++column) {
        const QTableWidgetItem* item = list.horizontalHeaderItem(column);
        if (item == nullptr || item->text().isEmpty() || header->isSectionHidden(column))
            continue;
        const QString text = item->text();
        if (text.contains(QStringLiteral("&&")))
            problems << describe(c) + ": the heading \"" + text + "\" shows a doubled ampersand";
        const int needed = fm.horizontalAdvance(text) + margin;
        const int room = std::min(header->sectionSize(column), header->width() - header->sectionViewportPosition(column));
        if (needed > room)
            problems << describe(c) + ": the heading \"" + text + "\" needs " + QString::number(needed) +
                            " pixels, its column has " + QString::number(room);
    }
}

void check_popup(control& c, QComboBox& menu, QStringList& problems)
{
    QStyleOptionComboBox option;
    option.initFrom(&menu);
    option.editable = menu.isEditable();
    const QRect room = menu.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &menu);
    const QFontMetrics fm(menu.font());
    // The rows of the table; rows filled in later (fonts, files) may be wider than the
    // menu, which then shows as much of them as fits.
    const int stored = std::min(menu.count(), int(c.record().rows.size()));
    for (int row = 0; row < stored; ++row) {
        const QString text = menu.itemText(row);
        if (text.contains(QStringLiteral("&&")))
            problems << describe(c) + ": the row \"" + text + "\" shows a doubled ampersand";
        if (fm.horizontalAdvance(text) > room.width())
            problems << describe(c) + ": the row \"" + text + "\" needs " + QString::number(fm.horizontalAdvance(text)) +
                            " pixels, has " + QString::number(room.width());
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
    return problems;
}

} // namespace ui
