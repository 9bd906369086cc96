#include "imposition/centre_pin/centre_pin_plan.h"

#include <QStringList>

#include "core/text_helpers.h"
#include "imposition/common/section_list.h"
#include "toolkit/writer_frame.h"

#include <algorithm>
#include <cstdint>

namespace imposition {

namespace {

// The whole number a field's text begins with; 0 for none. Sizes are whole pages
// everywhere: "16.9" is 16, in the plan as in the run's check.
std::int64_t whole(const QString& text)
{
    return toolkit::parse_count(text.trimmed()).value_or(0);
}

QString text_of(std::int64_t n)
{
    return QString::number(n);
}

// A size or count of the summary as its field holds it, typed as it was; a text that
// does not read as that whole number ("16.9", "abc") is named by the number the plan uses.
QString as_typed(const QString& typed, std::int64_t n)
{
    const bool reads_as_n = toolkit::parse_count(typed.trimmed()) == n && core::number_value(typed) == double(n);
    return reads_as_n ? typed : text_of(n);
}

section_plan refuse(const QString& error)
{
    section_plan plan;
    plan.error = error;
    return plan;
}

section_plan saddle_stitch(int pages, const centre_pin_settings& s)
{
    section_plan plan;
    plan.blanks = (4 - pages % 4) % 4;
    plan.before_last = s.before_last;
    plan.ask = plan.blanks > 0 && !s.before_last && !s.add_blanks;
    plan.sections = {pages + plan.blanks};
    return plan;
}

section_plan sewn_sections(int pages, const centre_pin_settings& s)
{
    const std::int64_t size = whole(s.sec_pages);
    const std::int64_t small = whole(s.min_pages);
    if (size <= 0)
        return refuse("Pages per section should be more than 0.");
    if (size % 4 != 0 || small < 0 || small % 4 != 0)
        return refuse("Pages per section should be in multiples of 4.");

    // The blank pages that make what the full sections leave over a whole number of small
    // sections. Where they reach into a further full section, the blanks after it belong
    // to no section and are not printed.
    std::int64_t blanks = 0;
    const std::int64_t over = pages % size;
    if (over != 0) {
        if (small == 0)
            return refuse("Pages " + text_of(pages - over + 1) + " to " + text_of(pages) +
                          " belong to no section. Fill in Min. pages in the odd section.");
        blanks = (small - over % small) % small;
    }
    const std::int64_t n = pages + blanks;
    // The blanks come from the typed section sizes: they may not make the output larger
    // than the limit of a typed count, or than the file's own pages make it.
    if (const QString limit = toolkit::page_limit_error(n / 2, (pages + 1) / 2); !limit.isEmpty())
        return refuse(limit);
    const std::int64_t full = n / size;
    const std::int64_t left = n - full * size;
    const std::int64_t smalls = small > 0 ? left / small : 0;

    // Full sections after the small ones; an empty field has none after them.
    const bool unnamed = s.odd_sec_no.trimmed().isEmpty();
    const std::int64_t after = unnamed ? 0 : whole(s.odd_sec_no);
    if (left > 0 && (after < 0 || after > full))
        return refuse("Sections before last should be from 0 to " + text_of(full) + " for this file.");

    section_plan plan;
    plan.blanks = static_cast<int>(blanks);
    plan.ask = blanks > 0;
    plan.sections.assign(static_cast<std::size_t>(full), static_cast<int>(size));
    const QString size_text = as_typed(s.sec_pages, size);
    if (left == 0) {
        plan.sec_details = text_of(full) + "x" + size_text;
        return plan;
    }
    plan.sections.insert(plan.sections.begin() + (full - after), static_cast<std::size_t>(smalls),
                         static_cast<int>(small));
    plan.sec_details = text_of(full - after) + "x" + size_text;
    if (smalls > 0)
        plan.sec_details += "," + text_of(smalls) + "x" + as_typed(s.min_pages, small);
    // The summary names the full sections after the small ones as the field does.
    plan.sec_details += "," + (unnamed ? s.odd_sec_no : as_typed(s.odd_sec_no, after)) + "x" + size_text;
    return plan;
}

section_plan custom_sections(int pages, const centre_pin_settings& s)
{
    section_plan plan;
    plan.sec_details = s.custom_sec;
    std::int64_t total = 0;
    for (const section_item& item : section_items(s.custom_sec)) {
        const std::int64_t count = item.count, size = item.pages;
        if (count <= 0 || size == 0)
            continue; // a section of no pages places nothing
        if (size < 0 || size % 4 != 0)
            return refuse("Pages/Section should be in multiples of 4.");
        if (count > pages || size > pages || total + count * size > pages)
            return refuse("Custom Sections hold more pages than the file's " + text_of(pages) + ".");
        total += count * size;
        plan.sections.insert(plan.sections.end(), static_cast<std::size_t>(count), static_cast<int>(size));
    }
    if (total != pages)
        return refuse("Custom Sections hold " + text_of(total) + " pages; the file has " + text_of(pages) + ".");
    return plan;
}

} // namespace

section_plan plan_sections(int pages, const centre_pin_settings& s)
{
    if (!s.custom_sec.isEmpty())
        return custom_sections(pages, s);
    if (!s.sec_pages.isEmpty())
        return sewn_sections(pages, s);
    return saddle_stitch(pages, s);
}

QString padding_question(int blanks)
{
    if (blanks == 1)
        return "Add a blank page at the end and proceed ?";
    return "Add " + text_of(blanks) + " blank pages at the end and proceed ?";
}

std::vector<int> book_positions(int pages, int blanks, bool before_last)
{
    std::vector<int> positions;
    positions.reserve(static_cast<std::size_t>(pages + blanks));
    for (int p = 1; p <= pages; ++p)
        positions.push_back(p);
    const auto at = before_last ? positions.end() - 1 : positions.end();
    positions.insert(at, static_cast<std::size_t>(blanks), 0);
    return positions;
}

std::vector<sheet_side> sheet_sides(const std::vector<int>& positions, const std::vector<int>& sections,
                                    fold_layout layout, bool right_binding)
{
    // Which page of a pair goes into slot 0, by the parity of the lower position in the
    // whole book: one above the other and right binding put the lower page first on odd
    // positions, left binding the higher one.
    const bool lower_first_on_odd = layout == fold_layout::vertical || right_binding;
    std::vector<int> starts; // the position of each section's first page
    int last = 0;
    for (const int pages : sections) {
        starts.push_back(last + 1);
        last += pages;
    }
    // A side opens a section when one of its pages is the page at a section's start: a
    // section whose first pages are blanks opens nowhere, and its sides count on with
    // the section before (its number, its sides, its creep).
    const auto starts_section = [&](int page) {
        return page != 0 && std::find(starts.begin(), starts.end(), page) != starts.end();
    };
    std::vector<sheet_side> sides;
    int section = 0, side_no = 0, sheet = 0;
    last = 0;
    for (const int pages : sections) {
        int lo = last + 1;
        int hi = last + pages;
        for (; lo <= hi; ++lo, --hi) {
            const bool lower_first = (lo % 2 == 1) == lower_first_on_odd;
            const int a = lower_first ? lo : hi;
            const int b = lower_first ? hi : lo;
            sheet_side s;
            s.slot[0] = positions.at(static_cast<std::size_t>(a - 1));
            s.slot[1] = positions.at(static_cast<std::size_t>(b - 1));
            s.opens_section = starts_section(s.slot[0]) || starts_section(s.slot[1]);
            if (s.opens_section) {
                ++section;
                side_no = 0;
                sheet = -1;
            }
            if (sides.size() % 2 == 0) // the front of a press sheet
                ++sheet;
            s.section = section;
            s.sheet = sheet;
            s.side = ++side_no;
            sides.push_back(s);
        }
        last += pages;
    }
    return sides;
}

} // namespace imposition
