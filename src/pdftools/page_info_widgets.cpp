#include "pdftools/page_info_widgets.h"

#include <QFileInfo>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>

namespace pdftools {

void colour_drop_caption(ui::push_button& button, const QStringList& files)
{
    if (files.isEmpty())
        return;
    const bool pdf = QFileInfo(files.first()).suffix().compare("pdf", Qt::CaseInsensitive) == 0;
    button.set_text_color(pdf ? QColor(0, 255, 0) : QColor(255, 0, 0));
}

void draw_cell_grid(QPainter& p, const QRect& cell)
{
    p.save();
    // The thinnest line the screen shows: one crisp pixel (a quarter-point
    // pen would be smoothed into a faint grey).
    p.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(Qt::black, 0);
    pen.setCosmetic(true);
    p.setPen(pen);
    const QPointF top_left = cell.topLeft();
    p.drawLine(QPointF(top_left.x(), top_left.y() + cell.height()), top_left);
    p.drawLine(top_left, QPointF(top_left.x() + cell.width(), top_left.y()));
    p.restore();
}

void set_text_alignment(ui::text_area& area, Qt::Alignment alignment)
{
    QTextDocument* doc = area.document();
    QTextOption option = doc->defaultTextOption();
    option.setAlignment(alignment);
    doc->setDefaultTextOption(option);
    // Paragraphs already there take the alignment too.
    QTextCursor cursor(doc);
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setAlignment(alignment);
    cursor.mergeBlockFormat(format);
}

} // namespace pdftools
