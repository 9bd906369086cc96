#include "pdfreader/marks_writer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_set>

#include "pdfreader/code128.h"
#include "pdfreader/content_ops.h"
#include "pdfreader/filters.h"
#include "pdfreader/raw_object.h"
#include "pdfreader/rewrite.h"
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

/// The filters the marks writer decodes; anything else is refused rather than
/// copied into a form as undecodable bytes.
bool decodable_filter(std::string_view name)
{
    return name == "FlateDecode" || name == "ASCIIHexDecode" || name == "ASCII85Decode";
}

/// "-0.00"-style text with as many decimals as `model` has after its point.
std::string with_decimals_of(double value, std::string_view model)
{
    const std::size_t point = model.find('.');
    int decimals = 0;
    if (point != std::string_view::npos) {
        const std::size_t next = model.find('.', point + 1);
        decimals = static_cast<int>((next == std::string_view::npos ? model.size() : next) - point - 1);
    }
    std::string out = fixed(value, std::min(decimals, 12));
    if (out.find_first_not_of("-0.") == std::string::npos && out[0] == '-')
        out.erase(0, 1);
    return out;
}

struct page_box {
    std::string text;
    double left = 0, bottom = 0, width = 0, height = 0;
};

page_box read_box(const std::string& text)
{
    page_box box;
    box.text = text;
    box.left = leading_double(field(text, 1));
    box.bottom = leading_double(field(text, 2));
    box.width = leading_double(field(text, 3)) - box.left;
    box.height = leading_double(field(text, 4)) - box.bottom;
    return box;
}

/// The writer's object log: every object is appended whole and its offset kept.
struct object_log {
    std::string out;
    std::map<int64_t, std::pair<int64_t, int64_t>> entries; // number -> offset, generation

    void write(int64_t number, int64_t generation, const std::string& text)
    {
        entries[number] = {static_cast<int64_t>(out.size()), generation};
        out += text;
        out.push_back(cr);
    }
};

/// Rotate of a page as a whole number of degrees in 0..359.
int64_t normal_rotation(int64_t raw)
{
    return ((raw % 360) + 360) % 360;
}

/// A page's value of an inheritable key (Rotate, Resources): its own or its
/// nearest ancestor's. Every node's answer is kept, so the pages under one
/// node do not each read that node again.
class inherited_values {
public:
    inherited_values(document& doc, std::string key) : doc_(doc), key_(std::move(key)) {}

    std::string of(int64_t number)
    {
        std::vector<int64_t> chain;
        std::unordered_set<int64_t> visited;
        std::string value;
        while (number != 0 && visited.insert(number).second && !doc_.out_of_work()) {
            if (const auto known = memo_.find(number); known != memo_.end()) {
                value = known->second;
                break;
            }
            chain.push_back(number);
            const std::string_view node = doc_.get_object(number);
            value = get_dict_value(node, key_);
            if (!value.empty())
                break;
            number = leading_int(field(squeeze_spaces(get_dict_value(node, "Parent")), 1));
        }
        for (const int64_t n : chain)
            memo_.emplace(n, value);
        return value;
    }

private:
    document& doc_;
    std::string key_;
    std::unordered_map<int64_t, std::string> memo_;
};

/// The value itself, or the value of the object an indirect value names.
std::string resolved(document& doc, const std::string& value)
{
    if (value.empty() || value[0] == '<' || value[0] == '[' || value.find(" R") == std::string::npos)
        return value;
    return get_dict_value(doc.get_object(leading_int(field(value, 1))), "obj");
}

struct form_result {
    std::string text;
    std::string error;
};

/// The page's content as a form object under the page's number.
form_result page_form(document& doc, int64_t number, int64_t generation, const page_box& box,
                      const std::string& cxstream, int64_t raw_rotation, const std::string& page_resources)
{
    form_result result;
    const std::string head = std::to_string(number) + " " + std::to_string(generation) + " obj" + cr;
    const std::string frame = "<</Type /XObject /Subtype /Form /FormType 1 /BBox [" + box.text + "] /Matrix [1 0 0 1 " +
                              with_decimals_of(-box.left, field(box.text, 1)) + " " +
                              with_decimals_of(-box.bottom, field(box.text, 2)) + "] ";
    if (cxstream.empty()) {
        result.text = head + frame + " /Length 0>>" + cr + "stream\r\n" + "endstream" + cr + "endobj";
        return result;
    }
    std::string content;
    // References are "n g R" triples joined by ","; the object number leads each.
    std::size_t start = 0;
    while (start <= cxstream.size()) {
        std::size_t end = cxstream.find(',', start);
        if (end == std::string::npos)
            end = cxstream.size();
        const int64_t m = leading_int(std::string_view(cxstream).substr(start, end - start));
        start = end + 1;
        const std::string obj(doc.get_object(m));
        if (obj.empty())
            continue;
        const std::string filter_value = remove_chars(get_dict_value(obj, "Filter"), "[] \t\r\n");
        std::vector<std::string> names;
        for (std::size_t at = filter_value.find('/'); at != std::string::npos;) {
            const std::size_t next = filter_value.find('/', at + 1);
            names.push_back(filter_value.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1));
            at = next;
        }
        for (const std::string& name : names)
            if (!decodable_filter(name)) {
                result.error = name + marks_text::unsupported_filter;
                return result;
            }
        // A predictor changes the bytes after inflation; decoding without it
        // would put garbage into the form.
        if (!names.empty() && leading_int(get_dict_value(get_dict_value(obj, "DecodeParms"), "Predictor")) > 1) {
            result.error = "FlateDecode with a predictor" + std::string(marks_text::unsupported_filter);
            return result;
        }
        const split_object parts = split_pdf_object(obj);
        if (!parts.found || parts.stream.empty())
            continue;
        std::string data = parts.stream;
        for (const std::string& name : names) {
            auto decoded = decode_stream_filter(data, name, nullptr, doc.limit().max_stream_output);
            data = decoded ? std::move(*decoded) : std::string();
        }
        if (!data.empty()) {
            content += data;
            content.push_back(cr);
        }
    }
    const int64_t r = normal_rotation(raw_rotation);
    if (r == 90)
        content.insert(0,
                       "1 0 0 1 0 " + mark_number(box.bottom + box.height + box.bottom) + " cm 0 -1 1 0 0 0 cm" + cr);
    else if (r == 270)
        content.insert(0, "1 0 0 1 " + mark_number(box.width + box.left + box.left) + " 0  cm 0 1 -1 0 0 0 cm" + cr);
    else if (r == 180)
        content.insert(0, "1 0 0 1 " + mark_number(box.width + box.left + box.left) + " " +
                              mark_number(box.height + box.bottom + box.bottom) + " cm -1 0 0 -1 0 0 cm" + cr);
    const std::string packed = deflate_stream(content);
    const std::string resources = page_resources.empty() ? std::string() : "/Resources" + page_resources;
    result.text = head + frame + resources + "/Filter /FlateDecode /Length " + std::to_string(packed.size()) + ">>" +
                  cr + "stream\r\n" + packed + cr + "endstream" + cr + "endobj";
    return result;
}

/// The catalog pointing at the new Pages node, without outlines and structure tree.
std::string new_root(std::string_view catalog, int64_t pages_node)
{
    std::string s = set_dict_value(catalog, "Pages", " " + std::to_string(pages_node) + " 0 R");
    s = remove_dict_key(s, "Outlines");
    return remove_dict_key(s, "StructTreeRoot");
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

std::string opa_circles(const marks_settings& s, const std::string& side, const std::string& top, double W, double H)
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
    out += s.opa_color == "Black" ? std::string("0 0 0 1 k") + cr : std::string("/OPA cs 1  scn") + cr;
    blocks(dia_pt);
    return out;
}

std::string one_barcode(const barcode_column& column, const std::string& text)
{
    const double W = mm_points(value_of(column[2])), H = mm_points(value_of(column[3]));
    double X = mm_points(value_of(column[0]));
    if (equals_ci(column[4], "Centre"))
        X -= W / 2;
    else if (equals_ci(column[4], "Right"))
        X -= W;
    const double Y = mm_points(value_of(column[1]));
    const auto R = static_cast<int64_t>(std::trunc(value_of(column[5])));
    const code128::symbol symbol = code128::encode(text);
    const double w = round_to(W / static_cast<double>(symbol.modules.size()), 3);
    std::string out = std::string("q 0 0 0 1 k 0 0 0 1 K") + cr;
    out += "1 0 0 1 " + mark_number(X) + " " + mark_number(Y) + " cm" + cr;
    if (R != 0) {
        const double radians = static_cast<double>(R) / 180 * 3.14159;
        const double c = round_to(std::cos(radians), 4), s = round_to(std::sin(radians), 4);
        out += mark_number(c) + " " + mark_number(s) + " " + mark_number(-s) + " " + mark_number(c) + " 0 0 cm" + cr;
    }
    out += fixed(w, 3) + " w" + cr;
    // Positions are whole multiples of the rounded module width, so they carry
    // no floating-point noise.
    for (std::size_t k = 0; k < symbol.modules.size(); ++k)
        if (symbol.modules[k] == '1') {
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

bool analyze_for_marks(document& doc, marks_input& input, std::string* error)
{
    const auto fail = [&](std::string text) {
        if (error)
            *error = std::move(text);
        return false;
    };
    doc.begin_command();
    doc.blank();
    input = {};
    if (doc.mb.size() < 4 || doc.mb.compare(0, 4, "%PDF") != 0)
        return fail(text::not_pdf);
    const bool read = doc.analyze();
    auto messages = doc.take_messages();
    if (!read)
        return fail(messages.empty() ? std::string(text::not_standard) : messages.front());
    if (doc.encrypted)
        return fail(marks_text::encrypted);
    if (doc.out_of_work())
        return fail(text::work_exhausted);
    if (doc.pages.empty())
        return fail(marks_text::no_pages);
    for (std::size_t i = 0; i < doc.object_nos.size(); ++i)
        if (doc.object_free[i] != "f")
            input.highest = std::max(input.highest, doc.object_nos[i]);
    for (const std::string& page : doc.pages) {
        const std::string object(doc.get_object(leading_int(field(page, 1))));
        std::string c = squeeze_spaces(remove_chars(doc.get_contents(object), "[]"));
        if (c.empty()) {
            input.cxstream.emplace_back();
            continue;
        }
        input.cxstream.push_back(replace_all(c, "R ", "R,"));
        std::size_t start = 0;
        while (start < c.size()) {
            std::size_t end = c.find('R', start);
            if (end == std::string::npos)
                end = c.size();
            const std::string piece = squeeze_spaces(std::string_view(c).substr(start, end - start));
            if (!piece.empty())
                input.cstream.push_back(leading_int(field(piece, 1)));
            start = end + 1;
        }
    }
    if (doc.out_of_work())
        return fail(text::work_exhausted);
    return true;
}

marked_bytes marked_pdf_bytes(document& doc, const marks_input& input, const marks_settings& s)
{
    marked_bytes result;
    const bool opa = s.opa == 0;
    const bool barcodes = opa && s.bar_code;
    const auto fail = [&](std::string text) {
        result.error = std::move(text);
        return result;
    };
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
    if (barcodes) {
        const page_box first = read_box(doc.page_dim.front());
        const double w = points_mm(first.width), h = points_mm(first.height);
        if ((w != value_of(s.sheet_width) || h != value_of(s.sheet_height)) && s.proceed &&
            !s.proceed("PDF page size is " + mark_number(w) + "x" + mark_number(h) + "\nSpecified size is " +
                       s.sheet_width + "x" + s.sheet_height + "\nProceed ?")) {
            result.declined = true;
            return result;
        }
    }

    const int64_t page_count = static_cast<int64_t>(doc.pages.size());
    const int64_t l0 = input.highest + page_count;
    // The table lists every number up to the highest one written.
    if (l0 + 2 + 2 * page_count > doc.limit().max_standard_object_number)
        return fail("The object numbers of this file are too large for the marked file.");
    const bool scodix = s.opa_color == "Scodix";
    const int64_t separation_no = l0 + 1;
    const int64_t pages_node = scodix ? l0 + 2 : l0 + 1;

    std::unordered_set<int64_t> page_numbers, content_numbers(input.cstream.begin(), input.cstream.end());
    std::map<int64_t, std::size_t> page_index;
    for (std::size_t i = 0; i < doc.pages.size(); ++i) {
        const int64_t n = leading_int(field(doc.pages[i], 1));
        page_numbers.insert(n);
        page_index.emplace(n, i);
    }
    const int64_t root_no = leading_int(field(squeeze_spaces(get_dict_value(doc.trailer_object, "Root")), 1));

    // Page boxes as displayed: the reader swaps the box of a page turned by 90,
    // -90 or 270; any other quarter turn (450, -270) is swapped here so that the
    // box and the turn of the form agree.
    std::vector<page_box> boxes;
    std::vector<int64_t> rotations;
    std::vector<std::string> resources;
    inherited_values rotate(doc, "Rotate"), resource(doc, "Resources");
    doc.begin_command(); // writing is a command of its own, with its own work budget
    for (std::size_t i = 0; i < doc.pages.size(); ++i) {
        const int64_t n = leading_int(field(doc.pages[i], 1));
        resources.push_back(resolved(doc, resource.of(n)));
        const int64_t raw = static_cast<int64_t>(std::trunc(leading_double(resolved(doc, rotate.of(n)))));
        const int64_t r = normal_rotation(raw);
        std::string text = doc.page_dim[i];
        if ((r == 90 || r == 270) && raw != 90 && raw != -90 && raw != 270)
            text = std::string(field(text, 2)) + " " + std::string(field(text, 1)) + " " + std::string(field(text, 4)) +
                   " " + std::string(field(text, 3));
        boxes.push_back(read_box(text));
        rotations.push_back(raw);
    }

    if (s.stage)
        s.stage("Writing Objects");
    object_log log;
    log.out = std::string("%PDF-1.4") + cr;
    std::unordered_set<int64_t> taken;
    for (std::size_t i = 0; i < doc.object_nos.size(); ++i) {
        const int64_t n = doc.object_nos[i];
        if (n == 0 || doc.object_free[i] == "f" || !taken.insert(n).second || content_numbers.count(n))
            continue;
        const std::string object(doc.get_object(n));
        int64_t header_number = 0, generation = 0;
        if (doc.out_of_work())
            return fail(text::work_exhausted);
        if (object.empty() || !object_header(object, header_number, generation) || header_number != n ||
            generation > 65535)
            continue; // not where the table says: its number stays free
        if (n == root_no) {
            log.write(n, generation, new_root(object, pages_node));
        } else if (page_numbers.count(n)) {
            const std::size_t i = page_index[n];
            form_result form = page_form(doc, n, generation, boxes[i], input.cxstream[i], rotations[i], resources[i]);
            if (!form.error.empty())
                return fail(form.error);
            log.write(n, generation, form.text);
        } else {
            // The input's own cross-reference streams, object streams (their
            // objects are carried one by one) and linearisation data do not
            // belong in a file with one classic table.
            const std::string type = get_dict_value(object, "Type");
            if (type == "/XRef" || type == "/ObjStm" || !get_dict_value(object, "Linearized").empty())
                continue;
            log.write(n, generation, object);
        }
        if (doc.out_of_work())
            return fail(text::work_exhausted);
    }
    if (doc.out_of_work())
        return fail(text::work_exhausted);
    if (!log.entries.count(root_no))
        return fail(text::root_missing);

    if (scodix)
        log.write(separation_no, 0,
                  std::to_string(separation_no) + " 0 obj" + cr + separation(s.opa_value) + cr + "endobj");
    std::string kids;
    for (int64_t i = 0; i < page_count; ++i)
        kids += (i ? " " : "") + std::to_string(pages_node + 1 + 2 * i) + " 0 R";
    log.write(pages_node, 0,
              std::to_string(pages_node) + " 0 obj" + cr + "<</Type /Pages /Count " + std::to_string(page_count) +
                  " /Kids [" + cr + kids + "]>>" + cr + "endobj");

    std::vector<char> selected(static_cast<std::size_t>(page_count) + 1, s.selected_pages ? 0 : 1);
    if (s.selected_pages)
        for (const int64_t p : s.selected_pages(page_count))
            if (p >= 1 && p <= page_count)
                selected[static_cast<std::size_t>(p)] = 1;
    const int64_t batch_start = leading_int(s.batch_no);
    std::string csv = barcodes ? std::string(marks_text::csv_header) + "\r\n" : std::string();
    bool first_row = true;
    if (s.stage)
        s.stage("Adding Registration Marks");
    for (int64_t i = 0; i < page_count; ++i) {
        if (s.cancelled && s.cancelled()) {
            result.cancelled = true;
            return result;
        }
        if (s.progress)
            s.progress(i, page_count);
        const page_box& box = boxes[static_cast<std::size_t>(i)];
        const std::string n(field(doc.pages[static_cast<std::size_t>(i)], 1));
        const int64_t page_no = pages_node + 1 + 2 * i;
        const bool wider = points_mm(box.height) < points_mm(box.width);
        const std::string& top = wider ? s.side_margin : s.top_margin;
        const std::string& side = wider ? s.top_margin : s.side_margin;
        std::string dict = "<</Type /Page /Parent " + std::to_string(pages_node) + " 0 R /MediaBox [0 0 " +
                           fixed(box.width, 3) + " " + fixed(box.height, 3) + "] /Resources <</XObject <<";
        if (leading_int(n) != 0)
            dict += "/P" + n + " " + n + " " + std::to_string(log.entries[leading_int(n)].second) + " R ";
        dict += scodix ? ">>/ColorSpace <</OPA " + std::to_string(separation_no) + " 0 R>>>> /Contents ["
                       : ">>>> /Contents [";
        dict += std::to_string(page_no + 1) + " 0 R ]>>";
        log.write(page_no, 0, std::to_string(page_no) + " 0 obj" + cr + dict + cr + "endobj");

        std::string content = "/P" + n + " Do" + cr;
        if (selected[static_cast<std::size_t>(i + 1)]) {
            content += opa ? opa_circles(s, side, top, box.width, box.height)
                           : cnc_marks(s, side, top, box.width, box.height);
            if (barcodes) {
                // Landscape pages place their barcodes from the turned margins;
                // the others use the table as it stood when the run began.
                const barcode_table table = wider ? placed_barcode_table(s.sheet_width, side, top, s.opa_dia)
                                                  : s.bar_box;
                const std::string text = s.batch_string + std::to_string(batch_start + i);
                csv += (first_row ? "" : "\r\n") + std::to_string(i + 1) + "," + text;
                first_row = false;
                content += one_barcode(table[0], text) + one_barcode(table[1], text);
            }
        }
        const std::string packed = deflate_stream(content);
        log.write(page_no + 1, 0,
                  std::to_string(page_no + 1) + " 0 obj" + cr + "<</Length " + std::to_string(packed.size()) +
                      " /Filter /FlateDecode>>" + cr + "stream\r\n" + packed + cr + "endstream" + cr + "endobj");
    }

    if (s.stage)
        s.stage("Writing Cross Reference Table");
    const int64_t size = log.entries.rbegin()->first + 1;
    const int64_t xref = static_cast<int64_t>(log.out.size());
    std::string& out = log.out;
    out += std::string("xref") + cr + "0 " + std::to_string(size) + "\n";
    out += std::string("0000000000 65535 f ") + cr;
    for (int64_t j = 1; j < size; ++j) {
        const auto found = log.entries.find(j);
        if (found == log.entries.end())
            out += std::string("0000000000 00000 f ") + cr;
        else
            out += zero_padded(found->second.first, 10) + " " + zero_padded(found->second.second, 5) + " n " + cr;
    }
    const std::size_t root_key = doc.trailer_object.find("/Root");
    std::size_t stop = root_key + 5;
    while (stop < doc.trailer_object.size() && doc.trailer_object[stop] != '/' && doc.trailer_object[stop] != '>')
        ++stop;
    const std::string root =
        squeeze_spaces(std::string_view(doc.trailer_object).substr(root_key + 5, stop - root_key - 5));
    out += std::string("trailer") + cr + "<</Size " + std::to_string(size) + " /Root " + root + ">>" + cr;
    out += std::string("startxref") + cr + std::to_string(xref) + cr + "%%EOF";
    result.pdf = std::move(out);
    result.csv = std::move(csv);
    result.ok = true;
    return result;
}

std::filesystem::path marked_name(const std::filesystem::path& input, int opa)
{
    const std::string name = input.filename().string();
    return input.parent_path() / (name.substr(0, name.find(".pdf")) + (opa == 0 ? "_opa.pdf" : "_cnc.pdf"));
}

std::filesystem::path batch_name(const std::filesystem::path& input)
{
    const std::string name = input.filename().string();
    return input.parent_path() / (name.substr(0, name.find(".pdf")) + "_csv.csv");
}

marks_result write_marked(const std::filesystem::path& input, const marks_settings& settings, limits l)
{
    marks_result result;
    document doc(l);
    if (!doc.load_file(input, &result.error))
        return result;
    doc.pdf_in = input;
    marks_input found;
    if (!analyze_for_marks(doc, found, &result.error))
        return result;
    marked_bytes bytes = marked_pdf_bytes(doc, found, settings);
    if (!bytes.ok) {
        result.declined = bytes.declined;
        result.cancelled = bytes.cancelled;
        result.error = bytes.error;
        return result;
    }
    result.pdf_out = marked_name(input, settings.opa);
    // The marked file must read back with every page before it replaces anything.
    document copy(l);
    copy.set_bytes(bytes.pdf);
    marks_input again;
    std::string problem;
    if (!analyze_for_marks(copy, again, &problem) || copy.pages.size() != doc.pages.size()) {
        result.error = "The marked file " + result.pdf_out.filename().string() + " did not read back as a sound PDF (" +
                       problem + "); it was not written.";
        return result;
    }
    if (!write_file_atomically(result.pdf_out, bytes.pdf, &result.error))
        return result;
    if (settings.opa == 0 && settings.bar_code) {
        const std::filesystem::path csv = batch_name(input);
        if (!write_file_atomically(csv, bytes.csv, &result.error))
            return result;
        result.csv_out = csv;
    }
    result.ok = true;
    return result;
}

} // namespace pdf_reader
