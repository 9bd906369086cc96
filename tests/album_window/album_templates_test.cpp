// Album templates: the record and its escapes, "album_format.txt" read and written beside
// the company defaults, and the window's NEW, picker, save, replace and delete over the
// scripted services.
#include "album_window/album_templates.h"
#include "album_window/album_window.h"
#include "common/test_support.h"
#include "common/window_test.h"
#include "core/program_state.h"
#include "dialogs/defaults_file.h"

#include <QFile>

#include <deque>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using album_ui::album_window;
using album_ui::image_pdf;
using album_ui::jpeg_pdf;
using namespace vexa_test;

QString file_text(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return QString::fromUtf8(f.readAll());
}

TEST(album_templates, values_keep_every_character_through_the_file)
{
    const QString values[] = {"",          "plain",          "a~b",         "a*b*c",  "line\rbreak\nand\r\nmore",
                              "~t literal", "[r]Order No. [order]^x|y", "~", "**", "ends with ~"};
    for (const QString& value : values) {
        const QString written = album_ui::escape_template_value(value);
        EXPECT_FALSE(written.contains('*')) << value.toStdString();
        EXPECT_FALSE(written.contains('\r') || written.contains('\n')) << value.toStdString();
        EXPECT_EQ(album_ui::unescape_template_value(written), value) << value.toStdString();
        const album_ui::template_line line = album_ui::split_template_line("T*desc*" + written);
        EXPECT_EQ(line.name, "T");
        EXPECT_EQ(line.key, "desc");
        EXPECT_EQ(line.value, value);
    }
    // A "~" an older version wrote as it stood reads as itself.
    EXPECT_EQ(album_ui::unescape_template_value("a~xb~"), "a~xb~");

    struct name_case {
        QString name;
        bool refused;
    };
    for (const name_case& n : {name_case{"Wedding A4", false}, name_case{"All", false}, name_case{"a*b", true},
                               name_case{"a~b", true}, name_case{"a:b", true}, name_case{"a\nb", true}}) {
        const QString problem = album_ui::template_name_problem(n.name);
        EXPECT_EQ(!problem.isEmpty(), n.refused) << n.name.toStdString();
        if (n.refused) {
            EXPECT_TRUE(problem.startsWith("Template Name")) << problem.toStdString();
        }
    }
}

TEST(album_templates, the_file_keeps_company_lines_and_groups_template_lines_by_name)
{
    const QStringList lines = {"co_name~Smith Prints",
                               "A*type_format",
                               "A*sh_wd*320mm",
                               "a*desc*x~ty", // one name, letter case aside
                               "",
                               "substrate~Gloss^Matt",
                               "B:type:format", // an older version's format line
                               "B:sh_wd:210",
                               "A*type_format"};
    const album_ui::album_format_content c = album_ui::parse_album_format(lines);
    EXPECT_EQ(c.damaged_line, 0);
    EXPECT_EQ(c.company.co_name, "Smith Prints");
    EXPECT_EQ(c.company.substrate, "Gloss^Matt");
    EXPECT_EQ(c.template_names, (QStringList{"A", "B", "A"}));
    EXPECT_EQ(c.template_settings[0], "A*type_format\rA*sh_wd*320mm\ra*desc*x~ty");
    EXPECT_EQ(c.template_settings[1], "B*type*format\rB*sh_wd*210");
    album_ui::company_defaults company;
    company.co_name = "S";
    EXPECT_TRUE(album_ui::album_format_text(company, {"A*type_format\rA*x*1"})
                    .endsWith("lamination~\r\nA*type_format\rA*x*1\r\n"));

    // Any other line is a template line: a record of a key that is no company key, and a
    // line that holds no "*", each become a template named by the text before the first
    // "*" (the whole line when it holds none), and are written back as they stand.
    const struct {
        QStringList lines;
        QStringList names;
    } others[] = {
        {{"co_name~S", "tint~40", "A*type_format"}, {"tint~40", "A"}},
        {{"co_name~S", "garbage line"}, {"garbage line"}},
        {{"*desc*x"}, {""}},
        {{"T*type_format", "stray", "T*sh_wd*5mm"}, {"T", "stray", "T"}},
    };
    for (const auto& o : others) {
        const album_ui::album_format_content c = album_ui::parse_album_format(o.lines);
        EXPECT_EQ(c.damaged_line, 0);
        EXPECT_EQ(c.template_names, o.names) << o.lines.join('|').toStdString();
        EXPECT_EQ(c.template_settings.size(), o.names.size());
    }
    const album_ui::album_format_content newer = album_ui::parse_album_format({"co_name~S", "tint~40", "A*type_format"});
    EXPECT_TRUE(album_ui::album_format_text(newer.company, newer.template_settings)
                    .endsWith("lamination~\r\ntint~40\r\nA*type_format\r\n"));
}

class album_templates_window_test : public window_test {
protected:
    void SetUp() override
    {
        window_test::SetUp();
        core::pref_unit = "mm";
        core::album_format_names.clear();
        core::album_format_settings.clear();
        core::default_front_image.clear();
        core::default_back_image.clear();
        core::album_format_file = QString::fromStdString((data.path() / "album_format.txt").string());
    }
    void TearDown() override
    {
        window_test::TearDown();
        core::album_format_file.clear();
        core::album_format_names.clear();
        core::album_format_settings.clear();
        core::pref_unit = "mm";
    }

    // A template's worth of settings.
    static void set_up_album(album_window* w)
    {
        w->text_field("sh_wd")->set_text("320");
        w->text_field("sh_ht")->set_text("450");
        w->text_field("alb_wd")->set_text("200");
        w->text_field("alb_ht")->set_text("150");
        w->text_field("min_res")->set_text("180");
        w->text_field("max_res")->set_text("250");
        w->text_field("max_quality")->set_text("85");
        w->popup("render")->set_list_index(2);
        w->popup("hor_ver")->set_list_index(1);
        w->popup("fill_color_picker")->set_list_index(-1);
        w->check_box("duplex")->set_value(false);
        w->check_box("cut_marks")->set_value(false);
        w->check_box("sheet_outline")->set_value(true);
        w->text_field("desc")->set_text("[album] * 2~3|[page]");
        w->text_field("gutter_x")->set_text("5");
        w->text_field("fit_page")->set_text("4");
    }

    void save(album_window* w, const QString& name)
    {
        w->text_field("new_set")->set_text(name);
        w->save_template_Action();
    }

    temp_dir data;
};

TEST_F(album_templates_window_test, a_saved_template_comes_back_after_new_in_another_unit)
{
    ASSERT_TRUE(dialogs::write_text_file(core::album_format_file, "co_name~Smith Prints\r\nbc_w~30.00mm\r\n"));
    auto* w = open<image_pdf>();
    EXPECT_EQ(w->popup("set_names")->row_count(), 1);
    EXPECT_EQ(w->popup("set_names")->text(), "Album Format");
    set_up_album(w);
    w->text_field("bind_margin")->set_text({});
    save(w, "Wedding A4");
    EXPECT_EQ(answers.messages(), QStringList{"Template : Wedding A4 added."});
    EXPECT_EQ(w->popup("set_names")->row_count(), 2);
    EXPECT_EQ(w->popup("set_names")->list_index(), 0); // the choice stays

    // The file: the 14 company records with the values they had, then the 61 lines of
    // the template.
    QStringList lines;
    ASSERT_TRUE(dialogs::read_text_lines(core::album_format_file, lines));
    ASSERT_EQ(lines.size(), 14 + 61);
    EXPECT_EQ(lines[0], "co_name~Smith Prints");
    EXPECT_EQ(lines[8], "bc_w~30.00mm");
    EXPECT_EQ(lines[14], "Wedding A4*type_format");
    EXPECT_EQ(lines[15], "Wedding A4*output*0");
    EXPECT_EQ(lines[18], "Wedding A4*sh_wd*320mm");
    EXPECT_TRUE(lines.contains("Wedding A4*bind_margin*mm")); // an empty length is the bare unit
    EXPECT_TRUE(lines.contains("Wedding A4*desc*[album] ~s 2~t3|[page]"));
    EXPECT_TRUE(lines.contains("Wedding A4*quality*250"));
    EXPECT_TRUE(lines.contains("Wedding A4*jpeg_quality*85"));
    EXPECT_TRUE(lines.contains("Wedding A4*fill_color_picker*-1")); // no colour chosen
    EXPECT_TRUE(lines.contains("Wedding A4*default_file_front*"));
    EXPECT_EQ(lines.last(), "Wedding A4*bc_s*25.00mm");
    // The output line is the output choice the window keeps as last pressed.
    w->m_output = 2;
    EXPECT_TRUE(w->template_record("Z").split('\r').contains("Z*output*2"));

    // NEW: a new album.
    w->PushButton5_Action();
    EXPECT_EQ(w->text_field("sh_wd")->text(), "");
    EXPECT_EQ(w->text_field("max_quality")->text(), "90");
    EXPECT_EQ(w->text_field("min_res")->text(), "150");
    EXPECT_EQ(w->text_field("max_res")->text(), "200");
    EXPECT_TRUE(w->check_box("duplex")->value());
    EXPECT_TRUE(w->check_box("cut_marks")->value());
    EXPECT_FALSE(w->check_box("sheet_outline")->value());
    EXPECT_EQ(w->popup("hor_ver")->list_index(), 1); // not a new album's setting

    // Chosen in the picker with the unit "in", the lengths show in inches.
    core::pref_unit = "in";
    w->popup("set_names")->set_list_index(1);
    EXPECT_EQ(w->text_field("new_set")->text(), "Wedding A4");
    EXPECT_EQ(w->text_field("sh_wd")->text(), "12.60");
    EXPECT_EQ(w->text_field("alb_ht")->text(), "5.91");
    EXPECT_EQ(w->text_field("gutter_x")->text(), "0.20");
    EXPECT_EQ(w->text_field("bind_margin")->text(), "");
    EXPECT_EQ(w->text_field("desc")->text(), "[album] * 2~3|[page]");
    EXPECT_EQ(w->text_field("max_res")->text(), "250");
    EXPECT_EQ(w->text_field("max_quality")->text(), "85");
    EXPECT_EQ(w->text_field("min_res")->text(), "180");
    EXPECT_EQ(w->text_field("fit_page")->text(), "4");
    EXPECT_EQ(w->popup("render")->list_index(), 2);
    EXPECT_FALSE(w->check_box("duplex")->value());
    EXPECT_FALSE(w->check_box("cut_marks")->value());
    EXPECT_TRUE(w->check_box("sheet_outline")->value());

    // The JPEG-only window offers it too, from the file.
    auto* j = open<jpeg_pdf>();
    ASSERT_EQ(j->popup("set_names")->row_count(), 2);
    EXPECT_EQ(j->popup("set_names")->row(1), "Wedding A4");
    EXPECT_TRUE(answers.unexpected.isEmpty());
}

TEST_F(album_templates_window_test, choosing_a_template_starts_a_new_album)
{
    auto* w = open<image_pdf>();
    save(w, "T");
    w->popup("set_names")->set_list_index(0);
    w->text_field("alb_wd")->set_text("100");
    w->text_field("alb_ht")->set_text("100");
    w->set_current_row(0);
    w->PushButton17_Action(); // a page in the list
    ASSERT_EQ(w->image_rows().size(), 1u);
    w->text_field("select_pages")->set_text("3");
    w->popup("set_names")->set_list_index(1);
    EXPECT_TRUE(w->image_rows().empty());
    EXPECT_EQ(w->label("total")->text(), "0");
    EXPECT_EQ(w->text_field("select_pages")->text(), "All");
    EXPECT_TRUE(core::input_files.isEmpty());
}

TEST_F(album_templates_window_test, deleting_a_template_reads_the_defaults_again_as_the_opening_does)
{
    album_ui::company_defaults company;
    company.co_name = "Studio North";
    company.desc = "[album]^[page]";
    ASSERT_TRUE(dialogs::write_text_file(core::album_format_file, album_ui::album_format_text(company, {})));
    auto* w = open<image_pdf>();
    ASSERT_EQ(w->text_field("desc")->text(), "[album]^[page]");
    save(w, "T");
    w->text_field("co_name")->set_text("Typed, not saved");
    w->text_field("new_set")->set_text("T");
    answers.yes_no_answers = {true};
    w->delete_template_Action();
    EXPECT_EQ(answers.messages().last(), "Template : T, deleted.");
    // The new album's settings first, then the company defaults from the file just written,
    // which stored them as the window showed them.
    EXPECT_EQ(w->text_field("desc")->text(), "[album]^[page]");
    EXPECT_EQ(w->text_field("co_name")->text(), "Typed, not saved");
    EXPECT_FALSE(w->push_button("save_button")->isEnabled());
    EXPECT_EQ(w->popup("set_names")->row_count(), 1);
    EXPECT_TRUE(answers.unexpected.isEmpty());
}

// Every write of the file by the template buttons stores the company defaults the DEFAULTS
// tab shows, also those typed and not saved yet, and leaves "Save" disabled.
TEST_F(album_templates_window_test, template_buttons_store_the_company_defaults_the_window_shows)
{
    struct press_case {
        const char* what;
        bool deletes;            // Delete, else Save / Replace Template
        QString name;            // typed into the template name field
        std::deque<bool> answers; // to the question asked
        QString last_message;    // empty: none
    };
    const press_case cases[] = {
        {"a new template", false, "New", {}, "Template : New added."},
        {"a template replaced", false, "T", {true}, "Template : T updated."},
        {"replacing refused", false, "t", {false}, ""},
        {"a template deleted", true, "T", {true}, "Template : T, deleted."},
        {"all deleted", true, "All", {true}, "All templates deleted."},
    };
    for (const press_case& c : cases) {
        SCOPED_TRACE(c.what);
        core::album_format_names.clear();
        core::album_format_settings.clear();
        album_ui::company_defaults company;
        company.co_name = "Studio North";
        company.lamination = "Gloss";
        ASSERT_TRUE(dialogs::write_text_file(core::album_format_file,
                                             album_ui::album_format_text(company, {"T*type_format\rT*rows*2"})));
        auto* w = open<image_pdf>();
        ASSERT_EQ(core::album_format_names, QStringList{"T"});
        w->text_field("co_name")->set_text("Typed, not saved");
        w->text_field("bc_w")->set_text("40");
        ASSERT_TRUE(w->push_button("save_button")->isEnabled());
        const qsizetype said_before = answers.messages().size();
        answers.yes_no_answers = c.answers;
        w->text_field("new_set")->set_text(c.name);
        if (c.deletes)
            w->delete_template_Action();
        else
            w->save_template_Action();
        const QString text = file_text(core::album_format_file);
        EXPECT_TRUE(text.startsWith("co_name~Typed, not saved\r\n")) << text.toStdString();
        EXPECT_TRUE(text.contains("\r\nbc_w~40mm\r\n")) << text.toStdString();
        EXPECT_TRUE(text.contains("\r\nlamination~Gloss\r\n")) << text.toStdString();
        EXPECT_FALSE(w->push_button("save_button")->isEnabled());
        // Read back after a delete, the window shows what it stored.
        EXPECT_EQ(w->text_field("co_name")->text(), "Typed, not saved");
        const QStringList said = answers.messages().mid(said_before);
        EXPECT_EQ(said, c.last_message.isEmpty() ? QStringList() : QStringList{c.last_message});
        EXPECT_TRUE(answers.unexpected.isEmpty());
        w->close();
        flush();
    }
}

TEST_F(album_templates_window_test, stored_values_apply_by_the_rules_of_their_keys)
{
    auto* w = open<image_pdf>();
    auto* styles = w->popup("font_type");
    styles->delete_all_rows();
    for (const char* style : {"Normal", "Bold", "Italic", "BoldItalic"})
        styles->add_row(style);
    styles->set_list_index(0);
    core::album_format_names = {"X"};
    core::album_format_settings = {QStringList{"X*type_format", "X*quality*", "X*jpeg_quality*", "X*min_res*",
                                               "X*desc_loc*2.9", "X*hor_ver*-1", "X*render*abc",
                                               "X*font_type*Nothing such", "X*sh_wd*30", "X*alb_wd*mm",
                                               "X*bc_w*30.00mm", "X*duplex*word", "x*trans*1", "Y*fit_page*9",
                                               "X*unknown_key*1", "X*output*2", "X*blanks*2.9.5", "X:sh_ht:99"}
                                       .join('\r')};
    w->text_field("min_res")->set_text("150");
    w->text_field("sh_ht")->set_text("450");
    w->text_field("fit_page")->set_text("3");
    w->popup("hor_ver")->set_list_index(0);
    w->check_box("duplex")->set_value(true);
    core::pref_unit = "in";
    w->load_defaults("x");
    EXPECT_EQ(w->text_field("max_res")->text(), "200");
    EXPECT_EQ(w->text_field("max_quality")->text(), "90");
    EXPECT_EQ(w->text_field("min_res")->text(), "");
    EXPECT_EQ(w->popup("desc_loc")->list_index(), 2);
    EXPECT_EQ(w->popup("hor_ver")->list_index(), -1);
    EXPECT_EQ(w->popup("render")->list_index(), 0);
    EXPECT_EQ(w->popup("font_type")->text(), "BoldItalic");
    EXPECT_EQ(w->text_field("sh_wd")->text(), "30.00");
    EXPECT_EQ(w->text_field("alb_wd")->text(), "");
    EXPECT_EQ(w->text_field("bc_w")->text(), "1.18");
    EXPECT_FALSE(w->check_box("duplex")->value());
    EXPECT_TRUE(w->check_box("trans")->value());  // the name's case aside
    EXPECT_EQ(w->text_field("fit_page")->text(), "3"); // another template's line
    EXPECT_TRUE(w->radio_button("output", 2)->value());
    EXPECT_EQ(w->popup("blanks")->list_index(), 2);           // the number 2.9 the value starts with
    EXPECT_EQ(w->text_field("sh_ht")->text(), "450");          // a line without "*" names no template
    EXPECT_EQ(w->frame()->focusWidget(), w->text_field("sh_wd"));
    // An empty name starts a new album and ends the same way.
    w->text_field("sh_ht")->setFocus();
    w->load_defaults({});
    EXPECT_EQ(w->text_field("sh_ht")->text(), "");
    EXPECT_EQ(w->frame()->focusWidget(), w->text_field("sh_wd"));

    // The font the template names becomes the program's default font, also when the menu
    // showed it already and another window has changed the default font since.
    auto* fonts = w->popup("font_name");
    fonts->delete_all_rows();
    for (const char* font : {"Arial", "Times"})
        fonts->add_row(font);
    fonts->set_list_index(1);
    core::default_font = "Courier";
    core::album_format_settings = {"X*type_format\rX*font_name*times"};
    w->load_defaults("X");
    EXPECT_EQ(fonts->list_index(), 1);
    EXPECT_EQ(core::default_font, "Times");
}

TEST_F(album_templates_window_test, replacing_and_deleting_ask_first_and_no_changes_nothing)
{
    auto* w = open<image_pdf>();
    answers.messages(); // nothing yet
    save(w, "");
    save(w, "a*b");
    EXPECT_EQ(answers.messages(),
              (QStringList{"Please enter name of template to be added/updated.",
                           "Template Name may not contain \"*\", \"~\", \":\" or a line break."}));
    EXPECT_FALSE(QFile::exists(core::album_format_file));

    save(w, "Wedding");
    save(w, "Portrait");
    const QString two = file_text(core::album_format_file);
    // The same name in other letters asks to replace; No keeps the store as it was and
    // still writes the file from it (here over a file cut short by hand).
    const QString cut_short = two.left(two.indexOf("Portrait*"));
    ASSERT_TRUE(dialogs::write_text_file(core::album_format_file, cut_short));
    w->text_field("sh_wd")->set_text("500");
    answers.yes_no_answers = {false};
    save(w, "WEDDING");
    EXPECT_EQ(answers.texts("yes_no").last(), "Replace template : WEDDING");
    EXPECT_EQ(file_text(core::album_format_file), two);
    EXPECT_EQ(core::album_format_names, (QStringList{"Wedding", "Portrait"}));
    answers.yes_no_answers = {true};
    save(w, "WEDDING");
    EXPECT_EQ(answers.messages().last(), "Template : WEDDING updated.");
    EXPECT_TRUE(file_text(core::album_format_file).contains("WEDDING*sh_wd*500mm"));
    EXPECT_EQ(core::album_format_names, (QStringList{"Wedding", "Portrait"}));

    // Delete: an unknown name, then No, which keeps the album, the store and the file.
    w->text_field("alb_wd")->set_text("100");
    w->text_field("alb_ht")->set_text("100");
    w->set_current_row(0);
    w->PushButton17_Action();
    const QString before = file_text(core::album_format_file);
    w->text_field("new_set")->set_text("Nothing");
    w->delete_template_Action();
    EXPECT_EQ(answers.messages().last(), "Template : Nothing, does not exist.");
    w->popup("set_names")->set_list_index(2);
    w->PushButton17_Action();
    w->text_field("new_set")->set_text("Portrait");
    answers.yes_no_answers = {false};
    w->delete_template_Action();
    EXPECT_EQ(answers.texts("yes_no").last(), "Delete default Portrait ?");
    EXPECT_EQ(w->image_rows().size(), 1u);
    EXPECT_EQ(w->popup("set_names")->list_index(), 2);
    EXPECT_EQ(core::album_format_names.size(), 2);
    EXPECT_EQ(file_text(core::album_format_file), before);

    // Yes deletes, and the picker read again from the file starts a new album.
    answers.yes_no_answers = {true};
    w->delete_template_Action();
    EXPECT_EQ(answers.messages().last(), "Template : Portrait, deleted.");
    // Read again from the file, the replaced template has the name it was replaced under.
    EXPECT_EQ(core::album_format_names, QStringList{"WEDDING"});
    EXPECT_EQ(w->popup("set_names")->row_count(), 2);
    EXPECT_EQ(w->popup("set_names")->list_index(), 0);
    EXPECT_TRUE(w->image_rows().empty());
    EXPECT_FALSE(file_text(core::album_format_file).contains("Portrait"));

    // "all" asks about all; No keeps them.
    w->text_field("new_set")->set_text("all");
    answers.yes_no_answers = {false};
    w->delete_template_Action();
    EXPECT_EQ(answers.texts("yes_no").last(), "Delete all templates ?");
    EXPECT_EQ(core::album_format_names.size(), 1);
    w->text_field("new_set")->set_text("ALL");
    answers.yes_no_answers = {true};
    w->delete_template_Action();
    EXPECT_EQ(answers.messages().last(), "All templates deleted.");
    EXPECT_TRUE(core::album_format_names.isEmpty());
    EXPECT_EQ(w->popup("set_names")->row_count(), 1);
    // Only the company records are left.
    EXPECT_FALSE(file_text(core::album_format_file).contains('*'));
    EXPECT_TRUE(file_text(core::album_format_file).startsWith("co_name~\r\n"));
    EXPECT_TRUE(answers.unexpected.isEmpty());
}

TEST_F(album_templates_window_test, a_line_that_names_no_template_is_one_of_its_own_and_saved_back)
{
    const QString file = "co_name~Smith Prints\r\nT*type_format\r\nthis line is no template\r\nT*sh_wd*5mm\r\n";
    ASSERT_TRUE(dialogs::write_text_file(core::album_format_file, file));
    auto* w = open<image_pdf>();
    EXPECT_TRUE(answers.messages().isEmpty());
    EXPECT_EQ(core::album_format_names, (QStringList{"T", "this line is no template", "T"}));
    EXPECT_EQ(w->popup("set_names")->row_count(), 4);

    // A save writes every template back, each as it stood.
    save(w, "New");
    EXPECT_EQ(answers.messages().last(), "Template : New added.");
    const QString now = file_text(core::album_format_file);
    EXPECT_TRUE(now.startsWith("co_name~Smith Prints\r\n"));
    EXPECT_TRUE(now.contains("\r\nT*type_format\r\nthis line is no template\r\nT*sh_wd*5mm\r\nNew*type_format\r"))
        << now.toStdString();
}

TEST_F(album_templates_window_test, a_file_that_cannot_be_written_keeps_the_old_one_and_the_store)
{
    auto* w = open<image_pdf>();
    save(w, "Kept");
    const QString before = file_text(core::album_format_file);
    // A data folder that is a file: nothing can be written under it.
    const QString good = core::album_format_file;
    core::album_format_file = QString::fromStdString((data.path() / "album_format.txt" / "x").string());
    save(w, "Lost");
    EXPECT_EQ(answers.messages().last(), "Unable to save the album templates to album_format.txt. The file is unchanged.");
    EXPECT_EQ(core::album_format_names, QStringList{"Kept"});
    w->text_field("new_set")->set_text("Kept");
    answers.yes_no_answers = {true};
    w->delete_template_Action();
    EXPECT_EQ(core::album_format_names, QStringList{"Kept"});
    core::album_format_file = good;
    EXPECT_EQ(file_text(good), before);
}

} // namespace
