#pragma once
// Shared set-up of the n-up window tests: a fresh program state in millimetres,
// a data folder of its own, and the window opened through the test fixture.
#include <QCoreApplication>
#include <QDir>

#include "common/test_support.h"
#include "common/window_test.h"
#include "core/program_state.h"
#include "imposition/nup/ups_window.h"
#include "nup_writer_test_support.h" // QString printing, inputs made with the engine

namespace ups_test {

class ups_window_test : public window_test {
protected:
    vexa_test::temp_dir data;

    void SetUp() override
    {
        window_test::SetUp();
        core::reset_program_state();
        core::pref_unit = "mm";
        core::copyright_text = "(c) notice";
        core::plate_desc_file = QString::fromStdString((data / "plate_desc.txt").string());
    }

    void TearDown() override
    {
        window_test::TearDown();
        core::fin.reset();
        core::script_file_out.reset();
        core::reset_program_state();
    }

    imposition::ups* open_ups() { return open<imposition::ups>(); }

    /// A sheet preset record "name:key:value" lines joined by CR, as start-up holds it.
    static QString preset(const QString& name, const QStringList& key_values)
    {
        QStringList lines;
        for (qsizetype i = 0; i + 1 < key_values.size(); i += 2)
            lines << name + ":" + key_values[i] + ":" + key_values[i + 1];
        return lines.join('\r');
    }
};

} // namespace ups_test
