/*
 * Holds the program's table of file types and answers questions about names, extensions and files
 * that cannot be opened. The table is built on first use and handed out by pointer or reference,
 * so those stay valid while the program runs. Dialog filters, dialog types, drop extensions and
 * the file check all start from file_types_named(), which turns a text of names joined with ";"
 * into table entries. The other part explains why an input file is missing, reading the folder's
 * raw names where needed.
 */
#include "core/file_types.h"

#include "ui/services.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <filesystem>

namespace core {

namespace {

// Built once, on first use, in the order of the program's list; never changed after.
struct registry {
    // The position matters: pdf_file_type() and its siblings pick their entry by fixed index, so a
    // new type inserted in the middle would shift them.
    file_type types[7] = {
        {"application/pdf", ".pdf", "PDF ", "prvw", "", true, "", "com.adobe.pdf"},
        {"text/plain", ".asc;.ascii;.bas;.c;.class;.cp;.cpp;.h;.hp;.hpp;.i3;.java;.m2;.m3;.mak;.text;.txt", "TEXT",
         "????", "", true, "", "public.text"},
        {"template", ".stp", "TEXT", "", "", true, "", "public.text"},
        {"script", ".sts", "TEXT", "", "", true, "", "public.text"},
        {"image/jpeg", ".jfif;.jpe;.jpeg;.jpg", "JPEG", "prvw", "", true, "public.image", "public.jpeg"},
        {"image/png", ".png", "PNGf", "ogle", "", true, "public.image", "public.png"},
        {"image/tiff", ".jfx;.tif;.tiff", "TIFF", "????", "", true, "", "public.tiff"},
    };
    QList<const file_type*> list;

    registry()
    {
        for (const file_type& t : types)
            list.append(&t);
    }
    // The list points into this object's own array; a copy would hold pointers to the types of the
    // original.
    registry(const registry&) = delete;
    registry& operator=(const registry&) = delete;
};

registry& the_registry()
{
    static registry r;
    return r;
}

} // namespace

QStringList file_type::extension_list() const
{
    return extensions.split(u';', Qt::SkipEmptyParts);
}

// Only forces the table into being at a chosen moment. The other functions build it themselves on
// first use, so none of them depends on this call.
void register_file_types()
{
    the_registry();
}

const QList<const file_type*>& file_type_list()
{
    return the_registry().list;
}

const file_type& pdf_file_type()
{
    return the_registry().types[0];
}
const file_type& text_file_type()
{
    return the_registry().types[1];
}
const file_type& template_file_type()
{
    return the_registry().types[2];
}
const file_type& script_file_type()
{
    return the_registry().types[3];
}
const file_type& jpeg_file_type()
{
    return the_registry().types[4];
}
const file_type& png_file_type()
{
    return the_registry().types[5];
}
const file_type& tiff_file_type()
{
    return the_registry().types[6];
}

QStringList undecodable_names(const QString& folder)
{
    QStringList names;
    std::error_code error;
    // The error code versions do not throw: a folder that is missing or cannot be read gives an
    // empty list, and an error on the way ends the loop with the names found so far.
    for (std::filesystem::directory_iterator it(QFile::encodeName(folder).toStdString(), error), end;
         !error && it != end; it.increment(error)) {
        const std::string raw = it->path().filename().string();
        // A new decoder for each name, so that an error in one does not mark the next.
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString name = utf8(QByteArrayView(raw));
        // The error state is known only after the conversion to QString above, which does the
        // decoding.
        if (utf8.hasError())
            names << name;
    }
    return names;
}

QString file_name_problem(const QString& path)
{
    // A file whose name really contains the replacement character exists under this path and is no
    // problem. The folder is read only when the character is present and the file is not found.
    if (!path.contains(QChar::ReplacementCharacter) || QFileInfo::exists(path))
        return {};
    const QFileInfo info(path);
    // The name must match one that the folder yields when decoded the same way; otherwise the file
    // is simply missing.
    if (!undecodable_names(info.absolutePath()).contains(info.fileName()))
        return {};
    return "The name of " + path + " is not valid UTF-8 text, so the file cannot be opened under it; rename the file.";
}

QString missing_file_text(const QString& path)
{
    const QString problem = file_name_problem(path);
    if (!problem.isEmpty())
        return problem;
    // Something is there, but it is no file a tool can read.
    if (QFileInfo(path).isDir())
        return "Input file is a folder, not a file: " + path;
    return "Input file not found: " + path;
}

QString all_file_types()
{
    return QStringLiteral("application/pdf;text/plain;template;script;image/jpeg;image/png;image/tiff");
}

// The result follows the order of the given names, not of the table, and a name given twice
// appears twice. Blanks around a name are ignored.
QList<const file_type*> file_types_named(const QString& names)
{
    QList<const file_type*> found;
    for (const QString& name : names.split(u';', Qt::SkipEmptyParts))
        for (const file_type* t : file_type_list())
            if (t->name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
                found.append(t);
    return found;
}

// For "image/png;script" the result is "All (*.png *.sts);;image/png (*.png);;script (*.sts)". A
// single type gets no All entry, and names that are all unknown give an empty filter.
QString dialog_filter(const QString& names)
{
    const QList<const file_type*> types = file_types_named(names);
    QStringList entries;
    QStringList all_patterns;
    for (const file_type* t : types) {
        QStringList patterns;
        for (const QString& ext : t->extension_list())
            patterns << u'*' + ext;
        all_patterns << patterns;
        entries << QStringLiteral("%1 (%2)").arg(t->name, patterns.join(u' '));
    }
    if (types.size() > 1)
        entries.prepend(QStringLiteral("All (%1)").arg(all_patterns.join(u' ')));
    return entries.join(QLatin1String(";;"));
}

bool file_matches_types(const QString& path, const QString& names)
{
    const QString suffix = QFileInfo(path).suffix();
    // Without an extension no type can match, whatever the file contains.
    if (suffix.isEmpty())
        return false;
    for (const file_type* t : file_types_named(names))
        for (const QString& ext : t->extension_list())
            if (ext.mid(1).compare(suffix, Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

std::vector<ui::file_type> text_save_types()
{
    return dialog_types(text_file_type().name);
}

std::vector<ui::file_type> dialog_types(const QString& names)
{
    std::vector<ui::file_type> types;
    for (const file_type* t : file_types_named(names)) {
        ui::file_type entry;
        entry.name = t->name;
        for (const QString& ext : t->extension_list())
            entry.extensions << ext.mid(1);
        types.push_back(entry);
    }
    return types;
}

// Joins the extensions of the types into one flat list; a type named twice repeats its extensions.
QStringList drop_extensions(const QString& names)
{
    QStringList extensions;
    for (const ui::file_type& t : dialog_types(names))
        extensions << t.extensions;
    return extensions;
}

} // namespace core
