#pragma once
// A small tool for script tests, registered under a real tool word: it copies
// each input "<name>.pdf" to "<name>_<tag>.pdf" beside it and records its tag. An
// input that is missing, or whose name holds "bad", is reported as failed; one whose
// name holds "warn" is tagged with a warning ("<name> was tagged with a warning.").
#include <QFile>
#include <QFileInfo>
#include <QList>

#include "toolkit/tool_registry.h"
#include "core/program_state.h"
#include "toolkit/tool_window.h"

namespace script_test {

class tag_tool : public toolkit::tool_window {
public:
    tag_tool() : tool_window({.word = "add_text", .open_dialog_title = "Select PDF files to stamp"})
    {
        build({.title = "Tag", .width = 400, .height = 200}, layout());
    }

    static const std::vector<ui::control_record>& layout()
    {
        using ui::kind;
        using ui::record;
        static const std::vector<ui::control_record> rows = {
            record(kind::bevel_button, "action_button", 20, 20, 200, 60).caption("Tag Files"),
            record(kind::push_button, "help_button", 320, 10, 60, 20).caption("HELP"),
            record(kind::push_button, "script_button", 320, 160, 60, 20).caption("OK").hidden(),
            record(kind::text_field, "tag", 20, 100, 100, 22).caption("t"),
            record(kind::timer, "Timer1").runs(ui::timer_mode::once, 100),
        };
        return rows;
    }

    /// The input lists of every run, in order (all windows of the class).
    static QList<QStringList>& runs()
    {
        static QList<QStringList> list;
        return list;
    }

    void do_action() override
    {
        runs() << core::input_files;
        const QString tag = text_field("tag")->text();
        int written = 0;
        for (int i = 0; i < core::input_files.size(); ++i) {
            const QString input = core::input_files[i];
            const QFileInfo info(input);
            const QString output = info.absolutePath() + "/" + info.completeBaseName() + "_" + tag + ".pdf";
            QFile::remove(output);
            if (info.fileName().contains("bad") || !QFile::copy(input, output)) {
                file_failed(input);
                continue;
            }
            if (info.fileName().contains("warn"))
                warn(info.fileName() + " was tagged with a warning.", input);
            output_written(i, output);
            ++written;
        }
        run_finished(QString::number(written) + " files tagged.");
    }

    static void register_word()
    {
        toolkit::register_tool({"add_text", "ADD TEXT", [] { return ui::instance<tag_tool>(); }, true});
    }

protected:
    void write_record(toolkit::script_record& r) const override { r.add("tag", text_field("tag")->text()); }
    void read_record(const toolkit::script_record& r) override
    {
        if (auto v = r.value("tag"))
            text_field("tag")->set_text(*v);
    }
};

} // namespace script_test
