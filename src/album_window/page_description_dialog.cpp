#include "album_window/page_description_dialog.h"

#include "album_window/album_window.h"
#include "album/album_plan.h"
#include "core/program_state.h"
#include "dialogs/input_dialogs.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTextCursor>

namespace album_ui {

using ui::align;
using ui::kind;
using ui::record;

QString check_brackets(const QString& text)
{
    int curved = 0, square = 0, flower = 0;
    for (const QChar c : text) {
        curved += c == '(' ? 1 : c == ')' ? -1 : 0;
        square += c == '[' ? 1 : c == ']' ? -1 : 0;
        flower += c == '{' ? 1 : c == '}' ? -1 : 0;
        if (curved < 0)
            return "Curved brackets not balanced";
        if (square < 0)
            return "Square brackets not balanced";
        if (flower < 0)
            return "Flower brackets not balanced";
    }
    if (curved != 0)
        return "Curved brackets not balanced";
    if (square != 0)
        return "Square brackets not balanced";
    if (flower != 0)
        return "Flower brackets not balanced";
    return "ok";
}

QStringList description_fields(const QString& description)
{
    QStringList fields = description.split('^');
    while (fields.size() < 9)
        fields << QString();
    return fields.mid(0, 9);
}

QString description_place(int index)
{
    static const QStringList places = {"Bottom", "Top", "Sheet"}, sides = {"Left", "Centre", "Right"};
    return places.value(index / 3) + ' ' + sides.value(index % 3) + " Aligned";
}

const QStringList& description_placeholders()
{
    static const QStringList texts = {
        QString(),      "[album]", "[filename]", "[order]",      "[co_name]", "[customer]", "[date]", "[page]",
        "[pageof]",     "[pages]", "[sheet]",    "[sheets]",     "[substrate]", "[lamination]", "[r]", "[g]",
        "[b]",          "[c]",     "[m]",        "[y]",          "[k]",       "[w]",        "{user variable}"};
    return texts;
}

get_album_desc::get_album_desc()
{
    build({.title = "Album Page Description", .width = 550, .height = 404, .minimise_box = false,
           .visible = false},
          layout());
}

const std::vector<ui::control_record>& get_album_desc::layout()
{
    static const std::vector<ui::control_record> rows = [] {
        std::vector<ui::control_record> r = {
            record(kind::tab_panel, "TabPanel1", 20, 20, 510, 238).items({"Bottom", "Top", "Sheet"}).selected(0),
        };
        // Each tab: the left, centre and right text under their labels.
        const char* labels[3][3] = {{"Label1", "Label2", "Label3"}, {"Label8", "Label7", "Label6"},
                                    {"Label11", "Label10", "Label9"}};
        const QStringList captions = {"Left Aligned", "Centre Aligned", "Right Aligned"};
        for (int tab = 0; tab < 3; ++tab)
            for (int side = 0; side < 3; ++side) {
                const int top = 50 + 66 * side;
                r.push_back(record(kind::label, labels[tab][side], 50, top, 100, 20)
                                .caption(captions[side])
                                .inside("TabPanel1", tab + 1));
                r.push_back(record(kind::text_area, "TextArea" + QString::number(tab * 3 + side + 1), 50, top + 20,
                                   450, 38)
                                .inside("TabPanel1", tab + 1));
            }
        const QStringList menu = {"Select",        "Album Name",  "File Name", "Order Number", "Company Name",
                                  "Customer Name", "Date",        "Page Nunber", "Page_of",    "Pages",
                                  "Sheet",         "Sheets",      "Substrate", "Lamination",   "Red",
                                  "Green",         "Blue",        "Cyan",      "Magenta",      "Yellow",
                                  "Black",         "White",       "User Variable"};
        const std::vector<ui::control_record> below = {
            record(kind::label, "Label12", 50, 269, 31, 20).caption("Add"),
            record(kind::popup_menu, "PopupMenu1", 83, 269, 157, 20).items(menu).selected(0),
            record(kind::push_button, "PushButton22", 318, 269, 60, 20).caption("Default").font(0, true),
            record(kind::push_button, "PushButton6", 390, 270, 80, 20).caption("CLEAR"),
            record(kind::check_box, "clear_all", 473, 270, 48, 20).caption("All"),
            record(kind::label, "Label4", 38, 296, 475, 55)
                .caption("[filename], [album], [page], [pageof], [pages], [sheet], [sheets], [date], [co_name], "
                         "[customer], [r], [g], [b], [c], [m], [ y], [k], [w] for auto substitution and {variable "
                         "name} for user input substitution.")
                .align(align::centre),
            record(kind::check_box, "brackets", 57, 364, 136, 20).caption("Validate Brackets").ticked(),
            record(kind::push_button, "PushButton2", 311, 364, 80, 20).caption("CANCEL"),
            record(kind::push_button, "PushButton1", 412, 364, 80, 20).caption("OK"),
        };
        r.insert(r.end(), below.begin(), below.end());
        return r;
    }();
    return rows;
}

void get_album_desc::wire()
{
    PushButton1()->on_action = [this] { PushButton1_Action(); };
    PushButton2()->on_action = [this] { PushButton2_Action(); };
    PushButton6()->on_action = [this] { PushButton6_Action(); };
    PushButton22()->on_action = [this] { PushButton22_Action(); };
    PopupMenu1()->on_change = [this] { PopupMenu1_Change(); };
    label("Label4")->setWordWrap(true);
    for (int i = 0; i < 9; ++i) {
        area(i)->setTabChangesFocus(true);
        area(i)->installEventFilter(this);
        // Only a press in one of the "Bottom" texts moves the insertion place.
        if (i < 3)
            area(i)->viewport()->installEventFilter(this);
    }
}

bool get_album_desc::eventFilter(QObject* watched, QEvent* event)
{
    for (int i = 0; i < 9; ++i) {
        ui::text_area* a = area(i);
        if (watched == a && event->type() == QEvent::FocusIn)
            area_event(i, a, event);
        else if (watched == a && event->type() == QEvent::KeyPress && area_event(i, a, event))
            return true;
        else if (watched == a->viewport() && event->type() == QEvent::MouseButtonPress && area_event(i, a, event))
            return true;
    }
    return ui::window::eventFilter(watched, event);
}

bool get_album_desc::area_event(int index, ui::text_area* a, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        switch (index) {
        case 0: TextArea1_GotFocus(); break;
        case 1: TextArea2_GotFocus(); break;
        case 2: TextArea3_GotFocus(); break;
        case 3: TextArea4_GotFocus(); break;
        case 4: TextArea5_GotFocus(); break;
        case 5: TextArea6_GotFocus(); break;
        case 6: TextArea7_GotFocus(); break;
        case 7: TextArea8_GotFocus(); break;
        case 8: TextArea9_GotFocus(); break;
        }
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        const QString key = static_cast<QKeyEvent*>(event)->text();
        switch (index) {
        case 0: return TextArea1_KeyDown(a, key);
        case 1: return TextArea2_KeyDown(a, key);
        case 2: return TextArea3_KeyDown(a, key);
        case 3: return TextArea4_KeyDown(a, key);
        case 4: return TextArea5_KeyDown(a, key);
        case 5: return TextArea6_KeyDown(a, key);
        case 6: return TextArea7_KeyDown(a, key);
        case 7: return TextArea8_KeyDown(a, key);
        case 8: return TextArea9_KeyDown(a, key);
        }
        return false;
    }
    // A mouse press: only the "Bottom" texts answer it.
    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
    switch (index) {
    case 0: return TextArea1_MouseDown(a, at.x(), at.y());
    case 1: return TextArea2_MouseDown(a, at.x(), at.y());
    case 2: return TextArea3_MouseDown(a, at.x(), at.y());
    }
    return false;
}

void get_album_desc::Event_Open()
{
    verbs = description_placeholders();
    const QStringList fields = description_fields(core::input_text);
    for (int i = 0; i < 9; ++i)
        area(i)->set_text(fields[i]);
    area(0)->setFocus();
    TextArea1_GotFocus(); // the focus event comes only once the dialog is shown
}

bool get_album_desc::TextArea1_MouseDown(ui::text_area* area, int x, int y)
{
    ix_ = area->cursorForPosition(QPoint(x, y)).position();
    return false;
}

bool get_album_desc::TextArea1_KeyDown(ui::text_area* area, const QString&)
{
    // The next placeholder goes after what is being typed.
    ix_ = static_cast<int>(area->text().size()) + 1;
    return false;
}

ui::text_area* get_album_desc::target(const QString& place) const
{
    const int side = QStringList{"l", "c", "r"}.indexOf(place);
    const int tab = TabPanel1()->value();
    if (side < 0 || tab < 0 || tab > 2)
        return nullptr;
    return area(tab * 3 + side);
}

void get_album_desc::PopupMenu1_Change()
{
    const int row = PopupMenu1()->list_index();
    if (row <= 0)
        return;
    const QString placeholder = verbs.value(row);
    if (ui::text_area* t = target(cfield_)) {
        const QString text = t->text();
        const int at = std::min(ix_, static_cast<int>(text.size()));
        t->set_text(text.left(at) + placeholder + text.mid(at));
        QTextCursor cursor = t->textCursor();
        cursor.setPosition(std::min(at + static_cast<int>(placeholder.size()), static_cast<int>(t->text().size())));
        t->setTextCursor(cursor);
    }
    ix_ += static_cast<int>(placeholder.size());
}

void get_album_desc::PushButton6_Action()
{
    const int tab = TabPanel1()->value();
    if (tab < 0 || tab > 2)
        return;
    if (clear_all()->value()) {
        for (int side = 0; side < 3; ++side)
            area(tab * 3 + side)->set_text({});
    } else if (ui::text_area* t = target(cfield_)) {
        t->set_text({});
    }
}

void get_album_desc::PushButton22_Action()
{
    if (core::input_text.isEmpty() || ui::ask_yes_no("Replace description with default description ?")) {
        verbs = description_placeholders();
        const QStringList fields = description_fields(default_description);
        for (int i = 0; i < 9; ++i)
            area(i)->set_text(fields[i]);
    }
    area(0)->setFocus();
    if (TabPanel1()->value() == 0)
        TextArea1_GotFocus();
}

void get_album_desc::PushButton1_Action()
{
    QStringList texts;
    for (int i = 0; i < 9; ++i) {
        QString text = area(i)->text();
        if (text.contains('^')) {
            ui::message("A description text may not hold \"^\": remove it from the " + description_place(i) +
                        " description.");
            return;
        }
        if (brackets()->value()) {
            if (const QString result = check_brackets(text); result != "ok") {
                ui::message(result + " in " + description_place(i) + " description.");
                return;
            }
        }
        // A typed line break is the description's own new line.
        text.replace(QLatin1String("\r\n"), QLatin1String("|"));
        text.replace('\r', '|');
        text.replace('\n', '|');
        texts << text;
    }
    core::input_text = texts.join('^');
    close();
}

void get_album_desc::PushButton2_Action()
{
    close();
}

// ---- the album window's side -------------------------------------------------------------

void album_window::wire_descriptions()
{
    push_button("PushButton20")->on_action = [this] { PushButton20_Action(); };
    label("olap_label3")->on_mouse_down = [this](int, int) { return olap_label3_MouseDown(); };
    label("olap_label4")->on_mouse_down = [this](int, int) { return olap_label4_MouseDown(); };
}

bool album_window::olap_label3_MouseDown()
{
    edit_description(text_field("dp_textf"));
    return false; // the press goes on as an ordinary one
}

bool album_window::olap_label4_MouseDown()
{
    edit_description(text_field("dp_textb"));
    return false;
}

void album_window::PushButton20_Action()
{
    edit_description(text_field("desc"));
}

void album_window::edit_description(ui::text_field* field)
{
    core::input_text = field->text();
    ui::run_modal(*get_album_desc_instance());
    field->set_text(core::input_text);
}

QString album_window::filled_placeholders(const QString& text, const QString& title)
{
    core::variables_title = title;
    core::variables_text = text;
    ui::run_modal(*dialogs::get_variables_instance());
    return core::variables_text;
}

void album_window::fill_description_variables()
{
    const std::pair<const char*, const char*> texts[] = {{"desc", "Data for Job Description"},
                                                         {"dp_textf", "Data for Default Page Front"},
                                                         {"dp_textb", "Data for Default Page Back"}};
    for (const auto& [name, title] : texts) {
        auto* field = find<ui::text_field>(name);
        if (field == nullptr || !field->text().contains('{'))
            continue;
        // The filled-in text stays, so the next album of this job asks nothing.
        field->set_text(filled_placeholders(field->text(), title));
    }
}

} // namespace album_ui
