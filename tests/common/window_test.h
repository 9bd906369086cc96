#pragma once
// The fixture of window tests: every dialog and message goes to scripted
// services (a call with no queued answer fails the test), windows opened through
// the fixture are closed and disposed after each test.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <functional>
#include <string>
#include <gtest/gtest.h>
#include <vector>

#include "ui/ui.h"

/// The captions a button is painted with after the one it shows now, each once in turn,
/// joined by " | ": the stages a run shows on its action button.
class caption_log : public QObject {
public:
    explicit caption_log(QPushButton* button) : button_(button), shown_(button->text())
    {
        button_->installEventFilter(this);
    }
    std::string captions() const { return captions_.join(" | ").toStdString(); }
    /// Puts `what` among the captions at this point (a message shown between them, say).
    void note(const QString& what) { captions_ << what; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == button_ && event->type() == QEvent::Paint && button_->text() != shown_) {
            shown_ = button_->text();
            captions_ << shown_;
        }
        return false;
    }

private:
    QPushButton* button_;
    QString shown_;
    QStringList captions_;
};

/// Scripted services that run `before_message` just before each message is shown, and
/// `before_question` before each yes/no question: what the window shows at that moment
/// can be checked.
struct watching_services : ui::scripted_services {
    std::function<void()> before_message;
    std::function<void()> before_question;
    void message(const QString& text) override
    {
        if (before_message)
            before_message();
        scripted_services::message(text);
    }
    bool ask_yes_no(const QString& question) override
    {
        if (before_question)
            before_question();
        return scripted_services::ask_yes_no(question);
    }
};

class window_test : public ::testing::Test {
protected:
    ui::scripted_services answers;

    void SetUp() override
    {
        ui::set_services(&answers);
        answers.on_unexpected = [](const QString& what) { ADD_FAILURE() << what.toStdString(); };
    }

    void TearDown() override
    {
        for (const QPointer<ui::window>& w : windows_)
            if (w)
                w->close();
        flush();
        ui::timer::time_scale = 1.0;
        ui::set_services(nullptr);
    }

    /// Makes a window of class W and opens it; closed after the test.
    template <class W, class... A>
    W* open(A&&... args)
    {
        W* w = new W(std::forward<A>(args)...);
        windows_.push_back(w);
        w->open();
        return w;
    }

    /// Keeps a window made elsewhere to be closed after the test.
    void keep(ui::window* w) { windows_.push_back(w); }

    /// Runs the deferred deletions (tests run outside the application's loop).
    static void flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    /// Runs the event loop until `done` holds or `ms` milliseconds have passed. The default
    /// is a guard against what never comes, far beyond what a busy machine takes.
    static bool wait_until(const std::function<bool()>& done, int ms = 30000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            if (clock.elapsed() > ms)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    }

private:
    std::vector<QPointer<ui::window>> windows_;
};
