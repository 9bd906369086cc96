#pragma once
// The fixture of the script tests: a data folder and a Desktop of the test's own
// (XDG_DATA_HOME, HOME), program state reset, the tag tool registered, timers
// shortened, and helpers to write scripts and input files.
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTimer>

#include "common/test_support.h"
#include "common/window_test.h"
#include "core/file_types.h"
#include "core/program_state.h"
#include "script/script_file.h"
#include "test_tool.h"

class script_fixture : public window_test {
protected:
    void SetUp() override
    {
        window_test::SetUp();
        for (const char* var : {"XDG_DATA_HOME", "HOME", "XDG_CONFIG_HOME"})
            saved_env_.push_back({var, qgetenv(var)});
        qputenv("XDG_DATA_HOME", (root() + "/data").toUtf8());
        qputenv("HOME", (root() + "/home").toUtf8());
        qputenv("XDG_CONFIG_HOME", (root() + "/config").toUtf8());
        QDir().mkpath(script::scripts_folder_path());
        QDir().mkpath(root() + "/files");
        core::reset_program_state();
        core::register_file_types();
        toolkit::clear_tools();
        script_test::tag_tool::register_word();
        script_test::tag_tool::runs().clear();
        ui::timer::time_scale = 0.05;
    }
    void TearDown() override
    {
        window_test::TearDown();
        core::reset_program_state();
        for (const auto& [var, value] : saved_env_)
            qputenv(var, value);
    }

    QString root() const { return QString::fromStdString(dir_.path().string()); }
    QString file(const QString& name) const { return root() + "/files/" + name; }

    /// Makes small input files "<name>" in the files folder; returns their paths.
    QStringList inputs(const QStringList& names) const
    {
        QStringList paths;
        for (const QString& name : names) {
            QFile f(file(name));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("%PDF-1.4\n");
            paths << file(name);
        }
        return paths;
    }

    /// Writes a script of the scripts folder, lines ended by CR LF.
    static void write_script(const QString& name, const QStringList& lines)
    {
        QFile f(script::script_path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (const QString& line : lines)
            f.write((line + "\r\n").toUtf8());
    }

    static QString read_text(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString("<missing>");
    }

    vexa_test::temp_dir dir_;

private:
    std::vector<std::pair<const char*, QByteArray>> saved_env_;
};
