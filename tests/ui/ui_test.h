#pragma once
// The fixture of the desktop-layer tests: windows are opened through it and
// closed and disposed after each test.
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <gtest/gtest.h>
#include <vector>

#include "ui/ui.h"

class ui_test : public ::testing::Test {
protected:
    /// Answers every dialog of the test; a dialog without a queued answer fails it.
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

    /// Runs the deferred deletions (tests run outside the application's loop).
    static void flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

private:
    std::vector<QPointer<ui::window>> windows_;
};
