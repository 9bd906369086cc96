#pragma once
// Grey on press: every plate but black empty (engine-internal: pdf_engine::optimize uses
// it). Ghostscript makes every device, calibrated and ICC colour grey, but keeps spot
// colours and DeviceN inks on plates of their own (only their alternate becomes grey),
// converts their pictures by other formulas than the rest and their shadings into pictures,
// and a transparency group that names a colour space blends in it: a page blended in RGB
// prints its greys on the cyan, magenta and yellow plates too. What is here is done before
// Ghostscript and after it.
#include "engine/optimiser.h"
#include "engine/stream_filters.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace engine::detail {

/// Makes grey, in one document, every spot colour and DeviceN ink Ghostscript left (in
/// fills and strokes, pictures, shadings, patterns, forms, soft masks and Type 3 glyphs),
/// each converted as its alternate prints it, and lets every transparency group blend in the
/// output's own colours (a soft mask's in grey). What cannot be made grey is left as it is
/// and told, by page.
class grey_finisher {
public:
    /// Every stream it reads (content, pictures) is read within `budget`. `stop` is asked
    /// often (between pages and forms, and within a long content stream or picture): once
    /// it answers true nothing more is done, and what was begun is left as it was.
    grey_finisher(QPDF& pdf, decode_budget budget, std::function<bool()> stop = {});
    ~grey_finisher();
    grey_finisher(const grey_finisher&) = delete;
    grey_finisher& operator=(const grey_finisher&) = delete;

    /// Page `number` (from 1) and all it draws.
    void finish_page(QPDFPageObjectHelper page, int number);
    /// A form drawn for page `number` (from 1), such as an annotation's appearance.
    void finish_form(QPDFObjectHandle form, int number);
    /// Puts the grey spaces in place of the spot colour spaces that were converted wherever
    /// they are used; call after the last page or form.
    void finish();

    /// What is left in colour, by page (from 1): why, each reason once.
    const std::map<int, std::set<std::string>>& left() const;
    /// The pages (from 1) whose own content decodes to more than can be read: left as they
    /// are, and not in left().
    const std::set<int>& unread() const;
    /// The grey level (0 black, 1 white) of a grey, RGB or CMYK colour (1, 3 or 4 values),
    /// by the formulas the rest is converted with.
    std::optional<double> device_grey(const std::vector<double>& colour);
    /// Whether the work is to stop: true from the first time `stop` answered true.
    bool halted();

private:
    struct impl;
    std::unique_ptr<impl> d_;
};

/// Every page of `pdf` through a grey_finisher: what is left in colour, by page (from 1).
/// `stop` as for grey_finisher.
std::map<int, std::set<std::string>> finish_grey_pages(QPDF& pdf, decode_budget budget,
                                                       const std::function<bool()>& stop = {});

/// Makes the appearances of the annotations and form fields of `pdf` what `settings` asks of
/// the pages, grey (`to_gray`) and their text drawn as paths (`text_to_outlines`), as
/// Ghostscript makes a page so: each appearance is drawn on a page of its own (a PDF written
/// to `drawn`, converted into `converted`) and becomes, at its place, the form of what
/// Ghostscript wrote; with grey, `finisher` then does what Ghostscript left, and the colours
/// a viewer draws a new appearance with (/C, /IC, /MK and /DA) become grey too. The pages
/// (from 1) of appearances too large to be drawn so, which are left as they are, go into
/// `left_as_they_are`. False, with the reason in `error`, when Ghostscript could not convert
/// them (the appearances are left as they were). The pages drawn are read within `budget`
/// before Ghostscript. Stopped by `settings.stop` or `finisher`'s stop, it is false with
/// "cancelled" in `error`.
bool convert_appearances(QPDF& pdf, const optimiser_settings& settings, const std::filesystem::path& drawn,
                         const std::filesystem::path& converted, grey_finisher& finisher, decode_budget budget,
                         std::set<int>& left_as_they_are, std::string& error);

} // namespace engine::detail
