#pragma once
// The album step replayed as a script run replays it: the real runner over a script and
// its input files, with its data folder and home of the test's own.
#include "common/test_support.h"

#include <QByteArray>
#include <QtGlobal>

#include <filesystem>
#include <string>
#include <vector>

namespace album_replay {

/// Runs run_script over `script` and `inputs` with its data folder and home in `root`, with
/// its `options` (such as "--yes") before the script. A replay that never ends is a failure
/// of its own, not a hung test.
inline vexa_test::command_result run_replay(const std::filesystem::path& root, const std::filesystem::path& script,
                                            const std::vector<std::filesystem::path>& inputs,
                                            const std::vector<std::string>& options = {})
{
    std::vector<std::string> args = {"timeout", "120", RUN_SCRIPT};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(script.string());
    for (const std::filesystem::path& input : inputs)
        args.push_back(input.string());
    const QByteArray data_home = qgetenv("XDG_DATA_HOME"), home = qgetenv("HOME");
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString((root / "data").string()));
    qputenv("HOME", QByteArray::fromStdString((root / "home").string()));
    const vexa_test::command_result run = vexa_test::run_command(args);
    qputenv("XDG_DATA_HOME", data_home);
    qputenv("HOME", home);
    return run;
}

} // namespace album_replay
