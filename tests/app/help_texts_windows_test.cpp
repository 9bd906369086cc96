// Each help text describes its own window: every control it names in quotes is a
// control of the window whose HELP shows it.
#include <QAbstractButton>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QRegularExpression>
#include <QTabBar>
#include <QTableWidget>
#include <functional>
#include <gtest/gtest.h>

#include "app_window_test.h"
#include "datagen/data_generator_window.h"
#include "common/screenshots.h"
#include "dialogs/help_texts.h"
#include "dialogs/help_window.h"
#include "imposition/nup/ups_window.h"
#include "pagetools/blank/blank_window.h"
#include "pagetools/opacity/opacity_window.h"
#include "pagetools/rotate/rotate_window.h"
#include "pagetools/scale/scale_window.h"
#include "pagetools/split/split_window.h"
#include "pdftools/page_info_window.h"
#include "album_window/album_defaults_window.h"
#include "dialogs/defaults_window.h"
#include "imposition/centre_pin/centre_pin_window.h"
#include "imposition/labels/labels_window.h"
#include "imposition/manual/manual_window.h"
#include "imposition/signature/signature_window.h"
#include "imposition/single_copy/single_copy_window.h"
#include "pagetools/add_text/add_text_window.h"
#include "pagetools/blank_pdf/blank_pdf_window.h"
#include "pagetools/combine/combine_window.h"
#include "pagetools/join/join_window.h"
#include "pagetools/opa_marks/opa_marks_window.h"
#include "pagetools/page/page_window.h"
#include "pagetools/resize/resize_window.h"
#include "pagetools/tile/tile_window.h"
#include "pagetools/duplicate/duplicate_window.h"
#include "pagetools/optimize/optimize_window.h"
#include "pagetools/shapes/shapes_window.h"
#include "pagetools/ss_perfect/ss_perfect_window.h"
#include "variable_data_window/variable_data_window.h"
#include "script/script_window.h"

namespace {

QString plain(QString text)
{
    // "&&" shows as "&"; a lone "&" before a letter marks the access key.
    text.replace("&&", "\x01").remove(QRegularExpression("&(?=\\S)")).replace('\x01', '&');
    return text.simplified().toLower();
}

// Every caption, heading, tab and menu row the window shows or may show.
QStringList captions(ui::window& w)
{
    QStringList out;
    for (QWidget* child : w.frame()->findChildren<QWidget*>()) {
        if (auto* b = qobject_cast<QAbstractButton*>(child))
            out << plain(b->text());
        else if (auto* l = qobject_cast<QLabel*>(child))
            out << plain(l->text());
        else if (auto* t = qobject_cast<QTabBar*>(child))
            for (int i = 0; i < t->count(); ++i)
                out << plain(t->tabText(i));
        else if (auto* c = qobject_cast<QComboBox*>(child))
            for (int i = 0; i < c->count(); ++i)
                out << plain(c->itemText(i));
        else if (auto* list = qobject_cast<QTableWidget*>(child))
            for (int i = 0; i < list->columnCount(); ++i)
                if (list->horizontalHeaderItem(i) != nullptr)
                    out << plain(list->horizontalHeaderItem(i)->text());
    }
    return out;
}

// What the text puts in quotes (straight or typographic) and reads as a control's
// caption: not a suffix ("_ups"), an example ("1,1") or a marker ("[date]").
QStringList quoted_names(const QString& text)
{
    const QString flat = QString(text).replace("\r\n", " ").simplified();
    static const QRegularExpression quoted("[\"\u201C]([^\"\u201D]+)[\"\u201D]");
    QStringList out;
    for (auto it = quoted.globalMatch(flat); it.hasNext();) {
        const QString name = it.next().captured(1);
        if (name.startsWith('_') || name.contains('[') || name.contains(QRegularExpression("[0-9]")))
            continue;
        out << name;
    }
    return out;
}

class HelpTexts : public app_window_test {};

TEST_F(HelpTexts, NameOnlyTheControlsOfTheirOwnWindow)
{
    struct row {
        const char* tool;
        std::function<ui::window*()> make;
        QStringList elsewhere; // named, but shown by another window on purpose
    };
    const std::vector<row> rows = {
        {"ups", [this] { return open<imposition::ups>(); }, {}},
        // "Facing Page" names a kind of design, not a control; the parts list's heading
        // reads "Percentage" once "%" is chosen.
        {"split", [this] { return open<pagetools::split>(); }, {"Facing Page", "Percentage"}},
        {"scale", [this] { return open<pagetools::scale>(); }, {}},
        {"rotate", [this] { return open<pagetools::rotate>(); }, {}},
        {"blank_page", [this] { return open<pagetools::blank_page>(); }, {}},
        {"opacity", [this] { return open<pagetools::opacity>(); }, {}},
        {"pdf_info", [this] { return open<pdftools::pdf_info>(); }, {}},
        // The recorder's buttons are on the start window while a recording runs.
        {"script", [this] { return open<script::script_window>(); }, {"WAIT", "SAVE", "RECALL"}},
        {"data_generator", [this] { return open<datagen::data_generator>(); }, {}},
        // The single-copy help points to other modules by name; the gang window shares it.
        {"single_copy", [this] { return open<imposition::single_copy>(); }, {"IMPOSE", "Single Copy"}},
        {"centre_pin", [this] { return open<imposition::centre_pin>(); }, {"SCALE", "RESIZE"}},
        {"defaults", [this] { return open<dialogs::defaults>(); }, {}},
        {"signature", [this] { return open<imposition::signature>(); }, {}},
        {"duplicate", [this] { return open<pagetools::duplicate>(); }, {}},
        // The action button reads so once section sewn spreads are chosen.
        {"ss_perfect", [this] { return open<pagetools::ss_perfect>(); }, {"Section Sewed Perfect to Perfect"}},
        {"shapes", [this] { return open<pagetools::shapes>(); }, {}},
        // Page selections are typed into the page field; the page viewer shares this help.
        {"variable_data", [this] { return open<vd::variable_data_window>(); }, {"Right,Left", "Bottom,Top"}},
        {"blank_pdf", [this] { return open<pagetools::blank_pdf>(); }, {}},
        // The action button reads "Create PDF" once the pages are listed.
        {"manual", [this] { return open<imposition::manual>(); }, {"Create PDF"}},
        {"album_defaults", [this] { return open<album_ui::album_defaults>(); }, {}},
        {"optimize_pdf", [this] { return open<pagetools::optimize_pdf>(); }, {}},
        {"labels", [this] { return open<imposition::labels>(); }, {}},
        {"page", [this] { return open<pagetools::page>(); }, {"Sn"}},
        {"resize", [this] { return open<pagetools::resize>(); }, {"Right,Left", "Bottom,Top", "PDF_VIEW"}},
        {"join", [this] { return open<pagetools::join>(); }, {}},
        {"combine", [this] { return open<pagetools::combine>(); }, {}},
        {"tile", [this] { return open<pagetools::tile>(); }, {"cm", "in"}},
        // The text names its drop box in words of its own.
        {"add_text",
         [this] { return open<pagetools::add_text>(); },
         {"Add Text to PDF", "Right,Left", "Bottom,Top", "VDP"}},
        // The action button reads "Add CNC Marks" once CNC marks are chosen.
        {"opa_marks", [this] { return open<pagetools::opa_marks>(); }, {"Add CNC Marks"}},
    };
    for (const row& r : rows) {
        const dialogs::help_entry* help = dialogs::help_for_tool(r.tool);
        ASSERT_NE(help, nullptr) << r.tool;
        ui::window* w = r.make();
        const QStringList shown = captions(*w);
        for (const QString& name : quoted_names(help->text)) {
            if (r.elsewhere.contains(name))
                continue;
            EXPECT_TRUE(shown.contains(plain(name))) << help->name.toStdString() << " names \"" << name.toStdString()
                                                     << "\", which " << r.tool << " does not show";
        }
        w->close();
    }
    for (const char* name : {"help_ups", "help_pdf_info"}) {
        auto* help = open<dialogs::help_window>(*dialogs::find_help(name));
        vexa_test::save_screenshot(help->frame(), name);
    }
    // The names that started this check are gone.
    for (const char* gone : {"Center Individual Page", "Auto Page Size", "Create Standard PDF", "Back Side"})
        for (const char* tool : {"ups", "pdf_info"})
            EXPECT_FALSE(quoted_names(dialogs::help_for_tool(tool)->text).contains(gone)) << tool << ": " << gone;
}

} // namespace
