#pragma once
// The Resize Pages window: margins added or cropped on each side, one common size at an
// anchor, or a mirrored bleed (as PDF or as a rendered picture), on all, odd, even or
// selected pages; the margins may come from the PDF viewer's per-page table ("Crop
// Page", "Rotate Page"). Run by hand or from a script step ("resize").
#include "pagetools/common/page_tool_window.h"
#include "pagetools/resize/resize_writer.h"
#include "toolkit/tool_registry.h"

namespace pagetools {

class resize : public page_tool_window {
public:
    resize();
    static const std::vector<ui::control_record>& layout();

    // ---- controls
    /// 0 "Odd Pages", 1 "Even Pages", 2 "All Pages", 3 "Selected".
    ui::radio_button* sides(int i) const { return radio_button("sides", i); }
    /// 0 top left ... 8 bottom right, row by row from the top.
    ui::radio_button* anchor(int i) const { return radio_button("anchor", i); }
    ui::text_field* topm() const { return text_field("topm"); }
    ui::text_field* bottomm() const { return text_field("bottomm"); }
    ui::text_field* leftm() const { return text_field("leftm"); }
    ui::text_field* rightm() const { return text_field("rightm"); }
    ui::label* label_top() const { return label("label_top"); }
    ui::label* label_bottom() const { return label("label_bottom"); }
    ui::label* label_left() const { return label("label_left"); }
    ui::label* label_right() const { return label("label_right"); }
    ui::check_box* set_size() const { return check_box("set_size"); }
    ui::check_box* as_bleed_pdf() const { return check_box("as_bleed_pdf"); }
    ui::check_box* as_bleed_jpeg() const { return check_box("as_bleed_jpeg"); }
    ui::check_box* common() const { return check_box("common"); }
    ui::check_box* crop_page() const { return check_box("crop_page"); }
    ui::check_box* rotate_page() const { return check_box("rotate_page"); }
    ui::check_box* mixed_alignments() const { return check_box("mixed_alignments"); }
    ui::group_box* anchor_box() const { return group_box("anchor_box"); }
    ui::label* set_size_label() const { return label("set_size_label"); }
    ui::text_field* pg_no() const { return text_field("pg_no"); }
    ui::label* pg_label() const { return label("pg_label"); }
    ui::popup_menu* fill_color_picker() const { return popup("fill_color_picker"); }
    ui::label* fill_label() const { return label("fill_label"); }
    ui::text_field* fill_col() const { return text_field("fill_col"); }
    ui::text_field* cut_mark_length() const { return text_field("cut_mark_length"); }
    ui::text_field* font_size() const { return text_field("font_size"); }
    ui::text_field* desc() const { return text_field("desc"); }

    int anchor_index = 4; // the anchor button chosen last

    // ---- handlers
    bool margin_KeyDown(ui::text_field* field, const QString& key);
    bool topm_KeyDown(const QString& key) { return margin_KeyDown(topm(), key); }
    bool bottomm_KeyDown(const QString& key) { return margin_KeyDown(bottomm(), key); }
    bool leftm_KeyDown(const QString& key) { return margin_KeyDown(leftm(), key); }
    bool rightm_KeyDown(const QString& key) { return margin_KeyDown(rightm(), key); }
    void anchor_Action(int index);
    void sides_Action(int index);
    void pg_no_TextChange();
    void font_size_TextChange();
    void fill_color_picker_Change();
    void set_size_Action();
    void as_bleed_pdf_Action();
    void as_bleed_jpeg_Action();
    void crop_page_Action();
    void rotate_page_Action();
    void desc_TextChange(); // does nothing

    void do_action() override;
    /// The controls as the writers read them (the viewer's table not included).
    resize_settings settings() const;
    /// The writers of the four modes: each writes pdf_in with the window's choices (and
    /// the viewer's margin table when the viewer holds pdf_in), whichever mode box is
    /// ticked. write_pdf adds or cuts margins, write_pdf_set sets one common size,
    /// write_pdf_bleed_pdf and write_pdf_bleed_jpeg extend the bleed.
    toolkit::write_result write_pdf(const toolkit::reporter& report, const QStringList& inputs) const;
    toolkit::write_result write_pdf_set(const toolkit::reporter& report, const QStringList& inputs) const;
    toolkit::write_result write_pdf_bleed_pdf(const toolkit::reporter& report, const QStringList& inputs) const;
    toolkit::write_result write_pdf_bleed_jpeg(const toolkit::reporter& report, const QStringList& inputs) const;

protected:
    /// A run refused at a file (margins from the viewer it does not hold): by hand the
    /// caption rests; while a script runs the button and the bar stay as the file before
    /// it left them.
    void run_stopped() override
    {
        if (!replaying() && !recording())
            show_resting_caption();
    }
    void wire() override;
    void open_tool() override;
    void write_record(toolkit::script_record& record) const override;
    void read_record(const toolkit::script_record& record) override;

private:
    std::vector<ui::text_field*> margin_fields() const { return {topm(), bottomm(), leftm(), rightm()}; }
    void set_margins(const QString& text);
    // A bleed mode puts 2 mm into the margins and draws no fill; leaving both of them
    // empties the margins and fills white again.
    void enter_bleed();
    void leave_bleed();
    void letter_mode_Action(ui::check_box* box, const QString& letter);
    toolkit::write_result write_mode(resize_mode mode, const toolkit::reporter& report,
                                     const QStringList& inputs) const;
};

/// The window's one instance: the open one, or a new one made and opened.
inline resize* resize_instance()
{
    return ui::instance<resize>();
}

/// Registers the tool: the start window's RESIZE button and the script step "resize".
inline void register_resize_tool()
{
    toolkit::register_tool({"resize", "RESIZE", [] { return resize_instance(); }, true});
}

} // namespace pagetools
