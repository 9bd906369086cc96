#pragma once
// The uninstaller's only window: a check box to confirm, YES and QUIT.
// This program shares no code with the main program; it only has to agree with
// it on the data folder's place and the names of the files it removes.
#include <QCheckBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <functional>

namespace uninstaller {

/// The main program's data folder: the generic application-data location plus
/// the product name.
QString data_folder(const QString& product_name);

/// The product's logo, loaded the first time it is asked for and kept.
const QPixmap& product_logo();

/// Removes the settings files and scripts from `folder`, then the folder itself
/// when it has become empty. Nothing is removed recursively; a failed delete is
/// not reported. Returns false when the folder does not exist.
bool remove_installation_files(const QString& folder);

class uninstall : public QWidget {
    Q_OBJECT
public:
    /// Shows a message with one OK button; tests replace it.
    using message_box = std::function<void(QWidget* parent, const QString& text)>;

    explicit uninstall(message_box show_message = {});

    QString actual_product_name;

    QLabel* Canvas1 = nullptr; // the logo, drawn over the window's own background
    QPushButton* PushButton1 = nullptr; // YES
    QPushButton* PushButton2 = nullptr; // QUIT
    QCheckBox* uninstall_app = nullptr;

    void PushButton1_Action();
    void PushButton2_Action();
    /// The close handler: the program ends once its window has closed.
    void Event_Close();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Event_Open();
    message_box show_message_;
};

/// The window's one instance: the open one, or a new one made and shown. A window
/// made directly (as the tests do) is that instance until it is destroyed.
uninstall* uninstall_instance();

} // namespace uninstaller
