/*
 * Removes the program's settings files and scripts from the user's data folder and provides the
 * small window that starts it. The YES button passes the data folder to
 * remove_installation_files() when the box is ticked, reports the result through a replaceable
 * message function and closes the window. Deletion is never recursive: items go one at a time and
 * a folder goes only when empty, so files the program does not list stay. One shared slot holds
 * the current window and clears itself when that window is destroyed.
 */
#include "uninstall_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QMessageBox>
#include <QPointer>
#include <QStandardPaths>
#include <filesystem>
#include <system_error>

namespace uninstaller {

namespace {

const char* const settings_files[] = {"defaults.txt", "pref.txt", "album_desc.txt", "plate_desc.txt", "crop.txt"};

// Deletes one item: a file or link as itself, a folder only while it is empty.
void delete_item(const QString& path)
{
    // Takes the error instead of throwing, so an item that cannot be deleted is left and the
    // removal goes on with the next.
    std::error_code ec;
    std::filesystem::remove(std::filesystem::path(path.toStdString()), ec);
}

// Looks at the item itself without following links, so a link whose target is gone still counts
// and gets deleted.
bool exists_as_item(const QString& path)
{
    std::error_code ec;
    return std::filesystem::symlink_status(std::filesystem::path(path.toStdString()), ec).type() !=
           std::filesystem::file_type::not_found;
}

} // namespace

const QPixmap& product_logo()
{
    // Loaded on the first call, not at program start, because a QPixmap needs the application
    // object to exist.
    static const QPixmap logo(QStringLiteral(":/vexapdfpro.png"));
    return logo;
}

// GenericDataLocation carries no application name, so the product name is added as the folder. The
// path is only put together; nothing is created.
QString data_folder(const QString& product_name)
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath(product_name);
}

// Returns false when there is no folder at the path, and then touches nothing. Otherwise the
// listed files go first, then the scripts, then the folder itself, since each folder must be empty
// before it can go. A subfolder of scripts that still holds a file stays, and so keeps scripts and
// the data folder.
bool remove_installation_files(const QString& folder)
{
    const QDir dir(folder);
    if (!QFileInfo(folder).isDir())
        return false;
    for (const char* name : settings_files) {
        const QString path = dir.filePath(name);
        if (exists_as_item(path))
            delete_item(path);
    }
    const QString scripts = dir.filePath("scripts");
    if (exists_as_item(scripts)) {
        // Collect every entry first, then delete them in the order listed. A link named
        // "scripts" is deleted as itself: what it points to lies outside the data folder.
        const QFileInfo info(scripts);
        if (info.isDir() && !info.isSymLink()) {
            // Hidden and system entries are included, since one left behind would keep the folder
            // from being removed.
            const QStringList entries = QDir(scripts).entryList(
                QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
            for (const QString& entry : entries)
                delete_item(QDir(scripts).filePath(entry));
        }
        delete_item(scripts);
    }
    // The data folder goes only once it is empty. A link in its place would go as itself
    // whatever the folder it leads to still holds, so it goes only with that folder emptied.
    const bool link = QFileInfo(folder).isSymLink();
    if (!link || QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        delete_item(folder);
    return true;
}

namespace {

QPointer<uninstall>& instance_slot()
{
    static QPointer<uninstall> current;
    return current;
}

} // namespace

// The constructor puts the new window in the slot, so current is set on return. Here the window
// deletes itself on close, which empties the slot, and a later call makes a new one.
uninstall* uninstall_instance()
{
    QPointer<uninstall>& current = instance_slot();
    if (!current) {
        auto* w = new uninstall();
        w->setAttribute(Qt::WA_DeleteOnClose, true);
        w->show();
    }
    return current;
}

uninstall::uninstall(message_box show_message) : show_message_(std::move(show_message))
{
    // The first window made takes the slot, even when it is constructed directly; a further one
    // leaves it alone.
    if (!instance_slot())
        instance_slot() = this;
    // An empty function selects the standard message box; a caller that passes its own receives
    // the text instead.
    if (!show_message_) {
        show_message_ = [](QWidget* parent, const QString& text) { QMessageBox::information(parent, QString(), text); };
    }
    setWindowTitle("Vexa PDF PRO UNINSTALLER");
    // A window constructed directly belongs to its caller and survives closing;
    // uninstall_instance() turns deletion on for the one it makes.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    resize(600, 400);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);

    QFont bold = font();
    bold.setBold(true);

    Canvas1 = new QLabel(this);
    Canvas1->setGeometry(275, 22, 50, 50);
    Canvas1->setFocusPolicy(Qt::NoFocus);
    Canvas1->setScaledContents(true);
    Canvas1->setAttribute(Qt::WA_TranslucentBackground);

    PushButton1 = new QPushButton("YES", this);
    PushButton1->setGeometry(314, 221, 80, 44);
    PushButton1->setFont(bold);
    PushButton1->setAutoDefault(false);

    PushButton2 = new QPushButton("QUIT", this);
    PushButton2->setGeometry(207, 221, 80, 44);
    PushButton2->setFont(bold);
    PushButton2->setAutoDefault(false);

    uninstall_app = new QCheckBox("Uninstall", this);
    uninstall_app->setGeometry(210, 122, 200, 20);
    uninstall_app->setFont(bold);

    setTabOrder(PushButton1, PushButton2);
    setTabOrder(PushButton2, uninstall_app);

    connect(PushButton1, &QPushButton::clicked, this, &uninstall::PushButton1_Action);
    connect(PushButton2, &QPushButton::clicked, this, &uninstall::PushButton2_Action);
    // Comes last because it fills in the check box and the logo label made above.
    Event_Open();
}

void uninstall::Event_Open()
{
    // This name also forms the data folder's path, so changing it changes which folder is removed.
    actual_product_name = "Vexa PDF PRO";
    uninstall_app->setText("Uninstall " + actual_product_name);
    Canvas1->setPixmap(product_logo());
    setWindowTitle(actual_product_name + " Unistaller");
}

void uninstall::PushButton1_Action()
{
    // With the box left unticked, YES removes nothing and just closes the window.
    if (uninstall_app->isChecked()) {
        if (remove_installation_files(data_folder(actual_product_name)))
            show_message_(this, actual_product_name + " Uninstalled.");
        else
            show_message_(this, actual_product_name + " installation files not found.");
    }
    uninstall_instance()->close();
}

void uninstall::Event_Close()
{
    // Lets the closing of the last window end the event loop, and with it the program.
    QApplication::setQuitOnLastWindowClosed(true);
}

void uninstall::closeEvent(QCloseEvent* event)
{
    Event_Close();
    QWidget::closeEvent(event);
}

void uninstall::PushButton2_Action()
{
    uninstall_instance()->close();
}

} // namespace uninstaller
