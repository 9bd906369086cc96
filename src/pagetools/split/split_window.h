#pragma once
// The split tool's window "Split Pages": the user chooses the files to split, describes
// the parts each page is cut into, the pages concerned and the text stamped on the parts,
// and starts the run by hand or from a script step ("split").
#include "pagetools/common/page_tool_window.h"
#include "toolkit/tool_registry.h"

namespace pagetools {

struct split_settings;

class split : public page_tool_window {
public:
    split();
    static const std::vector<ui::control_record>& layout();

    // ---- controls
    ui::radio_button* hor_ver(int i) const { return radio_button("hor_ver", i); }
    ui::label* olap_mlabel() const { return label("olap_mlabel"); }
    ui::text_field* olap() const { return text_field("olap"); }
    ui::label* olap_label() const { return label("olap_label"); }
    ui::push_button* del_part() const { return push_button("del_part"); }
    ui::push_button* add_part() const { return push_button("add_part"); }
    ui::list_box* parts() const { return list_box("parts"); }
    ui::check_box* direction(int i) const { return get_direction(i); }
    ui::radio_button* val_type_button(int i) const { return radio_button("val_type_button", i); }
    ui::push_button* clear_parts() const { return push_button("clear_parts"); }
    ui::text_field* split_into() const { return text_field("split_into"); }
    ui::text_field* pg_no() const { return text_field("pg_no"); }
    ui::radio_button* sides(int i) const { return radio_button("sides", i); }
    ui::check_box* ignore_other_pages() const { return check_box("ignore_other_pages"); }
    ui::label* unit_label() const { return label("unit_label"); }
    ui::text_field* margin() const { return text_field("margin"); }
    ui::label* margin_label() const { return label("margin_label"); }
    ui::text_field* desc() const { return text_field("desc"); }
    ui::text_field* font_size() const { return text_field("font_size"); }
    ui::label* ignore_label() const { return label("ignore_label"); }
    ui::check_box* cover() const { return check_box("cover"); }
    ui::text_field* total_size() const { return text_field("total_size"); }
    ui::push_button* split_load() const { return push_button("split_load"); }

    // ---- fields
    qint64 crow = 0;
    qint64 val_type = 0;
    qint64 nun = 0;

    // ---- handlers
    void hor_ver_Action(int index);
    void del_part_Action();
    void add_part_Action();
    bool parts_CellClick(int row, int column);
    bool parts_CellBackgroundPaint(QPainter& g, int row, int column, const QRect& cell);
    void parts_CellTextChange();
    void direction_Action(int index);
    void val_type_button_Action(int index);
    void clear_parts_Action();
    void split_into_TextChange();
    void sides_Action(int index);
    void margin_TextChange(ui::text_field* field);
    void desc_TextChange();
    void split_load_Action();

    // ---- the run and the Memory refill
    void do_action() override;
    void increase();
    /// Counts the rows that are exactly "?" or "-?" into nun.
    void count_rest_parts();
    /// The controls as the writer reads them.
    split_settings settings() const;
    QStringList part_texts() const;
    /// Splits the input being processed (pdf_in) with the window's choices.
    toolkit::write_result write_pdf(const toolkit::reporter& report, const QStringList& inputs) const;

    /// The most rows the count field makes.
    static constexpr int max_parts = 1000;

protected:
    void wire() override;
    void open_tool() override;
    void write_record(toolkit::script_record& r) const override;
    void read_record(const toolkit::script_record& r) override;

private:
    ui::check_box* get_direction(int i) const { return check_box("direction", i); }
    void cover_rule();
    void show_overlap_for_rows();
    void set_rows(const QStringList& rows);
};

/// The split window's one instance: the open one, or a new one made and opened.
inline split* split_instance()
{
    return ui::instance<split>();
}

/// Registers the tool with the start window's button and the script runner ("split").
inline void register_split_tool()
{
    toolkit::register_tool({"split", "SPLIT", [] { return split_instance(); }, true});
}

} // namespace pagetools
