#pragma once
// The Saddle Stitch to Perfect window: two-up sheets of a saddle-stitched booklet or of
// sewn sections written again as single pages in reading order, for perfect binding.
#include "pagetools/common/page_tool_window.h"
#include "pagetools/ss_perfect/ss_perfect_writer.h"
#include "toolkit/tool_registry.h"

namespace pagetools {

class ss_perfect : public page_tool_window {
public:
    ss_perfect();
    static const std::vector<ui::control_record>& layout();

    ui::tab_panel* TabPanel1() const { return tab_panel("TabPanel1"); }
    ui::label* Label1() const { return label("Label1"); }
    ui::label* Label11() const { return label("Label11"); }
    ui::canvas* Placard1() const { return canvas("Placard1"); }
    ui::label* Label13() const { return label("Label13"); }
    ui::label* Label14() const { return label("Label14"); }
    /// 0 "Saddle Stitch", 1 "Section Sewed Perfect".
    ui::radio_button* ss_or_perfect(int index) const { return radio_button("ss_or_perfect", index); }
    /// 0 "Horizontal", 1 "Vertical".
    ui::radio_button* hor_ver(int index) const { return radio_button("hor_ver", index); }
    ui::text_field* ex_pages() const { return text_field("ex_pages"); }
    ui::check_box* last_rotate() const { return check_box("last_rotate"); }

    void ss_or_perfect_Action(int index);
    void hor_ver_Action(int index);

    /// pdf_in written again as "<name>_perfect.pdf" (pdf_out), each side cut into its left
    /// and right halves, or its lower and upper halves; false when it was not written (the
    /// run tells the user why). Each fills ipage, p_w, p_h and p_r anew.
    bool split_objects_hor();
    bool split_objects_ver();

    /// The run over core::input_files: each file to the split that `hor_ver` chooses.
    void do_action() override;
    /// The choices as the writer takes them.
    ss_perfect_settings settings() const;

    // The last split's lists (see perfect_split).
    std::vector<qint64> ipage;
    std::vector<double> p_w, p_h;
    std::vector<qint64> p_r;

protected:
    void wire() override;
    void open_tool() override;
    void write_record(toolkit::script_record& record) const override;
    void read_record(const toolkit::script_record& record) override;
    void show_resting_caption() override;
    void file_done() override;

private:
    bool split_objects(sheet_cut cut);

    // What the run hands the split of its current file.
    const toolkit::reporter* run_report_ = nullptr;
    QStringList run_inputs_;
    toolkit::write_result split_result_;
};

/// The window's one instance: the open one, or a new one made and opened.
inline ss_perfect* ss_perfect_instance()
{
    return ui::instance<ss_perfect>();
}

/// Registers the tool: the start window's "SS - PERFECT" button opens it, and the script
/// runner opens it for a step "ss_perfect".
inline void register_ss_perfect_tool()
{
    toolkit::register_tool({"ss_perfect", "SS - PERFECT", [] { return ss_perfect_instance(); }, true});
}

} // namespace pagetools
