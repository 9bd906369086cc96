#include "album_window/album_intake.h"

#include "engine/picture.h"

#include <QDir>
#include <QFileInfo>

namespace album_ui {

namespace {

bool is_image(const QString& suffix, bool jpeg_only)
{
    static const QStringList jpeg = {"jpg", "jpeg", "jpe", "jfif"};
    static const QStringList others = {"png", "tif", "tiff"};
    const QString s = suffix.toLower();
    return jpeg.contains(s) || (!jpeg_only && others.contains(s));
}

// One side's page of the page menu: the text before the "+" rules the front page, the
// text after it the back page. Without default pictures a "Default" page is a blank.
bool adds_page(const QString& blanks, bool front)
{
    if (blanks.isEmpty() || !blanks.contains('+'))
        return false;
    const QString side = blanks.section('+', front ? 0 : 1, front ? 0 : 1);
    return side.compare("Nil", Qt::CaseInsensitive) != 0 && !side.isEmpty();
}

} // namespace

QStringList images_in_folder(const QString& folder, bool jpeg_only)
{
    QStringList out;
    const QFileInfoList items = QDir(folder).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& item : items)
        if (is_image(item.suffix(), jpeg_only))
            out << item.absoluteFilePath();
    return out;
}

measured measure_picture(const QString& file, const QString& unit)
{
    measured m;
    engine::picture p;
    if (!p.read(file.toStdString()))
        return m;
    m.ok = true;
    m.x_res = static_cast<int>(p.x_resolution());
    m.y_res = static_cast<int>(p.y_resolution());
    if (m.x_res <= 0)
        m.x_res = 72;
    if (m.y_res <= 0)
        m.y_res = 72;
    double scale = 1; // inches
    if (unit == "mm")
        scale = 25.4;
    else if (unit == "cm")
        scale = 2.54;
    else if (unit == "pt")
        scale = 72; // a print size in points, not in inches taken for points
    m.width = p.width() / double(m.x_res) * scale;
    m.height = p.height() / double(m.y_res) * scale;
    return m;
}

QString two_decimals(double value)
{
    return QString::number(value, 'f', 2);
}

QStringList blank_row(double width, double height)
{
    return {QString(), two_decimals(width), two_decimals(height), "72", "1", QString(),
            two_decimals(width), two_decimals(height), "72", QString(), QString()};
}

intake_rows make_rows(const intake& in)
{
    intake_rows out;
    const QString split = in.split ? "2" : "1";
    if (adds_page(in.blanks, true))
        out.rows.push_back(blank_row(in.page_width, in.page_height));
    bool first = true;
    for (const QString& file : in.files) {
        const measured m = measure_picture(file, in.unit);
        if (!m.ok) {
            out.unreadable << file;
            continue;
        }
        const QFileInfo info(file);
        const QString w = two_decimals(m.width), h = two_decimals(m.height);
        out.rows.push_back({info.fileName(), w, h, QString::number(m.x_res), split, QString(), w, h,
                            QString::number(m.y_res), info.absoluteFilePath(), QString()});
        if (out.default_folder.isEmpty())
            out.default_folder = info.absolutePath();
        if (first && in.trans)
            out.rows.push_back(blank_row(in.page_width, in.page_height));
        first = false;
    }
    if (adds_page(in.blanks, false))
        out.rows.push_back(blank_row(in.page_width, in.page_height));
    return out;
}

int recount(std::vector<QStringList>& rows)
{
    int page = 0;
    for (QStringList& row : rows) {
        while (row.size() < column_count)
            row << QString();
        const int parts = std::max(1, row[c_split].toInt());
        QStringList pages;
        for (int i = 0; i < parts; ++i)
            pages << QString::number(++page);
        row[c_pages] = pages.join(',');
    }
    return page;
}

} // namespace album_ui
