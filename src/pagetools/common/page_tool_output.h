#pragma once
// What the page tools' writers share: the output's name beside its input, the
// displayed size of an input page, and the frame every writer runs in.
//
// The frame writes the output document to a temporary file in the output's
// folder, reads it back as a PDF, and only then moves it over an existing output
// of the same name: a failed write never leaves a broken output or loses the old
// one, and an input is never written over.
//
//   pagetools::write_result r = pagetools::write_output(pdf, input, "_rotated.pdf",
//       [&](engine::pdf_engine& pdf, int pages, pagetools::build_result& out) {
//           ... add the output pages ...
//           out.pages = pages;
//           return true;
//       });
#include <QString>
#include <functional>

namespace engine {
class pdf_engine;
}

namespace pagetools {

/// How a writer shows its work: the stage in the action button's caption and the
/// progress through the pages. Both may be left empty.
struct reporter {
    std::function<void(const QString& caption)> stage;
    std::function<void(int value, int maximum)> progress;

    void show_stage(const QString& caption) const
    {
        if (stage)
            stage(caption);
    }
    void show_progress(int value, int maximum) const
    {
        if (progress)
            progress(value, maximum);
    }
};

/// What a writer did with one input.
struct write_result {
    bool ok = false;        // the output was written and reads back as a PDF
    QString output;         // the output's path (also when nothing was written)
    QString error;          // why not, as the user is told
    bool stop_run = false;  // the run ends at this input
};

/// What the page-building step of a writer hands back to the frame.
struct build_result {
    int pages = 0;          // pages the output must have
    QString error;          // set when the step refuses the input
    bool stop_run = false;
};

/// The input's folder, its name without its extension, then `suffix`
/// ("a.pdf" and "_blank.pdf" give "a_blank.pdf" beside it).
QString output_path(const QString& input, const QString& suffix);

struct page_size {
    double width = 0, height = 0;
};

/// A page of the current import file as it is shown: the crop box, or the media
/// box when the crop box is missing or under 1 point wide, with width and height
/// exchanged when the page is turned by 90, -90, 270 or -270 degrees.
page_size displayed_size(const engine::pdf_engine& pdf, int page);

/// True when `rotation` turns a page on its side (90, -90, 270, -270).
bool turned_on_side(int rotation);

/// The output's pages: called with the output document begun and the input open
/// as the current import file, and its page count (at least 1). Returns false to
/// refuse the input (with out.error set).
using page_builder = std::function<bool(engine::pdf_engine& pdf, int input_pages, build_result& out)>;

/// A step on the written file before it is checked (the opacity tool's groups);
/// false with `error` set when it failed.
using written_step = std::function<bool(const QString& written_file, QString& error)>;

/// Writes the output of one input through `build`: see the top of this file. The
/// engine holds no document and no import file afterwards.
write_result write_output(engine::pdf_engine& pdf, const QString& input, const QString& suffix,
                          const page_builder& build, const written_step& after_write = {});

/// The number of pages of a PDF file read back with qpdf; -1 when it does not read.
int readable_page_count(const QString& file);

} // namespace pagetools
