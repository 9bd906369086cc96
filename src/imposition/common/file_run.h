#pragma once
// What a window's run hands the writer member it calls for the current file (the run's
// settings, reporter and inputs), and what that member gives back. Outside a run the
// member finds none of them and takes the window's settings as they stand.
#include <QStringList>

#include "toolkit/reporter.h"

namespace imposition {

template <class Settings, class Result>
struct file_run {
    const Settings* settings = nullptr;
    const toolkit::reporter* report = nullptr;
    const QStringList* run_inputs = nullptr;
    Result result;
};

} // namespace imposition
