#include "album_window/album_intake.h"

#include "album/album_plan.h"
#include "core/file_types.h"
#include "engine/picture.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <filesystem>
#include <cmath>

namespace album_ui {

namespace {

bool is_image(const QString& suffix, bool jpeg_only)
{
    return image_extensions(jpeg_only).contains(suffix, Qt::CaseInsensitive);
}

// One side's page of the page menu: the text before the "+" rules the front page, the
// text after it the back page: "Nil" adds none, "Blank" a blank page, any other text the
// default page. Empty: no page.
QString page_of_menu(const QString& blanks, bool front)
{
    if (blanks.isEmpty() || !blanks.contains('+'))
        return {};
    const QString side = blanks.section('+', front ? 0 : 1, front ? 0 : 1);
    return side.compare("Nil", Qt::CaseInsensitive) == 0 ? QString() : side;
}

} // namespace

QString image_type_names(bool jpeg_only)
{
    return jpeg_only ? QStringLiteral("image/jpeg") : QStringLiteral("image/jpeg;image/png;image/tiff");
}

QStringList image_extensions(bool jpeg_only)
{
    // The extensions of the program's JPEG (and PNG and TIFF) file types.
    return core::drop_extensions(image_type_names(jpeg_only));
}

bool is_image_file(const QString& file, bool jpeg_only)
{
    return is_image(QFileInfo(file).suffix(), jpeg_only);
}

QStringList images_in_folder(const QString& folder, bool jpeg_only)
{
    QStringList out;
    // Every file the folder holds, hidden ones too: a file is taken by its type alone.
    const QFileInfoList items = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& item : items)
        if (is_image(item.suffix(), jpeg_only))
            out << item.absoluteFilePath();
    return out;
}

measured measure_picture(const QString& file, const QString& unit)
{
    measured m;
    // The header alone, read as the picture is shown: a portrait taken with the camera
    // turned is as high as it is shown, whatever way its pixels are stored.
    const engine::picture_info p = engine::read_picture_info(std::filesystem::path(file.toStdU16String()));
    if (!p.ok)
        return m;
    m.ok = true;
    // A resolution kept in dots per centimetre or metre reads a hair off its whole dots per
    // inch (300 dpi is stored as 11811 per metre, 299.9994 per inch): the nearest whole number.
    const auto whole = [](double r) { return r > 0 && r < 1e9 ? static_cast<int>(std::lround(r)) : 0; };
    m.x_res = whole(p.x_resolution);
    m.y_res = whole(p.y_resolution);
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
    m.width = p.width / double(m.x_res) * scale;
    m.height = p.height / double(m.y_res) * scale;
    return m;
}

QString unreadable_message(const QString& file)
{
    QString told = "Unable to read the image " + QFileInfo(file).fileName() + ". It is left out.";
    // A picture library that cannot be loaded is no fault of the image.
    if (const std::string why = engine::picture_library_error(); !why.empty())
        told += "\r" + QString::fromStdString(why);
    return told;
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

QStringList default_row(const QString& file, const QString& unit, const QString& split, const QString& tag)
{
    if (file.isEmpty())
        return {};
    const measured m = measure_picture(file, unit);
    if (!m.ok)
        return {};
    const QFileInfo info(file);
    const QString w = two_decimals(m.width), h = two_decimals(m.height), res = QString::number(m.x_res);
    return {info.fileName(), w, h, res, split, QString(), w, h, res, info.absoluteFilePath(), tag};
}

namespace {

// The rows of an intake. `single`: a drop on the single-page list, whose "Default" side
// is a blank row marked "D", whose front row comes only with files, whose Res column
// repeats the horizontal resolution, and which has no transparent sheet or folder.
intake_rows rows_of(const intake& in, bool single)
{
    intake_rows out;
    const QString split = in.split ? "2" : "1";
    // Without a readable default picture a "Default" page is a blank page.
    const auto side_page = [&](bool front) {
        const QString page = page_of_menu(in.blanks, front);
        if (page.isEmpty())
            return;
        const bool blank = page.compare("Blank", Qt::CaseInsensitive) == 0;
        QStringList row;
        if (!blank && !single)
            row = default_row(front ? in.default_front : in.default_back, in.unit, split,
                              front ? "Defaultf" : "Defaultb");
        if (row.isEmpty()) {
            row = blank_row(in.page_width, in.page_height);
            if (!blank && single)
                row[c_name] = "D";
        }
        out.rows.push_back(row);
    };
    if (!single || !in.files.isEmpty())
        side_page(true);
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
                            QString::number(single ? m.x_res : m.y_res), info.absoluteFilePath(), QString()});
        if (single)
            continue;
        if (out.default_folder.isEmpty())
            out.default_folder = info.absolutePath();
        if (first && in.trans)
            out.rows.push_back(blank_row(in.page_width, in.page_height));
        first = false;
    }
    side_page(false);
    return out;
}

} // namespace

intake_rows make_rows(const intake& in)
{
    return rows_of(in, false);
}

intake_rows single_page_rows(const intake& in)
{
    return rows_of(in, true);
}

fit_target page_target(bool hor, double page_wd, double page_ht, double spread, bool split, double min_res)
{
    fit_target t;
    t.hor = hor;
    t.album_wd = t.cor_wd = page_wd;
    t.album_ht = t.cor_ht = page_ht;
    t.cor_wd2 = hor ? spread * page_wd : page_wd;
    t.cor_ht2 = hor ? page_ht : spread * page_ht;
    t.split = split;
    t.min_res = min_res;
    return t;
}

size_warnings check_sizes(std::vector<QStringList>& rows, const fit_target& t)
{
    size_warnings out;
    const auto flag = [&](int i) {
        if (out.first_flagged < 0)
            out.first_flagged = i;
        if (std::find(out.flagged.begin(), out.flagged.end(), i) == out.flagged.end())
            out.flagged.push_back(i);
    };
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        QStringList& row = rows[static_cast<std::size_t>(i)];
        const auto v = [&row](int c) { return album::leading_number(row[c]); };
        double w = v(c_width), h = v(c_height);
        const double ratio = t.hor ? (w / h) / (t.album_wd / t.album_ht) : (h / w) / (t.album_ht / t.album_wd);
        const bool spread = !(ratio < 1.5) && t.split; // a ratio that is no number splits too
        row[c_split] = spread ? "2" : "1";
        const double tw = spread ? t.cor_wd2 : t.cor_wd, th = spread ? t.cor_ht2 : t.cor_ht;
        if (w == tw && h == th)
            continue;
        // The cells hold the size to two decimals: a picture is in its page's proportion
        // when sizes within half a hundredth of the cells' can have it exactly (a 2:1
        // panorama measured 211.67 x 105.83 is one), however much fitting enlarges it.
        const bool as_cells_allow = std::abs(w * th - h * tw) <= 0.005 * (tw + th);
        bool to_width;
        if (w != tw)
            to_width = th >= h * (tw / w);
        else
            to_width = !(tw >= w * (th / h));
        if (to_width) {
            row[c_height] = two_decimals(h * (tw / w));
            row[c_res] = QString::number(std::round(v(c_measured_res) * v(c_measured_width) / tw), 'f', 0);
            row[c_width] = two_decimals(tw);
        } else {
            row[c_width] = two_decimals(w * (th / h));
            row[c_res] = QString::number(std::round(v(c_measured_res) * v(c_measured_height) / th), 'f', 0);
            row[c_height] = two_decimals(th);
        }
        w = v(c_width);
        h = v(c_height);
        const bool texts_differ = row[c_width] != two_decimals(tw) || row[c_height] != two_decimals(th);
        const bool values_differ = std::abs(h - th) > 0 || std::abs(w - tw) > 0;
        if (texts_differ && values_differ && !as_cells_allow) {
            flag(i);
            out.proportion << "WARNING : " + row[c_name] + " not in Proportion.";
        }
    }
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const QStringList& row = rows[static_cast<std::size_t>(i)];
        if (row[c_name].isEmpty())
            continue;
        if (t.min_res > album::leading_number(row[c_res])) {
            flag(i);
            out.low_res << "WARNING : " + row[c_name] + " has a Low Resolution of " + row[c_res];
        }
    }
    return out;
}

QString proportion_message(const QStringList& lines)
{
    if (lines.isEmpty())
        return {};
    const QString head = lines.size() < 20 ? lines.join('\r') : QString::number(lines.size()) + " images not in Proportion.";
    return head + "\rSelect Fill Color option in Page Info";
}

QString low_res_message(const QStringList& lines)
{
    if (lines.isEmpty())
        return {};
    return lines.size() < 20 ? lines.join('\r') : QString::number(lines.size()) + " images have Low Resolution.";
}

std::vector<int> sort_images_by_name(std::vector<QStringList>& rows)
{
    std::vector<int> places, order;
    // A photograph has its file; a blank page, the "D" put for a default page and the
    // default pages keep their places.
    for (int i = 0; i < static_cast<int>(rows.size()); ++i)
        if (!rows[static_cast<std::size_t>(i)][c_path].isEmpty() && rows[static_cast<std::size_t>(i)][c_default].isEmpty())
            places.push_back(i);
    order = places;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return rows[static_cast<std::size_t>(a)][c_name].compare(rows[static_cast<std::size_t>(b)][c_name],
                                                                 Qt::CaseInsensitive) < 0;
    });
    std::vector<int> moved(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        moved[i] = static_cast<int>(i);
    const std::vector<QStringList> before = rows;
    for (std::size_t k = 0; k < places.size(); ++k) {
        rows[static_cast<std::size_t>(places[k])] = before[static_cast<std::size_t>(order[k])];
        moved[static_cast<std::size_t>(order[k])] = places[k];
    }
    return moved;
}

int pages_of_row(const QStringList& row)
{
    return static_cast<int>(std::clamp(std::trunc(album::leading_number(row.value(c_split))), -1.0, 1e6));
}

int recount(std::vector<QStringList>& rows)
{
    int page = 0;
    for (QStringList& row : rows) {
        while (row.size() < column_count)
            row << QString();
        const int parts = pages_of_row(row);
        if (parts < 1)
            continue; // makes no page and keeps its pages text
        QStringList pages;
        for (int i = 0; i < parts; ++i)
            pages << QString::number(++page);
        row[c_pages] = pages.join(',');
    }
    return page;
}

} // namespace album_ui
