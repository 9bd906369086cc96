#pragma once
// Colour pickers: popup menus of named colours whose rows turn into a colour text
// ("0 0 0 1") or a keyword ("None", "Gradient", "Random", "Jpeg") for the tools. The
// "Custom" row opens the custom CMYK dialog (or, during a script replay, gives the
// empty text). A window makes the menu from its table and attaches the picker in its
// wire(); attaching fills the rows and selects row 0, which raises the menu's change:
//
//   core::color_picker::attach(popup("cut_color_picker"));
//   ...
//   void cut_color_picker_Change()
//   {
//       cut_color->set_text(core::color_picker::of(cut_color_picker())
//                               ->color_value(cut_color_picker()->list_index()));
//   }
//
// Row numbers are stored in scripts and row names in presets, so the rows' order and
// texts never change. `album_color_picker` has its own order ("Black" first, "None"
// last, and "Jpeg").
#include <QObject>
#include <QStringList>
#include <cstdint>

namespace ui {
class popup_menu;
class text_field;
}

namespace core {

/// A colour menu's chosen row into its hidden colour text. No row (a preset named a
/// colour the menu lacks) and a cancelled custom colour keep the text as it was.
void show_chosen_color(ui::popup_menu* menu, ui::text_field* color_text);

class color_picker : public QObject {
public:
    static color_picker* attach(ui::popup_menu* menu);
    /// The picker attached to a menu (either kind), or nullptr.
    static color_picker* of(ui::popup_menu* menu);

    /// Fills the row names and values and the menu, and selects row 0.
    void Event_Open();
    /// The colour text of a row; for "Custom" the CMYK dialog's result (empty after
    /// Cancel, and during a script replay). Empty for a row outside the list.
    QString color_value(std::int64_t row) const;
    /// Selects the row named `value` (letter case ignored); no row when none is.
    void set_color(const QString& value);

    QStringList cname;
    QStringList cvalue;
    ui::popup_menu* menu() const { return menu_; }

protected:
    explicit color_picker(ui::popup_menu* menu);
    virtual QStringList row_names() const;
    template <class T>
    static T* install(ui::popup_menu* menu);

private:
    ui::popup_menu* menu_;
};

class album_color_picker : public color_picker {
public:
    static album_color_picker* attach(ui::popup_menu* menu);

protected:
    explicit album_color_picker(ui::popup_menu* menu) : color_picker(menu) {}
    QStringList row_names() const override;
    friend class color_picker;
};

} // namespace core
