#pragma once
// The program's PDF engine: one stateful object per run and per thread, holding the current
// output document, the open import files, the current page and its graphics state.
//
// Coordinates are PDF's: points, origin at the lower-left corner of the page, y upwards.
// Angles are degrees, positive anticlockwise. Pages are numbered from 1.
// Nothing throws out of this class: failures return false or a negative id and set last_error().
#include "engine/raster.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace engine {

namespace detail {
struct engine_state;
}

struct rect {
    double left = 0, bottom = 0, right = 0, top = 0;
    double width() const { return right - left; }
    double height() const { return top - bottom; }
};

struct matrix {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};

enum class box_kind { art = 0, bleed = 1, crop = 2, trim = 3, media = 4 };
// Path painting: fill uses the even-odd rule; none leaves the path built for a later
// close_path or clip.
enum class paint { fill = 3, stroke = 4, fill_stroke = 5, none = 10 };
enum class clip_rule { even_odd = 0, nonzero = 1 };
enum class device_space { rgb = 0, cmyk = 1, gray = 2, other = 4 };
// PDF text rendering modes (Tr 0..7).
enum class text_render {
    fill = 0,
    stroke = 1,
    fill_stroke = 2,
    invisible = 3,
    fill_clip = 4,
    stroke_clip = 5,
    fill_stroke_clip = 6,
    clip = 7
};
enum class para_align { left = 0, center = 1, right = 2, justify = 3 };

using template_id = int; // < 0 = failure
using import_id = int;
using font_id = int;
using gstate_id = int;
using shading_id = int;
using colorspace_id = int;

// Font style bits as the callers pass them; weight = style >> 20 (0 = regular),
// width class = (style >> 8) & 15 (0 or 5 = normal).
struct font_style {
    static constexpr std::int64_t italic = 1, underline = 4, strikeout = 8, vertical = 16, double_underline = 32;
};

struct cmyk8 {
    std::uint8_t c = 0, m = 0, y = 0, k = 0;
};

// An extended graphics state: only the members that are set are written.
struct ext_gstate {
    std::optional<double> fill_alpha, stroke_alpha; // clamped to 0..1 in the file
    std::optional<bool> overprint_fill, overprint_stroke;
    std::optional<int> overprint_mode;   // 0 or 1
    std::optional<int> rendering_intent; // 0 AbsCol, 1 Perc, 2 RelCol, 3 Sat
};

// How later image inserts are stored.
struct image_policy {
    bool recompress = false;
    int jpeg_quality = 85;
    int max_dpi = 0; // 0 = keep the resolution
    bool keep_alpha = true;
    // JPEG image data waits in a temporary file until the document is written, so memory
    // does not grow with the number of photographs a document holds.
    bool spool = false;
};

struct optimize_options {
    bool to_gray = false;
    bool text_to_outlines = false;
    bool downsample = false;
    int min_color_res = 0;
    int res_color_images = 0;
    int jpeg_quality = 0;
    int jp2k_quality = 0;
    // Called about 30 times a second while Ghostscript works; true stops it (a cancel).
    std::function<bool()> stop;
    // The longest Ghostscript may work, in seconds; 0: engine::default_time_limit.
    double time_limit_seconds = 0;
};

class pdf_engine {
public:
    pdf_engine();
    ~pdf_engine();
    pdf_engine(const pdf_engine&) = delete;
    pdf_engine& operator=(const pdf_engine&) = delete;

    // ---- document lifecycle
    // Starts a new output document (freeing any previous one); with no path it stays in memory.
    bool create_document(std::optional<std::filesystem::path> out = {});
    // Ends the open page, runs the before-write steps (font embedding) and writes the file
    // given at creation. An in-memory document is only finished. Import files stay open.
    // What was read of the pages of an input closed before it (close_import_file) is let go
    // of before the file is written: templates of that input cannot be placed afterwards.
    bool close_document();
    // Writes the document as it stands (open page included) to memory; it stays open.
    bool save_to_memory(std::string& bytes);
    // Releases the output document. Import files stay open.
    void free_document();
    // The process ends next (everything written is complete and closed): documents and
    // input files let go of that are not being freed yet are left for the system to take
    // back with the process, instead of freed object by object.
    void leave_to_process_end();
    bool has_document() const;
    int page_count() const;
    const std::string& last_error() const;
    // Notes on what the output could not keep as the inputs had it (differing output
    // intents, a damaged outline ...); handed over once and cleared.
    std::vector<std::string> take_warnings();

    // ---- what the output keeps of its inputs (carried when it is written)
    // Every output keeps the /OutputIntents of the files its pages came from (the first
    // file's, with a warning, when they differ), and a placed page's transparency group on
    // its output page. Pages placed as templates print their printable annotations.
    // With pages kept (page tools, not imposition) each output page stands for the input
    // pages copied or placed on it: the output also keeps the input's XMP metadata,
    // outlines and named destinations (pointing at the first output page that shows their
    // page), page labels when pages map one to one, links on placed pages (moved with the
    // page, pointing again at the right pages) and a placed page's trim, bleed and art
    // boxes moved with it. Set after create_document.
    void keep_input_pages(bool on = true);
    // The open page is a sheet of its own, holding more than one page (or one and room
    // for more): with pages kept it takes none of a placed page's trim, bleed and art
    // boxes, only those set on it. False when no page is open.
    bool keep_own_page_boxes();

    // Writes each page to the output file as soon as it is finished, so that nothing of it
    // stays in memory however many pages the document gets: what pages share (fonts,
    // placed pages, images, colour and graphics states), the catalog and the page tree are
    // written by close_document, and the file takes the place given at creation only then
    // (free_document before it removes it). For a caller that makes pages one after
    // another and never goes back to one: a finished page cannot be edited, deleted or
    // rendered any more, nor can pages be copied in with import_file_pages, the document
    // saved to memory, flattened or optimised (those calls fail); import_file_page and
    // append_blank_pages write each page at once (an input page copied again is a page of
    // its own, as in a document written at the end). With keep_input_pages the output keeps
    // what a document written at the end keeps of its inputs (a page's links and boxes go
    // with the page; outlines, destinations, labels and metadata are written at the end; a
    // page with a link to a page not copied yet waits for the end, so that the link goes
    // when the output leaves that page out).
    // The file shows what the document written at the end would show, in other bytes. Set
    // after create_document with a path (and after adopt_import_file, when the output is
    // its input's own document: each page taken then goes to the file as it stands, the
    // pages left out are not written, and a page with links waits for the end, so that
    // links to pages left out are taken off it), before the first page; false, and nothing
    // changes, otherwise (also when the file cannot be made: last_write_error() then says
    // why).
    bool write_pages_as_they_finish();

    // Compresses each finished page's content on a worker thread while the caller draws on,
    // instead of all of it when the document is written; the file written shows the same
    // (its page contents compressed apart, marked /FlateDecode).
    // For callers that make many pages of much content. Off unless set.
    void compress_pages_in_background(bool on = true);

    // While set, writing the output document (close_document, fade_page_forms) gives up
    // ("the write was cancelled") as soon as *flag turns true, which another thread may do
    // while this one writes: it looks between the objects it writes, and nothing of the
    // file stays. Null: never.
    void set_write_cancel(const std::atomic<bool>* flag);
    // The system's reason the last file write failed (no space left, a file size limit,
    // no permission); empty when it did not fail for such a reason.
    std::error_code last_write_error() const;
    // True when the last close_document wrote nothing because the content of an input page
    // the output copies as stored (a page, or the form of a placed page) does not decode:
    // its Flate data are not zlib data, damaged or cut short. last_error() is then the
    // user's message, naming the input and the page.
    bool refused_damaged_input() const;

    // Settings the callers pass; accepted, no effect.
    void set_import_flags(std::uint32_t flags, std::uint32_t flags2 = 0);
    void set_global_import_files(bool on);
    void set_gstate_flags(std::uint32_t flags, bool on);

    // ---- input files
    // How long open_import_file may spend repairing a damaged file before it refuses it
    // as one that "could not be repaired" (5 s unless set).
    void set_repair_limit(std::chrono::milliseconds limit);
    // The clock that limit is measured on, read at each read of the file while it is
    // repaired: the steady clock unless set (empty sets it back).
    void set_repair_clock(std::function<std::chrono::steady_clock::time_point()> now);
    // While set, open_import_file gives up ("the open was cancelled") as soon as *flag
    // turns true, which another thread may do while this one opens; null: never.
    void set_open_cancel(const std::atomic<bool>* flag);
    // Opens a file and makes it the current import file. password_kind is accepted
    // (user or owner password alike); < 0 on failure.
    import_id open_import_file(const std::filesystem::path& file, int password_kind = 0,
                               std::string_view password = {});
    bool reopen_import_file(import_id id); // makes an open import file current again
    void close_import_file();              // the current one
    void close_import_file(import_id id);
    import_id current_import_file() const; // < 0 when none
    int in_page_count() const;             // of the current import file; < 0 when none
    // A page box of the current import file as stored (media and crop boxes inherited), the
    // crop box cut to the media box as a viewer shows it; nullopt when the page lacks it.
    std::optional<rect> in_box(int page, box_kind kind) const;
    int in_rotation(int page) const; // /Rotate as stored (may be negative or 360)
    // Those of `pages` (from 1) of the current import file whose content does not decode,
    // judged as every output judges the pages it shows, in the order given; none when there
    // is no import file. For tools that show pages without writing them. `stop`, asked
    // before each page, ends the check at once: nullopt then.
    std::optional<std::vector<int>> in_damaged_content(const std::vector<int>& pages,
                                                       const std::function<bool()>& stop = {});
    // The warning an output made of the current import file gives when qpdf could read the
    // file only by rebuilding its cross-reference table (parts of it may be missing); empty
    // when it read as the file says. For tools that show pages without writing them.
    std::string in_repair_note() const;
    // That warning for a file named `name` that another reader (the renderer) could read only
    // by repairing it.
    static std::string repair_note(const std::string& name);
    // The current import file as qpdf read it (repaired where it had to be), written anew
    // into memory: every object on its own under one classic table, streams as stored. For
    // the program's own reader when it finds the file damaged. nullopt when there is no
    // import file or it cannot be written (last_error says why).
    std::optional<std::string> in_file_bytes();
    // The page's /UserUnit: how many points one unit of its boxes and content is (1 when
    // it has none or a value that is not a positive number). Its boxes (in_box) are in
    // those units; a template of it is measured and placed in points.
    double in_user_unit(int page) const;
    // Copies every page of the current import file into the output as pages, inserted from
    // output page first_dest_page on (after the last page when beyond it). Scales other than
    // 1 are accepted and ignored. Returns the number of pages copied, < 0 on failure.
    int import_file_pages(int first_dest_page = 1, double sx = 1, double sy = 1);
    // Appends one page of the current import file as the output's next page; returns its
    // number, < 0 on failure.
    int import_file_page(int page, double sx = 1, double sy = 1);
    // As import_file_page, the copy turned to `degrees` (its /Rotate, normalised to 0, 90,
    // 180 or 270) when given: a document written as its pages are taken cannot turn a page
    // once it is taken (edit_page).
    int import_file_page_turned(int page, std::optional<int> degrees);
    // Makes the current import file's own document the output document, for a tool whose
    // output pages are its input's pages (turned, reordered, left out, with blanks
    // between): import_file_page(s) then put the input's own page objects in the output
    // (a page shown again as a copy of it) instead of copying them, and what the output
    // keeps of its input is as a copy would keep it. Only with an output document that
    // has no pages and has copied nothing yet, and an input that is not protected, has no
    // form fields and is used by nothing else; false otherwise, and nothing changes (the
    // pages are copied). Afterwards the input's pages are the output's: a caller reads a
    // page before it changes it, and makes no template of that file. The import file is
    // closed with the output document (free_document). Written as its pages are taken
    // (write_pages_as_they_finish after this), it takes each input page once only.
    bool adopt_import_file();

    // ---- templates (pages of the current import file as form XObjects)
    // Box = crop box (media box when the crop box is absent or under 1 pt wide); content is
    // copied as it is. The same (file, page) gives the same id within one output document.
    // `whole`: the box is the media box instead, so nothing of the page is cut away (a tool
    // that keeps pages as they are and sets the crop box on its output page itself).
    template_id import_page(int page, bool whole = false);
    // import_page turned by the page's own /Rotate, so it shows as a viewer shows the page.
    // Fails (-1, last_error() says why) for a page whose /Rotate is no quarter turn.
    template_id import_page_upright(int page, bool whole = false);
    // What import_page_upright tells of a page turned by `degrees`, no quarter turn.
    static std::string not_a_quarter_turn(int page, int degrees);
    // Why the first input page that the output document was to show could not be taken
    // (import_page, import_page_upright or rotate_template failed): empty while every one
    // could. The writer frame refuses to write a document short of a page.
    const std::string& page_not_taken() const;
    // A template turned clockwise like /Rotate (multiples of 90); width and height swap at
    // 90 and 270. A new id; no new PDF object.
    template_id rotate_template(template_id t, int degrees);
    double template_width(template_id t) const; // as placed (after rotate_template)
    double template_height(template_id t) const;
    // Lower-left corner at (x, y), stretched exactly to w x h, in the current coordinates.
    bool place_template(template_id t, double x, double y, double w, double h);

    // ---- output pages
    // Ends the open page and starts a new one (A4 until the size is set); returns its number.
    int append_page();
    // Ends the open page and appends `count` blank pages whose media and crop boxes are
    // `box`, none left open. They share one box array and one empty resource dictionary
    // and have no content stream, so a blank page costs a fraction of a drawn one. Returns
    // the number of the last page, < 0 on failure.
    int append_blank_pages(int count, const rect& box);
    bool edit_page(int page);       // reopens an output page; new content goes on top
    bool end_page();                // closes open saves and the page
    bool delete_page(int page);     // later pages move down
    int current_page() const;       // 0 when none is open
    void set_page_width(double pt); // MediaBox of the open page
    void set_page_height(double pt);
    double page_width() const;
    double page_height() const;
    bool set_page_box(box_kind kind, rect r);
    std::optional<rect> page_box(box_kind kind) const;
    bool set_page_rotation(int degrees); // normalised to 0, 90, 180 or 270
    int page_rotation() const;

    // ---- coordinates and state
    void save_state();
    void restore_state(); // extra restores are ignored
    void translate(double x, double y);
    // Moves the origin to (origin_x, origin_y), then turns anticlockwise by degrees.
    void rotate(double degrees, double origin_x = 0, double origin_y = 0);
    void concat(const matrix& m);

    // ---- paths
    void move_to(double x, double y);
    void line_to(double x, double y);
    void curve_to(double x1, double y1, double x2, double y2, double x3, double y3);
    void curve_to_v(double x2, double y2, double x3, double y3); // first control = start
    void curve_to_y(double x1, double y1, double x3, double y3); // second control = end
    void close_path(paint mode);                                 // closes the subpath and paints it
    void paint_path(paint mode);                                 // paints the path as it is (stroke_path = stroke)
    void rectangle(double x, double y, double w, double h, paint mode);
    void rounded_rectangle(double x, double y, double w, double h, double r, paint mode);
    void circle(double cx, double cy, double r, paint mode);
    // The ellipse of full width w and height h centred on (cx, cy), from angle a0 to a1
    // (degrees, 0 = rightmost point, anticlockwise); the chord closes it with a straight line.
    void chord(double cx, double cy, double w, double h, double a0, double a1, paint mode);
    void arc(double cx, double cy, double w, double h, double a0, double a1); // path only
    void triangle(double x1, double y1, double x2, double y2, double x3, double y3, paint mode);
    // Makes the current path the clip; also = fill_stroke paints it as well.
    void clip(clip_rule rule, paint also = paint::none);
    void set_line_width(double pt);
    void set_dash(std::span<const double> pattern, double phase); // empty = solid
    void set_dash(std::string_view pattern, double phase);        // "5,5" or "5 5"

    // ---- colour, graphics state, shadings
    void set_color_space(device_space space); // also leaves a spot space
    device_space color_space() const;
    // 0..1 values; the count picks the space: 1 grey (a tint while a spot space is active),
    // 3 RGB, 4 CMYK. Clamped to 0..1 in the file.
    void set_fill_color(std::span<const double> values);
    void set_stroke_color(std::span<const double> values);
    void set_fill_color(std::initializer_list<double> values);
    void set_stroke_color(std::initializer_list<double> values);
    // A Separation space with a CMYK alternate; one per name per document. < 0 on failure.
    // tint_code, when given, is the calculator function text that turns the tint into CMYK
    // (one input, four outputs); otherwise the tint scales each of the cmyk components.
    colorspace_id create_spot_color(std::string_view name, std::array<double, 4> cmyk,
                                    std::string_view tint_code = {});
    bool use_spot_color_space(colorspace_id cs); // the spot space becomes active
    void set_fill_tint(double tint);             // 0..1 of the active spot colour
    void set_stroke_tint(double tint);
    gstate_id create_ext_gstate(const ext_gstate& g); // clamped, identical ones shared
    bool set_ext_gstate(gstate_id g);
    shading_id create_axial_shading(double sx, double sy, double ex, double ey, cmyk8 from, cmyk8 to, bool extend_start,
                                    bool extend_end);
    shading_id create_radial_shading(double sx, double sy, double r0, double ex, double ey, double r1, cmyk8 from,
                                     cmyk8 to, bool extend_start, bool extend_end);
    bool apply_shading(shading_id s); // painted within the current clip

    // ---- text (fonts through fontconfig/FreeType, embedded as subsets at close_document)
    font_id set_font(std::string_view family, std::int64_t style, double size, bool embed = true, int code_page = 39);
    double text_width(std::string_view utf8) const; // pt at the current size
    double ascent() const;
    double descent() const; // <= 0
    void set_text_render(text_render mode);
    text_render text_render_mode() const;
    void set_char_spacing(double pt);
    // Baseline starts at (x, y); consecutive writes share one text object.
    bool write_text(double x, double y, std::string_view utf8);
    // Text that does not print as typed (characters the font has no glyph for, controls left
    // out, U+FFFD for bytes that were not UTF-8, right-to-left letters) is told among the
    // warnings, once per document, font and character.
    // check_text tells it of a whole text a caller then writes piece by piece.
    void check_text(std::string_view utf8);
    // Index (in characters) of the first character the font lacks; -1 when all are present.
    int first_missing_glyph(font_id font, std::string_view utf8) const;
    // A formatted paragraph in a width; height < 0 = unlimited.
    bool write_paragraph(double x, double y, double width, double height, para_align align, std::string_view formatted);
    static std::vector<std::string> system_font_families();

    // ---- images, rendering, optimising
    void set_image_policy(const image_policy& policy);
    // The image's top row goes along the rectangle's top edge; < 0 on failure.
    int insert_image(double x, double y, double w, double h, std::span<const std::uint8_t> encoded, int index = 1);
    int insert_image(double x, double y, double w, double h, const std::filesystem::path& file, int index = 1);
    int insert_raster(const raster& picture, double x, double y, double w, double h);
    // An output page as it stands (unsaved content included).
    std::optional<raster> render_page(int page, int pixel_width, int pixel_height);
    std::optional<raster> render_page(int page, double dpi = 72);
    bool render_page_to_jpeg(int page, const std::filesystem::path& file, int dpi, pixel_format format,
                             int quality = 90);
    bool flatten_annotations();
    bool flatten_forms();
    bool optimize(const optimize_options& options);

    // ---- written files (steps on a file written by close_document, before it takes the
    // place of a writer's output; they work on the file alone, not on the output document)
    // The page count of the file as a reader sees it: its cross-reference table, trailer and
    // page tree are read (page contents are not parsed). A flat page tree is checked against
    // the cross-reference table without reading every page object; any other tree is walked.
    // -1 when the file does not read cleanly (an error or a warning). The cross-reference
    // data, the catalog and the page tree are first read without holding a table of every
    // object; a file of more than read_back_most_objects objects is judged by that alone.
    int read_back_page_count(const std::filesystem::path& file);
    static constexpr long long read_back_most_objects = 100000;
    // Fades the forms placed on the given pages (from 1): each draws its strokes at
    // `stroke_alpha` and its fills at `fill_alpha` (0..1), the opacities its content sets
    // itself multiplied by them; a placed page's transparency group stays (see
    // page_fade.h). The file is rewritten in place; on failure last_error() holds the
    // reason.
    bool fade_page_forms(const std::filesystem::path& file, std::span<const int> pages, double stroke_alpha,
                         double fill_alpha);

    // For the engine's own source files.
    detail::engine_state& state() { return *state_; }
    const detail::engine_state& state() const { return *state_; }

private:
    template_id import_page_as_stored(int page, bool whole);

    std::unique_ptr<detail::engine_state> state_;
};

} // namespace engine
