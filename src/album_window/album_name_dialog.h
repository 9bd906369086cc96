#pragma once
// "Album Name": asks for the album's name, order number and customer before a combined
// album is made, showing the layout's rows and columns. OK hands the three back in
// core::user_text as name "~" order "~" customer; CANCEL leaves it empty, and the
// album window then starts nothing.
#include "ui/ui.h"

namespace album_ui {

class get_album_name : public ui::window {
public:
    get_album_name(const QString& rows, const QString& columns);
    static const std::vector<ui::control_record>& layout();

    ui::push_button* PushButton1() const { return push_button("PushButton1"); }
    ui::text_field* album_name() const { return text_field("album_name"); }
    ui::push_button* PushButton2() const { return push_button("PushButton2"); }
    ui::label* Label1() const { return label("Label1"); }
    ui::text_field* order_no() const { return text_field("order_no"); }
    ui::label* Label2() const { return label("Label2"); }
    ui::text_field* cust_name() const { return text_field("cust_name"); }
    ui::label* Label3() const { return label("Label3"); }
    ui::text_field* nrows() const { return text_field("nrows"); }
    ui::label* Label4() const { return label("Label4"); }
    ui::text_field* ncols() const { return text_field("ncols"); }
    ui::label* Label5() const { return label("Label5"); }

    void PushButton1_Action();
    void PushButton2_Action();

protected:
    void wire() override;
    void Event_Open() override;

private:
    QString rows_, columns_;
};

/// The dialog asked for: the one open, or a new one made and opened on the asking album
/// window's rows and columns.
inline get_album_name* get_album_name_instance(const QString& rows, const QString& columns)
{
    QPointer<get_album_name>& current = ui::instance_slot<get_album_name>();
    if (!current || current->is_closed()) {
        current = new get_album_name(rows, columns);
        current->open();
    }
    return current;
}

} // namespace album_ui
