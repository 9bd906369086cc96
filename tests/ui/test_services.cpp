// The services seam: the scripted services tests use, and the Qt ones the
// program uses, driven through real boxes and a real modal dialog.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include "common/screenshots.h"
#include "ui_test.h"

using ui::kind;
using ui::record;

namespace {

QString input_text; // the program-wide hand-over text of the dialog below

/// A small modal dialog in the program's manner: reads input_text when it
/// opens, writes it back on OK.
class text_dialog : public ui::window {
public:
    text_dialog()
    {
        build({.title = "Text Input", .width = 490, .height = 226, .minimise_box = false, .visible = false},
              {record(kind::text_area, "TextArea1", 20, 20, 450, 150),
               record(kind::push_button, "PushButton1", 390, 182, 80, 20).caption("OK"),
               record(kind::push_button, "PushButton2", 289, 182, 80, 20).caption("CANCEL")});
    }
    ui::text_area* TextArea1() const { return text_area("TextArea1"); }
    ui::push_button* PushButton1() const { return push_button("PushButton1"); }

protected:
    void wire() override
    {
        PushButton1()->on_action = [this] {
            input_text = TextArea1()->text();
            close();
        };
        push_button("PushButton2")->on_action = [this] { close(); };
    }
    void Event_Open() override { TextArea1()->set_text(input_text); }
};

/// What a caller does: hand the text over, show the dialog, read the text back.
QString edit_text(const QString& start)
{
    input_text = start;
    auto* dialog = new text_dialog;
    dialog->open();
    ui::run_modal(*dialog);
    return input_text;
}

/// Presses the button captioned `caption` of the next modal box, once it shows.
void answer_next_box(const QString& caption, QString* seen_text = nullptr)
{
    QTimer::singleShot(0, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            answer_next_box(caption, seen_text); // not shown yet
            return;
        }
        if (seen_text != nullptr)
            *seen_text = box->text();
        for (QAbstractButton* b : box->buttons())
            if (b->text() == caption)
                b->click();
    });
}

/// Shows the file dialog of `kind` ("open", "save" or "folder") for `request`, hands it to
/// `look` once it shows and cancels it: the call answers nothing.
void look_and_cancel(const QString& kind, const ui::file_request& request,
                     const std::function<void(QFileDialog& dialog)>& look)
{
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr)
            return;
        look(*dialog);
        dialog->reject();
    });
    if (kind == "save")
        EXPECT_EQ(ui::save_file(request), "");
    else if (kind == "open")
        EXPECT_EQ(ui::open_files(request), QStringList{});
    else
        EXPECT_EQ(ui::choose_folder(request), "");
}

} // namespace

using services = ui_test;

TEST_F(services, scripted_answers_come_from_queues_and_every_call_is_recorded)
{
    answers.yes_no_answers = {true, false};
    answers.yes_no_cancel_answers = {ui::answer::cancel};
    answers.open_answers = {{"/d/a.pdf", "/d/b.pdf"}, {}};
    answers.save_answers = {"/d/out.txt"};
    answers.folder_answers = {"/d/out"};

    ui::message("2 files imposed.");
    EXPECT_TRUE(ui::ask_yes_no("Save Preferences ?"));
    EXPECT_FALSE(ui::ask_yes_no("Replace ?"));
    EXPECT_EQ(ui::ask_yes_no_cancel("Save changes ?"), ui::answer::cancel);
    const ui::file_type pdf{"PDF", {"pdf"}};
    EXPECT_EQ(ui::open_files({.title = "Select PDF files to be modified", .types = {pdf}, .multiple = true}),
              (QStringList{"/d/a.pdf", "/d/b.pdf"}));
    EXPECT_EQ(ui::open_files({.title = "again"}), QStringList{}) << "a queued cancel";
    EXPECT_EQ(ui::save_file({.title = "Save", .default_name = "data.txt"}), "/d/out.txt");
    EXPECT_EQ(ui::choose_folder({.title = "Output", .action_caption = "Choose"}), "/d/out");
    EXPECT_TRUE(ui::open_in_viewer("/d/a_ups.pdf"));

    QStringList kinds;
    for (const auto& c : answers.calls())
        kinds << c.kind;
    EXPECT_EQ(kinds, (QStringList{"message", "yes_no", "yes_no", "yes_no_cancel", "open", "open", "save", "folder",
                                  "viewer"}));
    EXPECT_EQ(answers.messages(), QStringList{"2 files imposed."});
    EXPECT_EQ(answers.calls()[4].request.types.front().extensions, QStringList{"pdf"});
    EXPECT_TRUE(answers.calls()[4].request.multiple);
    EXPECT_EQ(answers.calls()[6].request.default_name, "data.txt");
    EXPECT_EQ(answers.texts("viewer"), QStringList{"/d/a_ups.pdf"});
    EXPECT_TRUE(answers.unexpected.isEmpty());
}

TEST_F(services, a_call_without_a_queued_answer_is_reported_and_answered_no)
{
    ui::scripted_services own; // without the fixture's failing hook
    ui::services_scope use(own);
    QStringList reported;
    own.on_unexpected = [&](const QString& what) { reported << what; };
    EXPECT_FALSE(ui::ask_yes_no("Delete ?"));
    EXPECT_EQ(ui::ask_yes_no_cancel("Save ?"), ui::answer::cancel);
    EXPECT_TRUE(ui::open_files({.title = "Open"}).isEmpty());
    EXPECT_TRUE(ui::save_file({.title = "Save"}).isEmpty());
    EXPECT_TRUE(ui::choose_folder({.title = "Folder"}).isEmpty());
    EXPECT_EQ(own.unexpected,
              (QStringList{"yes_no: Delete ?", "yes_no_cancel: Save ?", "open: Open", "save: Save", "folder: Folder"}));
    EXPECT_EQ(reported.size(), 5);
    EXPECT_EQ(&ui::current_services(), &own);
}

TEST_F(services, services_scope_puts_the_previous_services_back)
{
    {
        ui::scripted_services inner;
        ui::services_scope use(inner);
        EXPECT_EQ(&ui::current_services(), &inner);
    }
    EXPECT_EQ(&ui::current_services(), &answers);
    ui::set_services(nullptr);
    EXPECT_NE(dynamic_cast<ui::qt_services*>(&ui::current_services()), nullptr);
    ui::set_services(&answers);
}

TEST_F(services, scripted_modal_dialog_is_driven_by_its_queued_action)
{
    answers.modal_actions.push_back([](ui::window& w) {
        auto& d = dynamic_cast<text_dialog&>(w);
        EXPECT_EQ(d.TextArea1()->text(), "start") << "the open hook read the hand-over text";
        d.TextArea1()->set_text("edited\nline two");
        d.PushButton1()->push();
    });
    EXPECT_EQ(edit_text("start"), "edited\nline two");
    answers.modal_actions.push_back([](ui::window& w) {
        dynamic_cast<text_dialog&>(w).TextArea1()->set_text("thrown away");
    }); // no OK: closed as by the close box
    EXPECT_EQ(edit_text("kept"), "kept");
    EXPECT_EQ(answers.texts("modal"), (QStringList{"Text Input", "Text Input"}));
    flush();
}

TEST_F(services, qt_message_box_breaks_lines_at_carriage_returns)
{
    ui::set_services(nullptr);
    QString seen;
    answer_next_box("OK", &seen);
    ui::message("Unable to delete existing a.pdf\rI/O Error Code : 13");
    EXPECT_EQ(seen, "Unable to delete existing a.pdf\nI/O Error Code : 13");
}

// A message naming a file deep in a job folder, or a file name longer than a line: the
// box stays on the screen and shows the whole text, broken over lines where it does not
// fit one; the text itself is the message's.
TEST_F(services, qt_message_box_shows_a_long_path_whole_on_the_screen)
{
    ui::set_services(nullptr);
    const QString folder = "/home/prepress/Hot_Folders/customer_with_a_long_name/2026-12-19_business_cards/";
    const QString long_name = "front_and_back_final_approved_by_the_customer_on_the_phone_version_12_with_the_new_"
                              "logo_and_the_corrected_address_of_the_shop.pdf";
    const QString unbroken = QString(150, u'x') + ".pdf";
    for (const QString& path : {folder + "cards.pdf", folder + long_name, unbroken}) {
        SCOPED_TRACE(path.toStdString());
        QRect box_rect, screen_rect;
        int label_width = 0, text_width = 0, label_height = 0, text_height = 0;
        QString shown;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            auto* label = box != nullptr ? box->findChild<QLabel*>("qt_msgbox_label") : nullptr;
            if (label == nullptr)
                return;
            box_rect = box->frameGeometry();
            screen_rect = box->screen()->availableGeometry();
            label_width = label->width();
            label_height = label->height();
            const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, label_width, 100000),
                                                                   Qt::TextWordWrap, label->text());
            text_width = needed.width();
            text_height = needed.height();
            shown = label->text();
            vexa_test::save_screenshot(box, "message_box_" + QString::number(path.size()));
            box->accept();
        });
        ui::message("Unable to open " + path + "\rThe file is damaged.");
        ASSERT_FALSE(box_rect.isEmpty()) << "no message box was shown";
        EXPECT_LE(box_rect.width(), screen_rect.width());
        EXPECT_LE(text_width, label_width);
        EXPECT_LE(text_height, label_height);
        EXPECT_EQ(shown.remove(QChar(0x200B)), "Unable to open " + path + "\nThe file is damaged.");
    }
}

TEST_F(services, qt_questions_answer_by_the_button_pressed)
{
    ui::set_services(nullptr);
    answer_next_box("Yes");
    EXPECT_TRUE(ui::ask_yes_no("Save Preferences ?"));
    answer_next_box("No");
    EXPECT_FALSE(ui::ask_yes_no("Save Preferences ?"));
    answer_next_box("Cancel");
    EXPECT_EQ(ui::ask_yes_no_cancel("Save changes ?"), ui::answer::cancel);
    answer_next_box("No");
    EXPECT_EQ(ui::ask_yes_no_cancel("Save changes ?"), ui::answer::no);
}

// The question box stands on its own, not over the window that asks: a window the user
// works in is active, and the box still has no parent.
TEST_F(services, qt_question_box_has_no_parent_window)
{
    ui::set_services(nullptr);
    QWidget tool;
    tool.resize(300, 200);
    tool.show();
    tool.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tool));
    ASSERT_EQ(QApplication::activeWindow(), &tool);
    bool shown = false;
    QWidget* parent = &tool;
    std::function<void()> answer = [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            QTimer::singleShot(0, answer); // not shown yet
            return;
        }
        shown = true;
        parent = box->parentWidget();
        for (QAbstractButton* b : box->buttons())
            if (b->text() == "No")
                b->click();
    };
    QTimer::singleShot(0, answer);
    EXPECT_FALSE(ui::ask_yes_no("Data file not selected. Proceed ?"));
    EXPECT_TRUE(shown);
    EXPECT_EQ(parent, nullptr);
}

TEST_F(services, qt_modal_dialog_blocks_until_it_closes)
{
    ui::set_services(nullptr);
    QTimer::singleShot(0, [] {
        auto* top = QApplication::activeModalWidget();
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(top->windowTitle(), "Text Input");
        for (auto* d : top->findChildren<ui::text_area*>())
            d->set_text("typed");
        for (auto* b : top->findChildren<ui::push_button*>())
            if (b->text() == "OK")
                b->click();
    });
    EXPECT_EQ(edit_text("start"), "typed");
    flush();
}

// A file dialog shows the request's title in its title bar, its prompt beside the field it
// asks for and its caption on the choosing button; without a prompt the field keeps the
// dialog's own name for it.
TEST_F(services, qt_file_dialogs_show_their_title_prompt_and_button)
{
    ui::set_services(nullptr);
    const struct {
        const char* kind;
        ui::file_request request;
        const char* field; // the text beside the name field
        const char* button;
    } rows[] = {
        {"save",
         {.title = "Save Signature Template",
          .prompt = "Save Signature Template file as",
          .types = {{"Text", {"txt"}}},
          .default_name = "custom_signature.txt",
          .action_caption = "Save"},
         "Save Signature Template file as",
         "Save"},
        {"open",
         {.title = "Load Signature Template",
          .prompt = "Load Signature Template from",
          .types = {{"Text", {"txt"}}},
          .action_caption = "Load"},
         "Load Signature Template from",
         "Load"},
        {"folder", {.title = "Folder Selection", .prompt = "Select a folder"}, "Select a folder", ""},
        {"open",
         {.title = "Select PDF files", .types = {{"PDF", {"pdf"}}}, .action_caption = "Choose"},
         "File &name:", // Qt's own
         "Choose"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.field);
        QString title, field, button;
        bool field_shown = false;
        look_and_cancel(row.kind, row.request, [&](QFileDialog& dialog) {
            title = dialog.windowTitle();
            field = dialog.labelText(QFileDialog::FileName);
            button = dialog.labelText(QFileDialog::Accept);
            vexa_test::save_screenshot(&dialog, QStringLiteral("file_dialog_") + row.kind);
            for (const QLabel* label : dialog.findChildren<QLabel*>())
                field_shown = field_shown || (label->isVisible() && label->text() == row.field);
        });
        EXPECT_EQ(title, row.request.title);
        EXPECT_EQ(field, row.field);
        EXPECT_TRUE(field_shown) << "the prompt is on the screen";
        if (*row.button != 0) {
            EXPECT_EQ(button, row.button);
        }
    }
}

// A request with no start folder of its own opens where the dialog likes, the folder last
// visited in a dialog, not the Desktop; a save dialog offers its name there.
TEST_F(services, qt_file_dialogs_without_a_start_folder_open_where_they_like)
{
    ui::set_services(nullptr);
    QTemporaryDir here;
    look_and_cancel("folder", {.start_folder = here.path()}, [](QFileDialog&) {}); // visited, then cancelled
    const struct {
        const char* kind;
        ui::file_request request;
        const char* name;
    } rows[] = {
        {"save", {.types = {{"Text", {"txt"}}}, .default_name = "layout.txt", .own_folder = true}, "layout.txt"},
        {"open", {.types = {{"Text", {"txt"}}}, .own_folder = true}, ""},
        {"open", {.types = {{"Text", {"txt"}}}, .action_caption = "Load", .own_folder = true}, ""},
        {"folder", {.own_folder = true}, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.kind);
        QString folder, name;
        look_and_cancel(row.kind, row.request, [&](QFileDialog& dialog) {
            folder = dialog.directory().absolutePath();
            if (const auto* edit = dialog.findChild<QLineEdit*>("fileNameEdit"))
                name = edit->text();
        });
        EXPECT_EQ(folder, QDir(here.path()).absolutePath());
        EXPECT_EQ(name, row.name);
    }
}

TEST(services_text, shown_text_and_dialog_filters)
{
    const struct {
        QString in, shown;
    } cases[] = {{"a\rb", "a\nb"}, {"a\r\nb", "a\nb"}, {"a\nb", "a\nb"}, {"\r", "\n"}, {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(ui::shown_text(c.in), c.shown) << c.in.toStdString();
    EXPECT_EQ(ui::dialog_filter({{"PDF", {"pdf"}}, {"Images", {"jpg", "jpeg"}}}), "PDF (*.pdf);;Images (*.jpg *.jpeg)");
    EXPECT_EQ(ui::dialog_filter({}), "");
}

namespace {

// Runs open_in_viewer with a PATH of stand-in desktop programs: xdg-mime answers
// `default_viewer` for every type (nothing: none set up), xdg-open succeeds without
// showing anything.
bool opened_with_stand_ins(const QString& default_viewer)
{
    QTemporaryDir bin;
    const auto script = [&](const QString& name, const QString& body) {
        QFile f(bin.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(("#!/bin/sh\n" + body + "\n").toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    script("xdg-mime", default_viewer.isEmpty() ? "exit 0" : "echo " + default_viewer);
    script("xdg-open", "exit 0");
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.path().toUtf8() + ":/bin:/usr/bin");
    ui::qt_services qt;
    const bool opened = qt.open_in_viewer(bin.filePath("file.pdf"));
    qputenv("PATH", path);
    return opened;
}

} // namespace

TEST(qt_services_viewer, a_type_with_no_viewer_set_up_is_not_opened)
{
    // xdg-open would start and exit quietly; the desktop has no viewer to give it.
    EXPECT_FALSE(opened_with_stand_ins(""));
}
