#include "ui/services.h"
#include "ui/save_names.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>

#include "ui/window.h"

namespace ui {

namespace {

services* installed = nullptr;
// While an unattended_scope lives: the services of the person at the screen.
services* attended = nullptr;
bool in_unattended_run = false;

qt_services& default_services()
{
    static qt_services s;
    return s;
}

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
// The desktop opens a file through xdg-open, which starts even when no program is
// set up for the file's type and then fails where nobody sees it: ask first. A desktop
// that cannot be asked (no xdg-mime) is left to QDesktopServices to answer.
bool viewer_set_up(const QString& path)
{
    const QString type = QMimeDatabase().mimeTypeForFile(path).name();
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), type});
    if (!query.waitForStarted(5000))
        return true;
    if (!query.waitForFinished(5000) || query.exitStatus() != QProcess::NormalExit)
        return false;
    return !query.readAllStandardOutput().trimmed().isEmpty();
}
#else
bool viewer_set_up(const QString&)
{
    return true;
}
#endif

QWidget* dialog_parent()
{
    return QApplication::activeWindow();
}

void on_ui_thread()
{
    Q_ASSERT_X(QThread::currentThread() == QCoreApplication::instance()->thread(), "ui::services",
               "dialogs are shown from the user-interface thread only");
}

/// The folder a dialog starts in; empty: where the dialog itself likes (the folder last
/// visited, else the working folder).
QString start_folder(const file_request& r)
{
    if (r.own_folder)
        return {};
    return r.start_folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)
                                    : r.start_folder;
}

/// Whether a request needs more of the dialog than a title, a folder and a filter.
bool needs_labels(const file_request& r)
{
    return !r.prompt.isEmpty() || !r.action_caption.isEmpty();
}

/// The request's prompt and button caption on a dialog just made. The prompt stands where
/// the dialog names the field it asks for ("File name:"); a system dialog has no place
/// for a text of the program's own, so a dialog with a prompt is Qt's own.
void show_labels(QFileDialog& dialog, const file_request& r)
{
    if (!r.prompt.isEmpty()) {
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setLabelText(QFileDialog::FileName, r.prompt);
    }
    if (!r.action_caption.isEmpty())
        dialog.setLabelText(QFileDialog::Accept, r.action_caption);
}

/// A question box with the given buttons, named as the program names them, over
/// `parent` (none: a box of its own); the index of the button pressed.
int asked(const QString& question, const QStringList& buttons, QWidget* parent)
{
    on_ui_thread();
    QMessageBox box(QMessageBox::Question, QApplication::applicationName(), box_text(question), QMessageBox::NoButton,
                    parent);
    std::vector<QAbstractButton*> made;
    const QMessageBox::ButtonRole roles[] = {QMessageBox::YesRole, QMessageBox::NoRole, QMessageBox::RejectRole};
    for (int i = 0; i < buttons.size(); ++i)
        made.push_back(box.addButton(buttons[i], roles[i]));
    box.setDefaultButton(static_cast<QPushButton*>(made.front()));
    box.setEscapeButton(made.back());
    box.exec();
    for (int i = 0; i < int(made.size()); ++i)
        if (made[i] == box.clickedButton())
            return i;
    return int(made.size()) - 1; // closed otherwise: the last, cancelling answer
}

} // namespace

services& current_services()
{
    if (attended != nullptr && !in_unattended_run)
        return *attended;
    return installed != nullptr ? *installed : default_services();
}

bool unattended_now()
{
    return in_unattended_run;
}

unattended_context::unattended_context(bool unattended) : previous_(in_unattended_run)
{
    in_unattended_run = unattended;
}

unattended_context::~unattended_context()
{
    in_unattended_run = previous_;
}

unattended_scope::unattended_scope() : previous_installed_(installed), previous_attended_(attended)
{
    if (attended == nullptr)
        attended = installed != nullptr ? installed : &default_services();
    installed = &services_;
}

unattended_scope::~unattended_scope()
{
    installed = previous_installed_;
    attended = previous_attended_;
}

void set_services(services* s)
{
    installed = s;
}

services_scope::services_scope(services& s) : previous_(installed)
{
    installed = &s;
}

services_scope::~services_scope()
{
    installed = previous_;
}

QString shown_text(const QString& text)
{
    QString t = text;
    t.replace("\r\n", "\n");
    t.replace('\r', '\n');
    return t;
}

namespace {

// A word longer than a line with a place to break after each separator of a path or
// a file name, and within every longest_unbroken characters that have none.
QString breakable_word(const QString& word)
{
    if (word.size() <= longest_unbroken)
        return word;
    QString out;
    int unbroken = 0;
    for (const QChar c : word) {
        if (unbroken == longest_unbroken) {
            out += QChar(0x200B);
            unbroken = 0;
        }
        out += c;
        ++unbroken;
        if (c == u'/' || c == u'\\' || c == u'_' || c == u'-' || c == u'.') {
            out += QChar(0x200B);
            unbroken = 0;
        }
    }
    return out;
}

} // namespace

QString box_text(const QString& text)
{
    const QString shown = shown_text(text);
    QString out, word;
    for (const QChar c : shown) {
        if (!c.isSpace()) {
            word += c;
            continue;
        }
        out += breakable_word(word) + c;
        word.clear();
    }
    return out + breakable_word(word);
}

QString dialog_filter(const std::vector<file_type>& types)
{
    QStringList parts;
    for (const file_type& t : types) {
        QStringList patterns;
        for (const QString& e : t.extensions)
            patterns << "*." + e;
        if (patterns.isEmpty())
            patterns << "*"; // a type without extensions is every file
        parts << QString("%1 (%2)").arg(t.name, patterns.join(' '));
    }
    return parts.join(";;");
}

QString with_type_suffix(const QString& path, const std::vector<file_type>& types)
{
    if (path.isEmpty() || types.empty() || types.front().extensions.isEmpty())
        return path;
    const QString suffix = QFileInfo(path).suffix();
    for (const file_type& t : types) {
        if (t.extensions.isEmpty())
            return path; // every file
        if (t.extensions.contains(suffix, Qt::CaseInsensitive))
            return path;
    }
    return path + u'.' + types.front().extensions.front();
}

void qt_services::message(const QString& text)
{
    on_ui_thread();
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), box_text(text), QMessageBox::Ok,
                    dialog_parent());
    box.exec();
}

bool qt_services::ask_yes_no(const QString& question)
{
    // The yes/no question is a box of its own, not one over the window that asks.
    return asked(question, {"Yes", "No"}, nullptr) == 0;
}

answer qt_services::ask_yes_no_cancel(const QString& question)
{
    switch (asked(question, {"Yes", "No", "Cancel"}, dialog_parent())) {
    case 0: return answer::yes;
    case 1: return answer::no;
    default: return answer::cancel;
    }
}

QStringList qt_services::open_files(const file_request& r)
{
    on_ui_thread();
    const QString filter = dialog_filter(r.types);
    if (needs_labels(r)) {
        QFileDialog dialog(dialog_parent(), r.title, start_folder(r), filter);
        show_labels(dialog, r);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(r.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        if (dialog.exec() != QDialog::Accepted)
            return {};
        return r.multiple ? dialog.selectedFiles() : dialog.selectedFiles().mid(0, 1);
    }
    if (r.multiple)
        return QFileDialog::getOpenFileNames(dialog_parent(), r.title, start_folder(r), filter);
    const QString one = QFileDialog::getOpenFileName(dialog_parent(), r.title, start_folder(r), filter);
    return one.isEmpty() ? QStringList{} : QStringList{one};
}

QString qt_services::save_file(const file_request& r)
{
    on_ui_thread();
    const QString folder = start_folder(r);
    const bool placed = !folder.isEmpty() && !r.default_name.isEmpty();
    QFileDialog dialog(dialog_parent(), r.title, placed ? QDir(folder).filePath(r.default_name) : folder,
                       dialog_filter(r.types));
    show_labels(dialog, r);
    if (folder.isEmpty() && !r.default_name.isEmpty())
        dialog.selectFile(r.default_name); // offered in the folder the dialog opened
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The dialog adds the type's extension to a name typed without one before it asks
    // about a file of that name already there.
    if (const QString typed = with_type_suffix(QStringLiteral("x"), r.types); typed != QStringLiteral("x"))
        dialog.setDefaultSuffix(QFileInfo(typed).suffix());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

QString qt_services::choose_folder(const file_request& r)
{
    on_ui_thread();
    QFileDialog dialog(dialog_parent(), r.title, start_folder(r));
    show_labels(dialog, r);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

bool qt_services::open_in_viewer(const QString& path)
{
    if (!viewer_set_up(path))
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void qt_services::run_modal(window& dialog)
{
    on_ui_thread();
    dialog.frame()->setWindowModality(Qt::ApplicationModal);
    dialog.show_blocking();
}

void unattended_services::keep(const QString& text)
{
    const QString line = shown_text(text).replace('\n', ' ');
    if (!kept_.contains(line)) {
        kept_.insert(line);
        told_ << line;
    }
}

void unattended_services::forget_told()
{
    told_.clear();
    kept_.clear();
}

void unattended_services::message(const QString& text)
{
    keep(text);
}

bool unattended_services::ask_yes_no(const QString& question)
{
    keep(question + " No");
    return false;
}

answer unattended_services::ask_yes_no_cancel(const QString& question)
{
    keep(question + " Cancel");
    return answer::cancel;
}

QStringList unattended_services::open_files(const file_request& r)
{
    keep(r.title + " (no file was chosen)");
    return {};
}

QString unattended_services::save_file(const file_request& r)
{
    keep(r.title + " (no file was chosen)");
    return {};
}

QString unattended_services::choose_folder(const file_request& r)
{
    keep(r.title + " (no folder was chosen)");
    return {};
}

bool unattended_services::open_in_viewer(const QString&)
{
    return false;
}

void unattended_services::run_modal(window& dialog)
{
    keep(dialog.title() + " (closed unanswered)");
    if (!dialog.is_open())
        dialog.open();
    dialog.close();
}

} // namespace ui
