#include "pdfreader/marks_writer.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "pdfreader/code128.h"
#include "pdfreader/content_ops.h"
#include "pdfreader/filters.h"
#include "pdfreader/object_reader.h"
#include "pdfreader/pdf_syntax.h"
#include "pdfreader/raw_object.h"
#include "pdfreader/rewrite.h"
#include "pdfreader/stream_check.h"
#include "pdfreader/text_helpers.h"

namespace pdf_reader {

namespace {

constexpr char cr = '\r';

double round_to(double x, int n)
{
    const double scale = std::pow(10.0, n);
    return std::round(x * scale) / scale;
}

/// Millimetres to points, rounded to two decimals, the sign kept.
double mm_points(double mm)
{
    return round_to(mm / 25.4 * 72, 2);
}
/// The same, the sign dropped: the length of an arm or a margin.
double mm_points_abs(double mm)
{
    return std::fabs(mm_points(mm));
}
double points_mm(double points)
{
    return round_to(points / 72 * 25.4, 2);
}
double value_of(const std::string& text)
{
    return leading_double(text);
}

/// Rotate of a page as a whole number of degrees in 0..359.
int64_t normal_rotation(int64_t raw)
{
    return ((raw % 360) + 360) % 360;
}

struct rectangle {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    double width() const { return x2 - x1; }
    double height() const { return y2 - y1; }
};

/// A page box value: an array of four numbers, corners in any order.
std::optional<rectangle> box_of(object_reader& objects, const pdf_value& value)
{
    const pdf_value& array = objects.resolve(value);
    if (!array.is_array() || array.items.size() < 4)
        return std::nullopt;
    double n[4];
    for (int k = 0; k < 4; ++k) {
        const pdf_value& item = objects.resolve(array.items[static_cast<std::size_t>(k)]);
        if (!item.is_number())
            return std::nullopt;
        n[k] = item.as_number();
    }
    return rectangle{std::min(n[0], n[2]), std::min(n[1], n[3]), std::max(n[0], n[2]), std::max(n[1], n[3])};
}

/// `a` cut to `b`; `a` unchanged when they do not overlap.
rectangle cut_to(const rectangle& a, const std::optional<rectangle>& b)
{
    if (!b)
        return a;
    const rectangle c{std::max(a.x1, b->x1), std::max(a.y1, b->y1), std::min(a.x2, b->x2), std::min(a.y2, b->y2)};
    return c.width() > 0 && c.height() > 0 ? c : a;
}

/// The entries a page takes from its ancestors when it has none of its own.
constexpr std::array<std::string_view, 4> inheritable{"Resources", "MediaBox", "CropBox", "Rotate"};

/// The content stream references of a page's /Contents (a stream, an array of
/// streams, or a reference to such an array), in order.
std::vector<int64_t> content_streams(object_reader& objects, const pdf_value& contents)
{
    std::vector<int64_t> out;
    std::unordered_set<int64_t> arrays_entered;
    std::vector<std::pair<const pdf_value*, std::size_t>> stack;
    const auto take = [&](const pdf_value& v) {
        if (v.is_array()) {
            stack.emplace_back(&v, 0);
            return;
        }
        if (!v.is_reference())
            return;
        const pdf_object* object = objects.get(v.number);
        if (!object)
            return;
        if (object->is_stream)
            out.push_back(v.number);
        else if (object->value.is_array() && arrays_entered.insert(v.number).second)
            stack.emplace_back(&object->value, 0);
    };
    take(contents);
    while (!stack.empty()) {
        auto& [array, next] = stack.back();
        if (next >= array->items.size()) {
            stack.pop_back();
            continue;
        }
        take(array->items[next++]);
    }
    return out;
}

/// How many pages the reading of an input goes through between two looks at the user's
/// stop: a small input is read without one, a large one hears it within milliseconds.
constexpr int64_t stop_interval = 64;

/// The first page (from 1) with a content stream whose compressed data do not decode; 0
/// when every page's content can be read, -1 once `cancelled` (asked after every
/// stop_interval pages) was true. Pages share streams: each is judged once.
int64_t page_with_damaged_content(pdf_reader_state& doc, object_reader& objects, const std::vector<marks_page>& pages,
                                  const std::function<bool()>& cancelled)
{
    // Decoding keeps nothing; the budget only keeps a file of small streams that would
    // each decode to a great deal from taking long.
    int64_t budget = doc.limit().max_stream_output + 64 * static_cast<int64_t>(doc.mb.size());
    std::unordered_set<int64_t> judged;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if ((i + 1) % stop_interval == 0 && cancelled && cancelled())
            return -1;
        const pdf_value* contents = pages[i].dictionary.get("Contents");
        for (const int64_t n : contents ? content_streams(objects, *contents) : std::vector<int64_t>{}) {
            if (!judged.insert(n).second)
                continue;
            const pdf_object* object = objects.get(n);
            if (object && !flate_data_decode(objects, *object, doc.limit().max_stream_output, budget))
                return static_cast<int64_t>(i) + 1;
        }
    }
    return 0;
}

/// For each content stream of each page whose filters name one the reader does not take
/// (`accepted`, letter case ignored): the first such name and " is an unsupported Fitler".
std::vector<std::string> unsupported_filter_notes(object_reader& objects, const std::vector<marks_page>& pages,
                                                  const std::vector<std::string>& accepted)
{
    const auto taken = [&](const std::string& name) {
        return std::any_of(accepted.begin(), accepted.end(),
                           [&](const std::string& a) { return equals_ci(a, name); });
    };
    std::vector<std::string> notes;
    for (const marks_page& page : pages) {
        const pdf_value* contents = page.dictionary.get("Contents");
        for (const int64_t n : contents ? content_streams(objects, *contents) : std::vector<int64_t>{}) {
            const pdf_object* object = objects.get(n);
            if (!object)
                continue;
            const pdf_value& filter = objects.value_of(object->value, "Filter");
            std::vector<std::string> names;
            if (filter.is_name())
                names.push_back(filter.text);
            if (filter.is_array())
                for (const pdf_value& item : filter.items)
                    if (const pdf_value& v = objects.resolve(item); v.is_name())
                        names.push_back(v.text);
            if (const auto other = std::find_if_not(names.begin(), names.end(), taken); other != names.end())
                notes.push_back(*other + marks_text::unsupported_filter);
        }
    }
    return notes;
}

std::string separation(const std::string& opa_value)
{
    const std::string v = squeeze_spaces(opa_value);
    std::string c1;
    for (std::size_t k = 1; k <= 4; ++k)
        c1 += (k > 1 ? " " : "") + fixed(leading_double(field(v, k)), 1);
    return "[/Separation/Scodix/DeviceCMYK<</C0[0.0 0.0 0.0 0.0]/C1[" + c1 +
           "]/FunctionType 2/N 1.0/Domain[0 1]/Range[0.0 1.0 0.0 1.0 0.0 1.0 0.0 1.0]>>]";
}

std::string cnc_marks(const marks_settings& s, const std::string& side, const std::string& top, double W, double H)
{
    const double sv = value_of(side), tv = value_of(top), d = value_of(s.opa_dia), b = value_of(s.white);
    const auto P = [](double mm) { return mark_number(mm_points_abs(mm)); };
    const auto p = [](double mm) { return mm_points_abs(mm); };
    std::string out = squeeze_spaces(s.opa_value) + " K" + cr;
    const auto mark = [&](const std::string& x1, const std::string& y1, const std::string& x2, const std::string& y2,
                          const std::string& x3, const std::string& y3) {
        out += x1 + " " + y1 + " m" + cr + x2 + " " + y2 + " l" + cr + x3 + " " + y3 + " l S" + cr;
    };
    mark(P(sv + d), P(b), P(sv), P(b), P(sv), P(b + d));
    mark(P(sv + d), mark_number(H - p(tv)), P(sv), mark_number(H - p(tv)), P(sv), mark_number(H - p(tv) - p(d)));
    mark(mark_number(W - p(sv + d)), P(b), mark_number(W - p(sv)), P(b), mark_number(W - p(sv)), P(b + d));
    mark(mark_number(W - p(sv + d)), mark_number(H - p(tv)), mark_number(W - p(sv)), mark_number(H - p(tv)),
         mark_number(W - p(sv)), mark_number(H - p(tv + d)));
    return out;
}

std::string opa_circles(const marks_settings& s, const std::string& side, const std::string& top, double W, double H,
                        const std::string& space)
{
    const double side_pt = mm_points(value_of(side)), top_pt = mm_points(value_of(top));
    const double dia_pt = mm_points(value_of(s.opa_dia)), white_pt = mm_points(value_of(s.white));
    const double m = dia_pt / 2;
    const double xs[4] = {side_pt + m, W - (side_pt + m), side_pt + m, W - (side_pt + m)};
    const double ys[4] = {top_pt + m, top_pt + m, H - (top_pt + m), H - (top_pt + m)};
    std::string out;
    const auto blocks = [&](double diameter) {
        for (int k = 0; k < 4; ++k)
            out += "q " + translate_op(xs[k], ys[k]) + " " + circle_path(0, 0, diameter) + " f Q" + cr;
    };
    if (value_of(s.white) > 0) {
        out += std::string("0 0 0 0 k") + cr;
        blocks(dia_pt + 2 * white_pt);
    }
    out += s.opa_color == "Black" ? std::string("0 0 0 1 k") + cr : "/" + space + " cs 1  scn" + cr;
    blocks(dia_pt);
    return out;
}

std::string one_barcode(const barcode_column& column, const std::string& barcode_text)
{
    const double W = mm_points(value_of(column[2])), H = mm_points(value_of(column[3]));
    double X = mm_points(value_of(column[0]));
    if (equals_ci(column[4], "Centre"))
        X -= W / 2;
    else if (equals_ci(column[4], "Right"))
        X -= W;
    const double Y = mm_points(value_of(column[1]));
    const auto R = static_cast<int64_t>(std::trunc(value_of(column[5])));
    const std::string bar_pattern = code128::encode(barcode_text).modules;
    const double w = round_to(W / static_cast<double>(bar_pattern.size()), 3);
    const std::string module_width_text = fixed(w, 3);
    std::string out = std::string("q 0 0 0 1 k 0 0 0 1 K") + cr;
    out += "1 0 0 1 " + mark_number(X) + " " + mark_number(Y) + " cm" + cr;
    if (R != 0) {
        const double radians = static_cast<double>(R) / 180 * 3.14159;
        const double c = round_to(std::cos(radians), 4), s = round_to(std::sin(radians), 4);
        out += mark_number(c) + " " + mark_number(s) + " " + mark_number(-s) + " " + mark_number(c) + " 0 0 cm" + cr;
    }
    out += module_width_text + " w" + cr;
    // Positions are whole multiples of the rounded module width, so they carry
    // no floating-point noise.
    for (std::size_t k = 0; k < bar_pattern.size(); ++k)
        if (bar_pattern[k] == '1') {
            const double x = round_to(static_cast<double>(k) * w, 4);
            out += line_op(x, 0, x, H);
        }
    out += cr;
    out += std::string("Q") + cr;
    return out;
}

bool batch_text_usable(const std::string& text)
{
    return code128::encodable(text) && text.find(',') == std::string::npos;
}

} // namespace

std::string mark_number(double value)
{
    std::string out = fixed(round_to(value, 4), 4);
    while (!out.empty() && out.back() == '0')
        out.pop_back();
    if (!out.empty() && out.back() == '.')
        out.pop_back();
    if (out == "-0")
        out = "0";
    return out;
}

barcode_table default_barcode_table()
{
    return {barcode_column{"317", "20", "15", "4", "Left", "90"},
            barcode_column{"310", "13.5", "15", "4", "Right", "0"}};
}

barcode_table placed_barcode_table(const std::string& sheet_width, const std::string& side_margin,
                                   const std::string& top_margin, const std::string& mark_size)
{
    const double sheet = value_of(sheet_width), side = value_of(side_margin), top = value_of(top_margin);
    const double size = value_of(mark_size);
    return {barcode_column{mark_number(sheet - side), mark_number(top + size + 2.5), "15", mark_size, "Left", "90"},
            barcode_column{mark_number(sheet - side - size - 2.5), top_margin, "15", mark_size, "Right", "0"}};
}

namespace {

std::string unreadable_message(const pdf_reader_state& doc)
{
    return "Unable to open " + (doc.pdf_in.empty() ? std::string("the file") : doc.pdf_in.filename().string()) +
           ": it is not a readable PDF file.";
}

} // namespace

bool analyze_for_marks(pdf_reader_state& doc, marks_input& input, std::string* error,
                       const std::function<void(const std::string& stage)>& stage,
                       const std::function<void(int64_t value, int64_t maximum)>& progress,
                       const std::function<bool()>& cancelled)
{
    const auto fail = [&](std::string text) {
        if (error)
            *error = std::move(text);
        return false;
    };
    const auto damaged = [&](std::string text) {
        input.damaged = true;
        return fail(std::move(text));
    };
    // Asked after every 64 pages (or kids of the page tree) of each pass: the `done`-th.
    const auto stopped = [&](int64_t done) {
        if (done % stop_interval != 0 || !cancelled || !cancelled())
            return false;
        input.cancelled = true;
        return true;
    };
    const auto tell = [&stage](const char* caption) {
        if (stage)
            stage(caption);
    };
    const auto bar = [&progress](int64_t value, int64_t maximum) {
        if (progress)
            progress(value, maximum);
    };
    doc.begin_command();
    doc.blank();
    input = {};
    doc.page_dim.clear();
    // A file that is no PDF is refused before the analysis is shown as begun.
    if (doc.mb.size() < 4 || doc.mb.compare(0, 4, "%PDF") != 0)
        return fail(text::not_pdf);
    tell("Analyzing PDF");
    doc.trailers_as_pdf = true;
    const bool read = doc.read_cross_references();
    auto messages = doc.take_messages();
    if (!read) {
        std::string why = messages.empty() ? std::string(text::not_standard) : messages.front();
        // An encrypted file is refused as it is; anything else the reader cannot follow is damage.
        return why == text::encrypted_refused ? fail(std::move(why)) : damaged(std::move(why));
    }
    // Objects after the last "startxref": the file was cut short inside a later revision,
    // or that revision's table is gone; what the table gives is an older file.
    if (const int64_t last = find_token_back(doc.mb, "startxref", 0); last >= 0 && find_token(doc.mb, "obj", last) >= 0)
        input.damaged = true;
    input.objects = std::make_shared<object_reader>(doc);
    object_reader& objects = *input.objects;
    input.trailer = objects.trailer();
    if (!input.trailer.is_dictionary())
        return damaged(text::not_standard);
    // The word anywhere in the trailer's text, in any case, refuses the file.
    if (input.trailer.get("Encrypt") || contains_ci(doc.trailer_object, "Encrypt"))
        return fail(marks_text::encrypted);
    const pdf_value* root = input.trailer.get("Root");
    const pdf_object* catalog = root && root->is_reference() ? objects.get(root->number) : nullptr;
    if (!catalog || !catalog->value.is_dictionary())
        return damaged(doc.out_of_work() ? text::work_exhausted : text::root_missing);
    input.root = root->number;

    // The page tree, depth first, each node entered once. A page takes the
    // inheritable entries of the nodes above it on the way down.
    struct level {
        const pdf_value* kids;
        std::size_t next;
        std::array<const pdf_value*, inheritable.size()> inherited;
        int64_t number; // the node's object
    };
    std::vector<level> stack;
    std::unordered_set<int64_t> entered;
    const auto enter = [&](const pdf_value& node, const std::array<const pdf_value*, inheritable.size()>& above,
                           int64_t number) {
        level l{nullptr, 0, above, number};
        for (std::size_t k = 0; k < inheritable.size(); ++k)
            if (const pdf_value* own = node.get(inheritable[k]))
                l.inherited[k] = own;
        const pdf_value& kids = objects.value_of(node, "Kids");
        if (kids.is_array()) {
            l.kids = &kids;
            stack.push_back(l);
        }
    };
    tell("Reading Page details");
    const pdf_value* pages_root = catalog->value.get("Pages");
    if (pages_root && pages_root->is_reference()) {
        entered.insert(pages_root->number);
        const pdf_value& node = objects.resolve(*pages_root);
        if (node.is_dictionary())
            enter(node, {}, pages_root->number);
    }
    int64_t listed = 0;
    while (!stack.empty() && !doc.out_of_work()) {
        level& top = stack.back();
        if (top.next >= top.kids->items.size()) {
            stack.pop_back();
            continue;
        }
        const pdf_value& kid = top.kids->items[top.next++];
        if (++listed > doc.limit().max_entries)
            return fail(text::too_many_entries);
        if (stopped(listed))
            return false;
        if (!kid.is_reference())
            continue;
        const pdf_object* object = objects.get(kid.number);
        if (!object || !object->value.is_dictionary())
            continue;
        const pdf_value& node = object->value;
        if (node.get("Kids") || objects.value_of(node, "Type").is_name("Pages")) {
            // A node that lists itself, or a node above it, among its kids makes the page
            // tree endless: no page count or order can be read from it, and the other
            // tools refuse such a file as unreadable too.
            if (std::any_of(stack.begin(), stack.end(), [&](const level& l) { return l.number == kid.number; }))
                return fail(unreadable_message(doc));
            if (entered.insert(kid.number).second)
                enter(node, std::array<const pdf_value*, inheritable.size()>(top.inherited), kid.number);
            continue;
        }
        marks_page page;
        page.number = kid.number;
        page.dictionary = node;
        page.dictionary.erase("Parent");
        for (std::size_t k = 0; k < inheritable.size(); ++k)
            if (!node.get(inheritable[k]) && top.inherited[k])
                page.dictionary.set(inheritable[k], *top.inherited[k]);
        input.pages.push_back(std::move(page));
    }
    if (doc.out_of_work())
        return fail(text::work_exhausted);
    if (input.pages.empty())
        return damaged(marks_text::no_pages);

    // Each pass over the pages moves the bar every 50 pages, up to the last page's index.
    const int64_t last_page = static_cast<int64_t>(input.pages.size()) - 1;
    bar(0, last_page);
    for (int64_t i = 0; i <= last_page; ++i) {
        if (i % 50 == 0)
            bar(i, last_page);
        if (stopped(i + 1))
            return false;
        marks_page& page = input.pages[static_cast<std::size_t>(i)];
        const pdf_value& d = page.dictionary;
        // The page's shown area as the marks see it: the media box cut to the
        // crop box and the bleed box.
        rectangle box = box_of(objects, d.get("MediaBox") ? *d.get("MediaBox") : pdf_value{})
                            .value_or(rectangle{0, 0, 612, 792});
        if (const pdf_value* crop = d.get("CropBox"))
            box = cut_to(box, box_of(objects, *crop));
        if (const pdf_value* bleed = d.get("BleedBox"))
            box = cut_to(box, box_of(objects, *bleed));
        page.x1 = box.x1;
        page.y1 = box.y1;
        page.x2 = box.x2;
        page.y2 = box.y2;
        const pdf_value* rotate = d.get("Rotate");
        const double turn = rotate ? objects.resolve(*rotate).as_number() : 0;
        // The nearest whole number of degrees, as the engine's tools turn a page by a real.
        const int64_t r = std::isfinite(turn) && std::fabs(turn) < 1e9 ? normal_rotation(std::llround(turn)) : 0;
        page.rotation = r % 90 == 0 ? static_cast<int>(r) : 0;
        const bool turned = page.rotation == 90 || page.rotation == 270;
        doc.pages.push_back(std::to_string(page.number) + " 0 R");
        doc.page_dim.push_back(pdf_number_text(0) + " " + pdf_number_text(0) + " " +
                               pdf_number_text(turned ? box.height() : box.width()) + " " +
                               pdf_number_text(turned ? box.width() : box.height()));
    }

    tell("Reading Page Resource details");
    bar(0, last_page);
    for (int64_t i = 0; i <= last_page; ++i) {
        if (i % 50 == 0)
            bar(i, last_page);
        if (stopped(i + 1))
            return false;
        const pdf_value* contents = input.pages[static_cast<std::size_t>(i)].dictionary.get("Contents");
        const std::vector<int64_t> streams = contents ? content_streams(objects, *contents) : std::vector<int64_t>{};
        std::string refs;
        for (const int64_t n : streams) {
            refs += (refs.empty() ? "" : ",") + std::to_string(n) + " 0 R";
            input.cstream.push_back(n);
        }
        input.cxstream.push_back(std::move(refs));
    }
    if (doc.out_of_work())
        return fail(text::work_exhausted);
    return true;
}

namespace {

/// The marked file as it is built: object k of the output is slot k - 1.
/// Objects of the input get dense numbers from 1 in the order they are first
/// met, whatever their numbers in the input; only what the marked file
/// reaches from its catalog, its pages and its trailer is written.
class output_objects {
public:
    explicit output_objects(object_reader& objects) : in_(objects) {}

    struct slot {
        pdf_value value;
        std::string raw; // the object's text when it is written as given
        bool is_stream = false;
        std::string stream;
        int64_t source = 0; // the input object copied into this slot, 0 for new ones
    };

    int64_t add(slot s)
    {
        slots_.push_back(std::move(s));
        return static_cast<int64_t>(slots_.size());
    }
    slot& at(int64_t number) { return slots_[static_cast<std::size_t>(number - 1)]; }
    int64_t count() const { return static_cast<int64_t>(slots_.size()); }

    /// The output number of input object `number` (a slot reserved on first
    /// use), 0 when the input does not hold it.
    int64_t number_of(int64_t number)
    {
        if (const auto known = numbers_.find(number); known != numbers_.end())
            return known->second;
        if (!in_.get(number))
            return 0;
        slot s;
        s.source = number;
        const int64_t out = add(std::move(s));
        numbers_.emplace(number, out);
        pending_.push_back(out);
        return out;
    }
    /// Gives input object `number` the output number `out`, filled by the caller.
    void reserve(int64_t number, int64_t out) { numbers_.emplace(number, out); }
    bool reserved(int64_t number) const { return numbers_.count(number) != 0; }

    /// Turns the input's references in `value` into the output's; a reference
    /// to an object the input does not hold becomes null.
    void renumber(pdf_value& value)
    {
        switch (value.type) {
        case pdf_value::kind::reference:
            if (value.output_number) {
                value.output_number = false;
            } else if (const int64_t out = number_of(value.number); out != 0) {
                value.number = out;
            } else {
                value = pdf_value{};
                return;
            }
            value.generation = 0;
            return;
        case pdf_value::kind::array:
            for (pdf_value& item : value.items)
                renumber(item);
            return;
        case pdf_value::kind::dictionary:
            for (pdf_entry& e : value.entries)
                renumber(e.value);
            return;
        default:
            return;
        }
    }

    /// Copies every input object reached so far, and what they reach in turn.
    bool copy_reached()
    {
        while (!pending_.empty()) {
            const int64_t out = pending_.front();
            pending_.pop_front();
            if (in_.doc().out_of_work())
                return false;
            const pdf_object* source = in_.get(at(out).source);
            pdf_value value = source ? source->value : pdf_value{};
            const bool is_stream = source && source->is_stream;
            if (is_stream)
                value.set("Length", pdf_value::make_integer(static_cast<int64_t>(source->stream.size())));
            renumber(value);
            slot& s = at(out);
            s.value = std::move(value);
            s.is_stream = is_stream;
            if (is_stream)
                s.stream = source->stream;
        }
        return true;
    }

    /// The whole file: header, objects, one cross-reference table, trailer.
    std::string write(const std::string& version, const pdf_value& trailer) const
    {
        // Room for the whole file at once (the streams and stored objects as they are, a
        // little for each object written anew and its table line): a file grown by doubling
        // held each of its smaller copies too until the allocator gave them back.
        std::size_t room = 64;
        for (const slot& s : slots_)
            room += (s.raw.empty() ? 96 : s.raw.size()) + (s.is_stream ? s.stream.size() + 32 : 0) + 48;
        std::string out_stream;
        out_stream.reserve(room);
        out_stream += "%PDF-" + version + cr; // the one header line
        std::vector<int64_t> obj_loc;
        obj_loc.reserve(slots_.size());
        for (std::size_t k = 0; k < slots_.size(); ++k) {
            const slot& s = slots_[k];
            obj_loc.push_back(static_cast<int64_t>(out_stream.size()));
            const std::size_t obj_no = k + 1;
            out_stream += std::to_string(obj_no) + " 0 obj" + cr;
            out_stream += s.raw.empty() ? write_value(s.value) : s.raw;
            if (s.is_stream) {
                out_stream += cr;
                out_stream += "stream\r\n";
                out_stream += s.stream;
                out_stream += cr;
                out_stream += "endstream";
            }
            out_stream += cr;
            out_stream += "endobj";
            out_stream += cr;
        }
        const int64_t xref = static_cast<int64_t>(out_stream.size());
        out_stream += std::string("xref") + cr + "0 " + std::to_string(slots_.size() + 1) + "\n";
        out_stream += std::string("0000000000 65535 f ") + cr;
        for (const int64_t offset : obj_loc)
            out_stream += zero_padded(offset, 10) + " 00000 n " + cr;
        // "<</Size n /Root r>>", and the document information where the input has it.
        out_stream += std::string("trailer") + cr + "<<";
        for (std::size_t k = 0; k < trailer.entries.size(); ++k)
            out_stream += (k ? " /" : "/") + trailer.entries[k].key + " " + write_value(trailer.entries[k].value);
        out_stream += std::string(">>") + cr;
        out_stream += std::string("startxref") + cr + std::to_string(xref) + cr + "%%EOF";
        return out_stream;
    }

private:
    object_reader& in_;
    std::vector<slot> slots_;
    std::unordered_map<int64_t, int64_t> numbers_;
    std::deque<int64_t> pending_;
};

output_objects::slot stream_slot(std::string data)
{
    output_objects::slot s;
    s.value = pdf_value::make_dictionary();
    s.value.set("Length", pdf_value::make_integer(static_cast<int64_t>(data.size())));
    s.is_stream = true;
    s.stream = std::move(data);
    return s;
}

/// The marks' content as seen on the shown page, placed into the page's own
/// space: the box's corner is the origin and the page's turn is undone.
std::string shown_to_page(const marks_page& page)
{
    switch (page.rotation) {
    case 90:
        return "0 1 -1 0 " + mark_number(page.x2) + " " + mark_number(page.y1) + " cm";
    case 180:
        return "-1 0 0 -1 " + mark_number(page.x2) + " " + mark_number(page.y2) + " cm";
    case 270:
        return "0 -1 1 0 " + mark_number(page.x1) + " " + mark_number(page.y2) + " cm";
    default:
        if (page.x1 == 0 && page.y1 == 0)
            return {};
        return "1 0 0 1 " + mark_number(page.x1) + " " + mark_number(page.y1) + " cm";
    }
}

/// A name for the mark colour in the page's colour spaces that none of its
/// own colour spaces uses.
std::string free_colour_space_name(const pdf_value& colour_spaces)
{
    std::string name = "OPA";
    for (int k = 1; colour_spaces.get(name); ++k)
        name = "OPA" + std::to_string(k);
    return name;
}

} // namespace

marked_bytes marked_pdf_bytes(pdf_reader_state& doc, const marks_input& input, const marks_settings& s)
{
    marked_bytes result;
    const bool opa = s.opa == 0;
    const bool barcodes = opa && s.bar_code;
    const auto fail = [&](std::string text) {
        result.error = std::move(text);
        return result;
    };
    if (!input.objects || input.pages.empty())
        return fail(marks_text::no_pages);
    if (barcodes && !batch_text_usable(s.batch_string))
        return fail(marks_text::batch_characters);
    if (!opa) {
        const std::string colour = squeeze_spaces(s.opa_value);
        const auto fields = split_blanks(colour);
        const bool numeric = !fields.empty() && std::all_of(fields.begin(), fields.end(), [](std::string_view f) {
            return f.find_first_not_of("0123456789.-+") == std::string_view::npos;
        });
        if (!numeric)
            return fail(marks_text::cnc_colour);
    }
    const auto shown_size = [](const marks_page& p) {
        const bool turned = p.rotation == 90 || p.rotation == 270;
        return std::pair{turned ? p.y2 - p.y1 : p.x2 - p.x1, turned ? p.x2 - p.x1 : p.y2 - p.y1};
    };
    if (barcodes) {
        const auto [width, height] = shown_size(input.pages.front());
        const double w = points_mm(width), h = points_mm(height);
        if ((w != value_of(s.sheet_width) || h != value_of(s.sheet_height)) && s.proceed &&
            !s.proceed("PDF page size is " + mark_number(w) + "x" + mark_number(h) + "\rSpecified size is " +
                       s.sheet_width + "x" + s.sheet_height + "\rProceed ?")) {
            result.declined = true;
            return result;
        }
    }

    object_reader& objects = *input.objects;
    result.notes = doc.take_messages(); // of the reading
    doc.begin_command(); // writing is a command of its own, with its own work budget
    // Page content is copied as stored: content that does not decode would spoil the
    // marked file, so the input is refused as a file that cannot be read.
    const int64_t damaged = page_with_damaged_content(doc, objects, input.pages, s.cancelled);
    if (damaged < 0) {
        result.cancelled = true;
        return result;
    }
    if (damaged > 0)
        return fail(
            damaged_content_message(doc.pdf_in.empty() ? std::string() : doc.pdf_in.filename().string(), damaged));
    for (std::string& note : unsupported_filter_notes(objects, input.pages, s.filter_names))
        result.notes.push_back(std::move(note));
    const int64_t page_count = static_cast<int64_t>(input.pages.size());
    std::vector<char> selected(static_cast<std::size_t>(page_count) + 1, s.selected_pages ? 0 : 1);
    if (s.selected_pages)
        for (const int64_t p : s.selected_pages(page_count))
            if (p >= 1 && p <= page_count)
                selected[static_cast<std::size_t>(p)] = 1;
    bool any_marked = false;
    for (int64_t i = 1; i <= page_count; ++i) {
        any_marked = any_marked || selected[static_cast<std::size_t>(i)];
    }
    // The spot colour is written whenever it is the chosen mark colour, in CNC mode too.
    const bool any_spot = s.opa_color != "Black";

    if (s.stage)
        s.stage("Writing Objects");
    // The bar runs over the input's cross-reference entries, every 50 of them, while its
    // objects are taken over; the marks stage then holds it at 0.
    const int64_t last_entry = static_cast<int64_t>(doc.object_nos.size()) - 1;
    const auto bar = [&s, last_entry](int64_t value) {
        if (s.progress)
            s.progress(value, last_entry);
    };
    bar(0);
    for (int64_t i = 0; i <= last_entry; i += 50)
        bar(i);
    output_objects out(objects);
    const pdf_object* catalog = objects.get(input.root);
    if (!catalog)
        return fail(text::root_missing);
    const int64_t catalog_no = out.add({});
    out.reserve(input.root, catalog_no);
    const int64_t pages_node = out.add({});
    // The first time a page object is met it keeps its place (outlines, links
    // and annotations name it); a page listed again in the tree is a copy.
    std::vector<int64_t> page_numbers;
    for (const marks_page& page : input.pages) {
        if (!out.reserved(page.number)) {
            const int64_t n = out.add({});
            out.reserve(page.number, n);
            page_numbers.push_back(n);
        } else {
            page_numbers.push_back(out.add({}));
        }
    }
    // Each page's own content runs inside q ... Q, so the marks after it start
    // from the initial graphics state.
    const int64_t save_no = any_marked ? out.add(stream_slot("q")) : 0;
    const int64_t restore_no = any_marked ? out.add(stream_slot("Q")) : 0;
    int64_t separation_no = 0;
    if (any_spot) {
        output_objects::slot spot;
        spot.raw = separation(s.opa_value);
        separation_no = out.add(std::move(spot));
    }

    const int64_t batch_start = leading_int(s.batch_no);
    std::string csv_stream = barcodes ? std::string(marks_text::csv_header) + "\r\n" : std::string();
    bool first_row = true;
    if (s.stage)
        s.stage("Adding Registration Marks");
    bar(0);
    for (int64_t i = 0; i < page_count; ++i) {
        if (s.cancelled && s.cancelled()) {
            result.cancelled = true;
            return result;
        }
        if (doc.out_of_work())
            return fail(text::work_exhausted);
        const marks_page& page = input.pages[static_cast<std::size_t>(i)];
        const int64_t page_no = page_numbers[static_cast<std::size_t>(i)];
        pdf_value dict = page.dictionary;
        dict.set("Parent", pdf_value::make_reference(pages_node, true));
        // The shown area stays what it was; a bleed box inside the crop box
        // narrows it, as the marks are placed from its corners.
        const rectangle shown{page.x1, page.y1, page.x2, page.y2};
        const std::optional<rectangle> media = dict.get("MediaBox") ? box_of(objects, *dict.get("MediaBox"))
                                                                    : std::nullopt;
        const std::optional<rectangle> crop = dict.get("CropBox") ? box_of(objects, *dict.get("CropBox"))
                                                                  : std::nullopt;
        const auto same = [&](const std::optional<rectangle>& r) {
            return r && r->x1 == shown.x1 && r->y1 == shown.y1 && r->x2 == shown.x2 && r->y2 == shown.y2;
        };
        if (!media)
            dict.set("MediaBox", pdf_value::make_array({pdf_value::make_number(0), pdf_value::make_number(0),
                                                        pdf_value::make_number(612), pdf_value::make_number(792)}));
        if (!same(crop) && !(same(media) && !crop))
            dict.set("CropBox",
                     pdf_value::make_array({pdf_value::make_number(shown.x1), pdf_value::make_number(shown.y1),
                                            pdf_value::make_number(shown.x2), pdf_value::make_number(shown.y2)}));
        if (page.rotation == 0)
            dict.erase("Rotate");
        else
            dict.set("Rotate", pdf_value::make_integer(page.rotation));

        if (selected[static_cast<std::size_t>(i + 1)]) {
            const auto [pg_width, pg_height] = shown_size(page);
            const bool wider = points_mm(pg_height) < points_mm(pg_width);
            const std::string& top = wider ? s.side_margin : s.top_margin;
            const std::string& side = wider ? s.top_margin : s.side_margin;
            std::string space = "OPA";
            if (opa && separation_no != 0) {
                // The mark colour joins the page's own colour spaces, in a
                // resource dictionary of the page's own.
                pdf_value resources = objects.resolve(dict.get("Resources") ? *dict.get("Resources") : pdf_value{});
                if (!resources.is_dictionary())
                    resources = pdf_value::make_dictionary();
                pdf_value spaces = objects.value_of(resources, "ColorSpace");
                if (!spaces.is_dictionary())
                    spaces = pdf_value::make_dictionary();
                space = free_colour_space_name(spaces);
                spaces.set(space, pdf_value::make_reference(separation_no, true));
                resources.set("ColorSpace", std::move(spaces));
                dict.set("Resources", std::move(resources));
            }
            std::string page_content = std::string("q") + cr;
            if (const std::string place = shown_to_page(page); !place.empty())
                page_content += place + cr;
            page_content += opa ? opa_circles(s, side, top, pg_width, pg_height, space)
                                : cnc_marks(s, side, top, pg_width, pg_height);
            if (barcodes) {
                // Landscape pages place their barcodes from the turned margins;
                // the others use the table as it stood when the run began.
                const barcode_table table = wider ? placed_barcode_table(s.sheet_width, side, top, s.opa_dia)
                                                  : s.bar_box;
                const std::string barcode_text = s.batch_string + std::to_string(batch_start + i);
                csv_stream += (first_row ? "" : "\r\n") + std::to_string(i + 1) + "," + barcode_text;
                first_row = false;
                page_content += one_barcode(table[0], barcode_text) + one_barcode(table[1], barcode_text);
            }
            page_content += std::string("Q") + cr;
            output_objects::slot marks = stream_slot(deflate_stream(page_content));
            marks.value.set("Filter", pdf_value::make_name("FlateDecode"));
            const int64_t marks_no = out.add(std::move(marks));
            // The page's own content streams stay as they are, byte for byte.
            pdf_value contents = pdf_value::make_array({pdf_value::make_reference(save_no, true)});
            const pdf_value* own = dict.get("Contents");
            for (const int64_t n : own ? content_streams(objects, *own) : std::vector<int64_t>{})
                contents.items.push_back(pdf_value::make_reference(n));
            contents.items.push_back(pdf_value::make_reference(restore_no, true));
            contents.items.push_back(pdf_value::make_reference(marks_no, true));
            dict.set("Contents", std::move(contents));
        }
        out.renumber(dict);
        out.at(page_no).value = std::move(dict);
    }

    // The new Pages node: its three keys, the kids on the line after the opening bracket.
    std::string kids;
    for (const int64_t n : page_numbers)
        kids += (kids.empty() ? "" : " ") + std::to_string(n) + " 0 R";
    out.at(pages_node).raw = "<</Type /Pages /Count " + std::to_string(page_count) + " /Kids [" + cr + kids + "]>>";

    // The catalog keeps everything (outlines, output intents, metadata, forms,
    // names, structure) but its page tree, which is the new Pages node.
    pdf_value new_root = catalog->value;
    new_root.set("Pages", pdf_value::make_reference(pages_node, true));
    out.renumber(new_root);
    out.at(catalog_no).value = std::move(new_root);

    pdf_value trailer = pdf_value::make_dictionary();
    trailer.set("Root", pdf_value::make_reference(catalog_no, true));
    if (const pdf_value* info = input.trailer.get("Info")) {
        pdf_value kept = *info;
        out.renumber(kept);
        if (kept.is_reference() || kept.is_dictionary())
            trailer.set("Info", std::move(kept));
    }
    if (!out.copy_reached())
        return fail(text::work_exhausted);
    trailer.entries.insert(trailer.entries.begin(), pdf_entry{"Size", pdf_value::make_integer(out.count() + 1)});

    if (s.stage)
        s.stage("Writing Cross Reference Table");
    const std::string version = objects.header_version();
    result.pdf = out.write(version < "1.4" ? "1.4" : version, trailer);
    result.csv = std::move(csv_stream);
    for (std::string& note : doc.take_messages())
        result.notes.push_back(std::move(note));
    result.ok = true;
    return result;
}

marked_bytes checked_marked_pdf_bytes(pdf_reader_state& doc, const marks_input& input, const marks_settings& settings)
{
    marked_bytes bytes = marked_pdf_bytes(doc, input, settings);
    if (!bytes.ok)
        return bytes;
    // Read back with the reader itself: the marked file must hold the input's pages.
    pdf_reader_state copy(doc.limit());
    copy.set_bytes(bytes.pdf);
    marks_input again;
    std::string problem;
    const bool read = analyze_for_marks(copy, again, &problem, {}, {}, settings.cancelled);
    if (again.cancelled) {
        marked_bytes stopped;
        stopped.cancelled = true;
        return stopped;
    }
    const std::string name = doc.pdf_in.empty() ? std::string("This file") : doc.pdf_in.filename().string();
    if (!read || again.pages.size() != input.pages.size()) {
        marked_bytes refused;
        refused.error = name + " could not be marked: " +
                        (read ? "the marked file read back with " + std::to_string(again.pages.size()) +
                                    (again.pages.size() == 1 ? " page" : " pages") + " instead of " +
                                    std::to_string(input.pages.size()) + "."
                              : "the marked file did not read back (" + problem + ").");
        return refused;
    }
    return bytes;
}

std::filesystem::path marked_name(const std::filesystem::path& input, int opa)
{
    return input.parent_path() /
           (without_pdf_extension(input.filename().string()) + (opa == 0 ? "_opa.pdf" : "_cnc.pdf"));
}

std::filesystem::path batch_name(const std::filesystem::path& input)
{
    return input.parent_path() / (without_pdf_extension(input.filename().string()) + "_csv.csv");
}

marks_result write_marked(const std::filesystem::path& input, const marks_settings& given, limits l)
{
    marks_result result;
    pdf_reader_state doc(l);
    if (!doc.load_file(input, &result.error))
        return result;
    doc.pdf_in = input;
    // The size question is asked once, however often the file is read (a damaged file is
    // read again as repaired).
    marks_settings settings = given;
    std::optional<std::pair<std::string, bool>> answered;
    if (given.proceed)
        settings.proceed = [&](const std::string& question) {
            if (!answered || answered->first != question)
                answered.emplace(question, given.proceed(question));
            return answered->second;
        };
    marks_input found;
    std::vector<std::string> page_notes;
    marked_bytes bytes;
    // One reading and marking of the loaded bytes; true when they were read (whatever the
    // marking gave), false with the result's error set when the file was refused.
    const auto mark = [&] {
        page_notes.clear();
        bytes = {};
        result.error.clear();
        if (!analyze_for_marks(doc, found, &result.error, settings.stage, settings.progress, settings.cancelled)) {
            result.cancelled = found.cancelled;
            return false;
        }
        if (settings.check_pages) {
            result.error = settings.check_pages(static_cast<int64_t>(found.pages.size()), page_notes);
            if (!result.error.empty())
                return true;
        }
        bytes = checked_marked_pdf_bytes(doc, found, settings);
        return true;
    };
    bool read = mark();
    // A damaged file is read as the repair gives it, so that no page and nothing on one is
    // lost to what the reader cannot find; one the repair cannot read either is refused.
    std::string repair_note;
    const bool damaged = found.damaged || doc.object_problem_seen();
    if (damaged && settings.repair && !result.cancelled && !bytes.declined && !bytes.cancelled) {
        repaired_input repaired = settings.repair(input);
        if (repaired.cancelled) {
            result = {};
            result.cancelled = true;
            return result;
        }
        if (!repaired.error.empty()) {
            // A file the reader refused keeps the reader's words; one it read only in part
            // is refused in the repair's.
            if (read || result.error.empty())
                result.error = repaired.error;
            return result;
        }
        doc.set_bytes(std::move(repaired.bytes));
        doc.pdf_in = input;
        read = mark();
        if (result.cancelled || !read)
            return result;
        if (static_cast<int64_t>(found.pages.size()) != repaired.pages || found.damaged) {
            result.error = "Unable to open " + input.filename().string() +
                           ": the file is damaged and could not be repaired.";
            return result;
        }
        repair_note = std::move(repaired.note);
    }
    if (!read)
        return result;
    result.pdf_out = marked_name(input, settings.opa);
    if (!result.error.empty())
        return result; // the page selection's refusal
    const std::filesystem::path csv = batch_name(input);
    const bool writes_csv = settings.opa == 0 && settings.bar_code;
    if (!bytes.ok) {
        result.declined = bytes.declined;
        result.cancelled = bytes.cancelled;
        result.error = bytes.error;
        return result;
    }
    // An older output that cannot be replaced stops the file before anything is written.
    if (settings.replace_check)
        for (const std::filesystem::path& output :
             writes_csv ? std::vector{result.pdf_out, csv} : std::vector{result.pdf_out}) {
            result.error = settings.replace_check(output);
            if (!result.error.empty())
                return result;
        }
    if (!write_file_atomically(result.pdf_out, bytes.pdf, &result.error, &result.write_refused)) {
        result.unwritten = result.pdf_out;
        return result;
    }
    if (writes_csv) {
        if (!write_file_atomically(csv, bytes.csv, &result.error, &result.write_refused)) {
            result.unwritten = csv;
            return result;
        }
        result.csv_out = csv;
    }
    if (!repair_note.empty())
        result.warnings.push_back(std::move(repair_note));
    result.warnings.insert(result.warnings.end(), page_notes.begin(), page_notes.end());
    result.warnings.insert(result.warnings.end(), bytes.notes.begin(), bytes.notes.end());
    result.ok = true;
    return result;
}

} // namespace pdf_reader
