#include "album_window/album_default_pages.h"

#include "album_window/album_defaults.h"
#include "album_window/album_window.h"
#include "core/file_types.h"
#include "core/program_state.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>

namespace album_ui {

namespace {

ui::canvas* preview(album_window& w, bool front)
{
    return w.canvas(front ? "default_canvas_front" : "default_canvas_back");
}

QString& reference(bool front)
{
    return front ? core::default_front_image : core::default_back_image;
}

// The picture of a default page, decoded once per file and kept small for the preview;
// it names the file it was decoded from.
QImage& picture_of(album_window& w, bool front)
{
    QImage& picture = front ? w.default_picture_front : w.default_picture_back;
    if (picture.isNull() || picture.text("file") != reference(front)) {
        const QImage full(reference(front));
        picture = full.isNull() ? QImage() : full.scaled(432, 432, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // The preview keeps the file's own proportions and pixel size for the fitting rule.
        picture.setText("file", reference(front));
        picture.setText("width", QString::number(full.width()));
        picture.setText("height", QString::number(full.height()));
    }
    return picture;
}

QSizeF pixels_of(const QImage& picture)
{
    return {picture.text("width").toDouble(), picture.text("height").toDouble()};
}

// Sizes a preview to its picture: 216 wide, or 144 high when a 216-wide picture would be
// taller than the preview is now (none: it keeps its size and shows its frame only).
// After a flat page has made the preview low, a fuller one can make it wider than 216;
// the tab shows what fits of it.
void fit_preview(album_window& w, bool front)
{
    ui::canvas* c = preview(w, front);
    const QImage& picture = picture_of(w, front);
    if (!picture.isNull()) {
        const QSizeF size = default_preview_size(pixels_of(picture), c->height());
        c->resize(static_cast<int>(size.width()), static_cast<int>(size.height()));
    }
    c->refresh();
}

void paint_preview(album_window& w, bool front, QPainter& p)
{
    ui::canvas* c = preview(w, front);
    const QImage& picture = picture_of(w, front);
    if (!picture.isNull()) {
        const QSizeF size = default_preview_size(pixels_of(picture), c->height());
        p.drawImage(QRectF(QPointF(0, 0), size), picture);
    }
    p.drawRect(0, 0, c->width() - 1, c->height() - 1);
}

// A copy through a temporary file, so a failed copy leaves the old default whole.
bool copy_into_place(const QString& from, const QString& to)
{
    const QString temporary = to + ".part";
    QFile::remove(temporary);
    if (!QFile::copy(from, temporary))
        return false;
    QFile::remove(to);
    if (QFile::rename(temporary, to))
        return true;
    QFile::remove(temporary);
    return false;
}

} // namespace

QSizeF default_preview_size(QSizeF pixels, double canvas_height)
{
    if (pixels.width() <= 0 || pixels.height() <= 0)
        return {216, 144};
    double w = 216;
    double h = 216 / pixels.width() * pixels.height();
    if (h > canvas_height) {
        h = 144;
        w = 144 / pixels.height() * pixels.width();
    }
    return {w, h};
}

QString default_page_target(const QString& picked, const QString& folder, const QString& other)
{
    const QFileInfo file(picked);
    const QDir dir(folder);
    QString target = dir.filePath(file.fileName());
    const auto same_file = [](const QString& a, const QString& b) {
        return !a.isEmpty() && QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
    };
    if (same_file(picked, target) || !same_file(other, target))
        return target;
    for (int n = 2;; ++n) {
        target = dir.filePath(file.completeBaseName() + "_" + QString::number(n) + "." + file.suffix());
        if (!QFileInfo::exists(target))
            return target;
    }
}

void choose_default_page(album_window& w, bool front)
{
    const QStringList chosen = ui::open_files({.types = core::dialog_types(core::jpeg_file_type().name)});
    if (chosen.isEmpty()) {
        if (!ui::ask_yes_no(front ? "Remove Front Default File ?" : "Remove Back Default File ?"))
            return;
        // The file stays in the folder until "Delete Defaults".
        reference(front).clear();
        (front ? w.default_picture_front : w.default_picture_back) = QImage();
        preview(w, front)->refresh();
        w.push_button("save_button")->setEnabled(true);
        return;
    }
    const QString picked = chosen.first();
    // A page and its picture go together: a file that is no picture changes nothing.
    if (!QImageReader(picked).canRead()) {
        ui::message(QFileInfo(picked).fileName() + " cannot be opened as a picture; the default page stays as it was.");
        return;
    }
    QDir().mkpath(core::default_jpegs_folder);
    const QString target = default_page_target(picked, core::default_jpegs_folder, reference(!front));
    const bool in_place = QFileInfo(picked).absoluteFilePath() == QFileInfo(target).absoluteFilePath();
    if (!in_place) {
        if (QFileInfo::exists(target) && !ui::ask_yes_no("Replace existing default file ?"))
            return;
        if (!copy_into_place(picked, target)) {
            ui::message("Unable to copy " + QFileInfo(picked).fileName() + " into the default pages folder.");
            return;
        }
    }
    // The file may have been replaced under the same name: its picture is decoded anew.
    for (QImage* picture : {&w.default_picture_front, &w.default_picture_back})
        if (picture->text("file") == target)
            *picture = QImage();
    reference(front) = target;
    fit_preview(w, front);
    w.push_button("save_button")->setEnabled(true);
}

void album_window::PushButton18_Action()
{
    album_window& w = *this;
    if (!ui::ask_yes_no("Delete all Default Jpegs ?"))
        return;
    QStringList left;
    const QDir dir(core::default_jpegs_folder);
    if (!core::default_jpegs_folder.isEmpty())
        for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot))
            if (!QFile::remove(entry.absoluteFilePath()))
                left << entry.fileName();
    if (!left.isEmpty())
        ui::message("Unable to delete " + left.join(", ") + " from the default pages folder.");
    w.default_picture_front = w.default_picture_back = QImage();
    for (const bool front : {true, false}) {
        reference(front).clear();
        preview(w, front)->refresh();
    }
    w.push_button("save_button")->setEnabled(true);
    w.save_all_defaults();
}

void wire_default_pages(album_window& w)
{
    w.push_button("default_front")->on_action = [&w] { w.default_front_Action(); };
    w.push_button("default_back")->on_action = [&w] { w.default_back_Action(); };
    w.push_button("PushButton18")->on_action = [&w] { w.PushButton18_Action(); };
    preview(w, true)->on_paint = [&w](QPainter& p) { w.default_canvas_front_Paint(p); };
    preview(w, false)->on_paint = [&w](QPainter& p) { w.default_canvas_back_Paint(p); };
}

void album_window::default_front_Action()
{
    choose_default_page(*this, true);
}

void album_window::default_back_Action()
{
    choose_default_page(*this, false);
}

void album_window::default_canvas_front_Paint(QPainter& p)
{
    paint_preview(*this, true, p);
}

void album_window::default_canvas_back_Paint(QPainter& p)
{
    paint_preview(*this, false, p);
}

} // namespace album_ui
