#pragma once
// Everything that stops the program to ask or tell the user, and the system
// viewer, behind one interface: the program never calls QMessageBox,
// QFileDialog or QDesktopServices itself. The Qt implementation is the default;
// tests install ui::scripted_services, which answers from queues.
//
//   ui::message("2 files imposed.");
//   if (ui::ask_yes_no("Save Preferences ?")) ...
//   const QStringList files = ui::open_files({.title = "Select PDF files to be modified",
//                                             .types = {pdf}, .multiple = true});
//
// Every call belongs on the user-interface thread; a worker asks through its
// ui::run_channel instead.
#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

namespace ui {

class window;

/// A file type of the dialogs' filters: "PDF" with {"pdf"}.
struct file_type {
    QString name{};
    QStringList extensions{}; // without the dot; none: every file
};

/// What an open, save or folder dialog shows.
struct file_request {
    QString title{};                // the dialog's title
    QString prompt{};               // what the dialog asks for, shown beside the name field
    std::vector<file_type> types{}; // filter; empty: every file
    QString start_folder{};         // empty: the user's Desktop (unless own_folder)
    QString default_name{};         // save: the name offered
    QString action_caption{};       // the caption of the choosing button
    bool multiple = false;          // open: several files at once
    bool own_folder = false;        // no start folder: the dialog opens where it likes
};

enum class answer { yes, no, cancel };

class services {
public:
    virtual ~services() = default;
    /// A modal box with one OK button. A carriage return breaks the line.
    virtual void message(const QString& text) = 0;
    /// "Yes" and "No"; true for Yes.
    virtual bool ask_yes_no(const QString& question) = 0;
    /// "Yes", "No" and "Cancel".
    virtual answer ask_yes_no_cancel(const QString& question) = 0;
    /// The chosen files in the order given; empty when cancelled.
    virtual QStringList open_files(const file_request& request) = 0;
    /// The chosen path; empty when cancelled.
    virtual QString save_file(const file_request& request) = 0;
    /// The chosen folder; empty when cancelled.
    virtual QString choose_folder(const file_request& request) = 0;
    /// Opens a file with the system's viewer for its type; false when no viewer is set
    /// up for it or it could not be started.
    virtual bool open_in_viewer(const QString& path) = 0;
    /// Shows one of the program's own dialogs modally and returns when it has
    /// closed; the dialog hands its text back through the program-wide value
    /// its caller reads afterwards.
    virtual void run_modal(window& dialog) = 0;
};

/// The services in use: the ones set last, or the Qt ones.
services& current_services();
/// Sets the services in use (nullptr: the Qt ones again). The caller keeps
/// ownership and must outlive its use.
void set_services(services* s);

/// Installs services for a scope (a test) and puts the previous ones back.
class services_scope {
public:
    explicit services_scope(services& s);
    ~services_scope();
    services_scope(const services_scope&) = delete;
    services_scope& operator=(const services_scope&) = delete;

private:
    services* previous_;
};

/// The services of a run that nobody watches (a hot-folder cycle): nothing modal is
/// shown and nothing waits for a click. Every message and question is kept
/// (told()), in order, each once; questions are answered "No" (and "Cancel" where it is
/// offered: nothing is replaced or deleted on a guess), file and folder dialogs as
/// cancelled, the program's own dialogs close unanswered, nothing opens in a viewer.
class unattended_services : public services {
public:
    void message(const QString& text) override;
    bool ask_yes_no(const QString& question) override;
    answer ask_yes_no_cancel(const QString& question) override;
    QStringList open_files(const file_request& request) override;
    QString save_file(const file_request& request) override;
    QString choose_folder(const file_request& request) override;
    bool open_in_viewer(const QString& path) override;
    void run_modal(window& dialog) override;

    const QStringList& told() const { return told_; }
    void forget_told();

private:
    void keep(const QString& text);
    QStringList told_;
    QSet<QString> kept_; // the texts of told_, for finding one in constant time
};

/// Whether the code running now belongs to a run that nobody watches: true inside an
/// unattended_scope and in the handlers of the windows made there (the run's own tool
/// windows and dialogs); false in the handlers of every other window. So what the person
/// at the screen does meanwhile (QUIT, closing a window, a tool opened by hand) is asked
/// and told as ever, while the run's own questions are kept.
bool unattended_now();

/// Sets unattended_now() for a scope; window::dispatch() sets it for each handler.
class unattended_context {
public:
    explicit unattended_context(bool unattended);
    ~unattended_context();
    unattended_context(const unattended_context&) = delete;
    unattended_context& operator=(const unattended_context&) = delete;

private:
    bool previous_;
};

/// Unattended services in use for a scope, the previous ones back after it. Only the
/// code of the unattended run uses them (unattended_now()); everything else gets the
/// services that were in use before.
class unattended_scope {
public:
    unattended_scope();
    ~unattended_scope();
    unattended_scope(const unattended_scope&) = delete;
    unattended_scope& operator=(const unattended_scope&) = delete;
    const QStringList& told() const { return services_.told(); }

private:
    unattended_services services_;
    services* previous_installed_;
    services* previous_attended_;
    unattended_context context_{true};
};

/// The services of Qt: QMessageBox, QFileDialog, QDesktopServices.
class qt_services : public services {
public:
    void message(const QString& text) override;
    bool ask_yes_no(const QString& question) override;
    answer ask_yes_no_cancel(const QString& question) override;
    QStringList open_files(const file_request& request) override;
    QString save_file(const file_request& request) override;
    QString choose_folder(const file_request& request) override;
    bool open_in_viewer(const QString& path) override;
    void run_modal(window& dialog) override;
};

// Shortcuts to the services in use.
inline void message(const QString& text)
{
    current_services().message(text);
}
inline bool ask_yes_no(const QString& question)
{
    return current_services().ask_yes_no(question);
}
inline answer ask_yes_no_cancel(const QString& question)
{
    return current_services().ask_yes_no_cancel(question);
}
inline QStringList open_files(const file_request& r)
{
    return current_services().open_files(r);
}
inline QString save_file(const file_request& r)
{
    return current_services().save_file(r);
}
inline QString choose_folder(const file_request& r)
{
    return current_services().choose_folder(r);
}
inline bool open_in_viewer(const QString& path)
{
    return current_services().open_in_viewer(path);
}
inline void run_modal(window& dialog)
{
    current_services().run_modal(dialog);
}

/// A message as a box shows it: "\r\n" and a lone "\r" become "\n".
QString shown_text(const QString& text);

/// The text of a message box: shown_text() with a place to break the line (a zero-width
/// space) after each "/", "\\", "_", "-" and "." of a word too long for a line (a
/// path, a long file name), and every `longest_unbroken` characters of such a word
/// that has none, so that the box breaks it over lines instead of cutting it off.
QString box_text(const QString& text);
inline constexpr int longest_unbroken = 40;

/// The filter text of a file dialog: "PDF (*.pdf);;Text (*.txt)".
QString dialog_filter(const std::vector<file_type>& types);

} // namespace ui
