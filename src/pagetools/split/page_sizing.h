#pragma once
// What the split and scale writers share: how a writer shows its work, the displayed
// size of an input page, the output's name beside its input, and the frame that writes
// an output safely.
//
// The frame builds the output document into a temporary file in the output's folder,
// reads it back as a PDF and only then moves it over an existing output of the same
// name: a failed write never leaves a broken output or loses the old one, and the input
// is never written over.
#include <QString>
#include <functional>

namespace engine {
class pdf_engine;
}

namespace pagetools::sizing {

/// How a writer shows its work. Every member may be left empty.
struct reporter {
    std::function<void(const QString& caption)> stage;      // the action button's caption
    std::function<void(int value, int maximum)> progress;   // the progress bar
    std::function<void(const QString& text)> warning;       // a note that does not stop the run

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
    void warn(const QString& text) const
    {
        if (warning)
            warning(text);
    }
};

/// The result of one writer call.
struct written_file {
    bool ok = false;   // the output was written and reads back as a PDF
    QString output;    // the output's path (set also when nothing was written)
    QString error;     // why not, as the user is told
};

/// The input's folder, its name without its extension, then `suffix`.
QString output_beside(const QString& input, const QString& suffix);

struct page_extent {
    double width = 0, height = 0;
};

/// The page of the current import file as shown: the crop box, or the media box when
/// the crop box is missing or under 1 point wide, width and height exchanged when the
/// page is turned by 90, -90, 270 or -270 degrees.
page_extent shown_size(const engine::pdf_engine& pdf, int page);

/// Adds the output's pages: called with the output document begun and the input open
/// as the current import file, with its page count (at least 1). Returns false with
/// `error` set to refuse the input.
using page_builder = std::function<bool(engine::pdf_engine& pdf, int input_pages, QString& error)>;

/// Writes the output of `input` to `output` through `build`. The engine holds no
/// document and no import file afterwards.
written_file write_through(engine::pdf_engine& pdf, const QString& input, const QString& output,
                           const page_builder& build);

} // namespace pagetools::sizing
