#pragma once
// The DATA GENERATOR window: the options of the generators with "GENERATE DATA" and
// "LIST FOLDER" above the divider, the file tools (split, combine, collate, reshape) and
// "GENERATE SCRATCH DATA" below it.
//
// The window only keeps its options consistent while the user edits them and asks for
// files; every operation is one of the headless functions of this folder, called with
// the controls copied into its settings struct. Messages, questions and file dialogs go
// through ui::services. The window records no script step.
#include "ui/ui.h"

#include "datagen/combine_data.h"
#include "datagen/numbered_data.h"
#include "datagen/reshape_data.h"

namespace datagen {

class data_generator : public ui::window {
public:
    data_generator();
    static const std::vector<ui::control_record>& layout();

    // Copies of the controls for the operations.
    numbered_settings numbered() const;
    collate_settings collation() const;
    split_settings splitting() const;

    // The window's properties, set by each GENERATE DATA run for the random code maker.
    QString min_num;
    QString max_num;
    QString fs;

    // ---- control accessors, in table order ----------------------------------------
    ui::push_button* help_button() const { return push_button("help_button"); }
    ui::label* copyright_label() const { return label("copyright_label"); }
    ui::tab_panel* TabPanel1() const { return tab_panel("TabPanel1"); }
    ui::text_field* start_num() const { return text_field("start_num"); }
    ui::label* Label21() const { return label("Label21"); }
    ui::text_field* no_digits() const { return text_field("no_digits"); }
    ui::label* Label36() const { return label("Label36"); }
    ui::text_field* num_count() const { return text_field("num_count"); }
    ui::label* Label37() const { return label("Label37"); }
    ui::text_field* cards_page() const { return text_field("cards_page"); }
    ui::label* Label38() const { return label("Label38"); }
    ui::text_field* Pages_set() const { return text_field("Pages_set"); }
    ui::label* Label39() const { return label("Label39"); }
    ui::text_field* num_prefix() const { return text_field("num_prefix"); }
    ui::label* Label40() const { return label("Label40"); }
    ui::text_field* num_suffix() const { return text_field("num_suffix"); }
    ui::label* Label41() const { return label("Label41"); }
    ui::push_button* PushButton5() const { return push_button("PushButton5"); }
    ui::check_box* random_numbers() const { return check_box("random_numbers"); }
    ui::check_box* random_alpha() const { return check_box("random_alpha"); }
    ui::check_box* unique() const { return check_box("unique"); }
    ui::check_box* add_column() const { return check_box("add_column"); }
    ui::check_box* add_rows() const { return check_box("add_rows"); }
    ui::push_button* PushButton6() const { return push_button("PushButton6"); }
    ui::push_button* PushButton7() const { return push_button("PushButton7"); }
    ui::text_field* field_name() const { return text_field("field_name"); }
    ui::label* Label42() const { return label("Label42"); }
    ui::push_button* PushButton8() const { return push_button("PushButton8"); }
    ui::text_field* skip() const { return text_field("skip"); }
    ui::label* Label44() const { return label("Label44"); }
    ui::text_field* per_file() const { return text_field("per_file"); }
    ui::label* Label45() const { return label("Label45"); }
    ui::push_button* PushButton9() const { return push_button("PushButton9"); }
    ui::check_box* include_start() const { return check_box("include_start"); }
    ui::push_button* PushButton10() const { return push_button("PushButton10"); }
    ui::push_button* PushButton11() const { return push_button("PushButton11"); }
    ui::check_box* blanks() const { return check_box("blanks"); }
    ui::check_box* unique_digits() const { return check_box("unique_digits"); }
    ui::check_box* page_wise() const { return check_box("page_wise"); }
    ui::check_box* digit_column() const { return check_box("digit_column"); }
    ui::check_box* add_to_data() const { return check_box("add_to_data"); }
    ui::text_field* repeat_after() const { return text_field("repeat_after"); }
    ui::label* Label46() const { return label("Label46"); }
    ui::text_field* repeat_each() const { return text_field("repeat_each"); }
    ui::label* Label47() const { return label("Label47"); }
    ui::push_button* PushButton12() const { return push_button("PushButton12"); }
    ui::text_field* ftypes() const { return text_field("ftypes"); }
    ui::label* Label1() const { return label("Label1"); }
    ui::line* Line1() const { return line("Line1"); }
    ui::push_button* PushButton13() const { return push_button("PushButton13"); }
    ui::push_button* PushButton14() const { return push_button("PushButton14"); }
    ui::text_field* num_line() const { return text_field("num_line"); }
    ui::text_field* skip_after() const { return text_field("skip_after"); }
    ui::label* Label48() const { return label("Label48"); }
    ui::check_box* line_separator() const { return check_box("line_separator"); }
    ui::push_button* PushButton15() const { return push_button("PushButton15"); }
    ui::label* Label49() const { return label("Label49"); }
    ui::check_box* calendar() const { return check_box("calendar"); }

    // ---- the generating members --------------------------------------------------
    void generate_data();
    void generate_skip_data();
    void list_folder();
    void generate_scratch();

protected:
    void wire() override;
    void Event_Open() override;
    void Event_Close() override;

private:
    void help_button_Action();
    void start_num_TextChange();
    void PushButton5_Action();
    void random_numbers_Action();
    void random_alpha_Action();
    void add_column_Action();
    void add_rows_Action();
    void PushButton6_Action();
    void PushButton7_Action();
    void PushButton8_Action();
    void skip_TextChange();
    void PushButton9_Action();
    void PushButton10_Action();
    void PushButton11_Action();
    void add_to_data_Action();
    void repeat_after_TextChange();
    void repeat_each_TextChange();
    void PushButton12_Action();
    void PushButton13_Action();
    void PushButton14_Action();
    void PushButton15_Action();
    void calendar_Action();

    // One rule for the twin handlers: `ticked` was ticked or unticked, `other` is its twin.
    void random_box_changed(ui::check_box* ticked, ui::check_box* other);
    void merge_box_changed(ui::check_box* ticked, ui::check_box* other);
    void repeat_field_changed(ui::text_field* changed, ui::text_field* other);
    void generate(bool with_skips);
    void combine(result (*operation)(const QStringList&, const QString&, const reporter&));
    void reshape(const std::function<result(const QString& input, const reporter&)>& operation);
};

/// The window's one instance: the open one, or a new one built and opened.
data_generator* data_generator_instance();

} // namespace datagen
