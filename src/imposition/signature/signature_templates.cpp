/*
 * Holds the built-in folding templates and the readers and writers for template text. A template
 * is a name, a header of numbers and one line per sheet side, whose cells are parted by single
 * spaces and hold a page number with an optional turn, as in "5R180". Templates come from the
 * library by menu row, from a list of lines by name, or from a file's text. Their side lines are
 * then cut into lines, cells and finally page and angle, by separate functions that share no state
 * beyond the constant library.
 */
#include "imposition/signature/signature_templates.h"

#include "core/text_helpers.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>

namespace imposition {

namespace {

// The texts are read as Latin-1, so names and cells in the library must stay within that character
// set.
signature_template record(const char* name, const char* header, std::initializer_list<const char*> sides)
{
    signature_template t{QString::fromLatin1(name), QString::fromLatin1(header), {}};
    for (const char* s : sides)
        t.sides << QString::fromLatin1(s);
    return t;
}

} // namespace

// The header must agree with its side lines. In "2 2 4 16 0 0 0" the first number is the count of
// side lines, the second times the third is the cells in a line (8), and the fourth is the highest
// page number. Menu rows are positions in this list, so inserting or reordering a template changes
// what a stored row number selects.
const std::vector<signature_template>& signature_library()
{
    static const std::vector<signature_template> library = {
        record("8 Portrait", "2 2 2 8 0 0 0", {"1R270 4R90 8R270 5R90", "3R270 2R90 6R270 7R90"}),
        record("8 Landscape", "2 2 2 8 0 0 0", {"8 1 5R180 4R180", "2 7 3R180 6R180"}),
        record("8 Portrait Work and Turn", "1 2 4 8 0 0 0", {"8 1 2 7 5R180 4R180 3R180 6R180"}),
        record("8 Landscape Work and Turn", "1 2 4 8 0 0 0", {"1R270 4R90 3R270 2R90 8R270 5R90 6R270 7R90"}),
        record("16 Portrait", "2 2 4 16 0 0 0",
               {"4 13 16 1 5r180 12r180 9r180 8r180", "2 15 14 3 7r180 10r180 11r180 6r180"}),
        record("16 Landscape", "2 2 4 16 0 0 0",
               {"1R270 8R90 5R270 4R90 16R270 9R90 12R270 13R90", "3R270 6R90 7R270 2R90 14R270 11R90 10R270 15R90"}),
        record("16 Portrait (8in8)", "4 2 2 16 0 0 0",
               {"1R270 4R90 16R270 13R90", "3R270 2R90 14R270 15R90", "5R270 8R90 12R270 9R90",
                "7R270 6R90 10R270 11R90"}),
        record("16 Landscape (8in8)", "4 2 2 16 0 0 0",
               {"16 1 13R180 4R180", "2 15 3R180 14R180", "12 5 9R180 8R180", "6 11 7R180 10R180"}),
        record("16 Portrait (2 Sheets)", "4 2 2 16 0 0 0",
               {"1R270 8R90 16R270 9R90", "7R270 2R90 10R270 15R90", "3R270 6R90 14R270 11R90",
                "5R270 4R90 12R270 13R90"}),
        record("16 Landscape (2 Sheets)", "4 2 2 16 0 0 0",
               {"16 1 9R180 8R180", "2 15 7R180 10R180", "14 3 11R180 6R180", "4 13 5R180 12R180"}),
        record("24 Portrait (8in8in8)", "6 2 2 24 0 0 0",
               {"1R270 4R90 24R270 21R90", "3R270 2R90 22R270 23R90", "5R270 8R90 20R270 17R90",
                "7R270 6R90 18R270 19R90", "9R270 12R90 16R270 13R90", "11R270 10R90 14R270 15R90"}),
        record("24 Landscape (8in8in8)", "6 2 2 24 0 0 0",
               {"24 1 21R180 4R180", "2 23 3R180 22R180", "20 5 17R180 8R180", "6 19 7R180 18R180",
                "16 9 13R180 12R180", "10 15 11R180 14R180"}),
        record("12 (zig zag)", "2 2 3 12 0 0 0",
               {"1R270 4R90 5R270 12R270 9R90 8R270", "6R90 3R270 2R90 7R90 10R270 11R90"}),
        record(
            "12 Portrait (8in4)", "4 2 2 12 0 0 0",
            {"1R270 1R270 12R270 12R270", "2R90 2R90 11R90 11R90", "3R270 6R90 10R270 7R90", "5R270 4R90 8R270 9R90"}),
        record("12 Landscape (8in4)", "4 2 2 12 0 0 0",
               {"12 1 12 1", "2 11 2 11", "10 3 7R180 6R180", "4 9 5R180 8R180"}),
        record("12 Portrait (4in8)", "4 2 2 12 0 0 0",
               {"1R270 4R90 12R270 9R90", "3R270 2R90 10R270 11R90", "5R270 5R270 8R270 8R270", "6R90 6R90 7R90 7R90"}),
        record("12 Landscape (4in8)", "4 2 2 12 0 0 0",
               {"12 1 9R180 4R180", "2 11 3R180 10R180", "8 5 8 5", "6 7 6 7"}),
        record("4 Landscape", "2 2 2 4 0 0 0", {"4 1 4 1", "2 3 2 3"}),
        record("4 Portrait", "2 2 2 4 0 0 0", {"1R270 1R270 4R270 4R270", "2R90 2R90 3R90 3R90"}),
        record("4 Landscape (Tumble)", "1 2 2 4 0 0 0", {"4 1 3R180 2R180"}),
        record("2 Spreads (Tumble)", "1 2 1 2 0 0 0", {"1 2R180"}),
        record("2 Spreads (2ups WT)", "1 1 4 2 0 0 0", {"1R90 1R90 2R270 2R270"}),
        record("4 Spreads (1up WT)", "1 1 4 4 0 0 0", {"1R90 3R90 4R270 2R270"}),
        record("8 Spreads (1up FB)", "2 1 4 8 0 0 0", {"1R90 3R90 5R90 7R90", "8R270 6R270 4R270 2R270"}),
    };
    return library;
}

// Writes the layout that template_in_lines searches, once the text is split into lines without
// their line ends.
QString signature_library_text()
{
    QString text;
    for (const signature_template& t : signature_library()) {
        text += QStringLiteral("name~") + t.name + QStringLiteral("\r\n") + t.header + QStringLiteral("\r\n");
        for (const QString& side : t.sides)
            text += side + QStringLiteral("\r\n");
    }
    return text;
}

QStringList signature_menu_rows()
{
    // "Custom" takes row 0, which pushes the library down by one: library entry 0 is menu row 1.
    QStringList rows{QStringLiteral("Custom")};
    for (const signature_template& t : signature_library())
        rows << t.name;
    return rows;
}

std::optional<signature_template> library_template(int menu_row)
{
    const auto& library = signature_library();
    // Row 0 has no library template and gives nullopt, as does a row past the end.
    if (menu_row < 1 || menu_row > static_cast<int>(library.size()))
        return std::nullopt;
    return library[static_cast<std::size_t>(menu_row - 1)];
}

std::optional<signature_template> template_in_lines(const QStringList& lines, const QString& name)
{
    // The whole line must match, case included, so "8 Portrait" does not stop at "8 Portrait Work
    // and Turn". With duplicate names the first one wins.
    const qsizetype at = lines.indexOf(QStringLiteral("name~") + name);
    if (at < 0)
        return std::nullopt;
    signature_template t;
    t.name = name;
    // A name on the very last line gives an empty header rather than an invalid access, and then
    // no sides.
    t.header = lines.value(at + 1);
    // The header's first number says how many lines follow as sides. It is held at 0 or more
    // because a negative length would make mid() take all the remaining lines, including other
    // templates.
    const auto sides =
        static_cast<qsizetype>(std::max(0.0, std::trunc(core::number_value(t.header.section(u' ', 0, 0)))));
    t.sides = lines.mid(at + 2, sides);
    return t;
}

signature_cell_text read_signature_cell(const QString& cell)
{
    // Each part is read by the number it begins with ("5", "+5", "5.9" and "5x" are page
    // 5; "x5" and "" no page), its fraction cut off.
    const auto whole = [](const QString& text) {
        const double v = std::trunc(core::number_value(text));
        // Clamped before the cast, since converting a double outside the int range is undefined.
        // Negative numbers become 0, which means no page.
        return static_cast<int>(std::clamp(v, 0.0, double(std::numeric_limits<int>::max())));
    };
    signature_cell_text c;
    // Either case of the letter counts, as the library itself holds both "5r180" and "5R180". For
    // "5R180" the letter is at index 1, giving page 5 and angle 180.
    const qsizetype r = cell.indexOf(u'R', 0, Qt::CaseInsensitive);
    c.page = whole(r < 0 ? cell : cell.left(r));
    if (r >= 0) {
        c.has_turn = true;
        // A second R ends the angle, so "5R90R180" turns by 90. Without one, the length -1 takes
        // the rest of the cell.
        const qsizetype next = cell.indexOf(u'R', r + 1, Qt::CaseInsensitive);
        c.angle = whole(cell.mid(r + 1, next < 0 ? -1 : next - r - 1));
    }
    return c;
}

int placed_turn(const signature_cell_text& cell)
{
    // Other angles place the page upright: "5R45" gives 0 here although the cell still reports a
    // turn.
    return (cell.angle == 90 || cell.angle == 180 || cell.angle == 270) ? cell.angle : 0;
}

QStringList signature_side_lines(const QString& text)
{
    QStringList lines;
    // Blank lines are dropped, so they do not count as sides. The lines kept are not trimmed, and
    // a leading space therefore still makes an empty first cell.
    for (const QString& line : QString(text)
                                   .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                                   .split(QRegularExpression(QStringLiteral("[\\r\\n]"))))
        if (!line.trimmed().isEmpty())
            lines << line;
    return lines;
}

QStringList signature_cells(const QString& line)
{
    // Empty parts are kept on purpose of position: "4  1" with two spaces gives three cells, and
    // the middle one reads as page 0.
    return line.split(u' ');
}

bool template_turns_quarter(const QString& text)
{
    // Looks only for quarter turns, which exchange a page's width and height; "R180" alone gives
    // false.
    return text.contains(QStringLiteral("R270"), Qt::CaseInsensitive) ||
           text.contains(QStringLiteral("R90"), Qt::CaseInsensitive);
}

QString template_file_text(const QString& name, const QString& header, const QString& side_text)
{
    // A CRLF becomes two CRs here and one in the next step. A single blank line between sides
    // disappears the same way, while of three line ends in a row two remain.
    QString order = QString(side_text).replace(u'\n', u'\r');
    // Pairs of CRs made single, in one pass from the left.
    order.replace(QStringLiteral("\r\r"), QStringLiteral("\r"));
    // Closes the gap in "5 R90", which would otherwise split at the space into two cells.
    static const QRegularExpression blank_before_r(QStringLiteral(" +[Rr]"));
    QStringList pieces;
    bool started = false;
    for (const QString& piece : order.split(u'\r')) {
        QString p = core::squeeze_spaces(piece).replace(blank_before_r, QStringLiteral("R"));
        // Empty lines are skipped only ahead of the first side; later ones are kept because they
        // hold a side's place.
        if (p.isEmpty() && !started)
            continue;
        started = true;
        pieces << p;
    }
    // Sides are parted by a bare CR, while the name, the header and the end of the text use CRLF.
    // A reader must therefore split at either character, as read_template_file does.
    return QStringLiteral("name~") + name + QStringLiteral("\r\n") + header + QStringLiteral("\r\n") +
           pieces.join(u'\r') + QStringLiteral("\r\n");
}

std::optional<signature_template> read_template_file(const QString& text)
{
    QStringList lines = QString(text)
                            .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                            .split(QRegularExpression(QStringLiteral("[\\r\\n]")));
    // A name line and a header line are the least a template needs; sides may be missing.
    if (lines.size() < 2)
        return std::nullopt;
    signature_template t;
    const QString first = lines.takeFirst();
    // The name runs from after the five characters of "name~" to the next "~". A first line
    // without that prefix is still used up, and the name stays empty.
    if (first.startsWith(QStringLiteral("name~")))
        t.name = first.mid(5).section(u'~', 0, 0);
    t.header = lines.takeFirst();
    bool started = false;
    // All remaining lines become sides, whatever count the header gives, unlike template_in_lines,
    // which stops at that count.
    for (const QString& line : lines) {
        if (line.isEmpty() && !started)
            continue;
        started = true;
        t.sides << line;
    }
    // The file's last line end starts no line of its own; empty lines before it stay.
    if (!t.sides.isEmpty() && t.sides.last().isEmpty() && (text.endsWith(u'\n') || text.endsWith(u'\r')))
        t.sides.removeLast();
    return t;
}

// One side of 2 rows and 2 columns with "8 1 5R180 4R180" gives "8,1,^,5R180,4R180...".
QString template_join_list(int sides, int rows, int columns, const QString& side_text)
{
    const QStringList lines = QString(side_text)
                                  .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                                  .split(QRegularExpression(QStringLiteral("[\\r\\n]")));
    // Piece by piece: ";" between sides, ",^" between rows and "," before every cell
    // but a side's first, so rows without cells are still parted by ",^".
    QString out;
    for (int s = 1; s <= sides; ++s) {
        if (s > 1)
            out += u';';
        // A side beyond the last line is treated as an empty line, so its separators are still
        // written.
        const QString line = s <= lines.size() ? core::squeeze_spaces(lines[s - 1]) : QString();
        const QStringList cells = line.isEmpty() ? QStringList() : line.split(u' ');
        for (int r = 1; r <= rows; ++r) {
            if (r > 1)
                out += QStringLiteral(",^");
            for (int c = 1; c <= columns; ++c) {
                // The cell's number within the side, counted from 1 row after row: with 4 columns,
                // row 2 starts at cell 5.
                const int j = (r - 1) * columns + c;
                if (j > 1)
                    out += u',';
                // Missing cells leave nothing between their commas, which keeps later cells in
                // position; cells beyond rows times columns are ignored.
                out += j <= cells.size() ? cells[j - 1] : QString();
            }
        }
    }
    return out + QStringLiteral("...");
}

} // namespace imposition
