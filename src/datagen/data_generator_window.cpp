#include "datagen/data_generator_window.h"

#include "core/file_types.h"
#include "core/program_random.h"
#include "core/program_state.h"
#include "core/text_helpers.h"
#include "dialogs/help_window.h"
#include "datagen/folder_listing.h"
#include "datagen/scratch_data.h"
#include "ui/end_signals.h"
#include "ui/services.h"

// The option handlers keep these rules while the user edits:
//  - at most one of "Random" and "Random Alpha"; "Unique" and its "Digits" box are shown
//    while one is ticked; a ticked random box empties Start Number and holds Skip at 0;
//  - a Skip other than 0 unticks and disables the random boxes and fills "after" with 1;
//  - at most one of "Add to Data", "Add Column" and "Add Rows"; Count is empty and
//    disabled while codes are merged into an existing file;
//  - at most one of "Repeat each" and "Repeat after" holds text;
//  - Digits follows the length of Start Number.
// A handler set off by another's change runs to its end inside that change.

namespace datagen {

using ui::kind;
using ui::record;

namespace {

const QString window_name = QStringLiteral("data_generator");

std::vector<ui::file_type> text_types()
{
    const core::file_type& text = core::text_file_type();
    QStringList extensions;
    for (const QString& extension : text.extension_list())
        extensions << (extension.startsWith(u'.') ? extension.mid(1) : extension);
    return {ui::file_type{text.name, extensions}};
}

/// `own_folder`: no start folder is set, the dialog opens where it likes.
QString ask_save(const QString& default_name, bool own_folder = false)
{
    return ui::save_file({.types = core::text_save_types(), .default_name = default_name, .own_folder = own_folder});
}

QString ask_open_one()
{
    const QStringList chosen = ui::open_files({.types = text_types()});
    return chosen.isEmpty() ? QString() : chosen.first();
}

// What an operation started here reports through: its questions go to the user, and the
// program asked to end (logout, kill -TERM) gives up a long one, so that the program ends.
reporter asking()
{
    reporter report;
    report.ask_yes_no = [](const QString& question) { return ui::ask_yes_no(question); };
    report.cancel_check = [] { return ui::end_signals::arrived(); };
    return report;
}

void tell(const result& r)
{
    if (!r.message.isEmpty())
        ui::message(r.message);
}

// Sets a control and runs its handler also when the value does not change (and so
// raises no event), as opening does.
void set_and_run(ui::text_field* field, const QString& text)
{
    if (field->text() == text && field->on_text_change)
        field->on_text_change();
    else
        field->set_text(text);
}

void set_and_run(ui::check_box* box, bool ticked)
{
    if (box->value() == ticked && box->on_action)
        box->on_action();
    else
        box->set_value(ticked);
}

} // namespace

const std::vector<ui::control_record>& data_generator::layout()
{
    const auto right = ui::align::right;
    static const std::vector<ui::control_record> rows = {
        record(kind::push_button, "help_button", 785, 20, 50, 19).caption("HELP"),
        record(kind::label, "copyright_label", 705, 560, 141, 20),
        record(kind::tab_panel, "TabPanel1", 50, 29, 800, 525).items({"DATA GENERATOR"}),
        record(kind::text_field, "start_num", 369, 100, 139, 22).caption("1").align(right).inside("TabPanel1", 1),
        record(kind::label, "Label21", 259, 100, 100, 20).caption("Start Number").align(right).inside("TabPanel1", 1),
        record(kind::text_field, "no_digits", 562, 100, 32, 22).align(right).inside("TabPanel1", 1),
        record(kind::label, "Label36", 512, 100, 40, 20).caption("Digits").align(right).inside("TabPanel1", 1),
        record(kind::text_field, "num_count", 369, 169, 72, 22).align(right).inside("TabPanel1", 1),
        record(kind::label, "Label37", 245, 169, 114, 20).caption("Count").align(right).inside("TabPanel1", 1),
        record(kind::text_field, "cards_page", 564, 384, 39, 22).caption("1").align(right).inside("TabPanel1", 1),
        record(kind::label, "Label38", 467, 384, 85, 20).caption("Cards / Page").align(right).inside("TabPanel1", 1),
        record(kind::text_field, "Pages_set", 692, 384, 52, 22).caption("1").align(right).inside("TabPanel1", 1),
        record(kind::label, "Label39", 612, 384, 74, 20).caption("Pages / Set").align(right).inside("TabPanel1", 1),
        record(kind::text_field, "num_prefix", 369, 135, 72, 22).inside("TabPanel1", 1),
        record(kind::label, "Label40", 298, 135, 61, 20).caption("Prefix").align(right).inside("TabPanel1", 1),
        record(kind::text_field, "num_suffix", 499, 136, 76, 22).inside("TabPanel1", 1),
        record(kind::label, "Label41", 453, 137, 40, 20).caption("Suffix").align(right).inside("TabPanel1", 1),
        record(kind::push_button, "PushButton5", 277, 282, 342, 20).caption("GENERATE DATA").inside("TabPanel1", 1),
        record(kind::check_box, "random_numbers", 458, 170, 80, 20).caption("Random").inside("TabPanel1", 1),
        record(kind::check_box, "random_alpha", 539, 170, 113, 20).caption("Random Alpha").inside("TabPanel1", 1),
        record(kind::check_box, "unique", 663, 170, 73, 20).caption("Unique").inside("TabPanel1", 1),
        record(kind::check_box, "add_column", 313, 250, 100, 20).caption("Add Column").inside("TabPanel1", 1),
        record(kind::check_box, "add_rows", 423, 250, 100, 20).caption("Add Rows").inside("TabPanel1", 1),
        record(kind::push_button, "PushButton6", 206, 454, 110, 20).caption("ROW WISE").inside("TabPanel1", 1),
        record(kind::push_button, "PushButton7", 462, 454, 342, 20).caption("APPEND FILES").inside("TabPanel1", 1),
        record(kind::text_field, "field_name", 369, 219, 139, 22).align(ui::align::left).inside("TabPanel1", 1),
        record(kind::label, "Label42", 245, 219, 114, 20).caption("Field Name").align(right).inside("TabPanel1", 1),
        record(kind::push_button, "PushButton8", 462, 416, 342, 20).caption("COLLATE DATA").inside("TabPanel1", 1),
        record(kind::text_field, "skip", 610, 100, 45, 22).align(right).inside("TabPanel1", 1),
        record(kind::label, "Label44", 610, 76, 45, 20).caption("Skip").align(ui::align::centre).inside("TabPanel1", 1),
        record(kind::text_field, "per_file", 186, 384, 72, 22).caption("1").align(right).inside("TabPanel1", 1),
        record(kind::label, "Label45", 102, 385, 72, 20).caption("Cards / File").align(right).inside("TabPanel1", 1),
        record(kind::push_button, "PushButton9", 100, 416, 342, 20).caption("SPLIT FILE").inside("TabPanel1", 1),
        record(kind::check_box, "include_start", 279, 385, 161, 20)
            .caption("Include Start Number")
            .inside("TabPanel1", 1),
        record(kind::push_button, "PushButton10", 143, 492, 299, 20).caption("LINE TO TAB").inside("TabPanel1", 1),
        record(kind::push_button, "PushButton11", 462, 492, 226, 20).caption("TAB TO LINE").inside("TabPanel1", 1),
        record(kind::check_box, "blanks", 693, 478, 116, 20).caption("Include Blanks").inside("TabPanel1", 1),
        record(kind::check_box, "unique_digits", 744, 170, 60, 20).caption("Digits").inside("TabPanel1", 1),
        record(kind::check_box, "page_wise", 751, 385, 90, 20).caption("Page Wise").inside("TabPanel1", 1),
        record(kind::check_box, "digit_column", 519, 250, 141, 20).caption("Digits as Columns").inside("TabPanel1", 1),
        record(kind::check_box, "add_to_data", 205, 250, 100, 20).caption("Add to Data").inside("TabPanel1", 1),
        record(kind::text_field, "repeat_after", 548, 192, 72, 22).align(right).inside("TabPanel1", 1),
        record(kind::label, "Label46", 453, 192, 85, 20).caption("Repeat after").align(right).inside("TabPanel1", 1),
        record(kind::text_field, "repeat_each", 369, 192, 72, 22).align(right).inside("TabPanel1", 1),
        record(kind::label, "Label47", 274, 192, 85, 20).caption("Repeat each").align(right).inside("TabPanel1", 1),
        record(kind::push_button, "PushButton12", 198, 322, 143, 20).caption("LIST FOLDER").inside("TabPanel1", 1),
        record(kind::text_field, "ftypes", 427, 321, 243, 22).inside("TabPanel1", 1),
        record(kind::label, "Label1", 350, 322, 70, 20).caption("File Types").align(right).inside("TabPanel1", 1),
        record(kind::line, "Line1", 55, 365).to(845, 365).border(Qt::black, 1).inside("TabPanel1", 1),
        record(kind::push_button, "PushButton13", 100, 524, 342, 20).caption("NUMBER TO TAB").inside("TabPanel1", 1),
        record(kind::push_button, "PushButton14", 462, 524, 342, 20)
            .caption("GENERATE SCRATCH DATA")
            .inside("TabPanel1", 1),
        record(kind::text_field, "num_line", 100, 491, 37, 22).align(right).inside("TabPanel1", 1),
        record(kind::text_field, "skip_after", 665, 99, 45, 22).align(right).inside("TabPanel1", 1),
        record(kind::label, "Label48", 665, 76, 45, 20)
            .caption("after")
            .align(ui::align::centre)
            .inside("TabPanel1", 1),
        record(kind::check_box, "line_separator", 692, 501, 116, 20).caption("Line Separator").inside("TabPanel1", 1),
        record(kind::push_button, "PushButton15", 328, 454, 110, 20).caption("INTERLEAVE").inside("TabPanel1", 1),
        record(kind::label, "Label49", 102, 454, 94, 20).caption("Combine Files").inside("TabPanel1", 1),
        record(kind::check_box, "calendar", 149, 135, 147, 20).caption("Generate Calendar").inside("TabPanel1", 1),
    };
    return rows;
}

data_generator::data_generator()
{
    build({.title = QStringLiteral("Data Generator")}, layout());
}

data_generator* data_generator_instance()
{
    return ui::instance<data_generator>();
}

void data_generator::wire()
{
    ui::attach_menu_bar(frame()); // the program's Edit menu, as on the other tool windows
    auto on = [this](auto handler) { return [this, handler] { (this->*handler)(); }; };
    help_button()->on_action = on(&data_generator::help_button_Action);
    start_num()->on_text_change = on(&data_generator::start_num_TextChange);
    PushButton5()->on_action = on(&data_generator::PushButton5_Action);
    random_numbers()->on_action = on(&data_generator::random_numbers_Action);
    random_alpha()->on_action = on(&data_generator::random_alpha_Action);
    add_column()->on_action = on(&data_generator::add_column_Action);
    add_rows()->on_action = on(&data_generator::add_rows_Action);
    PushButton6()->on_action = on(&data_generator::PushButton6_Action);
    PushButton7()->on_action = on(&data_generator::PushButton7_Action);
    PushButton8()->on_action = on(&data_generator::PushButton8_Action);
    skip()->on_text_change = on(&data_generator::skip_TextChange);
    PushButton9()->on_action = on(&data_generator::PushButton9_Action);
    PushButton10()->on_action = on(&data_generator::PushButton10_Action);
    PushButton11()->on_action = on(&data_generator::PushButton11_Action);
    add_to_data()->on_action = on(&data_generator::add_to_data_Action);
    repeat_after()->on_text_change = on(&data_generator::repeat_after_TextChange);
    repeat_each()->on_text_change = on(&data_generator::repeat_each_TextChange);
    PushButton12()->on_action = on(&data_generator::PushButton12_Action);
    PushButton13()->on_action = on(&data_generator::PushButton13_Action);
    PushButton14()->on_action = on(&data_generator::PushButton14_Action);
    PushButton15()->on_action = on(&data_generator::PushButton15_Action);
    calendar()->on_action = on(&data_generator::calendar_Action);
}

// ---- opening and closing -------------------------------------------------------------

void data_generator::Event_Open()
{
    copyright_label()->set_text(core::copyright_text);
    set_and_run(start_num(), QStringLiteral("1"));
    set_and_run(skip(), QString());
    num_count()->set_text(QStringLiteral("1"));
    set_and_run(random_numbers(), false);
    set_and_run(random_alpha(), false);
}

void data_generator::Event_Close()
{
    core::open_windows.removeOne(window_name);
    dialogs::close_help(window_name);
}

// ---- option handlers -------------------------------------------------------------------

void data_generator::help_button_Action()
{
    dialogs::show_help(window_name);
}

void data_generator::start_num_TextChange()
{
    const QString text = start_num()->text();
    if (!text.trimmed().isEmpty())
        no_digits()->set_text(QString::number(text.toUcs4().size())); // characters, not UTF-16 units
    else if (!random_numbers()->value() && !random_alpha()->value())
        no_digits()->set_text(QString());
}

void data_generator::random_box_changed(ui::check_box* ticked, ui::check_box* other)
{
    if (ticked->value()) {
        start_num()->set_text(QString());
        skip()->set_text(QStringLiteral("0"));
        skip()->setEnabled(false);
        other->set_value(false);
        unique()->show();
        unique_digits()->show();
    }
    if (!random_numbers()->value() && !random_alpha()->value()) {
        skip()->setEnabled(true);
        unique()->hide();
        unique_digits()->hide();
    }
}

void data_generator::random_numbers_Action()
{
    random_box_changed(random_numbers(), random_alpha());
}
void data_generator::random_alpha_Action()
{
    random_box_changed(random_alpha(), random_numbers());
}

void data_generator::merge_box_changed(ui::check_box* ticked, ui::check_box* other)
{
    if (ticked->value()) {
        other->set_value(false);
        add_rows()->set_value(false);
        num_count()->set_text(QString());
        num_count()->setEnabled(false);
    } else {
        num_count()->set_text(QStringLiteral("1"));
        num_count()->setEnabled(true);
    }
}

void data_generator::add_to_data_Action()
{
    merge_box_changed(add_to_data(), add_column());
}
void data_generator::add_column_Action()
{
    merge_box_changed(add_column(), add_to_data());
}

void data_generator::add_rows_Action()
{
    if (add_rows()->value()) {
        add_to_data()->set_value(false);
        add_column()->set_value(false);
    }
}

void data_generator::skip_TextChange()
{
    if (core::number_value(skip()->text()) != 0) {
        random_numbers()->set_value(false);
        random_numbers()->setEnabled(false);
        random_alpha()->set_value(false);
        random_alpha()->setEnabled(false);
        unique()->set_value(false);
        unique()->setEnabled(false);
        cards_page()->set_text(QStringLiteral("1"));
        skip_after()->set_text(QStringLiteral("1"));
        skip_after()->setEnabled(true);
    } else {
        random_numbers()->setEnabled(true);
        random_alpha()->setEnabled(true);
        unique()->setEnabled(true);
        skip_after()->set_text(QString());
        skip_after()->setEnabled(false);
    }
}

void data_generator::repeat_field_changed(ui::text_field* changed, ui::text_field* other)
{
    if (!changed->text().isEmpty()) {
        other->set_text(QString());
        other->setEnabled(false);
    } else {
        other->setEnabled(true);
    }
}

void data_generator::repeat_after_TextChange()
{
    repeat_field_changed(repeat_after(), repeat_each());
}
void data_generator::repeat_each_TextChange()
{
    repeat_field_changed(repeat_each(), repeat_after());
}

void data_generator::calendar_Action()
{
    const bool on = calendar()->value();
    Label40()->set_text(on ? QStringLiteral("Start Dt.") : QStringLiteral("Prefix"));
    Label41()->set_text(on ? QStringLiteral("End Dt.") : QStringLiteral("Suffix"));
}

// ---- settings copied from the controls ---------------------------------------------------

numbered_settings data_generator::numbered() const
{
    numbered_settings s;
    s.start_num = start_num()->text();
    s.no_digits = no_digits()->text();
    s.num_count = num_count()->text();
    s.num_prefix = num_prefix()->text();
    s.num_suffix = num_suffix()->text();
    s.field_name = field_name()->text();
    s.calendar = calendar()->value();
    s.random_numbers = random_numbers()->value();
    s.random_alpha = random_alpha()->value();
    s.unique = unique()->value();
    s.unique_digits = unique_digits()->value();
    s.repeat_each = repeat_each()->text();
    s.repeat_after = repeat_after()->text();
    s.add_to_data = add_to_data()->value();
    s.add_column = add_column()->value();
    s.add_rows = add_rows()->value();
    s.digit_column = digit_column()->value();
    s.skip = skip()->text();
    s.skip_after = skip_after()->text();
    return s;
}

collate_settings data_generator::collation() const
{
    return {cards_page()->text(), Pages_set()->text(), page_wise()->value()};
}

split_settings data_generator::splitting() const
{
    return {per_file()->text(), include_start()->value()};
}

// ---- generating ----------------------------------------------------------------------------

void data_generator::PushButton5_Action()
{
    if (uses_skip_generator(numbered()))
        generate_skip_data();
    else
        generate_data();
}

void data_generator::generate(bool with_skips)
{
    const QString path = ask_save(QStringLiteral("data.txt"));
    if (path.isEmpty())
        return;
    const numbered_settings s = numbered();
    const result r = with_skips ? datagen::generate_skip_data(s, path, asking())
                                : datagen::generate_data(s, path, core::program_randomizer(), asking());
    // The pattern and the random range that a code run used; a calendar sets none, and
    // a refused run sets nothing (its Digits may be far too large to write out).
    if (r.ok && (with_skips || !s.calendar)) {
        const qint64 digits = whole_number(s.no_digits);
        fs = core::repeat_text(QStringLiteral("0"), digits);
        if (!with_skips) {
            min_num = s.start_num;
            max_num = core::repeat_text(QStringLiteral("9"), digits);
        }
    }
    tell(r);
}

void data_generator::generate_data()
{
    generate(false);
}
void data_generator::generate_skip_data()
{
    generate(true);
}

void data_generator::PushButton12_Action()
{
    list_folder();
}

void data_generator::list_folder()
{
    const QString folder = ui::choose_folder(
        {.title = QStringLiteral("Folder Selection"), .action_caption = QStringLiteral("Selec Folder")});
    if (folder.isEmpty())
        return;
    const QString path = ask_save(QStringLiteral("data.txt"));
    if (path.isEmpty())
        return;
    tell(datagen::list_folder(folder, ftypes()->text(), path));
}

void data_generator::PushButton14_Action()
{
    generate_scratch();
}

void data_generator::generate_scratch()
{
    ui::message(scratch_sample_text());
    const QString input = ask_open_one();
    if (input.isEmpty())
        return;
    const auto details = read_scratch_details(input);
    if (const QString* refused = std::get_if<QString>(&details)) {
        ui::message(*refused);
        return;
    }
    const QString path = ask_save(QStringLiteral("data.txt"));
    if (path.isEmpty())
        return;
    fs = QStringLiteral("0");
    tell(write_scratch(std::get<scratch_details>(details), path, core::program_randomizer(), asking()));
}

// ---- combining -----------------------------------------------------------------------------

void data_generator::combine(result (*operation)(const QStringList&, const QString&, const reporter&))
{
    const QStringList inputs = ui::open_files({.title = QStringLiteral("Select Files to combine"),
                                               .types = text_types(),
                                               .multiple = true,
                                               .own_folder = true});
    if (inputs.isEmpty())
        return;
    const QString path = ask_save(QStringLiteral("datac.txt"), true);
    if (path.isEmpty())
        return;
    tell(operation(inputs, path, asking()));
}

void data_generator::PushButton6_Action()
{
    combine(&combine_row_wise);
}
void data_generator::PushButton15_Action()
{
    combine(&combine_interleave);
}
void data_generator::PushButton7_Action()
{
    combine(&append_files);
}

void data_generator::PushButton8_Action()
{
    const collate_settings settings = collation();
    if (const auto refused = collate_refusal(settings)) {
        ui::message(*refused);
        return;
    }
    const QString input = ask_open_one();
    if (input.isEmpty())
        return;
    const QString path = ask_save(QStringLiteral("data.txt"));
    if (path.isEmpty())
        return;
    tell(collate_data(input, path, settings, asking()));
}

// ---- splitting and reshaping -----------------------------------------------------------------

void data_generator::reshape(const std::function<result(const QString& input, const reporter&)>& operation)
{
    const QString input = ask_open_one();
    if (input.isEmpty())
        return;
    tell(operation(input, asking()));
}

void data_generator::PushButton9_Action()
{
    const split_settings settings = splitting();
    if (const auto refused = split_refusal(settings)) {
        ui::message(*refused);
        return;
    }
    reshape([&](const QString& input, const reporter& report) { return split_file(input, settings, report); });
}

void data_generator::PushButton10_Action()
{
    const QString lines = num_line()->text();
    reshape([&](const QString& input, const reporter& report) { return line_to_tab(input, lines, report); });
}

void data_generator::PushButton11_Action()
{
    const bool keep_blanks = blanks()->value();
    const bool separate = line_separator()->value();
    reshape([&](const QString& input, const reporter& report) {
        return tab_to_line(input, keep_blanks, separate, report);
    });
}

void data_generator::PushButton13_Action()
{
    reshape([](const QString& input, const reporter& report) { return number_to_tab(input, report); });
}

} // namespace datagen
