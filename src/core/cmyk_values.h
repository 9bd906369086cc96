#pragma once
// The custom CMYK colour dialog. It opens from `cmyk_text` ("c m y k", fractions 0..1;
// empty reads as solid black), lets the user set four percentages with fields (typing
// mode, "Enter Values" ticked) or sliders (slider mode), shows a rough preview, can take
// over `copied_color` (COPY), and on OK leaves the colour in `cmyk_text` with each
// component written "0", "1" or as two decimals without the leading zero (".25");
// Cancel leaves the empty text.
//
//   auto* dialog = core::cmyk_values_instance();
//   ui::run_modal(*dialog);
//   const QString chosen = core::cmyk_text; // empty: nothing chosen
//
// Percentages outside 0..100 are taken as 0 or 100 when OK writes them.
#include "ui/ui.h"

#include <QColor>
#include <array>

namespace core {

class cmyk_values : public ui::window {
public:
    cmyk_values();
    static const std::vector<ui::control_record>& layout();

    ui::label* Label1() const { return label("Label1"); }
    ui::text_field* cyan() const { return text_field("cyan"); }
    ui::slider* cyan_slider() const { return slider("cyan_slider"); }
    ui::label* Label2() const { return label("Label2"); }
    ui::text_field* magenta() const { return text_field("magenta"); }
    ui::slider* magenta_slider() const { return slider("magenta_slider"); }
    ui::label* Label3() const { return label("Label3"); }
    ui::text_field* yellow() const { return text_field("yellow"); }
    ui::slider* yellow_slider() const { return slider("yellow_slider"); }
    ui::label* Label4() const { return label("Label4"); }
    ui::text_field* black() const { return text_field("black"); }
    ui::slider* black_slider() const { return slider("black_slider"); }
    ui::push_button* PushButton1() const { return push_button("PushButton1"); }
    ui::push_button* PushButton2() const { return push_button("PushButton2"); }
    ui::shape* color_box() const { return shape("color_box"); }
    ui::label* Label5() const { return label("Label5"); }
    ui::check_box* enter_values() const { return check_box("enter_values"); }
    ui::push_button* PushButton3() const { return push_button("PushButton3"); }

    void cyan_TextChange() { field_changed(0); }
    void cyan_slider_ValueChanged() { slider_moved(0); }
    void magenta_TextChange() { field_changed(1); }
    void magenta_slider_ValueChanged() { slider_moved(1); }
    void yellow_TextChange() { field_changed(2); }
    void yellow_slider_ValueChanged() { slider_moved(2); }
    void black_TextChange() { field_changed(3); }
    void black_slider_ValueChanged() { slider_moved(3); }
    void PushButton1_Action(); // Cancel
    void PushButton2_Action(); // OK
    void enter_values_Action();
    void PushButton3_Action(); // COPY
    /// Repaints the preview from the four fields.
    void show_color();

protected:
    void wire() override;
    void Event_Open() override;
    bool Event_CancelClose() override { return true; } // no close box: OK or Cancel
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ui::text_field* field(int i) const;
    ui::slider* slider_of(int i) const;
    void field_changed(int i);
    void slider_moved(int i);
    bool typing_mode() const { return enter_values()->value(); }
};

/// The dialog's one instance, made (and its open step run) when none exists.
cmyk_values* cmyk_values_instance();

/// The CMYK component text OK writes for a percentage: "0", "1" or ".25".
QString cmyk_component_text(double percent);
/// The preview colour of four whole percentages.
QColor cmyk_preview_color(int c, int m, int y, int k);
/// Whole percentages C, M, Y, K (floored) of an RGB colour, as COPY takes them over;
/// pure black gives 0, 0, 0, 100.
std::array<int, 4> cmyk_percent_of(const QColor& rgb);

} // namespace core
