/*
 * Builds the dialog from one table of control records and passes text between its fields and
 * core::user_text. The constructor makes the window invisible, opening it fills the fields, and
 * either button writes core::user_text before closing. That one variable carries the suggested
 * name in and the answer out, so it must hold the suggestion before Event_Open runs and be read
 * only after a button has closed the dialog.
 */
#include "album_window/album_name_dialog.h"

#include "core/program_state.h"

namespace album_ui {

using ui::align;
using ui::kind;
using ui::record;

get_album_name::get_album_name(const QString& rows, const QString& columns) : rows_(rows), columns_(columns)
{
    build({.title = "Album Name", .width = 394, .height = 280, .minimise_box = false, .close_box = false,
           .visible = false},
          layout());
}

const std::vector<ui::control_record>& get_album_name::layout()
{
    const auto heading = [](const QString& name, int l, int t, int w, const QString& text, align a) {
        // The form's 14 points, in proportion to the system font as every note is drawn.
        return record(kind::label, name, l, t, w, 20).caption(text).font(14, true).form_font(14).align(a);
    };
    // Made once and shared by every instance. The names are the keys the accessors in the class
    // look up, so a control renamed here must be renamed there too.
    static const std::vector<ui::control_record> rows = {
        record(kind::push_button, "PushButton1", 203, 240, 80, 20).caption("OK").default_button(),
        record(kind::text_field, "album_name", 111, 45, 169, 22).caption("album"),
        record(kind::push_button, "PushButton2", 111, 240, 80, 20).caption("CANCEL"),
        heading("Label1", 0, 20, 394, "Album Name", align::centre),
        record(kind::text_field, "order_no", 111, 105, 169, 22),
        heading("Label2", 0, 80, 394, "Order Number", align::centre),
        record(kind::text_field, "cust_name", 111, 165, 169, 22),
        heading("Label3", 132, 140, 130, "Customer Name", align::centre),
        record(kind::text_field, "nrows", 131, 200, 44, 22).locked().font(14, true).form_font(14).align(align::right),
        heading("Label4", 69, 200, 55, "Rows", align::right),
        record(kind::text_field, "ncols", 261, 200, 44, 22).locked().font(14, true).form_font(14).align(align::right),
        heading("Label5", 183, 200, 70, "Columns", align::right),
    };
    return rows;
}

void get_album_name::wire()
{
    PushButton1()->on_action = [this] { PushButton1_Action(); };
    PushButton2()->on_action = [this] { PushButton2_Action(); };
}

void get_album_name::Event_Open()
{
    album_name()->set_text(core::user_text.isEmpty() ? QStringLiteral("album") : core::user_text);
    nrows()->set_text(rows_);
    ncols()->set_text(columns_);
}

void get_album_name::PushButton1_Action()
{
    // Two "~" are always written, even for blank fields: "album" alone gives "album~~". An
    // accepted dialog therefore never leaves the text empty, which keeps it distinct from CANCEL.
    core::user_text = album_name()->text() + '~' + order_no()->text() + '~' + cust_name()->text();
    close();
}

void get_album_name::PushButton2_Action()
{
    core::user_text.clear();
    close();
}

} // namespace album_ui
