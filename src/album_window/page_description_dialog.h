#pragma once
// "Album Page Description": the nine texts of an album page description (left, centre
// and right aligned, at the bottom, at the top and on the sheet), edited on three tabs.
// The opener puts the description into core::input_text (nine texts joined by "^") and
// shows the dialog modally; OK checks the brackets of each text and hands the joined
// texts back in core::input_text, CANCEL and the close box leave it as it was.
//
// A typed line break becomes "|", the description's own new line, so that the text
// stays one line in the files that keep it; a "^" inside a text is refused, since it
// would move every later text on by one place.
#include "ui/ui.h"

namespace album_ui {

/// "Curved brackets not balanced", "Square …", "Flower …" or "ok".
QString check_brackets(const QString& text);

/// The nine texts of a description: split at "^", missing ones empty, further ones dropped.
QStringList description_fields(const QString& description);

/// "Bottom Left Aligned" … "Sheet Right Aligned": the place of text `index` (0 to 8).
QString description_place(int index);

/// What each row of the placeholder menu puts in; row 0 ("Select") nothing.
const QStringList& description_placeholders();

class get_album_desc : public ui::window {
public:
    get_album_desc();
    static const std::vector<ui::control_record>& layout();

    ui::text_area* area(int index) const { return text_area("TextArea" + QString::number(index + 1)); }
    ui::push_button* PushButton1() const { return push_button("PushButton1"); }
    ui::push_button* PushButton2() const { return push_button("PushButton2"); }
    ui::push_button* PushButton6() const { return push_button("PushButton6"); }
    ui::push_button* PushButton22() const { return push_button("PushButton22"); }
    ui::popup_menu* PopupMenu1() const { return popup("PopupMenu1"); }
    ui::check_box* brackets() const { return check_box("brackets"); }
    ui::check_box* clear_all() const { return check_box("clear_all"); }
    ui::tab_panel* TabPanel1() const { return tab_panel("TabPanel1"); }

    /// The place of the text that had the focus last: "l", "c", "r" or empty.
    const QString& cfield() const { return cfield_; }
    /// Where the next placeholder goes in, in characters.
    int ix() const { return ix_; }
    /// What each row of the placeholder menu puts in (filled when the dialog opens).
    QStringList verbs;
    // A text got the focus: its place becomes `cfield`, one body per place.
    void TextArea1_GotFocus() { cfield_ = "l"; }
    void TextArea4_GotFocus() { TextArea1_GotFocus(); }
    void TextArea7_GotFocus() { TextArea1_GotFocus(); }
    void TextArea2_GotFocus() { cfield_ = "c"; }
    void TextArea5_GotFocus() { TextArea2_GotFocus(); }
    void TextArea8_GotFocus() { TextArea2_GotFocus(); }
    void TextArea3_GotFocus() { cfield_ = "r"; }
    void TextArea6_GotFocus() { TextArea3_GotFocus(); }
    void TextArea9_GotFocus() { TextArea3_GotFocus(); }
    /// A mouse press at (x, y) in one of the "Bottom" texts: the next placeholder goes in
    /// where the press puts the cursor. false: the press then acts as usual.
    bool TextArea1_MouseDown(ui::text_area* area, int x, int y);
    bool TextArea2_MouseDown(ui::text_area* area, int x, int y) { return TextArea1_MouseDown(area, x, y); }
    bool TextArea3_MouseDown(ui::text_area* area, int x, int y) { return TextArea1_MouseDown(area, x, y); }
    /// A key goes down in a text: the next placeholder goes after what is being typed.
    /// false: the key then acts as usual.
    bool TextArea1_KeyDown(ui::text_area* area, const QString& key);
    bool TextArea2_KeyDown(ui::text_area* area, const QString& key) { return TextArea1_KeyDown(area, key); }
    bool TextArea3_KeyDown(ui::text_area* area, const QString& key) { return TextArea1_KeyDown(area, key); }
    bool TextArea4_KeyDown(ui::text_area* area, const QString& key) { return TextArea1_KeyDown(area, key); }
    bool TextArea5_KeyDown(ui::text_area* area, const QString& key) { return TextArea1_KeyDown(area, key); }
    bool TextArea6_KeyDown(ui::text_area* area, const QString& key) { return TextArea1_KeyDown(area, key); }
    bool TextArea7_KeyDown(ui::text_area* area, const QString& key) { return TextArea1_KeyDown(area, key); }
    bool TextArea8_KeyDown(ui::text_area* area, const QString& key) { return TextArea1_KeyDown(area, key); }
    bool TextArea9_KeyDown(ui::text_area* area, const QString& key) { return TextArea1_KeyDown(area, key); }

    void PushButton1_Action();
    void PushButton2_Action();
    void PushButton6_Action();
    void PushButton22_Action();
    void PopupMenu1_Change();

protected:
    void wire() override;
    void Event_Open() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// The text the placeholder menu and CLEAR act on: the place `cfield` of the tab on
    /// show; null when there is none.
    ui::text_area* target(const QString& place) const;
    /// Hands a focus, key or mouse press event of text `index` to the handler of its name;
    /// true: the event is not handed on.
    bool area_event(int index, ui::text_area* a, QEvent* event);

    QString cfield_;
    int ix_ = 0;
};

/// The dialog: the one open, or a new one made and opened on core::input_text.
inline get_album_desc* get_album_desc_instance()
{
    return ui::instance<get_album_desc>();
}

} // namespace album_ui
