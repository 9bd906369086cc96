// The list box over QTableWidget. Qt reports every change of an item, also the
// ones made by code; the program's cell-text change is for the user's in-place
// edits only, so it is raised from the delegate that commits an editor.
#include "ui/check_captions.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolTip>

#include "ui/controls.h"
#include "ui/list_columns.h"

namespace ui {

class list_delegate : public QStyledItemDelegate {
public:
    explicit list_delegate(list_box* box) : QStyledItemDelegate(box), box_(box) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        editing_ = index;
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor); line != nullptr && box_->report_typing) {
            const QPersistentModelIndex at = index;
            QObject::connect(line, &QLineEdit::textEdited, line, [this, at](const QString& text) {
                if (!at.isValid())
                    return;
                box_->model()->setData(at, text, Qt::EditRole);
                box_->user_edited(at.row(), at.column());
            });
        }
        return editor;
    }

    // The cell already holds what is being typed when its text is reported at each
    // keystroke; putting it back into the editor would move the caret to the end.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* line = qobject_cast<QLineEdit*>(editor); line != nullptr && line->text() == index.data().toString())
            return;
        QStyledItemDelegate::setEditorData(editor, index);
    }

    // Return (or Enter) in a cell being edited takes the text into the cell at once (Qt
    // would do it only after the key's event), then tells the list; Tab, Escape and a
    // click elsewhere tell nothing.
    bool eventFilter(QObject* editor, QEvent* event) override
    {
        const bool is_return = event->type() == QEvent::KeyPress &&
                               (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return ||
                                static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter);
        const QPersistentModelIndex at = editing_;
        if (is_return && at.isValid()) {
            if (auto* widget = qobject_cast<QWidget*>(editor))
                emit commitData(widget);
            box_->return_pressed(at.row(), at.column());
        }
        return QStyledItemDelegate::eventFilter(editor, event);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        const QString before = index.data().toString();
        QStyledItemDelegate::setModelData(editor, model, index);
        if (index.data().toString() != before)
            box_->user_edited(index.row(), index.column());
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        p->save();
        const bool painted = box_->paint_background(*p, index.row(), index.column(), option.rect);
        p->restore();
        QStyleOptionViewItem cell(option);
        if (painted)
            cell.state &= ~QStyle::State_Selected;
        const bool text_layer = bool(box_->on_cell_text_paint);
        if (text_offset_ == 0 && !text_layer) {
            QStyledItemDelegate::paint(p, cell, index);
            return;
        }
        // The cell without its text, then what is painted over it, then the text alone,
        // moved along the row and kept inside the cell.
        initStyleOption(&cell, index);
        QStyleOptionViewItem text(cell);
        cell.text.clear();
        QStyle* style = cell.widget != nullptr ? cell.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &cell, p, cell.widget);
        if (text_layer) {
            p->save();
            const bool text_drawn = box_->paint_text_layer(*p, index.row(), index.column(), option.rect);
            p->restore();
            if (text_drawn)
                return;
        }
        text.rect.translate(text_offset_, 0);
        text.backgroundBrush = Qt::NoBrush;
        text.state &= ~QStyle::State_HasFocus;
        if (text.state & QStyle::State_Selected) {
            text.palette.setColor(QPalette::Text, text.palette.color(QPalette::HighlightedText));
            text.state &= ~QStyle::State_Selected;
        }
        p->save();
        p->setClipRect(option.rect);
        style->drawControl(QStyle::CE_ItemViewItem, &text, p, text.widget);
        p->restore();
    }

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override
    {
        if (event->type() == QEvent::ToolTip && index.isValid() && index.data(Qt::ToolTipRole).toString().isEmpty()) {
            const QString tip = box_->full_text_tip(index.row(), index.column());
            if (tip.isEmpty()) {
                QToolTip::hideText();
                return true;
            }
            QToolTip::showText(event->globalPos(), tip, view->viewport(), option.rect);
            return true;
        }
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }

protected:
    int text_offset_ = 0; // pixels the text is moved from its aligned place, to the right

private:
    list_box* box_;
    mutable QPersistentModelIndex editing_;
};

// The list's own delegate for a column whose cells are all aligned alike.
class aligned_column_delegate : public list_delegate {
public:
    aligned_column_delegate(list_box* box, Qt::Alignment alignment, int offset)
        : list_delegate(box), alignment_(alignment)
    {
        text_offset_ = offset;
    }

    int offset() const { return text_offset_; }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        list_delegate::initStyleOption(option, index);
        option->displayAlignment = (alignment_ & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
    }

private:
    Qt::Alignment alignment_;
};

list_box::list_box(QWidget* parent) : QTableWidget(parent)
{
    setItemDelegate(new list_delegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // One line a cell: a text too long for its cell keeps its start and its end (a
    // path its file name) with the middle left out, instead of wrapping out of sight.
    setWordWrap(false);
    setTextElideMode(Qt::ElideMiddle);
    setEditTriggers(QAbstractItemView::NoEditTriggers); // cells open by edit_cell()
    verticalHeader()->hide();
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // columns fit the box, as the tables give them
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    QObject::connect(this, &QTableWidget::itemSelectionChanged, this, [this] { notify(on_change); });
    QObject::connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
                     [this](int column) { notify(on_header_pressed, column); });
}

int list_box::list_index() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void list_box::set_list_index(int row)
{
    if (row < 0 || row >= rowCount())
        row = -1;
    if (row == list_index())
        return;
    if (row < 0)
        clearSelection();
    else // that row alone, whatever keys are held (selectRow would add to the selection under Ctrl)
        selectionModel()->setCurrentIndex(model()->index(row, 0),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void list_box::add_row(const QStringList& cells)
{
    insert_row(rowCount(), cells);
}

void list_box::insert_row(int at, const QStringList& cells)
{
    at = std::clamp(at, 0, rowCount());
    insertRow(at);
    for (int c = 0; c < columnCount(); ++c)
        setItem(at, c, new QTableWidgetItem(cells.value(c)));
}

void list_box::remove_row(int row)
{
    if (row >= 0 && row < rowCount())
        removeRow(row);
}

void list_box::delete_all_rows()
{
    setRowCount(0);
}

QString list_box::cell(int row, int column) const
{
    const QTableWidgetItem* it = item(row, column);
    return it ? it->text() : QString();
}

QString list_box::full_text_tip(int row, int column) const
{
    const QString text = cell(row, column);
    if (text.isEmpty() || isColumnHidden(column))
        return {};
    // The item delegate keeps a margin of the focus frame and one pixel on either side.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    const QTableWidgetItem* it = item(row, column);
    const QFont font = it != nullptr && it->data(Qt::FontRole).isValid() ? it->font() : this->font();
    const int needed = QFontMetrics(font).horizontalAdvance(text) + 2 * margin;
    return needed > columnWidth(column) ? text : QString();
}

void list_box::set_cell(int row, int column, const QString& text)
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return;
    if (QTableWidgetItem* it = item(row, column))
        it->setText(text);
    else
        setItem(row, column, new QTableWidgetItem(text));
}

void list_box::edit_cell(int row, int column)
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return;
    if (item(row, column) == nullptr)
        setItem(row, column, new QTableWidgetItem);
    setCurrentCell(row, column);
    editItem(item(row, column));
}

void list_box::set_headings(const QString& tab_separated)
{
    if (tab_separated.isEmpty()) {
        horizontalHeader()->hide();
        return;
    }
    const QStringList headings = shown_caption(tab_separated).split('\t');
    if (headings.size() > columnCount())
        setColumnCount(int(headings.size()));
    setHorizontalHeaderLabels(headings);
    horizontalHeader()->show();
}

void list_box::set_column_widths(const QString& widths)
{
    // A width of "*" shares what the fixed columns leave of the box among the
    // starred columns, so "80,*" fills the list however wide it is laid out.
    const QStringList parts = widths.split(',', Qt::SkipEmptyParts);
    for (int c = 0; c < parts.size() && c < columnCount(); ++c) {
        const QString part = parts[c].trimmed();
        if (part == "*") {
            horizontalHeader()->setSectionResizeMode(c, QHeaderView::Stretch);
            continue;
        }
        bool ok = false;
        const int w = part.toInt(&ok);
        if (ok) {
            horizontalHeader()->setSectionResizeMode(c, QHeaderView::Interactive);
            setColumnWidth(c, w);
        }
    }
}

void list_box::last_column_takes_the_rest()
{
    QHeaderView* header = horizontalHeader();
    QList<int> widths;
    for (int c = 0; c + 1 < columnCount(); ++c)
        widths << header->sectionSize(c);
    header->setStretchLastSection(false);
    header->setDefaultSectionSize(header->minimumSectionSize());
    for (int c = 0; c < widths.size(); ++c)
        header->resizeSection(c, widths[c]);
    header->setStretchLastSection(true);
}

void list_box::show_thin_grid(grid_layer layer)
{
    const auto lines = [](QPainter& p, int, int, const QRect& cell) { return paint_cell_hairlines(p, cell); };
    if (layer == grid_layer::over_background)
        on_cell_text_paint = lines;
    else
        on_cell_background_paint = lines;
}

void list_box::user_edited(int row, int column)
{
    notify(on_cell_text_change, row, column);
}

void list_box::return_pressed(int row, int column)
{
    notify(on_cell_return, row, column);
}

bool list_box::paint_background(QPainter& p, int row, int column, const QRect& cell)
{
    return notify(on_cell_background_paint, p, row, column, cell);
}

bool list_box::paint_text_layer(QPainter& p, int row, int column, const QRect& cell)
{
    return notify(on_cell_text_paint, p, row, column, cell);
}

void list_box::mousePressEvent(QMouseEvent* e)
{
    press_modifiers_ = e->modifiers();
    const QPoint pos = e->position().toPoint();
    const QModelIndex index = indexAt(pos);
    if (index.isValid()) {
        const QRect cell = visualRect(index);
        if (notify(on_cell_click, index.row(), index.column(), pos.x() - cell.x(), pos.y() - cell.y())) {
            e->accept();
            return;
        }
    }
    QTableWidget::mousePressEvent(e);
}

void list_box::dragEnterEvent(QDragEnterEvent* e)
{
    drag_enter(*this, e);
}
void list_box::dragMoveEvent(QDragMoveEvent* e)
{
    e->acceptProposedAction();
}
void list_box::dragLeaveEvent(QDragLeaveEvent*)
{
    drag_leave(*this);
}
void list_box::dropEvent(QDropEvent* e)
{
    drop(*this, e);
}

void list_box::apply(const control_record& r)
{
    control::apply(r);
    // Rows as high as a line of the list's text and a little air, not the style's
    // taller default: a list of a few rows shows them all without a scroll bar.
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    setColumnCount(std::max(1, r.column_count));
    set_headings(r.text);
    set_column_widths(r.column_widths);
    accept_files(r.drop_types);
    for (const QString& row : r.rows)
        add_row(row.split('\t'));
}

bool paint_cell_hairlines(QPainter& p, const QRect& cell)
{
    p.save();
    p.setPen(QPen(Qt::black, 0.25));
    p.drawLine(cell.bottomLeft(), cell.topLeft());
    p.drawLine(cell.topLeft(), cell.topRight());
    p.restore();
    return false;
}

bool location_cell_click(list_box& box, int row, int column)
{
    if (column == 1)
        box.edit_cell(row, column);
    return false;
}

void align_list_column(list_box& box, int column, Qt::Alignment alignment, int offset)
{
    box.setItemDelegateForColumn(column, new aligned_column_delegate(&box, alignment, offset));
}

int heading_width_needed(const QHeaderView& header, const QString& heading)
{
    const int margin = 2 * header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
    return QFontMetrics(header.font()).horizontalAdvance(heading) + margin;
}

void fit_columns_to_headings(list_box& box, const QString& widths)
{
    QHeaderView* header = box.horizontalHeader();
    // The last column may narrow down to what its own heading needs: it ends at the list's
    // edge instead of reaching past it.
    if (const QTableWidgetItem* last = box.horizontalHeaderItem(box.columnCount() - 1))
        header->setMinimumSectionSize(
            std::min(header->minimumSectionSize(), heading_width_needed(*header, last->text())));
    const QStringList parts = widths.split(u',', Qt::SkipEmptyParts);
    for (int c = 0; c + 1 < box.columnCount() && c < parts.size(); ++c) {
        bool ok = false;
        const int width = parts[c].trimmed().toInt(&ok);
        if (!ok)
            continue;
        const QTableWidgetItem* item = box.horizontalHeaderItem(c);
        const int needed = item != nullptr ? heading_width_needed(*header, item->text()) : 0;
        header->resizeSection(c, std::max(width, needed));
    }
    // Taken afresh: the header would keep the last column as wide as it was before.
    box.last_column_takes_the_rest();
}

int list_column_offset(const list_box& box, int column)
{
    const auto* d = dynamic_cast<const aligned_column_delegate*>(box.itemDelegateForColumn(column));
    return d != nullptr ? d->offset() : 0;
}

} // namespace ui
