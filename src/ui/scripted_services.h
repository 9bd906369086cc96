#pragma once
// Services for tests: every call is recorded in order, every question and
// dialog is answered from a queue filled by the test beforehand. A call that
// finds its queue empty never waits: it is recorded in `unexpected` (and passed
// to on_unexpected, which a test fixture may turn into a failure) and answered
// No / Cancel / cancelled, so the test fails instead of hanging.
//
//   ui::scripted_services answers;
//   ui::services_scope use(answers);
//   answers.open_answers.push_back({"/tmp/a.pdf"});
//   answers.yes_no_answers.push_back(true);
//   w->action_button()->push();
//   EXPECT_EQ(answers.messages(), QStringList{"a_ups.pdf file created with 2 columns and 2 rows."});
//   EXPECT_TRUE(answers.unexpected.isEmpty());
#include <deque>
#include <functional>

#include "ui/services.h"

namespace ui {

class scripted_services : public services {
public:
    struct call {
        QString kind;         // "message", "yes_no", "yes_no_cancel", "open", "save",
                              // "folder", "viewer", "modal"
        QString text;         // message or question; dialog title; viewer path; dialog title
        file_request request; // open, save and folder dialogs
    };

    std::deque<bool> yes_no_answers;
    std::deque<answer> yes_no_cancel_answers;
    std::deque<QStringList> open_answers; // an empty list answers "cancelled"
    std::deque<QString> save_answers;
    std::deque<QString> folder_answers;
    /// Acts on one of the program's own dialogs while it is shown: sets its
    /// controls and presses its buttons. A dialog still open afterwards is
    /// closed as by its close box.
    std::deque<std::function<void(window& dialog)>> modal_actions;
    bool viewer_result = true;

    /// Calls that found no queued answer, as "kind: text".
    QStringList unexpected;
    std::function<void(const QString& what)> on_unexpected;

    const std::vector<call>& calls() const { return calls_; }
    /// The texts of the calls of one kind, in order ("message" gives every message).
    QStringList texts(const QString& kind) const;
    QStringList messages() const { return texts("message"); }

    void message(const QString& text) override;
    bool ask_yes_no(const QString& question) override;
    answer ask_yes_no_cancel(const QString& question) override;
    QStringList open_files(const file_request& request) override;
    QString save_file(const file_request& request) override;
    QString choose_folder(const file_request& request) override;
    bool open_in_viewer(const QString& path) override;
    void run_modal(window& dialog) override;

private:
    void missing(const call& c);
    template <class Q, class D>
    auto take(Q& queue, const call& c, D fallback);

    std::vector<call> calls_;
};

} // namespace ui
