/*
 * Answers questions and dialogs from queues filled in advance, so no call waits for a person.
 * Questions, file dialogs and modal runs go through take(), which logs the call, then pops one
 * answer or reports the lack of one and returns the caller's fallback. Messages and viewer calls
 * use no queue and are logged directly.
 */
#include "ui/scripted_services.h"

#include "ui/window.h"

namespace ui {

QStringList scripted_services::texts(const QString& kind) const
{
    QStringList out;
    for (const call& c : calls_)
        if (c.kind == kind)
            out << c.text;
    return out;
}

void scripted_services::missing(const call& c)
{
    const QString what = c.kind + ": " + c.text;
    unexpected << what;
    if (on_unexpected)
        on_unexpected("no answer queued for " + what);
}

template <class Q, class D>
auto scripted_services::take(Q& queue, const call& c, D fallback)
{
    calls_.push_back(c);
    if (queue.empty()) {
        missing(c);
        // Converted to the queue's element type, because both returns must deduce the same type
        // for auto.
        return typename Q::value_type(fallback);
    }
    auto value = std::move(queue.front());
    queue.pop_front();
    return value;
}

void scripted_services::message(const QString& text)
{
    calls_.push_back({"message", text, {}});
}

bool scripted_services::ask_yes_no(const QString& question)
{
    return take(yes_no_answers, {"yes_no", question, {}}, false);
}

answer scripted_services::ask_yes_no_cancel(const QString& question)
{
    return take(yes_no_cancel_answers, {"yes_no_cancel", question, {}}, answer::cancel);
}

QStringList scripted_services::open_files(const file_request& request)
{
    return take(open_answers, {"open", request.title, request}, QStringList{});
}

QString scripted_services::save_file(const file_request& request)
{
    return take(save_answers, {"save", request.title, request}, QString{});
}

QString scripted_services::choose_folder(const file_request& request)
{
    return take(folder_answers, {"folder", request.title, request}, QString{});
}

bool scripted_services::open_in_viewer(const QString& path)
{
    calls_.push_back({"viewer", path, {}});
    return viewer_result;
}

void scripted_services::run_modal(window& dialog)
{
    // The action leaves the queue before it runs, so a dialog it opens in turn takes the next one.
    const auto act = take(modal_actions, {"modal", dialog.title(), {}}, std::function<void(window&)>{});
    // open() or the action may delete the dialog; this pointer then turns null, so it is tested
    // before is_closed() below.
    QPointer<window> alive(&dialog);
    if (dialog.is_closed())
        return;
    if (!dialog.is_open())
        dialog.open();
    if (act && alive && !dialog.is_closed())
        act(dialog);
    if (alive && !dialog.is_closed())
        dialog.close();
}

} // namespace ui
