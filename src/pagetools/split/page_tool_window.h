#pragma once
// The run that the split and scale windows share: every file of core::input_files in
// turn through the tool's writer, the current file, stage and progress shown while it
// works, a failure told and not handed on to the next script step, one summary after
// the last file.
#include <functional>

#include "pagetools/common/page_tool_output.h"
#include "script/tool_window.h"

namespace pagetools {

class page_tool_window : public script::tool_window {
protected:
    /// The drop note under the action button is an 11-point caption on a 72-dpi desktop;
    /// at Qt's 96 dpi its text fits the button's 396-pixel width only at 7 points.
    static constexpr int drop_note_size = 7;

    using script::tool_window::tool_window;

    /// Writes one input (the window's pdf_in) and returns what was written.
    using file_writer = std::function<write_result(const reporter& report)>;
    /// The summary after a run whose last file was written: for one input file the
    /// output's name, for several their count.
    using summary_text = std::function<QString(qsizetype files, const QString& output_name)>;

    /// The run over core::input_files. An empty entry ends it at once (no summary, no
    /// record). Warnings of the writer are shown except during a replay.
    void run_files(QString& pdf_in, QString& pdf_out, const file_writer& write, const summary_text& summary);
};

} // namespace pagetools
