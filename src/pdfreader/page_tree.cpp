// The page tree, inherited page entries, the reference walks and the lookups
// of resources and image use.
//
// Every walk here follows references found in object text, so every walk
// keeps the set of objects it has entered: a Kids, Parent or Contents chain
// that comes back to an object already entered ends there.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "pdfreader/content_ops.h"
#include "pdfreader/document.h"
#include "pdfreader/raw_object.h"
#include "pdfreader/text_helpers.h"

namespace pdf_reader {

namespace {

// Gives the object numbers of a list of references and drops the generations: "[12 0 R 7 1 R]"
// becomes "12" and "7". Callers that need a reference again add " 0 R" themselves.
std::vector<std::string> reference_numbers(std::string_view value)
{
    // A reference is a "number generation R" triple whatever its generation;
    // any other word stays a word of its own.
    const std::string cleaned = squeeze_spaces(remove_chars(value, "[]"));
    const auto words = split_blanks(cleaned);
    const auto whole = [](std::string_view w) {
        return !w.empty() && w.find_first_not_of("0123456789") == std::string_view::npos;
    };
    std::vector<std::string> out;
    for (std::size_t i = 0; i < words.size(); ++i) {
        out.emplace_back(words[i]);
        // Steps over the generation and the R, so that they are not taken for entries; the loop's
        // own step then moves to the next triple.
        if (i + 2 < words.size() && words[i + 2] == "R" && whole(words[i + 1]))
            i += 2;
    }
    return out;
}

// The result is a view into `text`, so it must be copied before that text goes away. Object text
// begins with its number, which makes this word the object number.
std::string_view first_word(std::string_view text)
{
    std::size_t end = 0;
    while (end < text.size() && text[end] != ' ' && text[end] != '\r' && text[end] != '\n' && text[end] != '\t')
        ++end;
    return text.substr(0, end);
}

} // namespace

// `arrays_used` belongs to one walk of the tree and is shared by all its nodes. A reference whose
// target is not an array falls through and is listed as a single kid, so "9 0 R" gives "9".
std::vector<std::string> pdf_reader_state::kids_list(std::string_view value, std::unordered_set<int64_t>& arrays_used)
{
    // A Kids value that is a reference to an array object lists that array,
    // once: a second node naming the same array adds nothing.
    const std::string squeezed = squeeze_spaces(value);
    if (!squeezed.empty() && squeezed[0] != '[' && squeezed.find(" 0 R") != std::string::npos) {
        const int64_t number = leading_int(field(squeezed, 1));
        const std::string target = get_dict_value(get_object(number), "obj");
        if (!target.empty() && target[0] == '[')
            return arrays_used.insert(number).second ? reference_numbers(target) : std::vector<std::string>{};
    }
    return reference_numbers(value);
}

// Walks the tree from the root node's text with a stack of kid lists, then works out the size of
// each page found. It fills `pages` and `page_dim` side by side, one entry each per page, along
// with the largest width and height and the flag for mixed sizes.
void pdf_reader_state::get_pages(std::string_view node)
{
    // Depth-first expansion gives the same order as replacing each node by its
    // kids level by level, and visits every node once.
    std::vector<std::string> page_numbers;
    std::unordered_set<int64_t> expanded;
    std::unordered_map<int64_t, std::string> page_word; // each page object fetched once
    std::unordered_set<int64_t> arrays_used;
    // Keyed by the address of the object's text, not by its content: equal addresses mean that two
    // numbers lead to the same stored bytes.
    std::unordered_set<const char*> expanded_text;
    int64_t listed = 0;
    // The root counts as expanded from the start, so a kid that points back to it is skipped.
    expanded.insert(leading_int(first_word(node)));
    std::vector<std::pair<std::vector<std::string>, std::size_t>> stack;
    stack.emplace_back(kids_list(get_dict_value(node, "Kids"), arrays_used), 0);
    while (!stack.empty() && !out_of_work()) {
        // These are references into the top of the stack, and the push further down may move them.
        // The kid's number is therefore copied out and `next` moved on before anything is pushed.
        auto& [list, next] = stack.back();
        if (next >= list.size()) {
            stack.pop_back();
            continue;
        }
        const int64_t number = leading_int(list[next++]);
        if (expanded.count(number))
            continue; // a node met again: its pages are listed already
        // A page that several Kids entries name is listed once for each of them, in order; only
        // the fetch is saved.
        if (const auto known = page_word.find(number); known != page_word.end()) {
            page_numbers.push_back(known->second);
            continue;
        }
        const std::string_view object = get_object(number);
        // What makes a node is a Kids entry, not its /Type; an object without one is taken as a
        // page.
        const std::string kids = get_dict_value(object, "Kids");
        if (!kids.empty()) {
            expanded.insert(number);
            // Several numbers whose entries point at the same bytes are one
            // node: it is expanded once.
            if (!expanded_text.insert(object.data()).second)
                continue;
            std::vector<std::string> children = kids_list(kids, arrays_used);
            // Kids entries met in all are bounded like the entry lists.
            listed += static_cast<int64_t>(children.size());
            // The sum covers the kids of the nodes below the root. Past the limit the walk ends,
            // the pages found so far are kept, and the message is added only if it has not been
            // given before.
            if (listed > limits_.max_entries) {
                if (!entries_reported_)
                    messages_.push_back(text::too_many_entries);
                entries_reported_ = true;
                break;
            }
            stack.emplace_back(std::move(children), 0);
            continue;
        }
        page_numbers.push_back(page_word.emplace(number, std::string(first_word(object))).first->second);
    }

    diff_size = false;
    pages.clear();
    page_dim.clear();
    max_wd = 0;
    max_ht = 0;
    std::string first_w, first_h;
    std::unordered_map<std::string, std::string> dimension_of;
    std::unordered_map<std::string, std::string> inherited;
    // Lends get_page_dimension a memo for the length of this loop, so pages under the same parents
    // do not climb the tree again. The map is local, so the pointer must be cleared before the
    // function returns.
    inherited_ = &inherited;
    for (const std::string& page : page_numbers) {
        if (stopped_)
            break;
        auto found = dimension_of.find(page);
        if (found == dimension_of.end())
            found = dimension_of.emplace(page, get_dimension(leading_int(page))).first;
        const std::string& box = found->second;
        pages.push_back(page + " 0 R");
        // A box is the text "x1 y1 x2 y2" with fields counted from 1, so the width is field 3 less
        // field 1.
        const double width = leading_double(field(box, 3)) - leading_double(field(box, 1));
        const double height = leading_double(field(box, 4)) - leading_double(field(box, 2));
        // Points become millimetres as text with two decimals: 612 / 72 * 25.4 gives 215.90. Sizes
        // are compared as this text, so 595 and 595.001 points, both 209.90, do not count as
        // different.
        const std::string w_mm = fixed(width / 72 * 25.4, 2);
        const std::string h_mm = fixed(height / 72 * 25.4, 2);
        // Width and height are tracked apart and in points: pages of 300 x 500 and 400 x 200 give
        // a maximum of 400 x 500, which no single page has.
        if (width > max_wd)
            max_wd = width;
        if (height > max_ht)
            max_ht = height;
        if (pages.size() == 1) {
            first_w = w_mm;
            first_h = h_mm;
        } else if (w_mm != first_w || h_mm != first_h) {
            diff_size = true;
        }
        page_dim.push_back(box);
    }
    inherited_ = nullptr;
}

// Gives the shown box as "x1 y1 x2 y2" text. All four entries are looked up through the parents,
// so a page that only inherits its boxes or its turn is measured like one that has its own.
std::string pdf_reader_state::get_dimension(int64_t page)
{
    const std::string crop = get_page_dimension(page, "CropBox");
    const std::string bleed = get_page_dimension(page, "BleedBox");
    const std::string media = get_page_dimension(page, "MediaBox");
    const std::string box = squeeze_spaces(remove_chars(intersect_box_text(crop, bleed, media), "[]"));
    const double rotate = leading_double(get_page_dimension(page, "Rotate"));
    // A quarter turn swaps the axes: "0 0 595 842" with a Rotate of 90 becomes "0 0 842 595". With
    // 0 or 180 the sides keep their places and the box is returned as it is.
    if (rotate == 90 || rotate == -90 || rotate == 270) {
        const double x1 = leading_double(field(box, 1));
        const double y1 = leading_double(field(box, 2));
        const double x2 = leading_double(field(box, 3));
        const double y2 = leading_double(field(box, 4));
        return number_text(y1) + " " + number_text(x1) + " " + number_text(y2) + " " + number_text(x2);
    }
    return box;
}

// Looks for `key` in the object and then in each Parent above it; the nearest value wins. An empty
// text means that none was found. It also works without the memo, when `inherited_` is null, and
// then climbs each time.
std::string pdf_reader_state::get_page_dimension(int64_t object, std::string_view key)
{
    std::vector<int64_t> chain;
    std::unordered_set<int64_t> visited;
    // One map serves all the entries looked up, so the name is part of the key, as in
    // "MediaBox:12".
    auto memo_key = [&](int64_t number) { return std::string(key) + ":" + std::to_string(number); };
    // Files the answer under every object passed on the way up, so a sibling page stops at the
    // shared parent. Empty answers are filed too, which saves repeating a climb that finds
    // nothing.
    auto answer = [&](std::string value) {
        if (inherited_)
            for (const int64_t number : chain)
                inherited_->emplace(memo_key(number), value);
        return value;
    };
    int64_t number = object;
    while (visited.insert(number).second && !out_of_work()) {
        if (inherited_) {
            const auto known = inherited_->find(memo_key(number));
            if (known != inherited_->end())
                return answer(known->second);
        }
        chain.push_back(number);
        const std::string_view text = get_object(number);
        const std::string value = get_dict_value(text, key);
        if (!value.empty()) {
            // A value that is itself a reference is replaced by the content of the object it
            // names.
            if (value.find(" 0 R") == std::string::npos)
                return answer(value);
            return answer(get_dict_value(get_object(leading_int(field(value, 1))), "obj"));
        }
        const std::string parent = squeeze_spaces(get_dict_value(text, "Parent"));
        if (parent.empty())
            return answer({});
        number = leading_int(field(parent, 1));
        if (number == 0)
            return answer({});
    }
    return answer({}); // a Parent chain that comes back: no value
}

// Flattens /Contents to a list of streams, "5 0 R 7 0 R 8 0 R". Each round replaces arrays by
// their entries: with 5 a stream and 6 the array [7 0 R 8 0 R], "5 6" becomes "5 7 8", and the
// next round finds only streams and returns. A page without contents gives an empty text, and so
// does a spent work budget.
std::string pdf_reader_state::get_contents(std::string_view page)
{
    std::vector<std::string> list = reference_numbers(get_dict_value(page, "Contents"));
    std::unordered_set<int64_t> arrays_entered;
    while (!out_of_work()) {
        std::vector<std::string> next;
        bool all_streams = true;
        for (const std::string& entry : list) {
            const int64_t number = leading_int(entry);
            const std::string_view object = get_object(number);
            // A Length entry is what marks an object as a stream here. Keeping it in place in
            // `next` preserves the order in which the contents are drawn.
            if (!get_dict_value(object, "Length").empty()) {
                next.push_back(entry);
                continue;
            }
            all_streams = false;
            if (!arrays_entered.insert(number).second)
                continue; // an array that leads back to itself
            for (auto& inner : reference_numbers(get_dict_value(object, "obj")))
                next.push_back(std::move(inner));
        }
        if (all_streams) {
            std::string out;
            for (const std::string& entry : list)
                out += (out.empty() ? "" : " ") + entry + " 0 R";
            return out;
        }
        list = std::move(next);
    }
    return {};
}

// Collects the objects reachable from `start`, itself first, in the order they are met.
// `page_objects` is both the result and the queue, and it grows while the loop runs, so it is
// walked by index and not by iterator.
void pdf_reader_state::get_page_objects(int64_t start)
{
    page_objects.clear();
    page_objects.push_back(start);
    std::unordered_set<int64_t> listed{start};
    std::unordered_set<int64_t> pages_nodes;
    for (std::size_t i = 0; i < page_objects.size() && !out_of_work(); ++i) {
        std::string text(get_object(page_objects[i]));
        // Cuts the text before the stream data, where chance bytes could look like references.
        for (const char* keyword : {"Stream", "stream"}) {
            const int64_t p = find_token(text, keyword, 0);
            if (p > 0)
                text.resize(static_cast<std::size_t>(p - 1));
        }
        text = squeeze_spaces(text);
        std::size_t from = 0;
        while (true) {
            const std::size_t hit = text.find(" 0 R", from);
            if (hit == std::string::npos)
                break;
            // The digits at the end of the piece before this reference.
            std::size_t digits = hit;
            // Reads the number backwards from the hit: in "/F1 12 0 R" it stops at the blank
            // before 12. The bound `from` keeps it out of the reference handled before.
            while (digits > from && text[digits - 1] >= '0' && text[digits - 1] <= '9')
                --digits;
            const int64_t number = leading_int(std::string_view(text).substr(digits, hit - digits));
            from = hit + 4;
            if (listed.count(number) || pages_nodes.count(number))
                continue;
            // Page tree nodes are not followed. Otherwise a page's /Parent would lead to the Kids
            // and from there to all the other pages. They are remembered apart, so that they are
            // not fetched again.
            if (equals_ci(get_dict_value(get_object(number), "Type"), "/Pages")) {
                pages_nodes.insert(number);
                continue;
            }
            listed.insert(number);
            page_objects.push_back(number);
        }
    }
}

// Gives each reference's number together with the one character in front of it: "/Im0 12 0 R"
// yields " 12", with the blank. At the very start of the text there is no such character and the
// number stands alone.
std::vector<std::string> pdf_reader_state::get_obj_refs(std::string_view object)
{
    const std::string text = squeeze_spaces(object);
    std::vector<std::string> out;
    int64_t from = 0;
    while (true) {
        const int64_t p = find_bytes_from(text, " 0 R", from);
        if (p < 0)
            return out;
        from = p + 4;
        int64_t digit = p - 1;
        while (digit >= 0 && !(text[digit] >= '0' && text[digit] <= '9'))
            --digit;
        if (digit < 0)
            continue; // no number in front of this reference
        int64_t begin = digit;
        while (begin > 0 && text[begin - 1] >= '0' && text[begin - 1] <= '9')
            --begin;
        if (begin > 0)
            --begin; // the character in front of the number belongs to the element
        out.push_back(text.substr(begin, digit - begin + 1));
    }
}

// Returns the resource dictionary's text with "/Resources" put in front, whether it was written in
// place or named by a reference. The page's own entry hides those of its parents; nothing is
// merged. Without one, the nearest parent that has resources supplies them, and the result is
// empty if none does.
std::string pdf_reader_state::get_resource(std::string_view page)
{
    auto resolve = [&](const std::string& value) {
        if (!value.empty() && value[0] == '<')
            return "/Resources" + value;
        return "/Resources" + get_dict_value(get_object(leading_int(field(value, 1))), "obj");
    };
    const std::string own = get_dict_value(page, "Resources");
    if (!own.empty())
        return resolve(own);
    std::unordered_set<int64_t> visited;
    std::string parent = get_dict_value(page, "Parent");
    while (!parent.empty() && !out_of_work()) {
        const int64_t number = leading_int(field(parent, 1));
        if (!visited.insert(number).second)
            return {};
        const std::string_view node = get_object(number);
        const std::string resources = get_dict_value(node, "Resources");
        if (!resources.empty())
            return resolve(resources);
        parent = get_dict_value(node, "Parent");
    }
    return {};
}

namespace {

bool matches_reference(std::string_view dictionary, std::string_view reference)
{
    const std::size_t at = dictionary.find(reference);
    if (at == std::string_view::npos)
        return false;
    // A digit just before the hit means it is the tail of a longer number: a search for "2 0 R" in
    // "/Im1 12 0 R" lands inside 12 and gives no match.
    return at == 0 || !(dictionary[at - 1] >= '0' && dictionary[at - 1] <= '9');
}

} // namespace

// Lists the pages that use an image as text such as "1, 3", counted from 1. Pages that name it in
// their own XObject entry come first, then pages that name a form from `xobjects` whose resources
// hold it. Only one level of form is followed.
std::string pdf_reader_state::get_image_pages(std::string_view image, image_lookup_cache* cache)
{
    image_lookup_cache local;
    // A caller that asks about many images passes the same cache, so the XObject texts are
    // gathered once. They are not refreshed afterwards, so a cache must not outlive a change to
    // `pages`.
    image_lookup_cache& memo = cache ? *cache : local;
    if (!memo.pages_read) {
        memo.page_xobjects.clear();
        for (const std::string& page : pages)
            memo.page_xobjects.push_back(get_dict_value(get_object(leading_int(page)), "XObject"));
        memo.pages_read = true;
    }
    std::string out;
    auto note = [&](std::size_t page_index) { out += (out.empty() ? "" : ", ") + std::to_string(page_index + 1); };
    const std::string reference = std::string(image) + " 0 R";
    // The size of the text to be searched is charged before the search, and the loop ends when the
    // budget refuses it.
    for (std::size_t n = 0; n < memo.page_xobjects.size() && charge(static_cast<int64_t>(memo.page_xobjects[n].size()));
         ++n)
        if (matches_reference(memo.page_xobjects[n], reference))
            note(n);
    for (const int64_t form : xobjects) {
        auto found = memo.form_xobjects.find(form);
        if (found == memo.form_xobjects.end())
            found = memo.form_xobjects
                        .emplace(form, get_dict_value(get_dict_value(get_object(form), "Resources"), "XObject"))
                        .first;
        if (!matches_reference(found->second, reference))
            continue;
        const std::string form_reference = std::to_string(form) + " 0 R";
        for (std::size_t n = 0;
             n < memo.page_xobjects.size() && charge(static_cast<int64_t>(memo.page_xobjects[n].size())); ++n)
            if (matches_reference(memo.page_xobjects[n], form_reference))
                note(n);
        if (out_of_work())
            break;
    }
    return out;
}

// Builds the one-line summary and the fuller text that adds a line per page. With mixed sizes the
// summary shows the largest width and height and each page line gets its own size; otherwise the
// first page's size speaks for all.
pdf_reader_state::page_summary pdf_reader_state::display_pages(std::string_view pref_unit) const
{
    auto shown = [&](double points) { return fixed(to_pref_unit(points, pref_unit), 2); };
    auto size_text = [&](std::string_view box) {
        const double width = leading_double(field(box, 3)) - leading_double(field(box, 1));
        const double height = leading_double(field(box, 4)) - leading_double(field(box, 2));
        return shown(width) + " x " + shown(height) + " " + std::string(pref_unit);
    };
    std::string summary;
    if (diff_size)
        summary = "Max. Size : " + shown(max_wd) + " x " + shown(max_ht) + " " + std::string(pref_unit);
    else
        summary = "Page size : " + size_text(page_dim.empty() ? std::string_view() : std::string_view(page_dim[0]));
    summary += "     Pages : " + std::to_string(pages.size());
    page_summary out;
    out.display = summary;
    out.content = summary + "\r\r";
    for (std::size_t n = 0; n < pages.size(); ++n) {
        out.content += std::to_string(n + 1) + "\t" + pages[n];
        // The index is checked against `page_dim`, so a page without a stored box is measured from
        // an empty text and nothing is read past the end.
        if (diff_size)
            out.content += "\t\t" + size_text(n < page_dim.size() ? std::string_view(page_dim[n]) : std::string_view());
        out.content += "\r";
    }
    return out;
}

} // namespace pdf_reader
