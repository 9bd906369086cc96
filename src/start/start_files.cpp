/*
 * Fills the program-wide values in core:: at start-up and guards the data folder. set_up_program()
 * runs the stages in order, beginning with set_up_data_folder(), because later stages read files
 * through the paths it sets. take_font_families() comes afterwards and fills the font lists that
 * set_up_program() leaves empty. Apart from that, hold_data_folder() and release_data_folders()
 * share one map of locks, and a folder stays held for as long as its entry is in the map.
 */
#include "start/start_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>

#include "core/program_state.h"
#include "core/saved_file.h"
#include "core/shared_stock.h"
#include "core/text_helpers.h"
#include "dialogs/defaults_file.h"
#include "start/preferences.h"

#include <map>
#include <memory>

namespace start {

QString data_folder()
{
    // An empty product name would make the path the general data location itself, so a fixed name
    // stands in for it.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(core::product_name.isEmpty() ? QString("Vexa PDF PRO") : core::product_name);
}

namespace {

std::map<QString, std::unique_ptr<QLockFile>>& held_folders()
{
    // Built on the first call and shared by all later ones. The map owns the locks: a QLockFile
    // unlocks in its destructor, so removing an entry is what releases the folder.
    static std::map<QString, std::unique_ptr<QLockFile>> held;
    return held;
}

} // namespace

void release_data_folders()
{
    auto& held = held_folders();
    held.clear(); // each lock lets go as it goes
}

bool hold_data_folder(const QString& folder)
{
    auto& held = held_folders();
    // The absolute path is the key, so a relative and an absolute spelling of the same folder find
    // the same entry. The early return matters: a second QLockFile on the same file would find it
    // locked by this very process and report the folder as taken.
    const QString key = QFileInfo(folder).absoluteFilePath();
    if (held.count(key) != 0)
        return true;
    auto lock = std::make_unique<QLockFile>(QDir(key).filePath(QStringLiteral("program.lock")));
    // By default QLockFile treats a lock as stale once it is 30 seconds old, while this one is
    // kept for as long as the program runs. Zero turns the age test off.
    lock->setStaleLockTime(0); // a lock counts as left behind only when its program has ended
    // Tries without waiting. LockFailedError means that another holder has the lock, which gives
    // false. Other errors, such as a folder that cannot be written to, give true but leave no
    // entry in the map, so a later call for that folder tries again.
    if (!lock->tryLock(0))
        return lock->error() != QLockFile::LockFailedError;
    held[key] = std::move(lock);
    return true;
}

QString already_running_message()
{
    const QString name = core::product_name.isEmpty() ? QStringLiteral("Vexa PDF PRO") : core::product_name;
    return name + QStringLiteral(" is already running. Only one copy of the program can work with its data "
                                 "folder at a time.");
}

namespace {

bool ensure_folder(const QString& path)
{
    if (!QFileInfo(path).isDir())
        QDir().mkpath(path);
    // The answer comes from looking at the path again, not from mkpath(), so it is also false when
    // a plain file already has that name. mkpath() makes missing parent folders too.
    return QFileInfo(path).isDir();
}

} // namespace

bool set_up_data_folder(const QString& folder)
{
    // Both folders are made sure of before a path in core:: is set, so a false result leaves the
    // earlier paths as they were.
    if (!ensure_folder(folder))
        return false;
    const QDir dir(folder);
    const QString jpegs = dir.filePath("default_jpegs");
    if (!ensure_folder(jpegs))
        return false;
    core::default_jpegs_folder = jpegs;
    core::defaults_file = dir.filePath("defaults.txt");
    core::pref_file = dir.filePath("pref.txt");
    core::plate_desc_file = dir.filePath("plate_desc.txt");
    core::opa_pref_file = dir.filePath("opa_pref.txt");
    core::scripts_folder = dir.filePath("scripts");
    core::album_format_file = dir.filePath("album_format.txt");
    core::start_pdf_file = dir.filePath("start_pdfo.pdf");
    core::spot_file = dir.filePath("spot.txt");
    core::stock_file = dir.filePath("ostock.txt");
    core::set_shared_stock_defaults(folder);

    // An existing file is kept, whatever it holds. QSaveFile writes to a temporary file first, so
    // a half-written PDF does not appear under the final name. Neither this step nor making the
    // scripts folder changes the result: the function returns true even if they fail.
    if (!QFileInfo::exists(core::start_pdf_file)) {
        QSaveFile out(core::start_pdf_file);
        if (out.open(QIODevice::WriteOnly)) {
            out.write(core::start_pdf_bytes());
            core::commit_saved(out);
        }
    }
    if (!QFileInfo(core::scripts_folder).isDir())
        QDir().mkpath(core::scripts_folder);
    return true;
}

QString window_title()
{
    const QString middle = core::app().is_final() ? " Utilities - Version : " : " Utilities - Beta Version : ";
    return core::product_name + middle + core::version_text + core::bitness_text;
}

QStringList font_family_list(const std::vector<std::string>& families)
{
    QStringList names;
    for (const std::string& family : families) {
        const QString name = QString::fromStdString(family);
        // The comparison respects letter case, so "Arial" and "arial" would both stay. The list
        // ".Hidden", "Arial", "Courier", "Arial" gives "Arial", "Courier".
        if (name.startsWith('.') || names.contains(name))
            continue;
        names << name;
    }
    return names;
}

// The order of preference decides, not the order of the list: "Times", "Courier", "Arial" gives
// "Arial".
QString choose_default_font(const QStringList& families)
{
    // Only a family of exactly that name counts, not one the system would put in its place.
    for (const char* preferred : {"Helvetica", "Arial", "Courier"})
        if (families.contains(QString::fromLatin1(preferred)))
            return QString::fromLatin1(preferred);
    return families.isEmpty() ? QString("Helvetica") : families.first();
}

void read_opa_pref()
{
    QFile file(core::opa_pref_file);
    // Without a readable file the three values stay as they were; they are not cleared. Once the
    // file is open all three are replaced, so a file of one line empties the second and third.
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return;
    const QStringList lines = core::split_lines(QString::fromUtf8(file.readAll()));
    core::opa_pref_1 = lines.value(0);
    core::opa_pref_2 = lines.value(1);
    core::opa_pref_3 = lines.value(2);
}

bool set_up_program(const QString& folder)
{
    // Has to come first, since core::pref_file and core::opa_pref_file, read further down, get
    // their values here. On failure the lists and preferences below are left untouched.
    if (!set_up_data_folder(folder))
        return false;
    core::open_windows.clear();
    dialogs::load_defaults_file();
    apply_preferences(read_preferences(core::pref_file));
    core::unit_names = {"mm", "in", "cm", "pt"};
    core::filter_names = {"FlateDecode", "ASCIIHexDecode", "ASCII85Decode", "LZWDecode"};
    core::script_mode.clear();
    // The font families follow when the engine has started (take_font_families).
    core::font_names.clear();
    core::style_names = {"Normal", "Bold", "Italic", "BoldItalic"};
    core::view_margins_1.clear();
    core::view_margins_2.clear();
    core::view_margins_3.clear();
    core::view_margins_4.clear();
    core::view_file.clear();
    core::positions = {"TOP LEFT",     "TOP CENTRE",  "TOP RIGHT",     "CENTRE LEFT",  "CENTRE CENTRE",
                       "CENTRE RIGHT", "BOTTOM LEFT", "BOTTOM CENTRE", "BOTTOM RIGHT", "NONE"};
    core::measured_parts_1.clear();
    core::measured_parts_2.clear();
    read_opa_pref();
    return true;
}

// Sets the live values together with their saved_ partners, which hold what counts as stored.
// After the call each pair is equal, except for the unit when there are no preferences: there the
// live unit is "mm" and the saved one is empty.
void apply_preferences(const std::optional<preferences>& p)
{
    if (p) {
        core::pref_unit = p->unit;
        core::tolerance = p->tolerance;
        core::view_imposed = p->view_imposed;
        core::saved_pref_unit = core::pref_unit;
        core::saved_view_imposed = core::view_imposed;
    } else {
        core::view_imposed = false;
        core::saved_view_imposed = false;
        // Nothing stored yet: no unit counts as stored, so the first close asks
        // whether to save the preferences.
        core::pref_unit = "mm";
        core::saved_pref_unit.clear();
        core::tolerance = 0;
    }
    // Stands after both branches so that it takes the tolerance from whichever one ran.
    core::saved_tolerance = core::tolerance;
    // The shared stock's place: the defaults unless the preferences name another.
    if (p && !p->shared_jobs_volume.isEmpty())
        core::shared_jobs_volume = p->shared_jobs_volume;
    if (p && !p->shared_stock_folder.isEmpty())
        core::shared_stock_folder = p->shared_stock_folder;
    core::saved_shared_jobs_volume = core::shared_jobs_volume;
    core::saved_shared_stock_folder = core::shared_stock_folder;
}

void take_font_families(const std::vector<std::string>& families)
{
    // Cleared first, so that a second call replaces the list instead of adding to it. sys_fonts
    // keeps the names as given, repeats and names with a leading dot included, while font_names is
    // the filtered list. The default font is chosen from the filtered one, so font_names must be
    // set before it.
    core::sys_fonts.clear();
    for (const std::string& f : families)
        core::sys_fonts << QString::fromStdString(f);
    core::font_names = font_family_list(families);
    core::default_font = choose_default_font(core::font_names);
}

} // namespace start
