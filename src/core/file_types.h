#pragma once
// The seven kinds of file the program's dialogs and drop targets know by name: PDF,
// plain text, album template, script, JPEG, PNG and TIFF.
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace ui {
struct file_type;
}

namespace core {

struct file_type {
    QString name;       // how dialogs and drop targets name it; several join with ";"
    QString extensions; // ".pdf", several joined with ";"
    QString mac_type;   // four characters ("PDF " ends in a blank)
    QString mac_creator;
    QString mime_type; // empty in every type
    bool imported = true;
    QString conforms_to;
    QString uti;

    QStringList extension_list() const; // ".pdf" ... without the ";"
};

/// Why a file that was not found cannot be opened when it is there after all ("" when
/// no such reason is known): its name is not valid UTF-8, so it reached the program
/// with stand-in characters in place of the bytes that could not be read, and no
/// path the program can make names it.
QString file_name_problem(const QString& path);
/// What the user is told of an input file that is not there: why its name cannot be
/// opened (file_name_problem), that a folder has its name ("Input file is a folder, not a
/// file: <path>"), or else "Input file not found: <path>".
QString missing_file_text(const QString& path);
/// The entries of a folder whose names are not valid UTF-8, as the program reads them
/// (stand-in characters for the bytes it cannot read). Qt's folder listings leave
/// them out.
QStringList undecodable_names(const QString& folder);

/// Builds the seven types once; later calls do nothing.
void register_file_types();
/// The program-wide list of the seven types in their order.
const QList<const file_type*>& file_type_list();

const file_type& pdf_file_type();
const file_type& text_file_type();
const file_type& template_file_type();
const file_type& script_file_type();
const file_type& jpeg_file_type();
const file_type& png_file_type();
const file_type& tiff_file_type();

/// "application/pdf;text/plain;template;script;image/jpeg;image/png;image/tiff".
QString all_file_types();

/// The types named by a filter text ("image/jpeg;image/png"); unknown names are skipped.
QList<const file_type*> file_types_named(const QString& names);
/// A Qt file-dialog filter for the named types: one entry per type plus, for several
/// types, a first entry with all of their patterns ("*.pdf *.PDF" style, case-free).
QString dialog_filter(const QString& names);
/// The named types as the desktop layer's dialogs take them (name and extensions
/// without the dot).
std::vector<ui::file_type> dialog_types(const QString& names);
/// The filter of the dialogs that save or open a text file: the text type's own
/// extensions.
std::vector<ui::file_type> text_save_types();
/// The extensions of the named types without the dot, for a control's accepted drops.
QStringList drop_extensions(const QString& names);
/// True when the file's extension is one of the named types' (letter case ignored).
bool file_matches_types(const QString& path, const QString& names);

} // namespace core
