// The album windows' lasting data and their tabs of settings: the company defaults and
// their file (read at opening, saved, exported and imported, with the templates kept
// whole), the registration-mark preferences in "opa_pref.txt", the PAGE INFO clicks and
// the output folders.
#include "album_window/album_default_pages.h"
#include "album_window/album_defaults.h"
#include "album_window/album_defaults_window.h"
#include "album_window/page_description_dialog.h"
#include "album_window/album_page_info.h"
#include "album_window/album_preferences.h"
#include "album_window/album_templates.h"
#include "album_window/album_window.h"
#include "common/cell_hairlines.h"
#include "common/focus_chain.h"
#include "common/screenshots.h"
#include "common/test_support.h"
#include "common/window_test.h"
#include "core/cmyk_values.h"
#include "core/program_state.h"
#include "engine/photo_fixtures.h"
#include "engine/picture.h"
#include "dialogs/help_texts.h"
#include "dialogs/help_window.h"
#include "start/start_files.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QMimeData>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QLineEdit>
#include <QTest>
#include <QUrl>
#include <QTimer>
#include <QRegularExpression>
#include <QFile>

#include <filesystem>
#include <tuple>

namespace {

namespace fs = std::filesystem;
using album_ui::album_window;
using album_ui::image_pdf;
using album_ui::jpeg_pdf;
using namespace vexa_test;

// The path passes through its narrow string, which fromStdString reads as UTF-8. The result serves
// both as a path for QFile and as the text a test expects in a field.
QString q(const fs::path& p)
{
    return QString::fromStdString(p.string());
}

// Opening with WriteOnly empties a file that is already there, so a test can call this again with
// new contents. The folder has to exist. The ASSERT returns from this helper alone, and the
// calling test goes on. QFile closes as it leaves scope, so the bytes are on disk before a window
// opened next reads them.
void write_bytes(const fs::path& p, const QByteArray& bytes)
{
    QFile f(q(p));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened gives an empty array, the same as a file of no bytes. Where that
// difference matters a test asks fs::exists as well, as the one on "Clear Defaults" does.
QByteArray bytes_of(const fs::path& p)
{
    QFile f(q(p));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Reads one column from top to bottom as the list shows it, so a single comparison checks the
// texts, their order and the number of rows. An empty cell gives an empty string and still counts
// as a row.
QStringList rows_of(const ui::list_box* list, int column = 0)
{
    QStringList out;
    for (int r = 0; r < list->row_count(); ++r)
        out << list->cell(r, column);
    return out;
}

// The counterpart of rows_of for a menu: every row in order, a heading row included. A test that
// wants the names without the heading cuts off the first entry with mid(1).
QStringList picker_rows(const ui::popup_menu* menu)
{
    QStringList out;
    for (int r = 0; r < menu->row_count(); ++r)
        out << menu->row(r);
    return out;
}

// A template record as the template editor writes it: lines joined by a lone CR.
const QString wedding = "Wedding A4*type_format\rWedding A4*sh_wd*320.00mm\rWedding A4*desc*a~b";

// ---- the file codec ------------------------------------------------------------------

TEST(album_defaults_file, values_with_tildes_and_line_breaks_come_back_as_typed)
{
    // One value in its two forms: as the user typed it, and as it stands after the "~" of its
    // record.
    struct row {
        QString value;
        QString written;
    };
    // A tilde is written "~t", a carriage return "~r" and a line feed "~n". The row "~t" shows why
    // the tilde itself has to be escaped: it becomes "~tt", which reads back as "~" followed by
    // "t". Left as "~t" it would come back as a lone tilde. The signs "^", "|", "*" and ":" pass
    // unchanged, since this codec gives them no meaning.
    const std::vector<row> rows = {
        {"Smith Prints", "Smith Prints"},
        {"A~B", "A~tB"},
        {"line 1\r\nline 2", "line 1~r~nline 2"},
        {"~t", "~tt"},
        {"", ""},
        {"^|*:", "^|*:"},
    };
    // Both directions are checked on the same pair, so the writer and the reader cannot drift
    // apart while a round trip still succeeds.
    for (const row& r : rows) {
        EXPECT_EQ(album_ui::escape_value(r.value), r.written) << r.value.toStdString();
        EXPECT_EQ(album_ui::unescape_value(r.written), r.value) << r.value.toStdString();
    }
    // A file written without escapes keeps its own "~" (the rest of the line is the value).
    EXPECT_EQ(album_ui::unescape_value("a~b~c"), "a~b~c");
}

// "^" parts the names and an empty part ends the list. "Gloss ^ Matt^^Silk" splits into "Gloss ",
// " Matt", "" and "Silk": the first two are trimmed and kept, the third stops the reading, and
// "Silk" is dropped.
TEST(album_defaults_file, list_values_are_trimmed_and_end_at_the_first_empty_name)
{
    EXPECT_EQ(album_ui::list_names("Gloss ^ Matt^^Silk"), (QStringList{"Gloss", "Matt"}));
    EXPECT_EQ(album_ui::list_names(" A ^B"), (QStringList{"A", "B"}));
    EXPECT_EQ(album_ui::list_names("^A"), QStringList{});
    EXPECT_EQ(album_ui::list_names(""), QStringList{});
    // The end of the list is judged before trimming. A part of two blanks is not empty, so it does
    // not stop the list; it is trimmed to an empty name and "A" after it is still read.
    EXPECT_EQ(album_ui::list_names("  ^A"), (QStringList{"", "A"}));
}

TEST(album_defaults_file, writes_fourteen_company_records_then_the_templates_and_reads_them_back)
{
    // The fields set here hold the characters most likely to upset a record: a tilde, carets with
    // a bar, and a line feed. The others stay unset, to show what is written for a field without a
    // value.
    album_ui::company_defaults c;
    c.co_name = "Smith ~ Sons";
    c.dp_textf = "Order No. [order]^[m][co_name]|line 1^^^^^^^";
    c.dp_sizef = "12";
    c.bc_w = "30.00mm";
    c.desc = "x\ny";
    c.substrate = "Gloss^Matt^Transparent";
    c.lamination = "None^Matt";
    const QString text = album_ui::album_format_text(c, {wedding, "T2*type_format"});
    // The fourteen records come in a fixed order, each ended by CR LF, and a field without a value
    // is written as its key and "~" alone. The templates follow, one to a record. The lines inside
    // a template are joined by a lone CR, so CR LF still marks where one record ends.
    EXPECT_EQ(text, "co_name~Smith ~t Sons\r\nlogo_file~\r\ndefault_file_front~\r\n"
                    "dp_textf~Order No. [order]^[m][co_name]|line 1^^^^^^^\r\ndp_sizef~12\r\n"
                    "default_file_back~\r\ndp_textb~\r\ndp_sizeb~\r\nbc_w~30.00mm\r\nbc_h~\r\nbc_s~\r\n"
                    "Desc~x~ny\r\nsubstrate~Gloss^Matt^Transparent\r\nlamination~None^Matt\r\n" +
                        wedding + "\r\nT2*type_format\r\n");

    // CR LF stands first in the pattern so that the pair counts as one break. A lone CR splits
    // too, so the template's three lines reach the parser as three entries, and the parser has to
    // join them again. Skipping empty parts drops the piece after the last CR LF.
    const album_ui::album_format_content back =
        album_ui::parse_album_format(text.split(QRegularExpression("\r\n|\r|\n"), Qt::SkipEmptyParts));
    EXPECT_EQ(back.company.co_name, c.co_name);
    EXPECT_EQ(back.company.dp_textf, c.dp_textf);
    EXPECT_EQ(back.company.desc, c.desc);
    // bc_h was unset when the text was written, and its empty record comes back as a value that is
    // set but empty. An unset value would not equal QString(). The album window treats the two
    // differently: a record with no value empties the field, while a missing record keeps the
    // opening value.
    EXPECT_EQ(back.company.bc_h, QString());
    // A template's name is what stands before its first "*". The three lines of "Wedding A4" give
    // one name and one setting, and the two lists run side by side by index.
    EXPECT_EQ(back.template_names, (QStringList{"Wedding A4", "T2"}));
    EXPECT_EQ(back.template_settings, (QStringList{wedding, "T2*type_format"}));
}

TEST(album_defaults_file, template_lines_group_by_name_and_old_keys_are_read_as_the_file_says)
{
    // The entries mix letter cases, older keys and both separators. "t" and "T" in neighbouring
    // lines make one template, because names are compared without regard to case. The "T" that
    // comes after "U" does not go back to it and begins a template of its own, so four names
    // result.
    const QStringList lines = {
        "CO_NAME~Upper",    "dp_text~old front", "dp_text_size~9", "default_file~x",           "t*type_format",
        "T*sh_wd*320.00mm", "U*type_format",     "T*type_format",  "A4:type:format:sh_wd:210",
    };
    const album_ui::album_format_content file = album_ui::parse_album_format(lines);
    EXPECT_EQ(file.company.co_name, "Upper");
    EXPECT_FALSE(file.company.dp_textf) << "the album defaults file passes the older keys over";
    EXPECT_EQ(file.template_names, (QStringList{"t", "U", "T", "A4"}));
    // The joined record keeps the name of each line as it was written, "t" and then "T". A search
    // inside a setting must therefore ignore letter case, as the search for a template's name
    // does.
    EXPECT_EQ(file.template_settings[0], "t*type_format\rT*sh_wd*320.00mm");
    // A line in the colon form is stored with "*" in place of every colon, the one inside
    // "type:format" included. Code that looks at the stored settings after this reading meets a
    // single separator.
    EXPECT_EQ(file.template_settings[3], "A4*type*format*sh_wd*210");

    // The second argument marks an import. Here the older keys count: "dp_text" fills dp_textf and
    // "dp_text_size" fills dp_sizef. The records for the logo and the default pages are passed
    // over and leave their fields unset.
    const album_ui::album_format_content imported = album_ui::parse_album_format(
        {"dp_text~old front", "dp_text_size~9", "logo_file~/x.jpg", "default_file_front~/y.jpg"}, true);
    EXPECT_EQ(imported.company.dp_textf, "old front");
    EXPECT_EQ(imported.company.dp_sizef, "9");
    EXPECT_FALSE(imported.company.default_file_front) << "an import never changes the default pages";
    EXPECT_FALSE(imported.company.logo_file);
}

// The export leaves out logo_file, default_file_front and default_file_back, which brings fourteen
// records down to eleven. Desc moves to the end of them, so code that relied on the position of a
// record in the defaults file would misread an export.
TEST(album_defaults_file, the_export_has_eleven_records_in_its_own_order)
{
    album_ui::company_defaults c;
    c.co_name = "S";
    c.substrate = "";
    // Splitting at CR LF leaves the template in one piece, because its own lines are joined by a
    // lone CR. It is therefore the entry at index 11, straight after the eleven records.
    const QStringList lines = album_ui::company_export_text(c, {wedding}).split("\r\n");
    QStringList keys;
    // The key is what precedes the first "~". Taking exactly the first eleven lines means that a
    // record added or lost shifts the comparison and shows up here.
    for (const QString& line : lines.mid(0, 11))
        keys << line.section('~', 0, 0);
    EXPECT_EQ(keys, (QStringList{"co_name", "dp_textf", "dp_sizef", "dp_textb", "dp_sizeb", "bc_w", "bc_h", "bc_s",
                                 "substrate", "lamination", "Desc"}));
    EXPECT_EQ(lines[11], wedding);
}

// ---- mark preferences ------------------------------------------------------------------

TEST(album_mark_preferences, lines_are_written_and_read_as_stored)
{
    const album_ui::mark_preferences opa = album_ui::default_marks(1);
    // Lengths without a unit get the given one appended, and the two side rows are written as
    // plain numbers. The line begins with "1," whatever kind of mark it belongs to; the kind
    // follows from which of the three lines it is.
    EXPECT_EQ(album_ui::mark_line({"4.00", "3.00", "12.50", "2.00", 2, 2}, "mm"), "1,4.00mm,3.00mm,12.50mm,2.00mm,2,2");
    // The kinds have defaults of their own: the second kind's margin is 13.50 mm, where the first
    // kind's is 12.50 mm.
    EXPECT_EQ(album_ui::default_marks(2).t_margin, "13.50mm");
    EXPECT_EQ(opa.w_margin, "2.00mm");
    struct row {
        QString line;
        album_ui::mark_preferences read;
    };
    // Fields as stored; a field the line lacks is empty, a side row the whole part of its
    // number (0 for none the menu has).
    const std::vector<row> rows = {
        {"1,4.00mm,3.00mm,12.50mm,2.00mm,0,0", {"4.00mm", "3.00mm", "12.50mm", "2.00mm", 0, 0}},
        {"1,0.16in,0.12in,0.49in,0.08in,2,1", {"0.16in", "0.12in", "0.49in", "0.08in", 2, 1}},
        {"1,4,3,12.5,2,1.9,2", {"4", "3", "12.5", "2", 1, 2}},
        {"1,4.00mm,3.00mm,12.50mm,2.00mm,0", {"4.00mm", "3.00mm", "12.50mm", "2.00mm", 0, 0}},
        {"1,4.00mm,3,00mm,12.50mm,2.00mm,0,0", {"4.00mm", "3", "00mm", "12.50mm", 2, 0}},
        {"1,abcmm,mm,12.50mm,2.00mm,3,x", {"abcmm", "mm", "12.50mm", "2.00mm", 0, 0}},
        {"garbage", {"", "", "", "", 0, 0}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line.toStdString());
        const album_ui::mark_preferences p = album_ui::parse_mark_line(r.line);
        // The four lengths are compared as one list, so a failure prints all of them and a shift
        // by one field can be seen at once.
        EXPECT_EQ(QStringList({p.opa_dia, p.s_margin, p.t_margin, p.w_margin}),
                  QStringList({r.read.opa_dia, r.read.s_margin, r.read.t_margin, r.read.w_margin}));
        EXPECT_EQ(p.left_right, r.read.left_right);
        EXPECT_EQ(p.top_bottom, r.read.top_bottom);
    }
    // The three lines are joined by CR LF with no break after the last. An empty line keeps its
    // place, since the position tells which kind a line belongs to: dropping the empty second line
    // would hand the third kind's values to the second.
    EXPECT_EQ(album_ui::mark_preferences_text("a", "", "c"), "a\r\n\r\nc");
}

// partner_row gives the other side of a row's sheet, or -1 when it has none. Without the
// transparent sheet the rows pair as 0-1, 2-3 and 4-5, and row 4 of 5 is left alone. With it row 0
// is a sheet of one side, the pairs become 1-2 and 3-4, and row 5 of 6 has no partner.
TEST(album_page_info_pairs, sides_of_a_sheet)
{
    struct row {
        int r, rows;
        bool trans;
        int partner;
    };
    const std::vector<row> rows = {
        {2, 6, false, 3}, {3, 6, false, 2}, {5, 6, false, 4}, {4, 5, false, -1}, {0, 6, true, -1},
        {1, 6, true, 2},  {2, 6, true, 1},  {5, 6, true, -1}, {0, 1, false, -1},
    };
    for (const row& r : rows)
        EXPECT_EQ(album_ui::partner_row(r.r, r.rows, r.trans), r.partner) << r.r << " of " << r.rows << " " << r.trans;
}

// ---- the window --------------------------------------------------------------------------

class album_company_test : public window_test {
protected:
    // The core variables are globals shared by every test in the process, so each test starts them
    // from the same state. Both files are named inside the test's own folder but not created. A
    // window opened before the test writes one finds no file and starts on its own defaults.
    void SetUp() override
    {
        window_test::SetUp();
        core::pref_unit = "mm";
        core::album_format_file = q(data.path() / "album_format.txt");
        core::opa_pref_file = q(data.path() / "opa_pref.txt");
        core::opa_pref_1.clear();
        core::opa_pref_2.clear();
        core::opa_pref_3.clear();
        core::album_format_names.clear();
        core::album_format_settings.clear();
        core::default_front_image.clear();
        core::default_back_image.clear();
    }
    // The base class goes first, because closing its windows may bring up the album window that is
    // looked for next. The globals are cleared last, when no window is left that could still read
    // the file names or the templates.
    void TearDown() override
    {
        window_test::TearDown();
        // Closing ALBUM DEFAULTS brings up the JPEG-only album window.
        if (auto* j = ui::existing_instance<jpeg_pdf>()) {
            // The close may raise a question or a message, so the test's answers are put in as the
            // services for its length. They are taken out again before the fixture, which holds
            // them, is destroyed.
            ui::set_services(&answers);
            j->close();
            flush();
            ui::set_services(nullptr);
        }
        core::album_format_file.clear();
        core::opa_pref_file.clear();
        core::album_format_names.clear();
        core::album_format_settings.clear();
        core::pref_unit = "mm";
    }
    fs::path format_file() const { return data.path() / "album_format.txt"; }

    // A member, so the folder is there through SetUp, the test body and TearDown, also for windows
    // that are closed late.
    temp_dir data;
};

TEST_F(album_company_test, opening_applies_the_company_defaults_and_keeps_the_templates)
{
    // One file covers the three states of a record. bc_w has a value, bc_h is present but empty,
    // and bc_s is missing altogether.
    write_bytes(format_file(), QByteArray("co_name~Smith Prints\r\nlogo_file~\r\ndp_textf~Front^^\r\n"
                                          "bc_w~30.00mm\r\nbc_h~\r\nDesc~[album]^^\r\n"
                                          "substrate~Gloss ^ Matt^^Silk\r\nlamination~None^Matt\r\n") +
                                   wedding.toUtf8() + "\r\n");
    // The stored lengths carry their own unit and are converted on opening: 30 mm divided by 25.4
    // shows as 1.18. The opening value of bc_s follows the same unit and shows as 0.98.
    core::pref_unit = "in";
    auto* w = open<image_pdf>();
    EXPECT_EQ(w->text_field("co_name")->text(), "Smith Prints");
    EXPECT_EQ(w->text_field("dp_textf")->text(), "Front^^");
    EXPECT_EQ(w->text_field("bc_w")->text(), "1.18") << "30 mm read with inches preferred";
    EXPECT_EQ(w->text_field("bc_h")->text(), "") << "an empty record empties the field";
    EXPECT_EQ(w->text_field("bc_s")->text(), "0.98") << "a missing record keeps the opening value";
    EXPECT_EQ(w->text_field("desc")->text(), "[album]^^");
    EXPECT_EQ(rows_of(w->list_box("substrate_list")), (QStringList{"Gloss", "Matt"}));
    EXPECT_EQ(picker_rows(w->popup("substrate_picker")), (QStringList{"Gloss", "Matt"}));
    EXPECT_EQ(w->popup("substrate_picker")->text(), "Gloss");
    EXPECT_EQ(w->popup("lamination_picker")->text(), "None");
    EXPECT_EQ(core::album_format_names, QStringList{"Wedding A4"});
    EXPECT_EQ(core::album_format_settings, QStringList{wedding});
    // The picker's first row is its heading, not a template, so it is cut off before the names are
    // compared.
    EXPECT_EQ(picker_rows(w->popup("set_names")).mid(1), QStringList{"Wedding A4"});
    // Filling the fields from the file changes their texts, and that must not count as an edit.
    // Save stays off until the user changes something.
    EXPECT_FALSE(w->push_button("save_button")->isEnabled());
    EXPECT_TRUE(answers.messages().isEmpty());
}

TEST_F(album_company_test, the_logo_record_names_the_logo_file_or_none)
{
    const fs::path logo = data.path() / "logo.jpg";
    write_bytes(logo, QByteArray("logo"));
    // Each case pairs a record with the logo expected once the window is open. The last two, no
    // name and a name whose file is gone, both end with no logo.
    const struct {
        QString record;
        QString logo_after;
    } cases[] = {
        {"logo_file~" + q(logo), q(logo)},
        {"logo_file~", QString()},                                  // as Save writes it
        {"logo_file~" + q(data.path() / "gone.jpg"), QString()},   // a file that is gone
    };
    for (const auto& c : cases) {
        // A logo left from earlier makes the empty results mean something: the record has to
        // replace this value and not merely leave an empty one alone.
        core::album_logo_file = "/earlier/logo.jpg";
        write_bytes(format_file(), ("co_name~Smith\r\n" + c.record + "\r\n").toUtf8());
        auto* w = open<image_pdf>();
        EXPECT_EQ(core::album_logo_file.toStdString(), c.logo_after.toStdString()) << c.record.toStdString();
        w->close();
        flush();
    }
    // The resets in SetUp and TearDown do not name album_logo_file, so the test puts it back
    // itself.
    core::album_logo_file.clear();
}

TEST_F(album_company_test, a_damaged_defaults_file_is_told_the_window_keeps_its_defaults_and_the_file_stays)
{
    // The first record is sound and what follows is not text: 0xff and 0xfe occur in no valid
    // UTF-8. The length 5 is given because the bytes include zeros, where a C string would end.
    // One bad place rejects the whole file, so co_name stays empty below although its line could
    // have been read.
    const QByteArray damaged = QByteArray("co_name~Smith\r\n") + QByteArray("\xff\xfe\x00b\x00", 5);
    write_bytes(format_file(), damaged);
    auto* w = open<image_pdf>();
    EXPECT_EQ(answers.messages(), QStringList{album_ui::unreadable_album_defaults});
    EXPECT_EQ(w->text_field("co_name")->text(), "");
    EXPECT_EQ(w->text_field("bc_w")->text(), "30.00");
    EXPECT_FALSE(w->push_button("save_button")->isEnabled());
    w->close();
    flush();
    EXPECT_EQ(bytes_of(format_file()), damaged) << "nothing is written until the user saves";

    // ALBUM DEFAULTS does not write over it either.
    auto* d = open<album_ui::album_defaults>();
    d->text_field("set_name")->set_text("A4");
    d->push_button("add_button")->push();
    d->bevel_button("save_button")->push();
    // The count covers three messages: one from the album window's opening, one from the opening
    // of ALBUM DEFAULTS and one from its Save. Adding the format raises none, since that changes
    // only what is held in memory.
    ASSERT_EQ(answers.messages().size(), 3);
    EXPECT_EQ(answers.messages()[1], album_ui::unreadable_album_defaults);
    EXPECT_TRUE(answers.messages()[2].startsWith("album_format.txt cannot be read, so nothing is saved"));
    EXPECT_EQ(bytes_of(format_file()), damaged);
    // Save stays enabled after the refusal, so the unsaved format is still marked as a change and
    // can be saved once the file is readable.
    EXPECT_TRUE(d->bevel_button("save_button")->isEnabled());
}

// ALBUM DEFAULTS: HELP, then the page's fields and buttons in the form's numbered order; the
// bevel buttons and the arrows take no focus.
TEST_F(album_company_test, album_defaults_takes_the_keyboard_in_the_forms_order)
{
    auto* d = open<album_ui::album_defaults>();
    std::vector<QWidget*> order;
    // The literals are joined into one string before it is split, so every piece but the last ends
    // in a blank. Without that blank two names would run together, and find would look for a
    // control that does not exist.
    for (const QString& name : QStringLiteral("help_button bind_margin alb_ht alb_wd sh_ht sh_wd set_name set_names "
                                              "add_button unit del_button in_binding extend_image left_margin min_res "
                                              "desc hor_ver font_size cut_marks top_margin centre_image")
                                   .split(u' '))
        order.push_back(d->find<QWidget>(name));
    vexa_test::expect_focus_order(order);
    for (const char* name : {"save_button", "save_button1", "save_button2", "clear_button", "UpDownArrows1"})
        EXPECT_EQ(d->find<QWidget>(name)->focusPolicy(), Qt::NoFocus) << name;
}

// ALBUM DEFAULTS reaches each control through an accessor of its name, one for each name
// in the order the controls are made; the unit labels are one set, reached by index.
TEST_F(album_company_test, album_defaults_reaches_every_control_by_its_accessor)
{
    auto* d = open<album_ui::album_defaults>();
    // The pairs stand in the order in which the window makes its controls, because the joined
    // names are compared with that order below. A control added to the form needs its pair at the
    // same place here.
    const std::vector<std::pair<QString, ui::control*>> accessors = {
        {"help_button", d->help_button()},     {"Label2", d->Label2()},
        {"TabPanel1", d->TabPanel1()},         {"unit_label", d->unit_label(2)},
        {"bind_margin", d->bind_margin()},     {"Label28", d->Label28()},
        {"alb_ht", d->alb_ht()},               {"alb_wd", d->alb_wd()},
        {"Label30", d->Label30()},             {"sh_ht", d->sh_ht()},
        {"sh_wd", d->sh_wd()},                 {"Label32", d->Label32()},
        {"save_button", d->save_button()},     {"Label1", d->Label1()},
        {"set_name", d->set_name()},           {"Label3", d->Label3()},
        {"xlabel", d->xlabel()},               {"xlabel2", d->xlabel2()},
        {"set_names", d->set_names()},         {"UpDownArrows1", d->UpDownArrows1()},
        {"add_button", d->add_button()},       {"unit", d->unit()},
        {"del_button", d->del_button()},       {"clear_button", d->clear_button()},
        {"in_binding", d->in_binding()},       {"extend_image", d->extend_image()},
        {"Label29", d->Label29()},             {"left_margin", d->left_margin()},
        {"Label26", d->Label26()},             {"min_res", d->min_res()},
        {"res_label", d->res_label()},         {"Label27", d->Label27()},
        {"desc", d->desc()},                   {"Label14", d->Label14()},
        {"Label13", d->Label13()},             {"hor_ver", d->hor_ver()},
        {"font_size", d->font_size()},         {"Label33", d->Label33()},
        {"cut_marks", d->cut_marks()},         {"top_margin", d->top_margin()},
        {"centre_image", d->centre_image()},   {"save_button1", d->save_button1()},
        {"save_button2", d->save_button2()},   {"Label15", d->Label15()},
    };
    EXPECT_EQ(accessors.size(), 44u);
    QStringList made, reached;
    // The unit labels share one name, so a name is noted the first time it appears. The list then
    // holds one entry for the set, as the table does.
    for (ui::control* c : d->controls())
        if (!made.contains(c->name()))
            made << c->name();
    for (const auto& [name, control] : accessors) {
        reached << name;
        ASSERT_NE(control, nullptr) << name.toStdString();
        // unit_label is looked up with the index the table used, 2. The other names belong to a
        // single control and need none.
        EXPECT_EQ(control, name == "unit_label" ? d->find(name, 2) : d->find(name)) << name.toStdString();
    }
    EXPECT_EQ(reached.join(' ').toStdString(), made.join(' ').toStdString());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(d->unit_label(i), d->find("unit_label", i)) << i;
    // The set holds the indexes 0 to 4. One past the end gives null rather than some other
    // control, so a caller that walks the labels can stop there.
    EXPECT_EQ(d->unit_label(5), nullptr);
}

// The form's captions as stored; a doubled ampersand shows as one.
TEST_F(album_company_test, album_defaults_margin_caption_keeps_its_ampersand)
{
    const auto& records = album_ui::album_defaults::layout();
    // The record is looked up by name, so the test holds when controls are added to the layout or
    // moved within it. The ASSERT stops the test before a missing record would be read.
    const auto it = std::find_if(records.begin(), records.end(), [](const ui::control_record& r) { return r.name == "Label26"; });
    ASSERT_NE(it, records.end());
    EXPECT_EQ(it->text, "Left && Top Margins");
    auto* d = open<album_ui::album_defaults>();
    EXPECT_EQ(d->label("Label26")->text(), "Left & Top Margins");
}

// The sizes and margins are length fields in the window's unit: the whole text selected
// on taking the focus, two decimals on leaving, a typed unit converted into the unit menu's.
TEST_F(album_company_test, album_defaults_length_fields_select_convert_and_show_two_decimals)
{
    auto* d = open<album_ui::album_defaults>();
    const char* names[] = {"sh_wd", "sh_ht", "alb_wd", "alb_ht", "bind_margin", "extend_image"};
    std::vector<QLineEdit*> fields;
    for (const char* name : names)
        fields.push_back(d->text_field(name));
    vexa_test::expect_focus_selects_all(d->frame(), fields, "12.00");
    for (QLineEdit* f : fields) {
        // The text is changed while the field has the focus and is put into shape when the focus
        // moves on: "7" gains its decimals, "1.234" is rounded to "1.23", and "max" is no number
        // and stays as it is.
        for (const auto& [typed, left] : {std::pair{"7", "7.00"}, {"1.234", "1.23"}, {"max", "max"}}) {
            f->setFocus(Qt::OtherFocusReason);
            f->setText(typed);
            // Moving the focus to the name field is what triggers the formatting. Without it the
            // text would still read as typed.
            d->text_field("set_name")->setFocus(Qt::OtherFocusReason);
            EXPECT_EQ(f->text(), left) << f->objectName().toStdString() << " " << typed;
        }
    }
    d->popup("unit")->set_list_index(1); // "in"
    // With inches chosen a typed unit is converted at once: 25.4 mm and 72 pt both make 1.00. The
    // unit word disappears from the field, because the labels beside it already show the unit.
    d->text_field("sh_wd")->set_text("25.4mm");
    EXPECT_EQ(d->text_field("sh_wd")->text(), "1.00");
    d->text_field("bind_margin")->set_text("72pt");
    EXPECT_EQ(d->text_field("bind_margin")->text(), "1.00");
}

// Each event of the form reaches its own member of the window: called directly, each does
// what the event does.
TEST_F(album_company_test, album_defaults_events_reach_the_windows_named_members)
{
    auto* d = open<album_ui::album_defaults>();
    // Save is switched off first, so that finding it enabled proves the member did it and not some
    // earlier change.
    d->bevel_button("save_button")->setEnabled(false);
    d->desc_TextChange();
    EXPECT_TRUE(d->bevel_button("save_button")->isEnabled());

    d->popup("unit")->set_list_index(2); // "cm", through unit_Change
    for (auto* l : d->members<ui::label>("unit_label"))
        EXPECT_EQ(l->text(), "cm");
    EXPECT_EQ(core::pref_unit, "cm");
    d->popup("unit")->setCurrentIndex(0); // the menu's own signal only: nothing follows yet
    d->unit_Change();
    for (auto* l : d->members<ui::label>("unit_label"))
        EXPECT_EQ(l->text(), "mm");
    EXPECT_EQ(core::pref_unit, "mm");

    // The four plain value fields convert a typed unit alike.
    using handler = void (album_ui::album_defaults::*)();
    // Pairing the name with a pointer to the member lets one loop drive four handlers. A handler
    // wired to another's field would leave its own text "1in" unconverted.
    const std::pair<const char*, handler> fields[] = {
        {"left_margin", &album_ui::album_defaults::left_margin_TextChange},
        {"top_margin", &album_ui::album_defaults::top_margin_TextChange},
        {"font_size", &album_ui::album_defaults::font_size_TextChange},
        {"min_res", &album_ui::album_defaults::min_res_TextChange},
    };
    for (const auto& [name, member] : fields) {
        // With the signals blocked the text goes in without its handler running. The direct call
        // on the member is then the one thing that can turn "1in" into 25.40.
        d->text_field(name)->blockSignals(true);
        d->text_field(name)->setText("1in");
        d->text_field(name)->blockSignals(false);
        (d->*member)();
        EXPECT_EQ(d->text_field(name)->text(), "25.40") << name;
    }

    // The selection too is moved with the signals blocked, so the name field follows only through
    // the direct call. The row is added to the list alone, not to the stored formats, which is
    // enough to show that its name is carried over.
    d->list_box("set_names")->add_row(QStringList{"Square"});
    d->list_box("set_names")->blockSignals(true);
    d->list_box("set_names")->set_list_index(d->list_box("set_names")->row_count() - 1);
    d->list_box("set_names")->blockSignals(false);
    d->set_names_Change();
    EXPECT_EQ(d->text_field("set_name")->text(), "Square");

    // The list's cell painter draws the cell's left and top edges, through the list's
    // wiring and by name, and leaves the text to the list.
    vexa_test::expect_hairlines_on_every_row(d->list_box("set_names"), 0);
    // The painter is called with a row and column of zero and with the rectangle supplied by the
    // helper, so the drawing can be judged without the list's own painting around it.
    vexa_test::expect_paints_hairlines(
        [d](QPainter& p, const QRect& cell) { return d->set_names_CellTextPaint(p, 0, 0, cell); });
}

TEST_F(album_company_test, save_writes_the_tab_and_keeps_the_templates_it_does_not_show)
{
    // The file already holds a template, although the tab to be saved shows none. The test is
    // about that record surviving the save.
    write_bytes(format_file(), "co_name~Old\r\n" + wedding.toUtf8() + "\r\n");
    auto* w = open<image_pdf>();
    w->text_field("co_name")->set_text("Smith ~ Prints");
    EXPECT_TRUE(w->push_button("save_button")->isEnabled());
    auto* subs = w->list_box("substrate_list");
    // The three names cover an ordinary one, an empty one and one with a trailing blank. An empty
    // name written between others would end the list when it is read back, so "Matt " would be
    // lost; for that reason it is left out of the record.
    for (const char* name : {"Gloss", "", "Matt "})
        subs->add_row(QString(name));
    w->text_field("desc")->set_text("line 1\nline 2^^");
    w->push_button("save_button")->push();
    EXPECT_FALSE(w->push_button("save_button")->isEnabled());
    const QString text = QString::fromUtf8(bytes_of(format_file()));
    EXPECT_TRUE(text.startsWith("co_name~Smith ~t Prints\r\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\r\nsubstrate~Gloss^Matt \r\n")) << "an empty name is left out";
    EXPECT_TRUE(text.contains("\r\nDesc~line 1~nline 2^^\r\n"));
    EXPECT_TRUE(text.endsWith(wedding + "\r\n")) << "the templates stay whole";
    // The picker offers the rows as they stand, the first chosen; they are trimmed when
    // the file is read again.
    EXPECT_EQ(picker_rows(w->popup("substrate_picker")), (QStringList{"Gloss", "", "Matt "}));
    EXPECT_EQ(w->popup("substrate_picker")->list_index(), 0);
    // The save goes through a temporary file beside the real one, and nothing of it may be left
    // once the save has succeeded.
    EXPECT_FALSE(fs::exists(data.path() / "album_format.txt.tmp"));

    // Read back by the next window, the values are the ones typed.
    w->close();
    // The other album window reads the same file, so this also shows that the company defaults are
    // common to both. The blank after "Matt" is gone, because names are trimmed on reading.
    auto* again = open<jpeg_pdf>();
    EXPECT_EQ(again->text_field("co_name")->text(), "Smith ~ Prints");
    EXPECT_EQ(again->text_field("desc")->text(), "line 1\nline 2^^");
    EXPECT_EQ(picker_rows(again->popup("substrate_picker")), (QStringList{"Gloss", "Matt"}));
    EXPECT_EQ(core::album_format_settings, QStringList{wedding});
}

// "^" parts the names within a record, so "Gloss^Matt" would come back as two names. The whole
// save is refused, not just the one name, and the old file keeps every byte.
TEST_F(album_company_test, a_name_the_file_cannot_keep_is_refused_and_nothing_is_written)
{
    write_bytes(format_file(), "co_name~Old\r\n");
    auto* w = open<image_pdf>();
    w->list_box("lamination_list")->add_row(QString("Gloss^Matt"));
    // The row was put in by code, so Save is switched on by hand before it is pushed. Afterwards
    // it must still be on, since nothing was stored.
    w->push_button("save_button")->setEnabled(true);
    w->push_button("save_button")->push();
    EXPECT_EQ(answers.messages(), QStringList{album_ui::refused_list_name("Lamination Type", "Gloss^Matt")});
    EXPECT_EQ(bytes_of(format_file()), "co_name~Old\r\n");
    EXPECT_TRUE(w->push_button("save_button")->isEnabled());
}

TEST_F(album_company_test, a_failed_save_leaves_the_old_file_whole)
{
    write_bytes(format_file(), "co_name~Old\r\n");
    auto* w = open<image_pdf>();
    // The file's folder cannot take the temporary file.
    core::album_format_file = q(data.path() / "missing" / "album_format.txt");
    w->text_field("co_name")->set_text("New");
    w->push_button("save_button")->push();
    EXPECT_EQ(answers.messages(), QStringList{"Unable to save the album defaults in album_format.txt."});
    EXPECT_EQ(bytes_of(format_file()), "co_name~Old\r\n");
    // The change is still unsaved, so Save stays on for another try.
    EXPECT_TRUE(w->push_button("save_button")->isEnabled());
}

TEST_F(album_company_test, export_and_import_round_trip_the_company_defaults_and_templates)
{
    core::album_format_names = {};
    auto* w = open<image_pdf>();
    w->text_field("co_name")->set_text("Smith Prints");
    w->text_field("dp_textf")->set_text("Order No. [order]^^");
    // The length is given without a unit on purpose. The export has to add the window's own,
    // "30mm", or a window set to inches would later take it for 30 inches.
    w->text_field("bc_w")->set_text("30");
    w->text_field("desc")->set_text("[album]^^");
    for (const char* name : {"Gloss", "Matt", "Transparent"})
        w->list_box("substrate_list")->add_row(QString(name));
    // The templates are set after the window has opened, straight in the shared lists. The export
    // takes them from there and not from anything the window read at the start.
    core::album_format_names = {"Wedding A4"};
    core::album_format_settings = {wedding};
    const fs::path exported = data.path() / "defaults.txt";
    // Answers are queued before the action that asks. The dialog takes the next one and returns at
    // once, so nothing waits for a user.
    answers.save_answers.push_back(q(exported));
    ASSERT_TRUE(album_ui::export_company_defaults(*w));
    EXPECT_EQ(answers.calls().back().text, "Export company defaults");
    // Export and import offer the program's text file type, every extension of it.
    const auto text_type = [](const ui::file_request& r) {
        return r.types.size() == 1 && r.types[0].name == "text/plain" && r.types[0].extensions.contains("txt") &&
               r.types[0].extensions.contains("asc");
    };
    EXPECT_TRUE(text_type(answers.calls().back().request));
    const QString text = QString::fromUtf8(bytes_of(exported));
    EXPECT_TRUE(text.startsWith("co_name~Smith Prints\r\ndp_textf~Order No. [order]^^\r\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\r\nbc_w~30mm\r\n"));
    EXPECT_FALSE(text.contains("logo_file~"));
    // The export offers the lists' rows in the pickers, none chosen.
    EXPECT_EQ(w->popup("substrate_picker")->row_count(), 3);
    // Here an export differs from a save. Both refill the pickers from the lists, but a save
    // chooses the first row and an export leaves none chosen.
    EXPECT_EQ(w->popup("substrate_picker")->list_index(), -1);
    EXPECT_EQ(w->popup("lamination_picker")->row_count(), 0);

    // A fresh data folder: the import brings back the fields, lists and templates, and
    // writes nothing until Save.
    w->close();
    core::album_format_names.clear();
    core::album_format_settings.clear();
    // Reading in inches what was exported in millimetres shows that the unit travels with the
    // number: "30mm" appears as 1.18.
    core::pref_unit = "in";
    auto* fresh = open<image_pdf>();
    // These three values must not survive the import. The exported lamination record is empty and
    // so empties the list, and the photo and the changed quality belong to the album that the
    // import replaces.
    fresh->list_box("lamination_list")->add_row(QString("Kept"));
    fresh->list_box("file_list")->add_row(QStringList{"photo.jpg", "100.00", "70.00"});
    fresh->text_field("max_quality")->set_text("50");
    // An older line of the one-line form is a template of its own name in an import.
    QFile more(q(exported));
    ASSERT_TRUE(more.open(QIODevice::Append));
    more.write("B:type:format\r\n");
    more.close();
    answers.open_answers.push_back({q(exported)});
    ASSERT_TRUE(album_ui::import_company_defaults(*fresh));
    EXPECT_TRUE(text_type(answers.calls().back().request));
    EXPECT_EQ(fresh->text_field("co_name")->text(), "Smith Prints");
    EXPECT_EQ(fresh->text_field("bc_w")->text(), "1.18");
    EXPECT_EQ(rows_of(fresh->list_box("substrate_list")), (QStringList{"Gloss", "Matt", "Transparent"}));
    EXPECT_TRUE(rows_of(fresh->list_box("lamination_list")).isEmpty()) << "the exported list was empty";
    // An import keeps a line in the colon form exactly as it is and takes the whole line as the
    // name. The defaults file behaves differently: there the colons become stars and the name ends
    // at the first of them.
    EXPECT_EQ(core::album_format_settings, (QStringList{wedding, "B:type:format"}));
    EXPECT_EQ(core::album_format_names.value(1), "B:type:format");
    // The import starts a new album: the list emptied, the settings as a new album's, the
    // imported description kept.
    EXPECT_EQ(fresh->list_box("file_list")->row_count(), 0);
    EXPECT_EQ(fresh->text_field("max_quality")->text(), "90");
    EXPECT_EQ(fresh->text_field("desc")->text(), "[album]^^");
    EXPECT_TRUE(fresh->push_button("save_button")->isEnabled());
    // The import changes the window and the shared templates but leaves the disk alone. The
    // defaults file has not been created, and Save is enabled so that the user can decide.
    EXPECT_FALSE(fs::exists(format_file()));

    // A cancelled import changes nothing.
    answers.open_answers.push_back({});
    EXPECT_FALSE(album_ui::import_company_defaults(*fresh));
    EXPECT_EQ(fresh->text_field("co_name")->text(), "Smith Prints");

    // A file without a list's line leaves that list's names as they were taken: the
    // pages go on offering the names the picker shows, not the list's unsaved edits.
    fresh->list_box("substrate_list")->set_cell(0, 0, "Unsaved");
    const fs::path only_name = data.path() / "only_name.txt";
    write_bytes(only_name, "co_name~Other Prints\r\n");
    answers.open_answers.push_back({q(only_name)});
    ASSERT_TRUE(album_ui::import_company_defaults(*fresh));
    EXPECT_EQ(fresh->popup("substrate_picker")->row(0), "Gloss");
    for (const char* name : {"a.jpg", "b.jpg"})
        fresh->list_box("file_list")->add_row(QStringList{name, "100.00", "70.00", "", "1"});
    fresh->set_current_row(0);
    // Moving a photo makes the window build the page rows again. Their substrate comes from the
    // names in use, so "Gloss" appears and not the edited cell.
    fresh->move_row(1); // the pages are listed anew
    ASSERT_GE(fresh->list_box("var_list")->row_count(), 1);
    EXPECT_EQ(fresh->list_box("var_list")->cell(0, 2), "Gloss");
}

TEST_F(album_company_test, the_list_buttons_edit_in_place_and_enable_save)
{
    auto* w = open<image_pdf>();
    auto* list = w->list_box("substrate_list");
    auto* save = w->push_button("save_button");
    // Without a selection the buttons do nothing.
    w->push_button("PushButton12")->push();
    w->up_down("UpDownArrows2")->on_up();
    EXPECT_FALSE(save->isEnabled());
    for (const char* name : {"A", "B", "C"})
        list->add_row(QString(name));
    // With C selected, one step up gives A, C, B and the selection follows C to row 1. Two more
    // steps bring it to the top; the second finds no row above and changes nothing. One step down
    // makes A, C, B again, and the delete button then removes C, the row still selected.
    list->set_list_index(2);
    w->up_down("UpDownArrows2")->on_up();
    EXPECT_EQ(rows_of(list), (QStringList{"A", "C", "B"}));
    EXPECT_EQ(list->list_index(), 1);
    EXPECT_TRUE(save->isEnabled());
    w->up_down("UpDownArrows2")->on_up();
    w->up_down("UpDownArrows2")->on_up();
    EXPECT_EQ(rows_of(list), (QStringList{"C", "A", "B"}));
    w->up_down("UpDownArrows2")->on_down();
    EXPECT_EQ(rows_of(list), (QStringList{"A", "C", "B"}));
    w->push_button("PushButton12")->push();
    EXPECT_EQ(rows_of(list), (QStringList{"A", "B"}));
    w->push_button("PushButton11")->push();
    EXPECT_EQ(rows_of(list), (QStringList{"A", "B", ""}));
    // The other list is untouched, and the pickers keep the saved names until Save.
    EXPECT_EQ(w->list_box("lamination_list")->row_count(), 0);
    // The pickers hold the names from the last save, and none has been saved here. Edits to the
    // list reach them when Save refills them.
    EXPECT_EQ(w->popup("substrate_picker")->row_count(), 0);

    // The lamination list's handlers by their own names do the same on their list only.
    auto* laminations = w->list_box("lamination_list");
    for (const char* name : {"Matt", "Gloss", "Soft"})
        laminations->add_row(QString(name));
    // Save was enabled by the steps on the other list. It is switched off so that the three calls
    // without a selection can be seen to leave it off.
    save->setEnabled(false);
    w->UpDownArrows3_Down();
    w->PushButton14_Action();
    w->PushButton16_Action();
    EXPECT_FALSE(save->isEnabled()) << "no row selected: nothing to do";
    laminations->set_list_index(0);
    w->UpDownArrows3_Down();
    EXPECT_EQ(rows_of(laminations), (QStringList{"Gloss", "Matt", "Soft"}));
    EXPECT_EQ(laminations->list_index(), 1);
    // The first call brings "Matt" back to the top, and the second finds it there already. The
    // order and the selection have to stay as they are on that extra step.
    w->UpDownArrows3_Up();
    w->UpDownArrows3_Up();
    EXPECT_EQ(rows_of(laminations), (QStringList{"Matt", "Gloss", "Soft"}));
    EXPECT_EQ(laminations->list_index(), 0);
    // The delete takes the selected "Matt". The add then appends an empty row at the end and not
    // at the place of the deleted one.
    w->PushButton14_Action();
    w->PushButton13_Action();
    EXPECT_EQ(rows_of(laminations), (QStringList{"Gloss", "Soft", ""}));
    EXPECT_TRUE(save->isEnabled());
    list->set_list_index(0);
    w->UpDownArrows2_Down();
    EXPECT_EQ(rows_of(list), (QStringList{"B", "A", ""}));
    w->PushButton15_Action();
    // The editor is a child of the list's viewport while a cell is being edited, so finding one
    // there shows that the row was opened for typing. The other list is compared afterwards to
    // make sure the button acted on its own list.
    EXPECT_NE(list->viewport()->findChild<QLineEdit*>(), nullptr) << "E opens the selected name for typing";
    EXPECT_EQ(rows_of(laminations), (QStringList{"Gloss", "Soft", ""}));
}

TEST_F(album_company_test, a_name_added_is_typed_in_its_new_row_while_the_selection_stays)
{
    auto* w = open<image_pdf>();
    for (const char* list_name : {"substrate_list", "lamination_list"}) {
        auto* list = w->list_box(list_name);
        for (const char* name : {"A", "B"})
            list->add_row(QString(name));
        // Row 0 is selected before the name is added, because the point is that the selection
        // stays there while the editor opens in row 2.
        list->set_list_index(0);
        w->push_button(QString(list_name) == "substrate_list" ? "PushButton11" : "PushButton13")->push();
        EXPECT_EQ(rows_of(list), (QStringList{"A", "B", ""})) << list_name;
        EXPECT_EQ(list->list_index(), 0) << list_name << ": the new row is not selected";
        QLineEdit* editor = list->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr) << list_name;
        // The keys are sent straight to the editor widget, so the test does not depend on which
        // window the desktop has made active.
        QTest::keyClicks(editor, "Silk");
        QTest::keyClick(editor, Qt::Key_Return);
        // The name reaches the cell when the editor closes, and that may take a turn of the event
        // loop. Reading the rows before it could still find the empty name.
        QCoreApplication::processEvents();
        EXPECT_EQ(rows_of(list), (QStringList{"A", "B", "Silk"})) << list_name << ": typed into the new row";
        EXPECT_EQ(list->list_index(), 0) << list_name;
    }
}

TEST_F(album_company_test, code_sizes_take_a_typed_unit_and_each_change_enables_save)
{
    auto* w = open<image_pdf>();
    EXPECT_EQ(w->text_field("bc_w")->text(), "30.00");
    struct row {
        const char* typed;
        const char* shown;
    };
    // One inch, 2.54 cm and 72 pt are the same length and all show 25.40. Unit words are read in
    // any letter case, so "25MM" loses its unit and gains two decimals. A bare "25" has nothing to
    // convert and stays as typed.
    for (const row& r : {row{"1in", "25.40"}, row{"25MM", "25.00"}, row{"25", "25"}, row{"2.54cm", "25.40"},
                         row{"72pt", "25.40"}}) {
        // Save is switched off before each text, so every row proves on its own that the change
        // enables it again, also where the text itself is left alone.
        w->push_button("save_button")->setEnabled(false);
        w->text_field("bc_h")->set_text(r.typed);
        EXPECT_EQ(w->text_field("bc_h")->text(), r.shown) << r.typed;
        EXPECT_TRUE(w->push_button("save_button")->isEnabled()) << r.typed;
    }
    w->push_button("save_button")->setEnabled(false);
    w->text_field("dp_sizef")->set_text("14");
    EXPECT_FALSE(w->push_button("save_button")->isEnabled()) << "the text size alone does not enable Save";
}

TEST_F(album_company_test, mark_types_fill_from_their_saved_lines_and_save_all_three)
{
    // Only the second kind has a stored line. The first kind therefore starts from its built-in
    // lengths, while the second has to show 10.00 and keep its line through a save made for the
    // first.
    core::opa_pref_2 = "1,10.00mm,3.00mm,13.50mm,0.35mm,2,1";
    auto* w = open<image_pdf>();
    w->text_field("sh_wd")->set_text("320");
    w->text_field("sh_ht")->set_text("450");
    w->radio_button("opa_cnc", 1)->set_value(true);
    EXPECT_EQ(w->label("opalabel6")->text(), "OPA Diameter");
    // Choosing a type renames the captions but leaves them, and the unit labels, as laid out;
    // the fourth is written in black, greyed by nothing.
    for (const char* caption : {"opalabel1", "opalabel2", "opalabel3", "opalabel6"})
        EXPECT_FALSE(w->label(caption)->isEnabled()) << caption;
    EXPECT_FALSE(w->label("unit_label", 9)->isEnabled());
    // The caption is disabled, and so would normally be drawn grey. Its palette holds black for
    // that state, which is why the test asks for the Disabled group.
    EXPECT_EQ(w->label("opalabel3")->palette().color(QPalette::Disabled, QPalette::WindowText), QColor(Qt::black));
    EXPECT_EQ(w->text_field("opa_dia")->text(), "4.00");
    EXPECT_EQ(w->text_field("t_margin")->text(), "12.50");
    EXPECT_EQ(w->text_field("w_margin")->text(), "2.00");
    EXPECT_TRUE(w->push_button("save_opa_button")->isEnabled());
    // Row 2 is "Right" in one menu and "Bottom" in the other. Both go into the saved line as the
    // row number, not as the text.
    w->popup("left_right")->set_list_index(2);
    w->popup("top_bottom")->set_list_index(2);
    w->push_button("save_opa_button")->push();
    EXPECT_EQ(answers.messages(), QStringList{"REGISTRATION MARKS preferences saved."});
    // All three lines are written although only one kind was being edited. The third has nothing
    // stored, so the file ends with the break after the second line.
    EXPECT_EQ(bytes_of(data.path() / "opa_pref.txt"),
              "1,4.00mm,3.00mm,12.50mm,2.00mm,2,2\r\n1,10.00mm,3.00mm,13.50mm,0.35mm,2,1\r\n");

    // The job holds two sorts of value: texts and numbers copied at the start, and readers that
    // ask the window for the present state. The rest of the test changes the controls and checks
    // that the first sort stands still while the second follows.
    const auto started = w->job_from_controls();
    // The job keeps the texts of the chosen sides.
    EXPECT_EQ(started.m_left_right, "Right");
    EXPECT_EQ(started.m_top_bottom, "Bottom");
    w->radio_button("opa_cnc", 2)->set_value(true);
    EXPECT_EQ(w->label("opalabel3")->text(), "Line Thickness");
    // Choosing a type shows its saved lengths, and the sides start on "Left & Right" and
    // "Top & Bottom" whatever sides were saved.
    EXPECT_EQ(w->popup("left_right")->text(), "Left & Right");
    EXPECT_EQ(w->popup("top_bottom")->text(), "Top & Bottom");
    // A job already started marks its following sheets with the kind chosen since.
    ASSERT_TRUE(started.opa_cnc_now);
    // The copied number still says 1, the kind chosen when the job was made, while the reader
    // gives 2, the kind chosen since.
    EXPECT_EQ(started.m_opa_cnc, 1);
    EXPECT_EQ(started.opa_cnc_now->get(), 2);
    // And its following sheets' marks stand on the sides chosen since.
    ASSERT_TRUE(started.lr_now && started.tb_now);
    // The side is 0 because choosing the second kind put both menus back on their first rows. The
    // reader reports that reset just as it reports a choice made by the user.
    EXPECT_EQ(started.lr_now->get(), 0);
    w->popup("top_bottom")->set_list_index(2);
    EXPECT_EQ(started.tb_now->get(), 2);
    w->popup("top_bottom")->set_list_index(0);
    EXPECT_EQ(started.tb_now->get(), 0);
    EXPECT_EQ(w->job_from_controls().m_top_bottom, "Top & Bottom");
    EXPECT_EQ(album::album_job{}.m_top_bottom, "Top & Bottom"); // a job made without the window
    w->tab_panel("TabPanel1")->set_value(3);
    save_screenshot(w->frame(), "image_pdf_l_mark_preferences");
    EXPECT_EQ(w->text_field("opa_dia")->text(), "10.00");
    // Choosing OPA again brings its saved lengths back, its sides at the first rows.
    w->popup("left_right")->set_list_index(1);
    w->radio_button("opa_cnc", 1)->set_value(true);
    EXPECT_EQ(w->text_field("t_margin")->text(), "12.50");
    EXPECT_EQ(w->popup("left_right")->list_index(), 0);
    EXPECT_EQ(w->popup("top_bottom")->list_index(), 0);
    // Kind 0 means no marks. The lengths are emptied and disabled, saving is switched off, and the
    // sides go to their first rows.
    w->radio_button("opa_cnc", 0)->set_value(true);
    EXPECT_EQ(w->text_field("opa_dia")->text(), "");
    EXPECT_FALSE(w->text_field("opa_dia")->isEnabled());
    EXPECT_FALSE(w->push_button("save_opa_button")->isEnabled());
    EXPECT_EQ(w->popup("left_right")->list_index(), 0);
    EXPECT_EQ(w->popup("top_bottom")->list_index(), 0);

    // The start-up code reads the three lines back.
    core::opa_pref_1.clear();
    core::opa_pref_2.clear();
    start::read_opa_pref();
    EXPECT_EQ(core::opa_pref_1, "1,4.00mm,3.00mm,12.50mm,2.00mm,2,2");
    EXPECT_EQ(core::opa_pref_2, "1,10.00mm,3.00mm,13.50mm,0.35mm,2,1");
    EXPECT_EQ(core::opa_pref_3, "");
}

// The marks' page field takes the focus with its whole text selected, by a click as by Tab.
// The marks tab's events reach the window's members of their own names: typed through the
// field each converts, and called directly each does what the event does.
TEST_F(album_company_test, the_marks_tab_events_reach_the_windows_named_members)
{
    auto* w = open<image_pdf>();
    // A kind is chosen first, because the length fields are emptied and disabled while there are
    // no marks.
    w->radio_button("opa_cnc", 1)->set_value(true);
    // Each row: the field, its member, a text typed and what the member leaves of it.
    struct length_case {
        const char* name;
        void (album_window::*member)(ui::text_field*);
        const char* typed;
        const char* shown;
    };
    // The conversions are to millimetres, so "0.5in" becomes 12.70. Two rows stay as typed: "1.5"
    // has no unit, and "12m" ends in a word that is not one of the units.
    const length_case lengths[] = {
        {"opa_dia", &album_window::opa_dia_TextChange, "1in", "25.40"},
        {"s_margin", &album_window::s_margin_TextChange, "2cm", "20.00"},
        {"t_margin", &album_window::t_margin_TextChange, "3mm", "3.00"},
        {"w_margin", &album_window::w_margin_TextChange, "1.5", "1.5"},
        {"gutter_x", &album_window::gutter_x_TextChange, "0.5in", "12.70"},
        {"gutter_y", &album_window::gutter_y_TextChange, "12m", "12m"},
        {"desc_margin", &album_window::desc_margin_TextChange, "1cm", "10.00"},
        {"extend_image", &album_window::extend_image_TextChange, "2in", "50.80"},
    };
    for (const length_case& c : lengths) {
        auto* field = w->text_field(c.name);
        field->set_text(c.typed); // through the field's own wiring
        EXPECT_EQ(field->text(), c.shown) << c.name << " typed";
        // The second pass puts the typed text back without its signal and calls the member
        // directly. Both ways have to leave the same text.
        field->blockSignals(true);
        field->setText(c.typed);
        field->blockSignals(false);
        (w->*c.member)(field);
        EXPECT_EQ(field->text(), c.shown) << c.name;
    }

    auto* pages = w->text_field("ex_pages");
    pages->blockSignals(true);
    pages->setText("a");
    pages->blockSignals(false);
    // Typing "a" is enough for "All": the member completes the word, so the field need not be
    // typed out in full.
    w->ex_pages_TextChange();
    EXPECT_EQ(pages->text(), "All");

    // The job is made before the menus change. Its readers are the visible sign that the member
    // ran, because they give the window's present side.
    const auto started = w->job_from_controls();
    ASSERT_TRUE(started.lr_now && started.tb_now);
    for (const auto& [menu, member, now] :
         {std::tuple{"left_right", &album_window::left_right_Change, started.lr_now},
          std::tuple{"top_bottom", &album_window::top_bottom_Change, started.tb_now}}) {
        w->popup(menu)->set_list_index(1);
        EXPECT_EQ(now->get(), 1) << menu << " chosen";
        w->popup(menu)->blockSignals(true);
        // Blocking the signals moves the menu to row 2 while the window still holds 1 from before.
        // The direct call then has to bring the window up to date.
        w->popup(menu)->setCurrentIndex(2);
        w->popup(menu)->blockSignals(false);
        (w->*member)();
        EXPECT_EQ(now->get(), 2) << menu;
    }

    w->save_opa_button_Action();
    EXPECT_EQ(answers.messages(), QStringList{"REGISTRATION MARKS preferences saved."});
    // The saved line is made of what the table left in the fields, such as 25.40 for the diameter,
    // and of row 2 for both sides. "1.5" was not reformatted and is saved as "1.5mm". The two
    // other kinds have no line yet.
    EXPECT_EQ(bytes_of(data.path() / "opa_pref.txt"), "1,25.40mm,20.00mm,3.00mm,1.5mm,2,2\r\n\r\n");
}

TEST_F(album_company_test, the_marks_page_field_selects_its_text_on_focus)
{
    auto* w = open<image_pdf>();
    w->radio_button("opa_cnc", 1)->set_value(true);
    // A field on a tab that is behind another cannot hold the focus, so the tab with the marks is
    // brought to the front first.
    w->tab_panel("TabPanel1")->set_value(3);
    vexa_test::expect_focus_selects_all(w->frame(), {w->text_field("ex_pages")}, "2-4");
}

TEST_F(album_company_test, mark_lengths_follow_the_preferred_unit_and_refuse_what_is_no_number)
{
    core::pref_unit = "in";
    auto* w = open<image_pdf>();
    w->radio_button("opa_cnc", 1)->set_value(true);
    // The built-in lengths are in millimetres and are converted for display: 4.00 / 25.4 shows as
    // 0.16 and 12.50 / 25.4 as 0.49.
    EXPECT_EQ(w->text_field("opa_dia")->text(), "0.16");
    EXPECT_EQ(w->text_field("t_margin")->text(), "0.49");
    w->text_field("s_margin")->set_text("25.4mm");
    EXPECT_EQ(w->text_field("s_margin")->text(), "1.00");
    w->text_field("s_margin")->set_text("72pt");
    EXPECT_EQ(w->text_field("s_margin")->text(), "1.00") << "points convert as in every length field";
    // A comma parts the fields of the stored line, so "1,5" written there would shift every value
    // after it. The save refuses the text, names the field by its caption and writes no file.
    w->text_field("t_margin")->set_text("1,5");
    w->push_button("save_opa_button")->push();
    EXPECT_EQ(answers.messages(), QStringList{"Top & Bottom Margin must be a number."});
    EXPECT_FALSE(fs::exists(data.path() / "opa_pref.txt"));
    w->text_field("ex_pages")->set_text("a");
    EXPECT_EQ(w->text_field("ex_pages")->text(), "All");
    // The layout's lengths follow the same rule; plain numbers stay as typed.
    w->text_field("gutter_x")->set_text("12.7mm");
    EXPECT_EQ(w->text_field("gutter_x")->text(), "0.50");
    w->text_field("left_margin")->set_text("3");
    EXPECT_EQ(w->text_field("left_margin")->text(), "3");
    // Saved lengths name the unit the window shows them in, also after another window
    // has changed the preferred unit.
    w->text_field("t_margin")->set_text("0.49");
    // The shared unit changes while this window still shows inches. Writing the shared unit would
    // turn 0.16 inches into 0.16 mm, so the line has to use the unit the window itself shows.
    core::pref_unit = "mm";
    w->push_button("save_opa_button")->push();
    EXPECT_TRUE(core::opa_pref_1.startsWith("1,0.16in,1.00in,0.49in,0.08in,")) << core::opa_pref_1.toStdString();
}

TEST_F(album_company_test, a_short_preference_line_fills_what_it_holds_and_an_empty_length_round_trips)
{
    // The first line has a semicolon where the comma belongs, so only one length can be told apart
    // in it: "4.00mm;3.00mm" is read by its leading number as 4.00. The file also ends without a
    // line break, and that must stay so after the save.
    const QByteArray short_line = "1,4.00mm;3.00mm\r\n\r\n1,4mm,3mm,13.5mm,.35mm,0,0";
    write_bytes(data.path() / "opa_pref.txt", short_line);
    start::read_opa_pref();
    auto* w = open<image_pdf>();
    w->radio_button("opa_cnc", 1)->set_value(true);
    EXPECT_EQ(answers.messages(), QStringList{});
    EXPECT_EQ(w->text_field("opa_dia")->text(), "4.00");
    EXPECT_EQ(w->text_field("s_margin")->text(), "") << "the fields the line lacks are empty";
    EXPECT_EQ(w->text_field("w_margin")->text(), "");
    EXPECT_EQ(bytes_of(data.path() / "opa_pref.txt"), short_line) << "nothing is written until the user saves";
    // PLUS-MARK's line is used as saved.
    w->radio_button("opa_cnc", 3)->set_value(true);
    // The stored "13.5mm" and ".35mm" are shown with two decimals and a leading zero. The line
    // itself stays as it was stored; the save further down writes it back letter for letter.
    EXPECT_EQ(w->text_field("t_margin")->text(), "13.50");
    EXPECT_EQ(w->text_field("w_margin")->text(), "0.35");
    // Saving OPA replaces only its own line; an empty length is saved as the unit alone
    // and read back empty.
    w->radio_button("opa_cnc", 1)->set_value(true);
    w->push_button("save_opa_button")->push();
    EXPECT_EQ(answers.messages(), QStringList{"REGISTRATION MARKS preferences saved."});
    EXPECT_EQ(bytes_of(data.path() / "opa_pref.txt"), "1,4.00mm,mm,mm,mm,0,0\r\n\r\n1,4mm,3mm,13.5mm,.35mm,0,0");
    // Going to another kind and back makes the window fill the fields from the line just saved.
    // Without that detour the check would see the texts that were there anyway.
    w->radio_button("opa_cnc", 3)->set_value(true);
    w->radio_button("opa_cnc", 1)->set_value(true);
    EXPECT_EQ(w->text_field("opa_dia")->text(), "4.00");
    EXPECT_EQ(w->text_field("s_margin")->text(), "");
}

TEST_F(album_company_test, an_unwritable_preference_file_is_told_and_the_old_one_stays)
{
    write_bytes(data.path() / "opa_pref.txt", "old");
    // The folder of the new name does not exist, so the write fails, while the file in the old
    // place can be compared to show that it was not touched.
    core::opa_pref_file = q(data.path() / "missing" / "opa_pref.txt");
    auto* w = open<image_pdf>();
    w->radio_button("opa_cnc", 1)->set_value(true);
    w->push_button("save_opa_button")->push();
    EXPECT_EQ(answers.messages(), QStringList{"Unable to save OPA Preferences"});
    EXPECT_TRUE(core::opa_pref_1.isEmpty()) << "the line is kept only when it was written";
    EXPECT_EQ(bytes_of(data.path() / "opa_pref.txt"), "old");
}

TEST_F(album_company_test, page_info_clicks_set_rows_and_their_sheet_partners)
{
    auto* w = open<image_pdf>();
    for (const char* name : {"Gloss", "Matt"})
        w->list_box("substrate_list")->add_row(QString(name));
    for (const char* name : {"None", "Silk"})
        w->list_box("lamination_list")->add_row(QString(name));
    w->push_button("save_button")->setEnabled(true);
    // Saving is what hands the names of the lists to the pickers. Without it the pickers would be
    // empty, and a click in the table would have nothing to write.
    ASSERT_TRUE(w->save_all_defaults());
    auto* info = w->list_box("var_list");
    // Six pages without the transparent sheet make three sheets: rows 0-1, 2-3 and 4-5. The cells
    // begin empty, so each click shows exactly which rows it reaches.
    for (int p = 1; p <= 6; ++p)
        info->add_row(QStringList{"a.jpg", QString::number(p), "", "", "", "", "", "", ""});
    w->popup("substrate_picker")->set_list_index(1);
    ASSERT_TRUE(w->check_box("change_fb")->value());
    // Page information goes to both sides of a sheet while change_fb is ticked. The click on row 2
    // also fills row 3, and the one on row 5 also fills row 4, which leaves rows 0 and 1 empty.
    EXPECT_FALSE(w->var_list_CellClick(2, 2));
    EXPECT_FALSE(w->var_list_CellClick(5, 2));
    EXPECT_EQ(rows_of(info, 2), (QStringList{"", "", "Matt", "Matt", "Matt", "Matt"}));
    w->popup("lamination_picker")->set_list_index(1);
    EXPECT_FALSE(w->var_list_CellClick(1, 3));
    EXPECT_EQ(rows_of(info, 3), (QStringList{"Silk", "Silk", "", "", "", ""}));

    // Colours: a named colour, a custom one, a heading press on filled cells only.
    w->popup("fill_color_picker")->set_list_index(1);
    EXPECT_EQ(w->text_field("fill_col")->text(), "0 0 0 0");
    // A colour goes to the clicked row alone, not to the other side of its sheet: row 1 is still
    // empty when the heading is pressed further down.
    EXPECT_FALSE(w->var_list_CellClick(0, 4));
    w->text_field("fill_col")->set_text("0 0.5 1 0");
    // "Custom" in a replay asks nothing and gives no colour: the field follows it.
    core::script_mode = "r";
    w->popup("fill_color_picker")->set_list_index(10);
    core::script_mode.clear();
    EXPECT_EQ(w->text_field("fill_col")->text(), "");
    w->text_field("fill_col")->set_text("0 0.5 1 0");
    EXPECT_FALSE(w->var_list_CellClick(3, 5));
    // A custom colour is written as its values in brackets, while a colour picked by name is
    // written as the name, such as "Red".
    EXPECT_EQ(info->cell(3, 5), "(0 0.5 1 0)");
    w->popup("fill_color_picker")->set_list_index(2);
    // The two headings act differently. Heading 4 puts "Red" in row 0, the cell clicked before,
    // and leaves the five others empty. Heading 5 puts "Red" in the five cells not clicked and
    // leaves the custom colour of row 3 alone.
    EXPECT_TRUE(w->var_list_HeaderPressed(4));
    EXPECT_EQ(rows_of(info, 4), (QStringList{"Red", "", "", "", "", ""}));
    EXPECT_TRUE(w->var_list_HeaderPressed(5));
    EXPECT_EQ(rows_of(info, 5), (QStringList{"Red", "Red", "Red", "(0 0.5 1 0)", "Red", "Red"}));

    // "All Pages": every row, and a remark copied from the first.
    w->check_box("all_pages")->set_value(true);
    info->set_cell(0, 6, "rush");
    // The click is on row 4 but the remark comes from row 0. With "All Pages" ticked the first row
    // is the source, whichever row is clicked.
    EXPECT_FALSE(w->var_list_CellClick(4, 6));
    EXPECT_EQ(rows_of(info, 6), QStringList(6, "rush"));
    w->popup("substrate_picker")->set_list_index(0);
    // The transparent sheet is set by hand in the first row. Filling every page with "Gloss" has
    // to pass it over, as it is no ordinary substrate.
    info->set_cell(0, 2, "Transparent");
    EXPECT_FALSE(w->var_list_CellClick(4, 2));
    EXPECT_EQ(rows_of(info, 2), (QStringList{"Transparent", "Gloss", "Gloss", "Gloss", "Gloss", "Gloss"}));

    // "Jpeg" without a background image writes the empty name; the path cell keeps what
    // it held.
    w->popup("fill_color_picker")->set_list_index(13);
    info->set_cell(0, 7, "/photos/earlier.jpg");
    EXPECT_FALSE(w->var_list_CellClick(0, 4));
    // "All Pages" is still ticked, so the empty name goes to all six rows. It replaces the named
    // colours there, while the path beside it in column 7 is left standing.
    EXPECT_EQ(rows_of(info, 4), QStringList(6, ""));
    EXPECT_EQ(info->cell(0, 7), "/photos/earlier.jpg");

    // A background image dropped on its field: the first JPEG of the drop.
    QMimeData dropped;
    dropped.setUrls({QUrl::fromLocalFile("/photos/paper.jpg"), QUrl::fromLocalFile("/photos/other.jpg")});
    // The events are built by hand and sent to the field, so no real drag is needed. The two paths
    // need not exist: the field takes the name from the path and does not open the picture.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w->text_field("bg_name"), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w->text_field("bg_name"), &drop);
    EXPECT_EQ(w->text_field("bg_name")->text(), "paper.jpg");
    // A background image fills two columns at once: column 4 shows the file's name and column 7
    // keeps its full path, since the name alone would not say where the picture is.
    EXPECT_FALSE(w->var_list_CellClick(0, 4));
    EXPECT_EQ(rows_of(info, 4), QStringList(6, "paper.jpg"));
    EXPECT_EQ(rows_of(info, 7), QStringList(6, "/photos/paper.jpg"));
    QMimeData png;
    png.setUrls({QUrl::fromLocalFile("/photos/paper.png")});
    // The refusal comes when the drag enters the field, before anything is dropped, and the image
    // chosen earlier stays in place.
    QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, &png, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w->text_field("bg_name"), &refused);
    EXPECT_FALSE(refused.isAccepted()) << "a PNG is refused";
    EXPECT_EQ(w->text_field("bg_name")->text(), "paper.jpg");
    // A click chooses by dialog; cancelled, it forgets the image.
    answers.open_answers.push_back({});
    // The press is made as a mouse event, because the field opens its dialog on the click itself
    // and has no button to push.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(w->text_field("bg_name"), &press);
    EXPECT_EQ(w->text_field("bg_name")->text(), "");
    EXPECT_EQ(ui::dialog_filter(answers.calls().back().request.types), "image/jpeg (*.jfif *.jpe *.jpeg *.jpg)")
        << "the program's JPEG file type";
    EXPECT_TRUE(answers.calls().back().request.own_folder) << "no start folder is set";

    // The save-by boxes exclude each other.
    w->check_box("separate_substrate")->set_value(true);
    w->check_box("separate_lamination")->set_value(true);
    EXPECT_FALSE(w->check_box("separate_substrate")->value());
    w->tab_panel("TabPanel1")->set_value(2);
    save_screenshot(w->frame(), "image_pdf_page_info_clicks");
}

// The fill colour's "Custom" row gives the colour the CMYK dialog hands back; a dialog
// that is cancelled keeps the fill colour chosen before, so the page information's cells
// never receive a colour of no values.
TEST_F(album_company_test, a_cancelled_custom_fill_colour_keeps_the_colour_before)
{
    auto* w = open<image_pdf>();
    auto* picker = w->popup("fill_color_picker");
    // The row is found by its caption and not by a number, so the menu can grow. findText gives -1
    // when the caption is missing, which the check on the next line catches.
    const int custom = static_cast<int>(picker->findText("Custom"));
    ASSERT_GT(custom, 0);
    picker->set_list_index(static_cast<int>(picker->findText("Gray 50")));
    ASSERT_EQ(w->text_field("fill_col")->text(), "0 0 0 .5");
    // The action is queued beforehand and runs while the dialog is open; otherwise the modal
    // dialog would hold up the test. The cast throws if some other window comes up in its place.
    answers.modal_actions.push_back([](ui::window& d) { dynamic_cast<core::cmyk_values&>(d).PushButton1()->push(); });
    picker->set_list_index(custom);
    EXPECT_EQ(answers.texts("modal"), QStringList{"CMYK Color Values"});
    EXPECT_EQ(w->text_field("fill_col")->text(), "0 0 0 .5") << "Cancel";

    picker->set_list_index(0);
    answers.modal_actions.push_back([](ui::window& d) {
        auto& dialog = dynamic_cast<core::cmyk_values&>(d);
        // The dialog takes percentages and the field holds fractions, so 25 becomes ".25", written
        // without a leading zero. The other three values come back as 0.
        dialog.cyan()->set_text("25");
        dialog.black()->set_text("0");
        dialog.PushButton2()->push();
    });
    picker->set_list_index(custom);
    EXPECT_EQ(w->text_field("fill_col")->text(), ".25 0 0 0") << "OK";
    EXPECT_TRUE(answers.unexpected.isEmpty());
}

TEST_F(album_company_test, clear_data_makes_one_row_per_album_page_from_the_image_list)
{
    auto* w = open<image_pdf>();
    auto* images = w->list_box("file_list");
    // Column 4 holds the number of pages of a photo and column 5 their page numbers. The first
    // photo covers pages 1 and 2 and the second page 3, so the two rows have to grow into three.
    images->add_row(QStringList{"a.jpg", "200.00", "100.00", "300", "2", "1,2", "", "", "", "/p/a.jpg", ""});
    images->add_row(QStringList{"b.jpg", "100.00", "100.00", "300", "1", "3", "", "", "", "/p/b.jpg", ""});
    auto* info = w->list_box("var_list");
    // This row stands for information from before. Every cell of it has to go, the remark
    // included, because the button rebuilds the table from the photos.
    info->add_row(QStringList{"x", "9", "Gloss", "Matt", "Red", "", "note", "", ""});
    w->check_box("trans")->set_value(true);
    w->push_button("PushButton10")->push();
    EXPECT_EQ(rows_of(info, 0), (QStringList{"a.jpg", "a.jpg", "b.jpg"}));
    EXPECT_EQ(rows_of(info, 1), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(rows_of(info, 2), (QStringList{"Transparent", "", ""})) << "the transparent sheet is page 1 only";
    EXPECT_EQ(rows_of(info, 6), (QStringList{"", "", ""}));
    // With no photos the table is emptied as well. The rows of the previous run must not stay
    // behind.
    images->delete_all_rows();
    w->push_button("PushButton10")->push();
    EXPECT_EQ(info->row_count(), 0);
}

// The PAGE INFO tab's and the output folders' events reach the window's members of their
// own names: through the control, and called directly the same.
TEST_F(album_company_test, the_page_info_and_output_events_reach_the_windows_named_members)
{
    auto* w = open<image_pdf>();
    // Each case names the box being ticked, the box that has to give way, and the member that sees
    // to it.
    struct box_case {
        const char* ticked;
        const char* other;
        void (album_window::*member)();
    };
    for (const box_case& c :
         {box_case{"separate_substrate", "separate_lamination", &album_window::separate_substrate_Action},
          box_case{"separate_lamination", "separate_substrate", &album_window::separate_lamination_Action}}) {
        w->check_box(c.other)->set_value(true);
        w->check_box(c.ticked)->set_value(true);
        EXPECT_FALSE(w->check_box(c.other)->value()) << c.ticked << " ticked";
        // Blocking the signals puts both boxes in the ticked state, which normal use does not
        // reach. The member must then clear the other box and leave its own ticked.
        w->check_box(c.other)->blockSignals(true);
        w->check_box(c.other)->set_value(true);
        w->check_box(c.other)->blockSignals(false);
        (w->*c.member)();
        EXPECT_FALSE(w->check_box(c.other)->value()) << c.ticked;
        EXPECT_TRUE(w->check_box(c.ticked)->value()) << c.ticked;
    }

    const QString paper = q(data.path() / "paper.jpg"), card = q(data.path() / "card.jpg");
    // The member receives a plain path, and no such file has been written. The field shows the
    // name part alone.
    w->bg_name_DropObject(paper);
    EXPECT_EQ(w->text_field("bg_name")->text(), "paper.jpg");
    answers.open_answers.push_back({card});
    EXPECT_FALSE(w->bg_name_MouseDown());
    EXPECT_EQ(w->text_field("bg_name")->text(), "card.jpg");

    auto* output = w->text_field("output_folder_name");
    // The number is the radio button's index. 1 is the desktop, whose path is filled in at once,
    // and 0 is the default folder, which empties the field.
    w->output_Action(1);
    EXPECT_FALSE(output->text().isEmpty()) << "Desktop fills in its path";
    w->output_Action(0);
    EXPECT_EQ(output->text(), "");
    // Custom Folder has to be chosen before the press, since a click on the field otherwise opens
    // no dialog.
    w->radio_button("output", 2)->set_value(true);
    answers.folder_answers.push_back(q(data.path()));
    EXPECT_FALSE(w->output_folder_name_MouseDown());
    EXPECT_EQ(output->text(), q(data.path()));
    answers.folder_answers.push_back(q(data.path()));
    EXPECT_FALSE(w->print_folder_name_MouseDown());
    EXPECT_EQ(w->text_field("print_folder_name")->text(), q(data.path()));
    EXPECT_EQ(answers.texts("folder"),
              (QStringList{"Select Destination Folder for PDF", "Select Print Folder for PDF"}));
}

TEST_F(album_company_test, the_output_folder_is_chosen_by_clicking_its_field)
{
    auto* w = open<image_pdf>();
    auto* field = w->text_field("output_folder_name");
    // A click does nothing unless "Custom Folder" is chosen.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // Sent while the default folder is chosen. The empty list of calls shows that no dialog was
    // opened, not merely that nothing came of one.
    QCoreApplication::sendEvent(field, &press);
    EXPECT_TRUE(answers.calls().empty());
    w->radio_button("output", 2)->set_value(true);
    answers.folder_answers.push_back(q(data.path()));
    QCoreApplication::sendEvent(field, &press);
    EXPECT_EQ(answers.texts("folder"), QStringList{"Select Destination Folder for PDF"});
    EXPECT_EQ(field->text(), q(data.path()));
    EXPECT_EQ(w->job_from_controls().m_output_folder_name, q(data.path()));
    // Cancelled: "Default Folder" again.
    answers.folder_answers.push_back(QString());
    QCoreApplication::sendEvent(field, &press);
    EXPECT_TRUE(w->radio_button("output", 0)->value());
    EXPECT_EQ(field->text(), "");
    // The print folder: chosen, and cancelled switches the copy off.
    answers.folder_answers.push_back(q(data.path()));
    // The job is made before the print folder is chosen. The folder it reports later can therefore
    // only come from asking the window.
    const auto started = w->job_from_controls();
    QCoreApplication::sendEvent(w->text_field("print_folder_name"), &press);
    EXPECT_EQ(w->text_field("print_folder_name")->text(), q(data.path()));
    // A job already started sees the folder chosen since.
    ASSERT_TRUE(started.print_folder_now);
    EXPECT_EQ(started.print_folder_now->get(), q(data.path()));
    answers.folder_answers.push_back(QString());
    QCoreApplication::sendEvent(w->text_field("print_folder_name"), &press);
    EXPECT_EQ(w->text_field("print_folder_name")->text(), "");
    // Cancelling reaches the running job too. It sees an empty folder, the sign that no copy is to
    // be made.
    EXPECT_EQ(started.print_folder_now->get(), "");
    w->radio_button("output", 1)->set_value(true);
    EXPECT_FALSE(field->text().isEmpty()) << "Desktop fills in its path";
    // The job takes the path from the field and not from the radio button, so the two have to
    // agree as soon as the desktop is chosen.
    EXPECT_EQ(w->job_from_controls().m_output_folder_name, field->text());
    // The album goes where the field says, whichever choice put the path there: a template
    // saved with "Desktop" on another desktop brings that path.
    field->set_text(q(data.path()));
    EXPECT_EQ(w->job_from_controls().m_output_folder_name, q(data.path()));
}

// ---- ALBUM DEFAULTS ------------------------------------------------------------------

TEST_F(album_company_test, album_defaults_is_opened_by_no_album_window_and_is_laid_out_with_its_help_text)
{
    // Both album windows are searched for a button that would open this one; neither has it.
    for (album_window* w : std::initializer_list<album_window*>{open<image_pdf>(), open<jpeg_pdf>()})
        EXPECT_EQ(w->find("album_defaults_button"), nullptr);
    auto* d = album_ui::album_defaults_instance();
    ASSERT_NE(d, nullptr);
    keep(d);
    EXPECT_EQ(d->title(), "ALBUM DEFAULTS");
    // The problems are joined into one string and compared with an empty one, so a failure prints
    // each of them.
    EXPECT_EQ(d->build_problems().join('\n'), "");
    EXPECT_EQ(ui::check_layout(*d).join('\n'), "");
    // The positions checked below hold for this frame size. A change of size calls for another
    // look at all of them.
    EXPECT_EQ(d->frame()->size(), QSize(900, 600));
    // "Clear Defaults" matches "Save Defaults"; Import and Export are half its height.
    const QSize save = d->bevel_button("save_button")->size();
    EXPECT_EQ(d->bevel_button("clear_button")->size(), save);
    for (const char* half : {"save_button1", "save_button2"})
        EXPECT_EQ(d->bevel_button(half)->height() * 2, save.height()) << half;
    // The two hint lines under the description are written at one size.
    EXPECT_EQ(d->label("Label13")->font().pointSizeF(), d->label("Label14")->font().pointSizeF());
    // Import and Export head the list column level with the "Units" row; the list of
    // names starts under them with its arrows at its top right, and ends above
    // "Delete Size".
    const QRect units = d->popup("unit")->geometry(), names = d->list_box("set_names")->geometry();
    for (const char* half : {"save_button1", "save_button2"}) {
        const QRect b = d->bevel_button(half)->geometry();
        // The tolerances leave room for controls of different heights and for rounding. What is
        // checked is that the rows line up to the eye, not that they share a pixel.
        EXPECT_LE(std::abs(b.center().y() - units.center().y()), 2) << half;
        EXPECT_LT(b.bottom(), names.top()) << half;
    }
    const QRect arrows = d->up_down("UpDownArrows1")->geometry();
    EXPECT_LE(std::abs(arrows.top() - names.top()), 2);
    EXPECT_LE(std::abs(arrows.left() - names.right()), 8);
    EXPECT_LT(names.bottom(), d->push_button("del_button")->geometry().top());
    save_screenshot(d->frame(), "album_defaults");
    const dialogs::help_entry* help = dialogs::help_for_tool("album_defaults");
    ASSERT_NE(help, nullptr);
    // The captions of all buttons and labels are gathered, so the help text can be checked against
    // what the window really shows. Renaming a control without changing the help makes this part
    // fail.
    QStringList shown;
    for (ui::control* c : d->controls())
        if (auto* b = dynamic_cast<QAbstractButton*>(c->widget()))
            shown << b->text();
        else if (auto* l = dynamic_cast<QLabel*>(c->widget()))
            shown << l->text();
    // The heading of the list is no control of its own, so the walk over the controls does not
    // find it and it is added by hand.
    shown << d->list_box("set_names")->horizontalHeaderItem(0)->text();
    // Takes whatever stands between two double quotes. A quoted word in the help is thereby a
    // promise that a caption of exactly that text exists, blanks and letter case included.
    static const QRegularExpression quoted("\"([^\"]+)\"");
    for (auto it = quoted.globalMatch(help->text); it.hasNext();) {
        const QString text = it.next().captured(1);
        EXPECT_TRUE(shown.contains(text)) << text.toStdString();
    }
}

TEST_F(album_company_test, album_defaults_save_keeps_the_company_defaults_and_templates_it_does_not_show)
{
    // The file holds two sorts of record after the company defaults. "Wedding A4" says
    // "type_format" and is an album template; "A3" says "type:format" and is a format of this
    // window. That line decides which of them the window lists.
    write_bytes(format_file(), "co_name~Smith Prints\r\nsubstrate~Gloss^Matt\r\nDesc~old\r\n" + wedding.toUtf8() +
                                   "\r\nA3:type:format\rA3:pref_unit:mm\rA3:sh_wd:297\rA3:hor_ver:1\r\n");
    auto* d = open<album_ui::album_defaults>();
    EXPECT_EQ(d->format_names(), QStringList{"A3"}) << "the album templates are not formats";
    EXPECT_EQ(d->text_field("desc")->text(), "old");
    EXPECT_EQ(d->text_field("set_name")->text(), "A3");
    EXPECT_EQ(d->text_field("sh_wd")->text(), "297.00") << "a stored size shows with two decimals";
    EXPECT_EQ(d->popup("hor_ver")->list_index(), 1);
    // The stored 297 is shown as 297.00, and showing it is no edit. Save stays off.
    EXPECT_FALSE(d->bevel_button("save_button")->isEnabled());

    // A new format; a name that cannot stand in a record is refused.
    d->text_field("set_name")->set_text("A*4");
    d->push_button("add_button")->push();
    EXPECT_EQ(answers.messages().size(), 1);
    d->text_field("set_name")->set_text("A4");
    // A name that is not stored clears the fields and gives them a new format's values, such as
    // 150 for the resolution. The A3 values shown before do not carry over.
    EXPECT_EQ(d->text_field("sh_wd")->text(), "") << "a new name shows a new format";
    EXPECT_EQ(d->text_field("min_res")->text(), "150");
    // 12.6 inches times 25.4 makes 320.04 in the window's millimetres.
    d->text_field("sh_wd")->set_text("12.6in");
    EXPECT_EQ(d->text_field("sh_wd")->text(), "320.04");
    d->text_field("alb_wd")->set_text("210");
    d->push_button("add_button")->push();
    EXPECT_EQ(d->format_names(), (QStringList{"A3", "A4"}));
    // Replacing asks; No keeps the stored record.
    d->text_field("alb_wd")->set_text("200");
    // The answer is queued before the push, because the question is asked only when the name is
    // already stored. The first Add of A4 needed none.
    answers.yes_no_answers.push_back(false);
    d->push_button("add_button")->push();
    EXPECT_TRUE(core::album_format_settings.last().contains("A4:alb_wd:210"));
    answers.yes_no_answers.push_back(true);
    d->push_button("add_button")->push();
    EXPECT_EQ(answers.texts("yes_no"), QStringList(2, "Replace existing A4 defaults ?"));
    EXPECT_TRUE(core::album_format_settings.last().contains("A4:alb_wd:200"));
    d->text_field("desc")->set_text("new");
    d->bevel_button("save_button")->push();
    EXPECT_FALSE(d->bevel_button("save_button")->isEnabled());

    const QString text = QString::fromUtf8(bytes_of(format_file()));
    EXPECT_TRUE(text.startsWith("co_name~Smith Prints\r\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\r\nsubstrate~Gloss^Matt\r\n"));
    EXPECT_TRUE(text.contains("\r\nDesc~new\r\n"));
    EXPECT_TRUE(text.contains(wedding + "\r\n"));
    // A3 was shown as 297.00 but not changed, so its record goes back with 297, as it was read.
    // Saving copies the stored records and does not build them anew from the fields.
    EXPECT_TRUE(text.contains("A3:type:format\rA3:pref_unit:mm\rA3:sh_wd:297\rA3:hor_ver:1\r\n"));
    EXPECT_TRUE(text.endsWith("A4:cut_marks:1\r\n"));

    // The next album window takes the formats as templates and keeps its company defaults.
    d->close();
    auto* w = open<image_pdf>();
    EXPECT_EQ(w->text_field("co_name")->text(), "Smith Prints");
    // The album window lists templates and formats together in the order of the file, with the new
    // format at the end.
    EXPECT_EQ(core::album_format_names, (QStringList{"Wedding A4", "A3", "A4"}));
}

// "Add/Update Setting" stores an empty (or blank) name like any other: appended as the last
// row without a question, the selected row kept; it is saved and read back.
TEST_F(album_company_test, album_defaults_stores_a_format_under_an_empty_name)
{
    // An empty name and a name of two blanks are stored as two different names. The blanks are not
    // trimmed, and they come back from the file as typed.
    for (const QString& name : {QString(), QStringLiteral("  ")}) {
        SCOPED_TRACE(name.toStdString());
        write_bytes(format_file(), "Desc~d\r\nA3:type:format\rA3:pref_unit:mm\rA3:sh_wd:297\r\n");
        auto* d = open<album_ui::album_defaults>();
        ASSERT_EQ(d->list_box("set_names")->list_index(), 0);
        d->text_field("set_name")->set_text(name);
        d->text_field("sh_wd")->set_text("320");
        d->push_button("add_button")->push();
        EXPECT_TRUE(answers.messages().isEmpty()) << answers.messages().join('|').toStdString();
        EXPECT_TRUE(answers.texts("yes_no").isEmpty());
        EXPECT_EQ(d->format_names(), (QStringList{"A3", name}));
        EXPECT_EQ(d->list_box("set_names")->row_count(), 2);
        EXPECT_EQ(d->list_box("set_names")->cell(1, 0), name);
        // Adding leaves the selected row where it was, so row 0 is still A3 although the fields
        // describe the new format.
        EXPECT_EQ(d->list_box("set_names")->list_index(), 0) << "the new row is not selected";
        EXPECT_TRUE(d->bevel_button("save_button")->isEnabled());
        // With an empty name the record simply begins with the separator, ":type:format". The
        // reader has to accept that as a name of no letters and not as a damaged line.
        EXPECT_TRUE(core::album_format_settings.last().startsWith(name + ":type:format\r" + name + ":pref_unit:"));
        d->bevel_button("save_button")->push();
        d->close();
        flush();
        // A second window is opened after the first has been closed, so the names come from the
        // file. This is where a reader that passes over empty names would show.
        auto* again = open<album_ui::album_defaults>();
        EXPECT_EQ(again->format_names(), (QStringList{"A3", name}));
        again->close();
        flush();
    }
}

// "Clear Defaults" leaves in the file only what it held besides the formats: no company
// record that was not there comes in empty (the album window would read it as set).
TEST_F(album_company_test, album_defaults_clear_adds_nothing_to_the_file)
{
    struct clear_case {
        const char* name;
        // No value means that there is no file at all, which is not the same start as an empty
        // one.
        std::optional<QByteArray> before;
        QByteArray after;
    };
    const clear_case cases[] = {
        {"no file", std::nullopt, ""},
        {"formats only", QByteArray("A3:type:format\rA3:pref_unit:mm\r\nA4:type:format\r\n"), ""},
        {"a description and formats", QByteArray("Desc~d\r\nA3:type:format\r\n"), "Desc~d\r\n"},
    };
    for (const clear_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes what the previous round wrote. When there is no file the call just returns
        // false.
        fs::remove(format_file());
        if (c.before)
            write_bytes(format_file(), *c.before);
        auto* d = open<album_ui::album_defaults>();
        answers.yes_no_answers.push_back(true);
        d->bevel_button("clear_button")->push();
        EXPECT_TRUE(d->format_names().isEmpty());
        // Clearing writes the file even where there was none. This check is needed because
        // bytes_of gives an empty result for a missing file too, and the comparison after it could
        // not tell the two apart.
        ASSERT_TRUE(fs::exists(format_file()));
        EXPECT_EQ(bytes_of(format_file()), c.after);
        d->close();
        flush();
    }
    // The album window then shows its own default page texts, as with no company defaults.
    auto* w = open<image_pdf>();
    EXPECT_EQ(w->text_field("dp_textf")->text(), "Order No. [order]^[m][co_name]|Address line 1|Address line 2^^^^^^^");
}

// Every row of the format list shows its black hairline along the top and the left edge,
// the selected row too.
TEST_F(album_company_test, album_defaults_format_rows_show_their_hairlines_selected_or_not)
{
    write_bytes(format_file(), "Desc~d\r\nA3:type:format\r\nA4:type:format\r\nA5:type:format\r\n");
    auto* d = open<album_ui::album_defaults>();
    ui::list_box* box = d->list_box("set_names");
    // Three rows, of which opening selects the first, give the check both a selected row and rows
    // that are not.
    ASSERT_EQ(box->row_count(), 3);
    vexa_test::expect_hairlines_on_every_row(box, 1);
}

TEST_F(album_company_test, album_defaults_writes_formats_with_colons_and_still_reads_the_starred_form)
{
    // A file in the starred form an earlier version wrote, and one in the colon form.
    struct stored {
        const char* text;
    };
    // Both texts describe the same format, once with stars and once with colons. Every check in
    // the loop has to come out the same for the two.
    for (const stored& f : std::initializer_list<stored>{
             {"Desc~d\r\nA3*type*format\rA3*pref_unit*mm\rA3*sh_wd*297\rA3*hor_ver*1\r\n"},
             {"Desc~d\r\nA3:type:format\rA3:pref_unit:mm\rA3:sh_wd:297\rA3:hor_ver:1\r\n"}}) {
        write_bytes(format_file(), f.text);
        auto* d = open<album_ui::album_defaults>();
        EXPECT_EQ(d->format_names(), QStringList{"A3"}) << f.text;
        EXPECT_EQ(d->text_field("sh_wd")->text(), "297.00") << f.text;
        EXPECT_EQ(d->popup("hor_ver")->list_index(), 1) << f.text;
        // A record built from the fields takes the text as shown, 297.00. The saved file below
        // still has 297, since the description is the one thing changed and the format was not
        // stored again.
        EXPECT_TRUE(d->record_from_fields().startsWith("A3:type:format\rA3:pref_unit:mm\rA3:sh_wd:297.00\r"));
        d->text_field("desc")->set_text("e");
        d->bevel_button("save_button")->push();
        const QString text = QString::fromUtf8(bytes_of(format_file()));
        // Whichever form was read, the file is written with colons. A starred file is therefore
        // converted by the first save, with the values otherwise unchanged.
        EXPECT_TRUE(text.contains("\r\nA3:type:format\rA3:pref_unit:mm\rA3:sh_wd:297\rA3:hor_ver:1\r\n"))
            << text.toStdString();
        EXPECT_FALSE(text.contains('*')) << text.toStdString();
        d->close();
        flush();
    }
    // The album window takes the colon form as a template of that name.
    auto* w = open<image_pdf>();
    EXPECT_EQ(core::album_format_names, QStringList{"A3"});
    // Looked up in small letters, the stored "A3" is found at index 0. Template names are compared
    // without regard to letter case.
    EXPECT_EQ(album_ui::find_template("a3"), 0);
    (void)w;
}

TEST_F(album_company_test, album_defaults_moves_deletes_and_clears_only_its_formats)
{
    // The album template stands between the two formats on purpose. The window shows rows 0 and 1,
    // while the stored list has them at 0 and 2, so every action has to translate the row before
    // it touches the stored list.
    write_bytes(format_file(), "co_name~Smith Prints\r\nDesc~stored\r\nA3:type:format\r\n" + wedding.toUtf8() +
                                   "\r\nA4:type:format\r\n");
    auto* d = open<album_ui::album_defaults>();
    ASSERT_EQ(d->format_names(), (QStringList{"A3", "A4"}));
    d->list_box("set_names")->set_list_index(1);
    d->up_down("UpDownArrows1")->on_up();
    EXPECT_EQ(d->format_names(), (QStringList{"A4", "A3"}));
    // Moving A4 up exchanges the two formats around the template. A4, Wedding A4, A3 is the
    // result; a plain step up in the stored list would have swapped A4 with the template instead.
    EXPECT_EQ(core::album_format_names, (QStringList{"A4", "Wedding A4", "A3"})) << "the template keeps its place";
    EXPECT_EQ(d->list_box("set_names")->list_index(), 0);
    EXPECT_TRUE(d->bevel_button("save_button")->isEnabled());

    answers.yes_no_answers.push_back(false);
    d->push_button("del_button")->push();
    EXPECT_EQ(d->format_names(), (QStringList{"A4", "A3"}));
    answers.yes_no_answers.push_back(true);
    d->push_button("del_button")->push();
    EXPECT_EQ(d->format_names(), QStringList{"A3"});
    EXPECT_EQ(answers.texts("yes_no"), QStringList(2, "Delete default A4 ?"));
    EXPECT_EQ(d->list_box("set_names")->list_index(), -1) << "no other format is chosen";
    // The deleted format's name and values stay in the fields, so Add can still put it back.
    EXPECT_EQ(d->text_field("set_name")->text(), "A4");

    // A description edited but not saved stays on screen; the file keeps its own.
    d->text_field("desc")->set_text("edited");
    answers.yes_no_answers.push_back(true);
    // Clearing writes the file at once, without Save. It must take the description from the stored
    // defaults and not from the field, or an edit the user has not saved would slip in with it.
    d->bevel_button("clear_button")->push();
    EXPECT_TRUE(d->format_names().isEmpty());
    EXPECT_EQ(d->text_field("desc")->text(), "edited");
    const QString text = QString::fromUtf8(bytes_of(format_file()));
    EXPECT_TRUE(text.contains("\r\nDesc~stored\r\n")) << text.toStdString();
    EXPECT_TRUE(text.startsWith("co_name~Smith Prints\r\n")) << text.toStdString();
    EXPECT_TRUE(text.endsWith(wedding + "\r\n")) << "clearing the formats keeps the templates";
    EXPECT_FALSE(text.contains("type*format"));
    EXPECT_FALSE(text.contains("type:format"));
}

TEST_F(album_company_test, album_defaults_export_and_import_round_trip_and_closing_asks_about_changes)
{
    // The starting unit differs from the one chosen below, so that its return at closing can be
    // seen.
    core::pref_unit = "in";
    auto* d = open<album_ui::album_defaults>();
    EXPECT_EQ(d->unit_text(), "in");
    d->text_field("desc")->set_text("a~b^^");
    d->text_field("set_name")->set_text("Book");
    // The unit is chosen before the width is typed. The 320 is then in millimetres and is stored
    // together with that unit.
    d->popup("unit")->set_list_index(0);
    EXPECT_EQ(d->label("unit_label", 3)->text(), "mm");
    EXPECT_EQ(core::pref_unit, "mm") << "the chosen unit holds for every window while this one is open";
    d->text_field("sh_wd")->set_text("320");
    d->push_button("add_button")->push();
    const fs::path exported = data.path() / "album_defaults.txt";
    answers.save_answers.push_back(q(exported));
    d->bevel_button("save_button2")->push();
    ASSERT_EQ(answers.calls().back().request.default_name, "album_defaults.txt");
    // This window's export begins with Desc and has no company name or lists. The tilde in the
    // description is escaped as in the defaults file.
    EXPECT_TRUE(QString::fromUtf8(bytes_of(exported)).startsWith("Desc~a~tb^^\r\nBook:type:format\rBook:pref_unit:mm"));

    // Closing with changes not saved asks; No keeps the window.
    answers.yes_no_answers.push_back(false);
    // The frame is closed as the user would close it, which asks the question. The first answer
    // refuses, so the window must still be open for the second.
    d->frame()->close();
    EXPECT_FALSE(d->is_closed());
    answers.yes_no_answers.push_back(true);
    d->frame()->close();
    EXPECT_TRUE(d->is_closed());
    EXPECT_EQ(answers.texts("yes_no"), QStringList(2, "Quit without saving changes ?"));
    EXPECT_EQ(core::pref_unit, "in") << "closing puts the unit found at opening back";
    flush();

    // The formats live in shared lists that outlast the window. They are emptied so that "Book"
    // can only come back through the import.
    core::album_format_names.clear();
    core::album_format_settings.clear();
    auto* fresh = open<album_ui::album_defaults>();
    answers.open_answers.push_back({q(exported)});
    fresh->bevel_button("save_button1")->push();
    EXPECT_EQ(fresh->format_names(), QStringList{"Book"});
    EXPECT_EQ(fresh->text_field("desc")->text(), "a~b^^");
    EXPECT_EQ(fresh->text_field("sh_wd")->text(), "320.00");
    // The window was opened with inches preferred again. The imported format brings its own unit,
    // so 320.00 is shown in millimetres and not converted.
    EXPECT_EQ(fresh->unit_text(), "mm") << "a format is shown in the unit stored with it";
    EXPECT_TRUE(fresh->bevel_button("save_button")->isEnabled());
    EXPECT_FALSE(fs::exists(format_file())) << "an import writes nothing";
}

TEST_F(album_company_test, album_defaults_shows_a_stored_format_as_its_fields_do_and_takes_unit_suffixes)
{
    // The record holds values the fields themselves would not write. The sheet width loses its
    // sign while the margin keeps it, "12.5mm" is read by its number, "1.9" selects row 1, 149.6
    // is rounded to 150, and "yes" does not tick the box.
    write_bytes(format_file(), "Desc~[album]^^\r\nBook*type*format\rBook*pref_unit*in\rBook*sh_wd*-210\r"
                               "Book*sh_ht*12.5mm\rBook*hor_ver*1.9\rBook*font_size*12:5\rBook*left_margin*-3\r"
                               "Book*top_margin*\rBook*min_res*149.6\rBook*cut_marks*yes\r\n");
    auto* d = open<album_ui::album_defaults>();
    d->show();
    // Chosen again by name now that the window is on screen and can hold the focus.
    d->text_field("set_name")->set_text("");
    d->text_field("set_name")->set_text("Book");
    struct shown {
        const char* field;
        QString text;
    };
    for (const shown& f : std::initializer_list<shown>{{"sh_wd", "210.00"},
                                                       {"sh_ht", "12.50"},
                                                       // a value ends at a further ":"
                                                       {"font_size", "12"},
                                                       {"left_margin", "-3.00"},
                                                       {"top_margin", ""},
                                                       {"min_res", "150"}})
        EXPECT_EQ(d->text_field(f.field)->text(), f.text) << f.field;
    EXPECT_EQ(d->popup("hor_ver")->list_index(), 1);
    EXPECT_EQ(d->unit_text(), "in");
    EXPECT_FALSE(d->check_box("cut_marks")->value());
    // Loading a format ends in the sheet width with its whole text selected, so the first key
    // typed replaces the value.
    EXPECT_EQ(d->frame()->focusWidget(), d->text_field("sh_wd")) << "the sheet width is ready to be typed over";
    EXPECT_EQ(d->text_field("sh_wd")->selectedText(), "210.00");

    // The margins, the point size and the resolution take "in", "mm" and "cm", not "pt".
    struct typed {
        const char* field;
        const char* unit;
        const char* text;
        const char* becomes;
    };
    for (const typed& t : std::initializer_list<typed>{{"left_margin", "in", "12mm", "0.47"},
                                                       {"top_margin", "mm", "1in", "25.40"},
                                                       {"min_res", "mm", "2.5cm", "25.00"},
                                                       {"font_size", "mm", "12pt", "12pt"},
                                                       {"font_size", "mm", "mm", ""},
                                                       {"min_res", "mm", "min", "0.00"}}) {
        // The unit's place in this list is its row in the menu, so the list has to follow the
        // menu's order.
        d->popup("unit")->set_list_index(static_cast<int>(QStringList({"mm", "in", "cm", "pt"}).indexOf(t.unit)));
        d->text_field(t.field)->set_text(t.text);
        EXPECT_EQ(d->text_field(t.field)->text(), t.becomes) << t.field << " " << t.text;
    }
}

// A stored unit is matched in any letter case, as the keys and names are.
TEST_F(album_company_test, album_defaults_takes_a_stored_unit_in_any_letter_case)
{
    // 8.5 is already in inches and is shown as 8.50 without conversion. Were "IN" not recognised,
    // the menu would have no row chosen, and the last check would fail.
    write_bytes(format_file(), "Desc~[album]^^\r\nBook:type:format\rBook:pref_unit:IN\rBook:sh_wd:8.5\r\n");
    core::pref_unit = "mm";
    auto* d = open<album_ui::album_defaults>();
    d->text_field("set_name")->set_text("");
    d->text_field("set_name")->set_text("Book");
    EXPECT_EQ(d->text_field("sh_wd")->text(), "8.50");
    EXPECT_EQ(d->unit_text(), "in");
}

// A unit line with an empty value or a unit the menu lacks leaves the menu without a row;
// a line with no value field applies the empty value.
TEST_F(album_company_test, album_defaults_reads_a_missing_unit_and_value_as_empty)
{
    // The three formats differ in their unit: one the menu knows, an empty one and one the menu
    // does not offer. The cut_marks line of "Book" ends after its key, with no value behind it.
    write_bytes(format_file(), "Desc~[album]^^\r\nBook:type:format\rBook:pref_unit:in\r"
                               "Book:font_size:12\rBook:cut_marks\r"
                               "Loose:type:format\rLoose:pref_unit:\r"
                               "Odd:type:format\rOdd:pref_unit:yd\r\n");
    core::pref_unit = "mm";
    auto* d = open<album_ui::album_defaults>();
    // The box is ticked before each change of row, so that finding it unticked shows that the
    // empty value was applied and not that it was off already.
    d->check_box("cut_marks")->set_value(true);
    d->list_box("set_names")->set_list_index(1);
    d->check_box("cut_marks")->set_value(true);
    d->list_box("set_names")->set_list_index(0);
    EXPECT_EQ(d->text_field("set_name")->text(), "Book");
    EXPECT_EQ(d->popup("unit")->list_index(), 1);
    EXPECT_EQ(d->text_field("font_size")->text(), "12");
    EXPECT_FALSE(d->check_box("cut_marks")->value()) << "the empty value unticks the box";
    for (int row : {1, 2}) {
        // The menu is put on a real row first, because -1 proves something only when the choice of
        // the format has taken the row away.
        d->popup("unit")->set_list_index(0);
        d->list_box("set_names")->set_list_index(row);
        EXPECT_EQ(d->popup("unit")->list_index(), -1) << row;
    }
}

// A stored name typed into the name field loads its format only while its row is the
// selected one; choosing the row loads it.
TEST_F(album_company_test, album_defaults_loads_a_typed_name_only_while_its_row_is_selected)
{
    // Two formats that differ in both fields, so a value from the wrong one is seen in either
    // field.
    write_bytes(format_file(), "Desc~d\r\nA3:type:format\rA3:sh_wd:297\rA3:min_res:300\r\n"
                               "A4:type:format\rA4:sh_wd:210\rA4:min_res:200\r\n");
    auto* d = open<album_ui::album_defaults>();
    ASSERT_EQ(d->list_box("set_names")->list_index(), 0);
    ASSERT_EQ(d->text_field("sh_wd")->text(), "297.00");
    // The typed name and the selected row now disagree. Nothing of A4 is loaded, and the fields do
    // not change to a new format either, since the name is a stored one.
    d->text_field("set_name")->set_text("A4");
    EXPECT_EQ(d->text_field("sh_wd")->text(), "297.00") << "row A3 is selected: no line of A4 applies";
    EXPECT_EQ(d->text_field("min_res")->text(), "300");
    d->text_field("set_name")->set_text("");
    // Choosing the row sets the name field as well. From there on the name and the row agree, and
    // the format's lines apply.
    d->list_box("set_names")->set_list_index(1);
    EXPECT_EQ(d->text_field("set_name")->text(), "A4");
    EXPECT_EQ(d->text_field("sh_wd")->text(), "210.00");
    EXPECT_EQ(d->text_field("min_res")->text(), "200");
}

// With no format stored the window opens on a new format, ready for its sheet width.
TEST_F(album_company_test, album_defaults_without_formats_opens_on_a_new_format_in_the_sheet_width)
{
    auto* d = open<album_ui::album_defaults>();
    d->show();
    flush();
    EXPECT_EQ(d->text_field("set_name")->text(), "");
    EXPECT_EQ(d->text_field("min_res")->text(), "150");
    // A new format starts with its cut marks on and a resolution of 150.
    EXPECT_TRUE(d->check_box("cut_marks")->value());
    EXPECT_EQ(d->frame()->focusWidget(), d->text_field("sh_wd"));
}

TEST_F(album_company_test, album_defaults_help_dialogs_lengths_and_closing)
{
    write_bytes(format_file(), "Desc~d\r\nA3:type:format\rA3:pref_unit:mm\rA3:sh_wd:297\r\n");
    auto* d = open<album_ui::album_defaults>();
    // HELP shows the window's own help on album formats, not the paper sizes' help.
    QString title;
    // The timer is set before the push, because the push returns only after the help has closed.
    // Its function runs inside the help's own event loop and closes it; otherwise the test would
    // wait there.
    QTimer::singleShot(0, [&] {
        // Both names are tried, so that the wrong help page would be closed as well and would show
        // up by its title, not by a test that hangs.
        for (const char* name : {"help_defaults", "help_album_defaults"})
            if (auto* help = dialogs::open_help_window(name)) {
                title = help->frame()->windowTitle();
                help->close();
            }
    });
    d->push_button("help_button")->push();
    EXPECT_EQ(title, "ALBUM DEFAULTS - Help");
    EXPECT_EQ(dialogs::open_help_window("help_album_defaults"), nullptr);
    EXPECT_EQ(dialogs::open_help_window("help_defaults"), nullptr);

    // The length fields keep "max" and "min" as typed and take the unit words.
    struct typed {
        const char* text;
        const char* becomes;
    };
    // These four fields take "min" and "max" in any letter case as words of their own. "min" ends
    // in the letters of a unit and still must not be taken for a length.
    for (const char* field : {"sh_wd", "alb_ht", "bind_margin", "extend_image"})
        for (const typed& t : std::initializer_list<typed>{{"min", "min"}, {"MAX", "MAX"}, {"1in", "25.40"}}) {
            d->text_field(field)->set_text(t.text);
            EXPECT_EQ(d->text_field(field)->text(), t.becomes) << field << " " << t.text;
        }

    // Export offers the template type under "album_defaults.txt"; import the text type.
    const fs::path exported = data.path() / "album_defaults.txt";
    answers.save_answers.push_back(q(exported));
    d->bevel_button("save_button2")->push();
    // The request is copied, since the import below adds another call and back() then means that
    // one.
    const ui::file_request saved = answers.calls().back().request;
    EXPECT_EQ(saved.default_name, "album_defaults.txt");
    ASSERT_EQ(saved.types.size(), 1u);
    EXPECT_EQ(saved.types[0].extensions, QStringList{"stp"});
    answers.open_answers.push_back({});
    d->bevel_button("save_button1")->push();
    const ui::file_request opened = answers.calls().back().request;
    ASSERT_EQ(opened.types.size(), 1u);
    EXPECT_TRUE(opened.types[0].extensions.contains("txt"));
    EXPECT_TRUE(opened.types[0].extensions.contains("asc"));

    // Closing brings up the JPEG-only album window with the saved formats as templates.
    ASSERT_EQ(ui::existing_instance<jpeg_pdf>(), nullptr);
    // The lengths typed above have enabled Save, and closing would ask about unsaved changes.
    // Switching it off lets the window close without a question.
    d->bevel_button("save_button")->setEnabled(false);
    d->close();
    flush();
    auto* j = ui::existing_instance<jpeg_pdf>();
    ASSERT_NE(j, nullptr);
    // "Album Format" is the picker's heading row. A3 comes after it, taken over from the saved
    // file and without the lengths typed but not stored.
    EXPECT_EQ(picker_rows(j->popup("set_names")), (QStringList{"Album Format", "A3"}));
}

TEST_F(album_company_test, album_defaults_description_caption_opens_the_description_dialog)
{
    auto* d = open<album_ui::album_defaults>();
    d->text_field("desc")->set_text("[album]^^");
    d->bevel_button("save_button")->setEnabled(false);
    // CANCEL keeps the description; OK puts the edited one in and marks a change.
    answers.modal_actions.push_back([](ui::window& dialog) {
        auto& desc = dynamic_cast<album_ui::get_album_desc&>(dialog);
        EXPECT_EQ(desc.area(0)->text(), "[album]");
        desc.area(1)->set_text("lost");
        desc.PushButton2_Action();
    });
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(d->label("Label15"), &press);
    EXPECT_EQ(d->text_field("desc")->text(), "[album]^^");
    EXPECT_FALSE(d->bevel_button("save_button")->isEnabled());
    answers.modal_actions.push_back([](ui::window& dialog) {
        auto& desc = dynamic_cast<album_ui::get_album_desc&>(dialog);
        // The areas are the parts between the carets, so area 2 is the third. The result has eight
        // carets for nine areas: "[album]", an empty one, "[page]" and six more empty ones.
        desc.area(2)->set_text("[page]");
        desc.PushButton1_Action();
    });
    QCoreApplication::sendEvent(d->label("Label15"), &press);
    EXPECT_EQ(d->text_field("desc")->text(), "[album]^^[page]^^^^^^");
    EXPECT_TRUE(d->bevel_button("save_button")->isEnabled());
    EXPECT_TRUE(answers.unexpected.isEmpty());

    // The keyboard goes through the page in the order the controls are made.
    QStringList order;
    QWidget* next = d->text_field("bind_margin");
    // Walks the focus chain from the first field. Widgets that take no focus, and unnamed ones
    // such as the inner parts of a control, are passed over, so the twenty names collected are the
    // stops a user meets.
    for (int i = 0; i < 20; ++i, next = next->nextInFocusChain()) {
        while (next->focusPolicy() == Qt::NoFocus || next->objectName().isEmpty())
            next = next->nextInFocusChain();
        order << next->objectName();
    }
    EXPECT_EQ(order, (QStringList{"bind_margin", "alb_ht", "alb_wd", "sh_ht", "sh_wd", "set_name", "set_names",
                                  "add_button", "unit", "del_button", "in_binding", "extend_image", "left_margin",
                                  "min_res", "desc", "hor_ver", "font_size", "cut_marks", "top_margin",
                                  "centre_image"}));
}

// ---- default pages ---------------------------------------------------------------------

TEST(album_default_pages, previews_fit_216_wide_or_144_high)
{
    struct row {
        double w, h, canvas_height, out_w, out_h;
    };
    // The picture is first scaled to the canvas's present height. If that makes it wider than 216,
    // it becomes 216 wide; otherwise it becomes 144 high. 400 x 200 at 144 would be 288 wide, so
    // it is 216 x 108. 300 x 180 at a canvas of 108 is 180 wide and passes, so it becomes 240 x
    // 144, wider than 216 after all.
    const std::vector<row> rows = {
        {300, 200, 144, 216, 144}, {400, 300, 144, 192, 144}, {200, 300, 144, 96, 144},
        {400, 200, 144, 216, 108}, {300, 180, 108, 240, 144},
    };
    for (const row& r : rows)
        EXPECT_EQ(album_ui::default_preview_size({r.w, r.h}, r.canvas_height), QSizeF(r.out_w, r.out_h))
            << r.w << " x " << r.h;
}

TEST_F(album_company_test, default_pages_are_copied_replaced_removed_and_deleted)
{
    // The test creates the folder of pictures but not the one for the stored pages. The program
    // has to make that when the first page is copied into it.
    const fs::path pictures = data.path() / "pictures", store = data.path() / "default_jpegs";
    fs::create_directories(pictures);
    for (const char* name : {"front.jpg", "back.jpg"}) {
        std::string error;
        ASSERT_TRUE(engine::write_jpeg(photo_test::solid(300, 200, {200, 10, 10}), pictures / name, 90, &error, 72))
            << error;
    }
    core::default_jpegs_folder = q(store);
    auto* w = open<image_pdf>();
    answers.open_answers.push_back({q(pictures / "front.jpg")});
    w->push_button("default_front")->push();
    EXPECT_EQ(ui::dialog_filter(answers.calls().back().request.types), "image/jpeg (*.jfif *.jpe *.jpeg *.jpg)")
        << "the program's JPEG file type";
    // The page in use is the copy in the program's folder. The user can then move or delete the
    // original without losing the default page.
    EXPECT_EQ(core::default_front_image, q(store / "front.jpg"));
    EXPECT_EQ(bytes_of(store / "front.jpg"), bytes_of(pictures / "front.jpg"));
    EXPECT_EQ(w->canvas("default_canvas_front")->size(), QSize(216, 144));
    EXPECT_TRUE(w->push_button("save_button")->isEnabled());

    // The back page under the front page's name does not overwrite the front page.
    fs::create_directories(pictures / "b");
    // A file of the same name in another folder brings about the clash. The stored name gets "_2"
    // before the extension, and the front page goes on pointing at its own file.
    fs::copy_file(pictures / "back.jpg", pictures / "b" / "front.jpg");
    answers.open_answers.push_back({q(pictures / "b" / "front.jpg")});
    w->push_button("default_back")->push();
    EXPECT_EQ(core::default_back_image, q(store / "front_2.jpg"));
    EXPECT_EQ(core::default_front_image, q(store / "front.jpg"));

    // A stored name picked again asks before replacing; No changes nothing.
    answers.open_answers.push_back({q(pictures / "back.jpg")});
    w->push_button("default_back")->push();
    EXPECT_EQ(core::default_back_image, q(store / "back.jpg"));
    answers.open_answers.push_back({q(pictures / "b" / "front.jpg")});
    answers.yes_no_answers.push_back(false);
    w->push_button("default_front")->push();
    EXPECT_EQ(answers.texts("yes_no"), QStringList{"Replace existing default file ?"});
    EXPECT_EQ(core::default_front_image, q(store / "front.jpg"));
    EXPECT_EQ(bytes_of(store / "front.jpg"), bytes_of(pictures / "front.jpg"));

    w->tab_panel("TabPanel1")->set_value(4);
    save_screenshot(w->frame(), "image_pdf_default_pages");

    // A cancelled choice asks to remove the page; the stored file stays.
    answers.open_answers.push_back({});
    // Two answers are needed here: the file dialog is cancelled, and the question about removing
    // the page is then answered with yes.
    answers.yes_no_answers.push_back(true);
    w->push_button("default_front")->push();
    EXPECT_EQ(core::default_front_image, "");
    EXPECT_TRUE(fs::exists(store / "front.jpg"));

    // Saved and read back: the back page is found again.
    w->push_button("save_button")->push();
    EXPECT_TRUE(QString::fromUtf8(bytes_of(format_file())).contains("default_file_back~" + q(store / "back.jpg")));
    // The reference is cleared in memory, so the window opened next can only find the page through
    // its record in the file.
    core::default_back_image.clear();
    w->close();
    open<jpeg_pdf>();
    EXPECT_EQ(core::default_back_image, q(store / "back.jpg"));

    // "Delete Defaults" empties the folder and saves at once.
    auto* again = open<image_pdf>();
    answers.yes_no_answers.push_back(true);
    again->push_button("PushButton18")->push();
    // The folder itself stays and is merely emptied. The record is written without a name in the
    // same step, so the file does not go on pointing at a deleted picture.
    EXPECT_TRUE(fs::is_empty(store));
    EXPECT_EQ(core::default_back_image, "");
    EXPECT_TRUE(QString::fromUtf8(bytes_of(format_file())).contains("\r\ndefault_file_back~\r\n"));
    EXPECT_FALSE(again->push_button("save_button")->isEnabled());
    // The fixture's resets do not name this folder, so the test clears it.
    core::default_jpegs_folder.clear();
}

// Each chosen page sizes its preview against the preview's height now: 216 wide, or 144
// high, also where a preview made low by a flat page then grows past the tab's edge.
TEST_F(album_company_test, a_default_page_preview_fits_its_own_picture_after_another)
{
    const fs::path pictures = data.path() / "pictures", store = data.path() / "default_jpegs";
    fs::create_directories(pictures);
    struct pick {
        const char* name;
        int w, h;
        QSize preview;
    };
    core::default_jpegs_folder = q(store);
    auto* w = open<image_pdf>();
    // Each result depends on the one before it, so the order matters. "wide" leaves the canvas 72
    // high; "less_wide" would be about 156 wide at that height, so it becomes 144 high and 311
    // wide. "very_flat" leaves it 10 high, where a picture of 2000 x 100 is 200 wide and passes,
    // which gives 2880 x 144. The names all differ, so no question about replacing comes up.
    for (const pick& p : {pick{"wide.jpg", 300, 100, {216, 72}}, pick{"less_wide.jpg", 216, 100, {311, 144}},
                          pick{"tall.jpg", 100, 200, {72, 144}}, pick{"square.jpg", 100, 100, {144, 144}},
                          pick{"flat.jpg", 400, 200, {216, 108}}, pick{"after_flat.jpg", 300, 180, {240, 144}},
                          pick{"very_flat.jpg", 432, 20, {216, 10}}, pick{"after_very_flat.jpg", 2000, 100, {2880, 144}}}) {
        std::string error;
        ASSERT_TRUE(engine::write_jpeg(photo_test::solid(p.w, p.h, {200, 10, 10}), pictures / p.name, 90, &error, 72))
            << error;
        answers.open_answers.push_back({q(pictures / p.name)});
        w->push_button("default_front")->push();
        EXPECT_EQ(w->canvas("default_canvas_front")->size(), p.preview) << p.name;
    }
    core::default_jpegs_folder.clear();
}

// The company logo (laid out hidden): chosen as a JPEG, drawn 100 pixels wide at its own
// proportions; a cancelled choice leaves no logo. Either enables Save.
TEST_F(album_company_test, the_company_logo_is_chosen_and_drawn_100_wide)
{
    const fs::path logo = data.path() / "logo.jpg";
    std::string error;
    // The picture is twice as wide as it is high, so a width of 100 must give a height of 50.
    ASSERT_TRUE(engine::write_jpeg(photo_test::solid(400, 200, {200, 10, 10}), logo, 90, &error, 72)) << error;
    auto* w = open<image_pdf>();
    answers.open_answers.push_back({q(logo)});
    w->push_button("logo_image")->push();
    EXPECT_EQ(core::album_logo_file, q(logo));
    EXPECT_TRUE(w->push_button("save_button")->isEnabled());
    // Grabbing the canvas makes it paint, and the size is checked after that. The order matters if
    // the canvas takes its size from the logo while painting.
    const QImage drawn = w->canvas("logo_canvas")->grab().toImage();
    EXPECT_EQ(w->canvas("logo_canvas")->size(), QSize(100, 50));
    // JPEG does not keep colours exactly, so the middle of the picture is tested against limits
    // that a red of 200 and a green of 10 pass with room to spare.
    EXPECT_GT(qRed(drawn.pixel(50, 25)), 150);
    EXPECT_LT(qGreen(drawn.pixel(50, 25)), 60);

    w->push_button("save_button")->setEnabled(false);
    answers.open_answers.push_back({});
    w->push_button("logo_image")->push();
    EXPECT_EQ(core::album_logo_file, "");
    EXPECT_TRUE(w->push_button("save_button")->isEnabled());
}

// The DEFAULTS tab's events reach the window's members of their own names: changed through
// the field each does its work, and called directly the same.
TEST_F(album_company_test, the_defaults_tab_events_reach_the_windows_named_members)
{
    auto* w = open<image_pdf>();
    auto* save = w->push_button("save_button");
    // Three texts whose change does nothing but enable Save. For each the event is raised once
    // through the field and once by calling the member.
    const std::pair<const char*, void (album_window::*)()> texts[] = {
        {"co_name", &album_window::co_name_TextChange},
        {"dp_textf", &album_window::dp_textf_TextChange},
        {"dp_textb", &album_window::dp_textb_TextChange},
    };
    for (const auto& [name, member] : texts) {
        save->setEnabled(false);
        w->text_field(name)->set_text("Smith");
        EXPECT_TRUE(save->isEnabled()) << name << " typed";
        save->setEnabled(false);
        (w->*member)();
        EXPECT_TRUE(save->isEnabled()) << name;
    }
    // The code sizes: each row the field, its member, a text and what is left of it.
    struct size_case {
        const char* name;
        void (album_window::*member)(ui::text_field*);
        const char* typed;
        const char* shown;
    };
    // The first two sizes are converted to millimetres. "7" has no unit and keeps its form, but it
    // still has to enable Save.
    for (const size_case& c : {size_case{"bc_w", &album_window::bc_w_TextChange, "1in", "25.40"},
                               size_case{"bc_h", &album_window::bc_h_TextChange, "2cm", "20.00"},
                               size_case{"bc_s", &album_window::bc_s_TextChange, "7", "7"}}) {
        auto* field = w->text_field(c.name);
        save->setEnabled(false);
        field->set_text(c.typed);
        EXPECT_EQ(field->text(), c.shown) << c.name << " typed";
        EXPECT_TRUE(save->isEnabled()) << c.name << " typed";
        save->setEnabled(false);
        field->blockSignals(true);
        field->setText(c.typed);
        field->blockSignals(false);
        (w->*c.member)(field);
        EXPECT_EQ(field->text(), c.shown) << c.name;
        EXPECT_TRUE(save->isEnabled()) << c.name;
    }

    // The logo chosen, and drawn 100 pixels wide by the canvas's member.
    const fs::path logo = data.path() / "logo.jpg";
    std::string error;
    ASSERT_TRUE(engine::write_jpeg(photo_test::solid(400, 200, {200, 10, 10}), logo, 90, &error, 72)) << error;
    answers.open_answers.push_back({q(logo)});
    save->setEnabled(false);
    w->logo_image_Action();
    EXPECT_EQ(core::album_logo_file, q(logo));
    EXPECT_TRUE(save->isEnabled());
    // The image is as wide as the logo and twice as high. The lower half has to stay white, which
    // shows that the drawing keeps its proportions and does not fill the area.
    QImage drawn(100, 100, QImage::Format_RGB32);
    drawn.fill(Qt::white);
    {
        // The painter has a block of its own, so that it has finished with the image before the
        // pixels are read.
        QPainter p(&drawn);
        w->logo_canvas_Paint(p);
    }
    EXPECT_EQ(w->canvas("logo_canvas")->size(), QSize(100, 50));
    EXPECT_GT(qRed(drawn.pixel(50, 25)), 150);
    EXPECT_EQ(drawn.pixel(50, 75), QColor(Qt::white).rgb());

    // The default pages: a cancelled choice removes the page after the question; the
    // previews frame their canvas.
    using page_handler = void (album_window::*)();
    using paint_handler = void (album_window::*)(QPainter&);
    // The front and back pages run through the same steps. The third entry points at the global
    // that holds the page, so that the loop can set it beforehand and look at it afterwards.
    for (const auto& [member, paint, reference] :
         {std::tuple<page_handler, paint_handler, QString*>{&album_window::default_front_Action,
                                                           &album_window::default_canvas_front_Paint,
                                                           &core::default_front_image},
          {&album_window::default_back_Action, &album_window::default_canvas_back_Paint, &core::default_back_image}}) {
        *reference = q(logo);
        answers.open_answers.push_back({});
        // The dialog is cancelled and the question answered with yes, so the page is removed. Each
        // side asks with its own wording, and that is compared after the loop.
        answers.yes_no_answers.push_back(true);
        (w->*member)();
        EXPECT_EQ(*reference, "");
        QImage preview(216, 144, QImage::Format_RGB32);
        preview.fill(Qt::white);
        {
            QPainter p(&preview);
            (w->*paint)(p);
        }
        // The corner is black from the frame and the middle is still white. With the page removed
        // the preview draws its border and no picture.
        EXPECT_EQ(preview.pixel(0, 0), QColor(Qt::black).rgb());
        EXPECT_EQ(preview.pixel(100, 70), QColor(Qt::white).rgb());
    }
    EXPECT_EQ(answers.texts("yes_no"), (QStringList{"Remove Front Default File ?", "Remove Back Default File ?"}));
    core::album_logo_file.clear();
}

// A picked file that does not open as a picture is told, and the default page stays.
TEST_F(album_company_test, a_default_page_that_is_no_picture_is_told_and_changes_nothing)
{
    const fs::path store = data.path() / "default_jpegs";
    // The name says JPEG but the contents do not, so a check of the extension alone would let the
    // file through.
    write_bytes(data.path() / "broken.jpg", "not a picture");
    core::default_jpegs_folder = q(store);
    core::default_front_image = "";
    auto* w = open<image_pdf>();
    answers.open_answers.push_back({q(data.path() / "broken.jpg")});
    w->push_button("default_front")->push();
    EXPECT_EQ(answers.calls().back().text, "broken.jpg cannot be opened as a picture; the default page stays as it was.");
    EXPECT_EQ(core::default_front_image, "");
    // The picture has to be opened before it is copied. Nothing arrives in the folder, and Save
    // stays off because nothing changed.
    EXPECT_FALSE(fs::exists(store / "broken.jpg"));
    EXPECT_FALSE(w->push_button("save_button")->isEnabled());
    core::default_jpegs_folder.clear();
}

// A stored page replaced by another picture of its name shows the new picture.
TEST_F(album_company_test, a_replaced_default_page_shows_its_new_picture)
{
    const fs::path store = data.path() / "default_jpegs";
    // Two pictures of one name and of clearly different shape. The size of the preview alone tells
    // which of them is being shown.
    for (const auto& [folder, w_px, h_px] : {std::tuple{"one", 300, 100}, std::tuple{"two", 100, 200}}) {
        fs::create_directories(data.path() / folder);
        std::string error;
        ASSERT_TRUE(engine::write_jpeg(photo_test::solid(w_px, h_px, {200, 10, 10}), data.path() / folder / "page.jpg",
                                       90, &error, 72))
            << error;
    }
    core::default_jpegs_folder = q(store);
    auto* w = open<image_pdf>();
    answers.open_answers.push_back({q(data.path() / "one" / "page.jpg")});
    w->push_button("default_front")->push();
    EXPECT_EQ(w->canvas("default_canvas_front")->size(), QSize(216, 72));
    answers.open_answers.push_back({q(data.path() / "two" / "page.jpg")});
    // The name is already stored, so the second choice asks before it replaces the file. With yes
    // the copy is overwritten under the same path.
    answers.yes_no_answers.push_back(true);
    w->push_button("default_front")->push();
    EXPECT_EQ(bytes_of(store / "page.jpg"), bytes_of(data.path() / "two" / "page.jpg"));
    // The path of the page has not changed, only the contents behind it. A preview kept from the
    // first picture would still be 216 x 72, so 72 x 144 shows that the file was read again.
    EXPECT_EQ(w->canvas("default_canvas_front")->size(), QSize(72, 144));
    core::default_jpegs_folder.clear();
}

} // namespace
