/*
 * Builds a fixed catalogue of help texts for PDF tools on first use, and finds an entry by its
 * name or by a tool that shows it. A text starts as headed lists of unwrapped items: compose
 * numbers them, wrap breaks them at a fixed width without splitting quoted captions, and the lines
 * are joined into one string. The blanks around the numbers are set for each list, with exceptions
 * for single items. Two texts leave this path: one is altered after composing, the other is
 * written out by hand. The finished catalogue is constant, so the lookups hand out pointers into
 * it, or null when nothing matches.
 */
#include "dialogs/help_texts.h"

#include <QMap>
#include <QRegularExpression>

namespace dialogs {

namespace {

// How a text numbers its items: blanks before a one-digit number, blanks after
// the full stop, and the indent of an item's further lines.
struct numbering {
    // Counts only for the numbers 1 to 9. From 10 on compose sets no blanks in front, so with a
    // lead of 1 the starts " 9." and "10." are both three characters wide.
    int lead = 1;
    // Part of the prefix that compose hands to wrap, which adds no blank of its own before the
    // first word. A gap of 0 therefore puts the text right against the full stop.
    int gap = 1;
    // Counted from the left margin, not from the item's text. With the defaults the prefix " 1. "
    // is four characters wide, so further lines stand one blank to the right of where the text
    // began. The item's sub-lines start from this indent too.
    int indent = 5;
    // The key is the printed number, which starts at 1, not the index in the list. Adding or
    // removing a step in the middle renumbers the steps after it, so the keys of all three maps
    // have to be moved along with them.
    QMap<int, int> gaps{};    // items whose number is followed by another count of blanks
    // An entry here also shifts the start of the item's sub-lines, since they are placed from the
    // same indent.
    QMap<int, int> indents{}; // items whose further lines stand at another indent
    // The value stands in for the whole sum that compose would otherwise work out, the blanks in
    // front of a sub-line included. It holds for every sub-line of the item, however deep that
    // sub-line starts.
    QMap<int, int> sub_indents{}; // items whose sub-lines wrap at another indent
};

// One headed block of a help text. The helpers uses, how_to and note fill it by position, so the
// order of the fields has to agree with their braces.
struct section {
    QString heading;
    // Two "\n" in a row give a blank line, and blanks right after a "\n" push that sub-line
    // further in. Only numbered sections are taken apart like this; the paragraphs of an
    // unnumbered one go to wrap whole.
    QStringList items; // a "\n" inside an item starts a sub-line ("a) ...")
    // When false, compose does not read the form at all and puts the paragraphs directly under the
    // heading, without a blank line.
    bool numbered = true;
    numbering form{};
};

// Measured in QString characters, with the prefix or indent counted in. A line of exactly 84 still
// fits.
constexpr int line_width = 84;

// The words of `text`, a quoted caption or suffix kept whole as one word, so that
// a line break never falls inside the quotation marks.
QStringList unbreakable_words(const QString& text)
{
    // Splitting with empty parts skipped turns a run of blanks into one and loses blanks at both
    // ends. That is why wrap puts a last blank back itself, and why compose measures the blanks in
    // front of a sub-line before it calls wrap.
    QStringList words;
    // Carries over from word to word but not from call to call, so a quotation has to open and
    // close within one sub-line or paragraph. One left open would glue all the remaining words
    // into a single long one.
    bool in_quotes = false;
    for (const QString& word : text.split(' ', Qt::SkipEmptyParts)) {
        // The state tested here is the one left by the words before. So the word that opens a
        // quotation still starts a new entry, and the word that closes it is still joined on: `a
        // "Facing Page" design` gives three entries, a, "Facing Page" and design.
        if (in_quotes && !words.isEmpty())
            words.last() += ' ' + word;
        else
            words << word;
        // Each character is looked at, not just the ends of the word, because marks can stand
        // beside brackets or commas. In `("VDP").` the quotation opens and closes inside one word,
        // and the next word starts an entry of its own.
        for (const QChar c : word) {
            // The straight mark looks the same at both ends, so it can only flip the state, while
            // the curved marks set it outright. A straight mark used for anything else, such as
            // inches, would count as the start of a quotation.
            if (c == '"')
                in_quotes = !in_quotes;
            else if (c == QChar(0x201C))
                in_quotes = true;
            else if (c == QChar(0x201D))
                in_quotes = false;
        }
    }
    // Joined entries hold single blanks inside, and wrap measures them by their full length,
    // blanks and marks included.
    return words;
}

// Breaks `text` into lines no wider than the line width; the first line starts
// after `first_prefix`, the others after `indent` blanks.
QStringList wrap(const QString& first_prefix, const QString& text, int indent)
{
    // The result has at least one line: for an empty text it is just the first prefix. Callers can
    // append it without a check.
    QStringList lines;
    QString line = first_prefix;
    // Tells a line that holds only its prefix or indent from one that has a word. Only the latter
    // may be closed, otherwise a word too wide for the line would leave a line without text above
    // it.
    bool line_has_word = false;
    for (const QString& word : unbreakable_words(text)) {
        // The 1 is the blank that would go between the two words. A word is not cut: one that is
        // wider than the room after the indent gets a line to itself and runs past the limit.
        if (line_has_word && line.size() + 1 + word.size() > line_width) {
            lines << line;
            line = QString(indent, ' ');
            line_has_word = false;
        }
        // The first word needs no blank, since the prefix or the indent already carries the blanks
        // wanted before it.
        if (line_has_word)
            line += ' ';
        line += word;
        line_has_word = true;
    }
    // The blank was lost when the text was split into words. It is added after the fitting, so it
    // can make the last line one character wider than the limit.
    if (text.endsWith(' '))
        line += ' '; // some texts end their last line with a blank
    // The loop stores a line only when the next word does not fit, so the line still being filled
    // has to be stored here.
    lines << line;
    return lines;
}

// Turns the sections, in the order given, into one text. It first collects finished lines in a
// list, where an empty string stands for a blank line, and adds the line ends only when it joins
// them.
QString compose(const QList<section>& sections)
{
    QStringList lines;
    for (qsizetype s = 0; s < sections.size(); ++s) {
        const section& sec = sections[s];
        // A blank line goes between two sections, not before the first or after the last.
        if (s > 0)
            lines << QString();
        lines << sec.heading;
        // The paragraphs start at the left margin and follow one another without a blank line.
        // They are not split at "\n", so such a character would pass through wrap inside a word.
        if (!sec.numbered) {
            for (const QString& paragraph : sec.items)
                lines << wrap(QString(), paragraph, 0);
            continue;
        }
        // In a numbered section a blank line parts the heading from the first item, and the test
        // in the loop puts one between items as well.
        lines << QString();
        for (qsizetype i = 0; i < sec.items.size(); ++i) {
            if (i > 0)
                lines << QString();
            // Numbering starts again at 1 in each section. This printed number, not the index, is
            // the key for the three maps of the form.
            const int number = static_cast<int>(i) + 1;
            // Two-digit numbers stand at the left margin.
            const int lead = number >= 10 ? 0 : sec.form.lead;
            // An item with an entry in the map uses that count, any other item the general one of
            // the form. The lookup with a default does not add anything to the map.
            const int gap = sec.form.gaps.value(number, sec.form.gap);
            // This value serves twice: the item's further lines stand at it, and its sub-lines
            // start from it.
            const int indent = sec.form.indents.value(number, sec.form.indent);
            // With a lead of 1 and a gap of 2, item 3 gets " 3.  " and item 12 gets "12.  ", both
            // five characters wide. With a lead of 2 the one-digit items come out one character
            // wider than the two-digit ones.
            const QString prefix = QString(lead, ' ') + QString::number(number) + '.' + QString(gap, ' ');
            // Empty parts are kept, because they mark blank lines. Even an empty item gives one
            // part, so taking the first one is valid.
            const QStringList parts = sec.items[i].split('\n');
            lines << wrap(prefix, parts.first(), indent);
            for (qsizetype p = 1; p < parts.size(); ++p) {
                // Sent through wrap, an empty part would come out as a line made of the indent's
                // blanks instead of a truly empty line.
                if (parts[p].isEmpty()) {
                    lines << QString();
                    continue;
                }
                // Blanks before a sub-line indent it further (an example under another).
                const qsizetype extra = parts[p].size() - QString(parts[p]).remove(QRegularExpression("^ +")).size();
                // The 3 is the width of a mark such as "a) ", so wrapped lines stand under the
                // text behind it: with an indent of 5 and no extra blanks the mark starts after 5
                // blanks and further lines after 8. An entry in the map replaces the sum
                // completely.
                const int sub_indent = sec.form.sub_indents.value(number, indent + int(extra) + 3);
                // The counted blanks move from the text into the prefix. With an indent of 4 and 8
                // extra blanks, as in the "30" example of the page help, the sub-line starts after
                // 12 blanks.
                lines << wrap(QString(indent + int(extra), ' '), parts[p].mid(extra), sub_indent);
            }
        }
    }
    // CR LF stands only between lines, so the text does not end with a line end. Code that
    // searches a composed text for a whole line has to look for this pair.
    return lines.join("\r\n");
}

// The list is taken by value and moved on, so the strings given in the braces are not copied
// again. Without a form the default blanks apply.
section uses(QStringList items, numbering form = {})
{
    return {"USES :", std::move(items), true, form};
}

// The heading is fixed here, and the entry for optimizing PDFs searches its finished text for
// exactly this line. A change of the wording has to be made there too, or that replacement
// silently finds nothing.
section how_to(QStringList items, numbering form = {})
{
    return {"HOW TO", std::move(items), true, form};
}

// Takes no form, since an unnumbered section has no numbers to space; the empty one is there only
// to fill the field.
section note(QStringList paragraphs)
{
    return {"NOTE :", std::move(paragraphs), false, {}};
}

// Both marks are the characters that unbreakable_words tests for, so captions built from them stay
// on one line. They are set up when the program starts, and the catalogue, which needs them, must
// be asked for only after that.
const QString lq = QString(QChar(0x201C));
const QString rq = QString(QChar(0x201D));

// For names and captions shown in curved marks. As it returns a QString, it also lets the literals
// beside it be joined with +, which two bare literals would not allow.
QString typographic(const QString& text)
{
    return lq + text + rq;
}

// Runs once, for the static in help_catalogue. The order of the entries matters to the lookups,
// which take the first match: a tool listed in two entries would get the earlier one.
QList<help_entry> build_catalogue()
{
    QList<help_entry> c;

    // The uses have a lead and a gap of 2, so items 1 to 9 begin with six characters, "  1.  ",
    // and their further lines stand one blank to the left of the text, at 5. Item 10 loses its
    // lead, begins with "10.  " and lines up with them exactly. In the steps the prefix and the
    // indent are both 4.
    c.append({"help_combine",
              "COMBINE - Help",
              14,
              compose({uses({"Putting two or more PDF files together into a single PDF file, one after another.",
                             "Alternating the pages of two or more PDF files, one page from each file in turn.",
                             "Laying the last PDF as a background behind the pages of each of the other PDF files. "
                             "When the last PDF has two pages, its first page goes behind the front sides and its "
                             "second page behind the back sides.",
                             "Laying the last PDF as a foreground over the pages of each of the other PDF files. "
                             "When the last PDF has two pages, its first page goes over the front sides and its "
                             "second page over the back sides.",
                             "Joining the pages of the PDF files side by side or one above the other.",
                             "Attaching the page of the last PDF beside the pages of each of the other files, on "
                             "their left, right, top or bottom side.",
                             "Combining the last PDF file with each of the other chosen files in turn.",
                             "Repeating one PDF file several times within a single output file.",
                             "Putting the second PDF into the first one, after a page that you name.",
                             "Putting the second PDF in place of chosen pages of the first PDF."},
                            {2, 2, 5}),
                       how_to({"Add the PDF files to combine by dropping them on the " + typographic("Files to combine") +
                                   " or by choosing them.",
                               "Put the list in order with the up and down arrows; a file can also be removed "
                               "from the list.",
                               "While a script is being recorded, tick \"Constant Files\" and click the names of "
                               "the PDF files that are to be combined every time. A constant file shows in bold; "
                               "a second click makes it an ordinary file again. When the script is replayed, the "
                               "constant files are put in their places by themselves.",
                               "Choose one way of combining by ticking its box.",
                               "With every box unticked, all the chosen files make a single PDF file.",
                               "Click \"Combine PDF\". The output PDF takes the input's name with " +
                                   typographic("_combined") + " appended."},
                              {1, 1, 4})}),
              {"combine"},
              {"combine"}});

    // Both lists use the default form. Captions such as "Add OPA Marks" and "Add CNC Marks" stay
    // whole, while the slash between them is a word of its own, at which a line may break.
    c.append({"help_opa",
              "ADD OPA - Help",
              14,
              compose({uses({"Marking every page of a PDF file with OPA registration dots.",
                             "Marking every page of a PDF file with CNC registration marks."}),
                       how_to({"Pick the kind of mark: OPA dot / CNC marks.",
                               "Enter the dot's diameter / the mark's length.", "Enter the top margin.",
                               "Enter the side margin.", "Enter the clear space around the dot / the bottom margin.",
                               "Pick the colour of the dot or mark.",
                               "Drop one or more PDF files on the \"Add OPA Marks\" / \"Add CNC Marks\" button, or "
                               "click it to browse for files.",
                               "Each output PDF takes the input's name with \"_opa\" / \"_cnc\" appended."})}),
              {"opa_marks"},
              {"opa_marks"}});

    // In step 2 the points a) to e) start after 5 blanks. Point e) is too long for one line, and
    // its further lines stand at 9 because of the map entry, instead of the 8 that 5 + 3 would
    // give.
    c.append({"help_pdf_info",
              "HELP PDF INFO - Help",
              14,
              compose({uses({"Showing facts about a PDF file, such as its page count and page sizes.",
                             "Showing the page boxes (media, crop, art, trim and bleed) of every page."}),
                       how_to({"Drop the PDF file on the \"Analyze PDF\" box, or pick it with \"Select\".",
                               "The tool lists:\na) the page count\nb) the page size\nc) the rotation of the "
                               "pages\nd) the size of every page when the sizes differ\ne) with \"Bounding Box\", "
                               "the media, crop, art, trim and bleed boxes of the page whose number is typed "
                               "below it, or of every page when the number is left empty",
                               "Click \"View Page\" to see the page sizes again after the boxes."},
                              {1, 1, 5, {}, {}, {{2, 9}}})}),
              {"pdf_info"},
              {"pdf_info"}});

    // This step and the six below it are used by both the multiple copies and the single copy
    // help, so an edit changes two texts. They are kept unwrapped, because each help gives them
    // its own number and blanks: this one is step 1 in both.
    const QString sizes_step =
        "Choose or type the sheet size and the print size. Values are read in the selected unit; a value "
        "followed by \"mm\", \"cm\" or \"in\" is read in that unit instead.";
    // Step 2 in both texts, with a gap of 2 in each: in the one from the general form, in the
    // other from a map entry.
    const QString marks_step = "Give the size and the colour of the cut marks; for fold marks, give the number "
                               "of folds across and down.";
    // Step 3 for multiple copies but step 5 for a single copy, so a map entry meant for it needs a
    // different key in each text.
    const QString grid_step =
        "Give the number of columns and rows, or leave them empty to fit as many as the sheet takes; with "
        "columns and rows given, the \"Custom\" sheet size together with the \"Auto Sheet Size\" box works out "
        "a sheet size that fits them.";
    // Step 4 for multiple copies and step 8 for a single copy.
    const QString margins_step = "Give the left and bottom margins and the X and Y gutters.";
    // Follows the margins step in both texts, as step 5 and step 9. Its wording builds on the
    // margins and gutters named there.
    const QString centre_step = "Tick \"Hor.\" or \"Ver.\" beside \"Centre Page\" to get equal margins; tick "
                                "\"Equal Margins\" to make the horizontal and vertical gutters equal.";
    // Step 9 for multiple copies, where it keeps the general gap of 2 between neighbours that have
    // 1, and step 11 for a single copy.
    const QString rotate_step = "Tick \"Auto Rotate\" to turn the pages where that fits more columns and rows; "
                                "clear it to keep their orientation.";
    // Step 13 for multiple copies and step 12 for a single copy, so the two share a number with
    // other steps in the other text.
    const QString cut_step = "Tick \"Cut Marks\" to have the cut marks placed automatically.";

    // There are 16 steps, and the maps name many of them by number. Step 9 begins with " 9.  ",
    // but step 8 with " 8. " and step 10 with "10. ", since their gap is 1. Steps 6, 7, 10 and 15
    // have further lines at 5 instead of 6. A step put in or taken out means going through both
    // maps. The last step ends in a blank, which wrap keeps.
    c.append({"help_ups",
              "MULTIPLE COPIES - Help",
              20,
              compose({uses({"Making several copies of every page of a PDF file.",
                             "Imposing several copies of a perfect bound book."},
                            {1, 2, 6}),
                       how_to({sizes_step, marks_step, grid_step, margins_step, centre_step,
                               "Tick \"Mixed Layout\" to let portrait and landscape copies share the sheet so "
                               "that more copies fit.",
                               "With a mixed layout, tick \"Flip Back Side\" when the sheet is the back of a two "
                               "sided page, and leave it clear otherwise.",
                               "Tick \"Duplex\" when the PDF is to be printed on both sides.", rotate_step,
                               "Tick \"Head-Head\" to turn every other row or column by 180 degrees so that a "
                               "single cut separates them.",
                               "Tick \"Work & Turn\" or \"Work & Tumble\" when the PDF holds front and back sides "
                               "in turn and each front is to share one PDF page with its back.",
                               "With work and turn or work and tumble, give the centre gap; left empty, it is "
                               "worked out.",
                               cut_step,
                               "Tick the \"Top Color Strip\" option where needed.",
                               "Drop one or more PDF files on the \"Impose Pages\" button, or click the button to "
                               "browse for PDF files.",
                               "The output PDF file is named after the input file with \"_ups\" appended. "},
                              {1, 2, 6, {{8, 1}, {10, 1}, {11, 1}, {12, 1}, {13, 1}, {14, 1}, {15, 1}, {16, 1}},
                               {{6, 5}, {7, 5}, {10, 5}, {15, 5}}})}),
              {"ups"},
              {"ups"}});

    // The note stands between the uses and the steps, as compose keeps the order given. Steps 10
    // and 11 have a gap of 0, so their text follows the full stop at once. The sections example
    // adds up as eight of 16 pages, one of 8 with 4 inside and one of 8: ten sections and 128 + 12
    // + 8 = 148 pages.
    c.append({"help_centre_pin",
              "CENTRE PIN & SECTIONS- Help",
              14,
              compose({uses({"Imposing a saddle stitched (centre pinned) book.",
                             "Imposing a section sewn (perfect bound) book."}),
                       note({"A file whose pages are not all of one size is not imposed and a message says so. "
                             "Bring its pages to the largest or the smallest size first with the \"SCALE\" or the "
                             "\"RESIZE\" module."}),
                       how_to({"Choose the orientation of the book, horizontal or vertical; for a vertical book, "
                               "say whether the last page is to be rotated.",
                               "For a section sewn book give the number of pages per section; otherwise leave it "
                               "empty.",
                               "Give the smallest number of pages of the odd section and where the odd section "
                               "goes.",
                               "Sections can also be given one by one: \"8x16,1x8+4,1x8\" gives ten sections, "
                               "eight of 16 pages, then a 4 page section placed inside an 8 page section, then one "
                               "more 8 page section.",
                               "Choose whether section markers are printed, and give their width and colour.",
                               "Give a description text to print on every imposed page, or leave it empty.",
                               "Give the bleed and the extra space wanted on every side; tick the \"Centre\" box "
                               "when the input carries bleed on the inner side of its pages.",
                               "Give a creep value to make up for the paper's thickness where wanted: the pages "
                               "are moved toward the spine, or scaled instead when the \"Scale\" box is ticked.",
                               "Choose the colours of the cut marks.",
                               "Drop one or more PDF files on the \"Impose Pages\" button, or click the button to "
                               "browse for PDF files.",
                               "The output PDF file is named after the input file with \"_imposed\" appended. "},
                              {1, 1, 5, {{10, 0}, {11, 0}}})}),
              {"centre_pin"},
              {"centre_pin"}});

    // The second use holds paragraphs parted by "\n\n", not points with a letter, so its map entry
    // wraps them at 5, flush with their start, instead of at 8. Seven of the 14 steps get a gap of
    // 2, the rest 1. Two tool names are listed, so help_for_tool returns this entry for "gang" as
    // well as for "single_copy".
    c.append({"help_single",
              "SINGLE COPY - Help",
              20,
              compose({uses({"Printing a single copy of all or chosen pages of a PDF file, repeating pages to "
                             "fill a sheet where needed.",
                             "Printing a single copy of all or chosen pages of a PDF file for general work, a "
                             "perfect bound book or a saddle stitched (centre pinned) book.\n\nFor a saddle "
                             "stitched (centre pinned) book, first impose the pages as a saddle stitched book in the \"IMPOSE\" "
                             "module, then use the imposed file in this \"Single Copy\" module.\n\nFor a section "
                             "sewn (perfect bound) book, first impose the pages as a section sewn book in the "
                             "\"IMPOSE\" module, then use the imposed file in this \"Single Copy\" module."},
                            {1, 1, 5, {}, {}, {{2, 5}}}),
                       how_to({sizes_step, marks_step, "Choose \"Repeat On\", \"Page Wise\", \"Column Wise\" or \"Row Wise\" in the repeat menu to repeat "
                               "pages where wanted.",
                               "Clear the \"Cut & Stack\" box where cutting and stacking is not wanted.", grid_step,
                               "Tick the \"Fit to Page\" box to scale the pages to the given rows and columns; "
                               "with both rows and columns empty, all pages are scaled to fit on one sheet.",
                               "Give a scaling factor, as a value or as a percentage, where wanted.", margins_step,
                               centre_step,
                               "Choose the \"Duplex\" option where needed, and for duplex say whether the text "
                               "runs horizontally or vertically.",
                               rotate_step, cut_step,
                               "Drop one or more PDF files on the \"Impose Single Copy\" button, or click the "
                               "button to browse for PDF files.",
                               "The output PDF file is named after the input file with \"_single\" appended."},
                              {1, 1, 6, {{1, 2}, {2, 2}, {3, 2}, {5, 2}, {8, 2}, {9, 2}, {12, 2}}})}),
              {"single_copy", "gang"},
              {"single_copy", "gang"}});

    // Step 3 shows how a caption moves as a whole: the line is 70 characters wide before "Begins
    // with Cover", which needs 20 more with its marks and the blank, so all of it goes to the next
    // line, after 5 blanks. In step 5 the second and third examples carry six blanks of their own
    // on top of the indent of 6 and start after 12.
    c.append({"help_split",
              "SPLIT - Help",
              14,
              compose({uses({"Splitting every page of a PDF file into as many parts as needed; useful for "
                             "cutting a \"Facing Page\" design into two parts for saddle-stitched imposition."},
                            {1, 2, 6}),
                       how_to({"Choose horizontal or vertical splitting.",
                               "Choose the direction of splitting: left to right or right to left, or top to "
                               "bottom or bottom to top.",
                               "When the first page is the cover of a centre pinned book, tick the \"Begins with "
                               "Cover\" box.",
                               "Choose the kind of split value (\"Parts\", \"Percentage\" or a value in mm). With "
                               "values in mm one split value may be left empty: it then takes the remaining part.",
                               "Enter the split values: the \"+\" button adds a part, \"-\" removes one and \"C\" "
                               "clears the entries.\n\"1,1\" gives two equal halves,\n      \"1,1,1\" three equal "
                               "parts,\n      \"1,2,1\" three parts of 25 %, 50 % and 25 %.",
                               "When a page is split into two parts, an overlap length in the middle can be given "
                               "as well.",
                               "Give the pages to split; when only some pages are chosen, the other pages can be "
                               "left out of the split file by ticking the \"Delete other pages\" box.",
                               "Drop one or more PDF files on the \"Split Pages\" button, or click the button to "
                               "browse for PDF files.",
                               "The output PDF takes the input's name with \"_split\" appended."},
                              {1, 2, 6, {{3, 1}, {9, 1}}, {{3, 5}}})}),
              {"split"},
              {"split"}});

    // The first use has an indent of 4, at which its example starts, and a sub-indent of 9 for the
    // lines the example wraps to. The example's numbers are 10 pages joined by twos, which makes
    // 10 / 2 = 5 pages. Among the steps, number 5 has a gap of 2, and the further line of step 8
    // stands at 6.
    c.append(
        {"help_join",
         "JOIN - Help",
         20,
         compose({uses({"Joining every two or more pages of a PDF file onto a single page.\nFor example a "
                        "10 page input joined every 2 pages gives a 5 page output, each output page holding two of "
                        "the input pages.",
                        "Joining chosen pages of a PDF file onto one or more pages, each output page taking "
                        "the same number of pages.",
                        "Joining the pages two by two so that they are seen as facing pages."},
                       {1, 1, 5, {}, {{1, 4}}, {{1, 9}}}),
                  how_to({"Give the number of pages to join; left empty, all pages are joined.",
                          "Choose one of the five options where needed.",
                          "With the \"Facing Pages\" option, tick whether the first and the last page of the "
                          "file are the wrapper or cover.",
                          "Choose whether the pages are joined horizontally or vertically.",
                          "Give the gutter between the pages.", "Give the bleed that the pages carry.",
                          "For cut marks, give the \"Mark Length\" and choose the \"Cut Mark Color\".",
                          "Drop one or more PDF files on the \"Join Pages\" button, or click that button to "
                          "browse for PDF files.",
                          "The output PDF takes the input's name with " + typographic("_joined") + " appended."},
                         {1, 1, 5, {{5, 2}}, {{8, 6}, {9, 6}}})}),
         {"join"},
         {"join"}});

    // Step 2 shows the limit at work. With its prefix of four characters the line is 83 wide up to
    // the second "button"; the word "to" would make it 86, so it starts the next line after 5
    // blanks.
    c.append({"help_blank",
              "BLANK PAGE - Help",
              14,
              compose({uses({"Inserting blank pages at different places of a PDF file."}),
                       how_to({"Give, in each of the wanted options, the number of pages to insert.",
                               "Drop one or more PDF files on the \"Add Blank Pages\" button, or click the button "
                               "to browse for PDF files.",
                               "The output PDF takes the input's name with " + typographic("_blank") + " appended."})}),
              {"blank_page"},
              {"blank_page"}});

    // In the calendar order for one month a page, the months come in pairs that add up to 13: 1
    // and 12, 2 and 11, down to 6 and 7. Step 1 starts its points after 4 blanks. Blanks typed
    // after a "\n" set the deeper levels, so "1. a page count:" starts after 8 and its example
    // after 12. Those inner numbers are plain text, which compose does not count.
    c.append({"help_page",
              "PAGES - Help",
              14,
              compose({uses({"Taking chosen pages out of a PDF file, or putting its pages in another order.",
                             "Replacing or inserting one or more pages.",
                             "Dividing one PDF file into two or more PDF files.",
                             "Putting the pages into the order of a calendar printed on both sides:\none month a "
                             "page: 1, 12, 2, 11, 3, 10, 4, 9, 5, 8, 6, 7\ntwo months a page: Jan-Feb, Nov-Dec, "
                             "Mar-Apr, Sep-Oct, May-Jun, Jul-Aug"}),
                       how_to({"Choose one of the options:\na) \"Even Pages\" keeps all even pages.\n\nb) \"Odd "
                               "Pages\" keeps all odd pages.\n\nc) \"Reverse Pages\" reverses the order of the "
                               "pages; useful when imposing books in Arabic.\n\nd) \"Interleave\" puts the last "
                               "page after every page, or divides the pages into the number of sections given and "
                               "interleaves them: 2 sections interleave as odd and even pages, 3 sections "
                               "interleave three pages in turn instead of two.\n\ne) \"Select Pages\" keeps only the pages given: "
                               "\"1,5-7,10\" gives five pages (page 1, pages 5 to 7 and page 10).\n\n   The "
                               "same option reorders pages: \"1,3,2,4\" reorders pages 1 to 4.\n\nf) \"Delete Pages\" "
                               "removes only the pages given.\n\ng) \"Split into N files\" writes separate PDF "
                               "files with the number of pages given in each. The page field takes:\n    1. a page "
                               "count:\n        \"30\" gives files of 30 pages each\n    2. page ranges:\n        "
                               "\"1-20,35-60,70-80\" gives three files\n    3. \"Sn\" to split an interleaved file "
                               "into n files:\n        \"S2\" gives its odd and its even pages,\n        \"S3\" gives "
                               "back the three files that were interleaved into it\n\nh) \"Calendar Order\" reorders the pages for a calendar "
                               "flipped over on both sides, in either of the two month orders above.",
                               "Drop one or more PDF files on the \"Extract PDF\" button, or click that button to "
                               "browse for PDF files.",
                               "Each output PDF file takes the input file's name with a suffix that fits the "
                               "chosen option. "},
                              {1, 1, 4})}),
              {"page"},
              {"page"}});

    // Captions such as "Extend Bleed as JPEG" move to the next line as one piece, which can leave
    // the line before them clearly shorter than the limit. The last step ends in a blank that is
    // part of the text and is kept.
    c.append({"help_resize",
              "RESIZE - Help",
              14,
              compose({uses({"Making a page smaller by cropping it, or larger by adding white margins.",
                             "Adding bleed to a PDF file.",
                             "Bringing all pages of a PDF file whose pages differ in size to one given size."}),
                       how_to({"\"Extend Bleed as PDF\" makes a bleed by mirroring the edges of the page in the "
                               "PDF; \"Extend Bleed as JPEG\" makes it by mirroring the edges of the page "
                               "rendered as a JPEG image.",
                               "\"Set Size\" gives the final size of the page, or sets it to the largest or the "
                               "smallest page size of a file whose pages differ in size.",
                               "\"Crop Page\" sets the margins to the margins saved in the \"PDF_VIEW\" module.",
                               "Choose the anchor point of the resizing.",
                               "With \"Set Size\" unticked, give how much is cropped or added on each side of the "
                               "page.",
                               "Choose whether to work on all, selected, odd or even pages.",
                               "With \"Right,Left\" or \"Bottom,Top\" as the selection, the margins are applied as "
                               "entered and as their mirror image, alternating between odd and even pages.",
                               "Drop one or more PDF files on the \"Resize Pages\" button, or click the button to "
                               "browse for PDF files.",
                               "The output file takes the input file's name with " + typographic("_resized") +
                                   " appended. "},
                              {1, 1, 5, {}, {{3, 6}}})}),
              {"resize"},
              {"resize"}});

    // With a lead of 2 and a gap of 1, steps 1 to 9 begin with five characters, "  1. ", and steps
    // 10 and 11 with four, "10. ". The further lines of all of them stand at 6. The uses have a
    // lead of 1 but the same indent.
    c.append(
        {"help_scale",
         "SCALE - Help",
         14,
         compose({uses({"Scaling all pages of a PDF file, or the pages given, to another size.",
                        "Bringing all pages of a PDF file, or the pages given, to one size, the largest or "
                        "the smallest (\"Maximum\" or \"Minimum\")."},
                       {1, 1, 6}),
                  how_to({"Give the width and the height is scaled in proportion; with \"Stretch to Size\" "
                          "ticked only the width is scaled.",
                          "Give the height and the width is scaled in proportion; with \"Stretch to Size\" "
                          "ticked only the height is scaled.",
                          "Give the width or the height and tick \"Repeat to size\" to place the page side by "
                          "side, again and again, until that width or height is reached.",
                          "Give width and height with \"Increase to Exact size\", \"Crop to Exact Size\" and "
                          "\"Stretch to Size\" unticked to scale the pages in proportion to the largest size "
                          "that fits.",
                          "Give width and height and tick \"Increase to Exact size\" to scale the pages in "
                          "proportion to the largest size that fits and add white space up to exactly that "
                          "width and height.",
                          "Give width and height and tick \"Crop to Exact Size\" to scale the pages in "
                          "proportion to the largest size that fits and crop them to exactly that width and "
                          "height.",
                          "Give width and height and tick \"Stretch to Size\" to stretch the pages to that "
                          "width and height.",
                          "Tick \"Maximum\" or \"Minimum\" to take the largest or the smallest page size of "
                          "the file as width and height; the exact size box may be ticked or not.",
                          "Choose the pages: all, odd, even or the pages given.",
                          "Drop one or more PDF files on the " + typographic("Scale Pages") +
                              " button, or browse for the PDF files.",
                          "The output file takes the input file's name with " + typographic("_scaled") + " appended. "},
                         {2, 1, 6})}),
         {"scale"},
         {"scale"}});

    // The twelve steps have a lead of 2, which numbers 10 to 12 drop. An example such as "1 of
    // 120" counts as one word because of its marks, so it stays together just as a button's
    // caption does.
    c.append(
        {"help_add_text",
         "ADD TEXT - Help",
         14,
         compose({uses({"Adding page numbers to PDF files.",
                        "Adding a print job reference, such as a work order or section number.",
                        "Adding text taken from an external data file (\"VDP\").",
                        "Adding text to one particular page or to selected pages of a file.",
                        "Adding text to one particular page repeated a given number of times, all other "
                        "pages being removed; meant for numbering jobs.",
                        "Adjusting the opacity of PDF pages."}),
                  how_to({"Give the first page number, or leave it empty when no number is wanted. To take "
                          "the text from a tab delimited data file, press \"Data File\", pick the file and "
                          "choose the field number; when each line of the file carries its page number, "
                          "type that field's number in the page box before pressing \"Data File\".",
                          "Tick \"of pages\" for numbers of the form \"1 of 120\".",
                          "Give the number of digits; the number is padded with leading zeros.",
                          "Type the text that goes before the page number.",
                          "Give the position, the alignment and the rotation angle. An empty X value centres "
                          "the text across the page, an empty Y value centres it down the page, and a "
                          "negative value is a distance from the right or the top edge.",
                          "Choose the font, size, angle, text colour and opacity, and the stroke colour, "
                          "width and opacity.",
                          "To fill the text with a gradient: choose the first colour in the fill colour "
                          "menu, press \"+\" above the gradient box, repeat for every further colour, then "
                          "choose linear (with an angle) or radial (with a radius, which may stay empty).",
                          "Choose whether the text goes on all, odd, even or selected pages.",
                          "To put the text on many copies of one page, give that page's number and the "
                          "quantity.",
                          "With \"Right,Left\" or \"Bottom,Top\" the text goes at the given position and at "
                          "its mirror position, alternating between odd and even pages.",
                          "Drop the PDF file on the " + typographic("Add Text") + " box, or choose the file.",
                          "The output PDF takes the input's name with " + typographic("_text") + " appended. "},
                         {2, 1, 6})}),
         {"add_text"},
         {"add_text"}});

    // The general gap is 2, and the map sets step 3 alone to 1, so that step begins with " 3. "
    // and its neighbours with " 2.  " and " 4.  ". A step added before it would need the key
    // raised to 4.
    c.append({"help_tile",
              "TILE - Help",
              14,
              compose({uses({"Tiling pages larger than the print size; the printed tiles are then pasted "
                             "together along alignment marks into the large page."},
                            {1, 2, 6}),
                       how_to({"Choose or type the sheet size and the print size in the selected unit "
                               "(millimetres, centimetres or inches), or in another of these units by writing "
                               "\"mm\", \"cm\" or \"in\" after the value.",
                               "Give the overlap that pasting the tiles together needs.", "Tick or untick \"Duplex\".",
                               "Tick or untick \"Auto Rotate\"; when ticked, the sheet is turned where that needs "
                               "fewer tiles.",
                               "Give the \"Info Space\", the room beside each tile in which it carries its number.",
                               "Drop the PDF file on the \"Tile Pages\" box, or choose the file.",
                               "The output PDF takes the input's name with \"_tile\" appended."},
                              {1, 2, 6, {{3, 1}}})}),
              {"tile"},
              {"tile"}});

    // One blank before a one-digit number and two after its full stop, so that an
    // item's further lines stand under its text.
    const numbering aligned{1, 2, 5};

    // Steps 10 and 11 line up with the others: their lead is dropped, "10.  " is five characters
    // wide like " 1.  ", and the indent is 5 as well.
    c.append({"help_defaults",
              "DEFAULTS - Help",
              14,
              compose({uses({"Creating different paper sizes."}, aligned),
                       how_to({"Name the paper size setting.", "Choose the units (mm, cm or in).",
                               "Enter the paper's width and height.", "Enter the width and height of the print size.",
                               "Enter the default bleed.", "Enter the cut mark's length.",
                               "Enter the cut mark's offset.", "Choose the cut mark's colour.",
                               "Press \"Add/Update Setting\". Changes stay temporary until \"Save Defaults\" is "
                               "pressed.",
                               "Pick a setting in the list box on the left to show its details and change them.",
                               "Press \"Save Defaults\" to store all changes for good."}, aligned)}),
              {"defaults"},
              {"defaults"}});

    // Here the note comes last, after the steps, and its paragraph runs from the left margin,
    // directly under its heading. The example in step 1 works out as two rows of two columns, so
    // four pages on each side and eight on the two sides together.
    c.append({"help_signature",
              "SiGNATURE - Help",
              14,
              compose({uses({"Imposing folded signatures, and custom imposition, folded or not."}, aligned),
                       how_to({"Pick a standard folded signature, or Custom to define a template of your own (or "
                               "\"Load from\" a stored one). A template gives the number of sides, rows and "
                               "columns and the page order, bottom row first; a letter after a page number "
                               "marks a rotated page. For example, an 8 page signature of two rows and two "
                               "columns per side lists the four pages of the front, then the four of the back.",
                               "Set the cut mark parameters.",
                               "Drop the PDF file on the \"Impose Folded Signatures\" button or select it.",
                               "The output is named after the input with \"_\" and the signature type appended.",
                               "A custom signature can be kept for later use with \"Save as\" (a text file)."}, aligned),
                       note({"Pages of different sizes bring a message and the file is not imposed; make them "
                             "one size with the scale or resize tool first."})}),
              {"signature"},
              {"signature"}});

    // The caption in curved marks holds a blank, and unbreakable_words keeps it whole just as it
    // does the captions in straight marks, so both kinds can be mixed in one list.
    c.append({"help_duplicate",
              "DUPLICATE - Help",
              14,
              compose({uses({"Repeating a chosen page a given number of times.",
                             "Repeating a chosen page once for each line of an external data file."}, aligned),
                       how_to({"Enter the page number to repeat, blank for all pages; with pages given, "
                               "\"Delete other pages\" may be ticked.",
                               "Enter how many times to repeat.",
                               "Tick " + typographic("Page Wise") +
                                   " to repeat each page in turn instead of the whole file.",
                               "Drop the PDF file on the " + typographic("Duplicate Pages") + " button or select it.",
                               "The output is named after the input with \"_duplicated\" appended."}, aligned)}),
              {"duplicate"},
              {"duplicate"}});

    // The second use is one item joined from several pieces with +, not several items: only a
    // comma starts a new one. A comma put in by mistake would give an extra number and shift the
    // ones after it.
    c.append({"help_rotate",
              "ROTATE - Help",
              14,
              compose({uses({"Rotating chosen pages of a PDF file by a given angle.",
                             "Turning all pages to " + typographic("Landscape") + " or " + typographic("Portrait") +
                                 " orientation.",
                             "Flipping chosen pages of a PDF file horizontally or vertically."}, aligned),
                       how_to({"For a rotation give the angle or the orientation mode; for a flip choose "
                               "\"Horizontal\" or \"Vertical\".",
                               "Choose the pages to rotate or flip.",
                               "Drop the PDF file on the rotate or flip button, or choose the file.",
                               "The output PDF file takes the input file's name with \"_rotated\" or \"_flipped\" "
                               "appended."}, aligned)}),
              {"rotate"},
              {"rotate"}});

    // The form of the uses has the blanks of the aligned form plus a sub-indent of 5 for item 2,
    // so the paragraph that starts with "Note" wraps flush with its own start rather than at 8.
    // The sections example stands for 8 x 16 + (8 + 4) + 8 = 148 pages.
    c.append({"help_ss_perfect",
              "EXTRACT - Help",
              14,
              compose({uses({"Reordering saddle stitch spreads into single pages in perfect order.",
                             "Reordering section sewn perfect spreads into single pages in perfect order.\n\nNote "
                             ": for single pages in saddle stitch or section sewn order, use the un-impose "
                             "option of the extract module."},
                            {1, 2, 5, {}, {}, {{2, 5}}}),
                       how_to({"Choose the spread type, \"Saddle Stitch\" or \"Section Sewed Perfect\".",
                               "For section sewn spreads give the sections, e.g. \"8x16,1x8+4,1x8\": eight 16 "
                               "page sections, one 8 page section with a 4 page one inside, one 8 page section.",
                               "Choose \"Horizontal\" or \"Vertical\" spreads, and for vertical whether the last "
                               "page is rotated.",
                               "Drop the PDF file on the \"Saddle Stitch to Perfect\" box (\"Section Sewed Perfect "
                               "to Perfect\" for section sewn spreads), or choose the file.",
                               "The output PDF file takes the input file's name with a fitting suffix."}, aligned)}),
              {"ss_perfect"},
              {"ss_perfect"}});

    // A mark that follows a caption directly, such as the semicolon after "Select files to
    // Process", belongs to the same word, so it cannot end up alone at the start of a line.
    c.append({"help_script",
              "DEFAULTS - Help",
              14,
              compose({uses({"Recording actions as a script.", "Replaying a recorded script whenever needed."}, aligned),
                       how_to({"Enter a script name and press \"Add Script\", or select a recorded script.",
                               "A selected script's recorded actions are listed in the \"Script Sequence\" list.",
                               "Clicking an action shows the parameters it used; clicking it again hides them.",
                               "\"Delete\" deletes the selected script.",
                               "\"Record Script\" closes this window and shows the start window; do the actions in "
                               "order, then stop recording.",
                               "\"WAIT\" prompts the user for input, \"SAVE\" keeps the output PDF's name, "
                               "\"RECALL\" recalls all saved PDF files.",
                               "Drop PDF files on the list of files to process, or pick them with \"Select files "
                               "to Process\"; then press \"Execute Script\"."}, aligned)}),
              {"script"},
              {"script"}});

    // In step 2 the points a) to f) are sub-lines of one item, so they get no numbers and no blank
    // lines between them. They start after 5 blanks, and as the aligned form has no sub-indents, a
    // point that grew too long would wrap at 5 + 3 = 8.
    c.append({"help_shapes",
              "SHAPES - Help",
              14,
              compose({uses({"Adding lines, rectangles, circles, semicircles, quadrants, ovals, triangles or free "
                             "shapes to all or selected pages."}, aligned),
                       how_to({"Choose a shape. A circle is full by default; a semicircle or quadrant needs its "
                               "half or quadrant chosen.",
                               "Give the shape's details:\na) line: coordinates of origin and end point\nb) "
                               "rectangle: centre coordinates, width, height and corner radius\nc) circle: centre "
                               "coordinates and diameter\nd) oval: centre coordinates, width and height\ne) "
                               "triangle: centre coordinates, base length and height\nf) free shape: its path",
                               "Set the stroke and fill colours and their opacities; for a gradient fill, add "
                               "colours to the gradient table.",
                               "Set the stroke width.", "Tick \"Dash\" for a perforated stroke.",
                               "Drop one or more PDF files on the action button, or click it to choose PDF files.",
                               "The output PDF takes the input file's name with \"_shapes\" appended."}, aligned)}),
              {"shapes"},
              {"shapes"}});

    // In step 3 the line is 82 characters wide up to the word "to". With "pick" it would be 87, so
    // the last two words go to a second line, after 5 blanks.
    c.append({"help_opacity",
              "OPACITY - Help",
              20,
              compose({uses({"Setting the opacity of selected pages."}, aligned),
                       how_to({"Type or slide the stroke and fill opacity percentages; untick the same value box "
                               "to set them separately.",
                               "Choose the pages whose opacity is to be set.",
                               "Drop one or more PDF files onto the \"Set Page Opacity\" button, or press it to "
                               "pick files.",
                               "The output PDF is named after the input file with an opacity suffix."}, aligned)}),
              {"opacity"},
              {"opacity"}});

    // Two tool names are listed, so help_for_tool returns this entry for "pdf_view" too. Another
    // entry naming that tool would have effect only if it were appended before this one.
    c.append({"help_variable_data",
              "VARIABLE DATA - Help",
              14,
              compose({uses({"Adding barcodes, text or images bearing sequential numbers with a prefix and "
                             "suffix.",
                             "Adding barcodes, text or images bearing data from an external data file."}, aligned),
                       how_to({"Enter the first sequential number, or pick a tab delimited data file and then a "
                               "field number.",
                               "Enter the number of digits; leading zeroes pad the number.",
                               "Enter the text that goes before and after the number.",
                               "Set each row's type (barcode, text, JPEG), position (blank centres, a negative "
                               "value counts from the right or top), alignment and parameters.",
                               "Press \"+\" to add a location and fill in its details; select one and press \"-\" "
                               "to remove it.",
                               "Enter per location text in the text column; with a data file, a bracketed field "
                               "number inserts that field.",
                               "Choose all, odd or even pages, or selected pages, for the barcode.",
                               "With one page selected and a quantity given, that page repeats that often; other "
                               "pages are dropped.",
                               "With " + typographic("Right,Left") + " or " + typographic("Bottom,Top") +
                                   ", odd and even pages alternate between the location and its mirror image.",
                               "Give the opacity of the text.",
                               "Drop the PDF file onto the \"Variable Data\" box or select the file.",
                               "The output PDF is named after the input file with a variable suffix."}, aligned)}),
              {"variable_data", "pdf_view"},
              {"variable_data", "pdf_view"}});

    // The two lists at the end of an entry are independent of each other: here the first names the
    // tool and the second is empty.
    c.append({"help_blank_pdf",
              "BLANK PDF - Help",
              14,
              compose({uses({"Creating a PDF of a given page size with the required number of blank pages."}, aligned),
                       how_to({"Enter the width and height of each page.", "Enter how many blank pages are needed.",
                               "Press the \"Create BLANK PDF\" button and choose the output file's name and "
                               "folder.",
                               "The output PDF file is created."}, aligned)}),
              {"blank_pdf"},
              {}});

    // The folder name in step 3 is in quotation marks with a blank inside, so it is kept on one
    // line like a caption.
    c.append({"help_pdf_jpeg",
              "PDF TO JPEG - Help",
              14,
              compose({uses({"Converting the pages of PDF files to JPEG images, one image per page."}, aligned),
                       how_to({"Type the pages to convert, or leave the field empty for every page.",
                               "Enter the resolution of the images and choose RGB, CMYK or GRAY.",
                               "Choose where the images go: beside the PDF, into a \"JPEGS from\" folder beside "
                               "it, or into a folder you select.",
                               "Drop one or more PDF files on the \"Convert Pages to JPEG\" button, or click it to "
                               "pick files.",
                               "Each image is named after the PDF file with its page number appended."}, aligned)}),
              {"pdf_jpeg"},
              {"pdf_jpeg"}});

    // In the example of skip numbering each block of 5 numbers is followed by 5 left out, so a
    // block starts 10 after the one before: 1, 11, 21. Steps 10 to 13 still line up with the
    // earlier ones, since the aligned form makes both kinds of prefix five characters wide.
    c.append(
        {"help_data_generator",
         "DATA GENERATOR - Help",
         14,
         compose({uses({"Generating running numbers, skip numbering, random numbers and random "
                        "alphanumeric values.",
                        "Reordering existing data for cut and stack printing.",
                        "Joining two files row by row, or appending one to the other."}, aligned),
                  how_to({"Give the start number for sequential and random numbers.",
                          "Give the digit count; numbers are padded with leading zeros.",
                          "Optionally set skip numbering: after every so many numbers, skip so many (for "
                          "example, after every 5 numbers skip 5 gives 1-5, 11-15, 21-25 ...).",
                          "Give the texts placed before and after each sequential number.",
                          "Give how many numbers to generate.",
                          "Tick \"Random\" or \"Random Alpha\" for random numbers or random "
                          "alphanumerics; the \"Unique\" box then shows beside them, for random data without "
                          "repeats.",
                          "For cut and stack order, give cards per page and pages per set.",
                          "To collate existing data, give both counts, press \"COLLATE DATA\", and pick the "
                          "input and output files.",
                          "Tick \"Add Column\" to add a column to an existing file, \"Add Rows\" to append "
                          "rows.",
                          "Press \"GENERATE DATA\" and choose the output file name.", "The data is generated or added.",
                          "Join two data files row by row with \"ROW WISE\", picking both inputs and the "
                          "output.",
                          "Append one data file to another with \"APPEND FILES\", picking both files and the "
                          "output."}, aligned)}),
         {"data_generator"},
         {"data_generator"}});

    // The steps are one running list: numbers 1 to 8 lead to the output for the front pages, and 9
    // to 11 go on from there for the back side. Splitting them into two how_to sections would
    // start the second at 1 again.
    c.append({"help_manual",
              "MANUAL IMPOSITION - Help",
              20,
              compose({uses({"Laying out several copies of each page of a PDF file.",
                             "Imposing several copies of a perfect bound book."}, aligned),
                       how_to({"Set the sheet and print sizes (millimetres, or with the suffix mm, cm or in); "
                               "confirm a new sheet size with the change button.",
                               "Give the bleed and the cut mark offset.",
                               "Drop the front pages PDF on the window, or browse for it with the button.",
                               "All pages are listed with their sizes.",
                               "Pick a page and drag on the sheet to place it; the sheet arrows change or add "
                               "sheets.",
                               "Tick the right, left, \"Above\" or \"Below\" box to place the page beside the "
                               "previous one, with gutters.",
                               "Tick a fill box and choose a start page to fill this sheet, or all pages over more "
                               "sheets.",
                               "Press \"Create PDF\" when done; the output takes the input's name plus the tool's "
                               "suffix.",
                               "For back side pages, tick \"Back Side\" and drop the PDF that holds them.",
                               "Then press the generate button to make the PDF with the back side pages.",
                               "That output takes the input's name plus the tool's back side suffix."}, aligned)}),
              {"manual"},
              {"manual"}});

    // The full stop in "Desc. in Binding Margin" has no effect on the wrapping, as only blanks
    // outside quotation marks allow a break. The caption takes 25 characters as one piece.
    c.append({"help_album_defaults",
              "ALBUM DEFAULTS - Help",
              14,
              compose({uses({"Creating different album formats."}, aligned),
                       how_to({"Name the album format.", "Choose the units (mm, cm or in).",
                               "Enter the sheet's width and height.", "Enter the album's width and height.",
                               "Enter the binding margin.", "Enter how far the image extends into the binding margin.",
                               "The description prints at the foot of the sheet, or in the binding margin when "
                               "\"Desc. in Binding Margin\" is ticked.",
                               "Enter the left margin (top margin for vertical opening): blank centres the image, "
                               "0 puts it at the sheet's edge.",
                               "Give the lowest acceptable resolution in dpi.",
                               "Press \"Add/Update Setting\" once the details are entered.",
                               "Press \"Save Defaults\" to store all changes for good."}, aligned)}),
              {"album_defaults"},
              {"album_defaults"}});

    {
        // Held in a variable first, unlike the other entries, because the text is still changed
        // after compose has laid it out.
        QString text = compose({uses({"Flattening annotations and form fields.", "Converting a PDF to greyscale.",
                                      "Converting all the text of a PDF to outlines.", "Making a low resolution PDF."}, aligned),
                                how_to({"Choose the wanted option.",
                                        "Drop one or more PDF files on the \"Optimize PDF\" button, or click it to "
                                        "pick files.",
                                        "The output PDF is named after the input file with \"_Optimized\" "
                                        "appended."}, aligned)});
        // Puts one blank before the heading of the steps. The line ends on both sides make sure
        // that only a line consisting of just these words matches; compose supplies both, as a
        // blank line goes before the heading and another after it.
        text.replace("\r\nHOW TO\r\n", "\r\n HOW TO\r\n");
        c.append({"help_optimize_pdf", "OPTIMIZE PDF - Help", 14, text, {"optimize_pdf"}, {"optimize_pdf"}});
    }

    // This text does not pass through compose, so nothing numbers or wraps it: the blanks, the
    // numbers and each "\r\n" are written out. After a change of the wording the line break and
    // the four blanks after it have to be set again by hand.
    c.append({"help_labels",
              "LABELS - Help",
              20,
              "USES :\r\n\r\n 1. Imposing one or more labels on a single sheet.\r\n\r\nHOW TO\r\n\r\n 6. Press "
              "the " +
                  typographic("Impose Labels") +
                  " button; the output PDF is named after the input file "
                  "with\r\n    \"_labels\" appended.",
              {"labels"},
              {"labels"}});

    return c;
}

} // namespace

// The catalogue is built at the first call and kept until the program ends; C++ makes sure that
// this happens once, even when several threads call at the same time. As it is constant and
// returned by reference, pointers to its entries stay valid.
const QList<help_entry>& help_catalogue()
{
    static const QList<help_entry> catalogue = build_catalogue();
    return catalogue;
}

// Compares the full name, and upper and lower case count as different. The caller gets a pointer
// into the catalogue, which it must not delete, and has to check it for null when the name may be
// unknown.
const help_entry* find_help(const QString& name)
{
    // The loop variable has to be a reference: its address is returned, and the address of a copy
    // would be worthless once the function ends.
    for (const help_entry& entry : help_catalogue()) {
        if (entry.name == name)
            return &entry;
    }
    return nullptr;
}

// Finds the help by the tool and not by the entry's own name, so several tools can share one text.
// A tool that no entry lists gives null.
const help_entry* help_for_tool(const QString& tool)
{
    // Goes through the entries in the order they were appended and stops at the first that lists
    // the tool.
    for (const help_entry& entry : help_catalogue()) {
        // Matches a whole name in the list, not a part of one: "pdf" would not find an entry that
        // lists "pdf_info".
        if (entry.shown_by.contains(tool))
            return &entry;
    }
    return nullptr;
}

} // namespace dialogs
