#include "common/test_support.h"

#include <QProcess>
#include <QStringList>
#include <fstream>
#include <random>
#include <sstream>

namespace vexa_test {

temp_dir::temp_dir()
{
    std::random_device rd;
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = base / ("vexa-test-" + std::to_string(rd()));
        std::error_code ec;
        if (std::filesystem::create_directory(candidate, ec)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

temp_dir::~temp_dir()
{
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

command_result run_command(const std::vector<std::string>& argv)
{
    command_result result;
    if (argv.empty())
        return result;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    QStringList args;
    for (size_t i = 1; i < argv.size(); ++i)
        args << QString::fromStdString(argv[i]);
    process.start(QString::fromStdString(argv[0]), args);
    if (!process.waitForStarted(10000))
        return result;
    process.waitForFinished(120000);
    result.output = process.readAll().toStdString();
    result.exit_code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

std::filesystem::path test_data(const std::string& name)
{
    std::filesystem::path p = VEXA_TEST_DATA_DIR;
    return name.empty() ? p : p / name;
}

std::string read_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace vexa_test
