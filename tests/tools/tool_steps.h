#pragma once
// The replayed steps of the tool outputs check (tests/data/fidelity/tool_steps.txt) and the
// cases of its table (tool_outputs.txt): each case names its step and the inputs it runs on.
#include <QString>

#include <cctype>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/test_support.h"

namespace vexa_test {

// A step as the file writes it: \r, \n and \t stand for themselves.
inline std::string unescaped_step(const std::string& in)
{
    std::string out;
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '\\' && i + 1 < in.size() && (in[i + 1] == 'r' || in[i + 1] == 'n' || in[i + 1] == 't')) {
            out += in[i + 1] == 'r' ? '\r' : in[i + 1] == 'n' ? '\n' : '\t';
            ++i;
        } else {
            out += in[i];
        }
    }
    return out;
}

// The steps of tool_steps.txt by name, as a script holds them.
inline std::map<std::string, std::string> tool_steps()
{
    std::map<std::string, std::string> steps;
    for (const auto& row : table_rows(test_data("fidelity") / "tool_steps.txt"))
        if (row.size() == 2)
            steps[row[0]] = unescaped_step(row[1]);
    return steps;
}

// A case of tool_outputs.txt: the step's name, "__", its inputs joined by "+".
struct pinned_output {
    std::string name;
    std::string step_name;
    std::vector<std::string> inputs; // file names, ".pdf" included
    std::string output;              // the file the step writes beside its first input
    std::string sha256;              // of the output with its /ID blanked
};

// A case's name as a test's name: what is not a letter or digit becomes "_".
inline std::string case_test_name(std::string name)
{
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
}

inline std::vector<pinned_output> pinned_outputs()
{
    std::vector<pinned_output> table;
    for (const auto& row : table_rows(test_data("fidelity") / "tool_outputs.txt")) {
        if (row.size() != 3)
            continue;
        const QString name = QString::fromStdString(row[0]);
        const qsizetype split = name.indexOf(QStringLiteral("__"));
        pinned_output c;
        c.name = row[0];
        c.step_name = name.left(split).toStdString();
        for (const QString& input : name.mid(split + 2).split(u'+'))
            c.inputs.push_back(input.toStdString() + ".pdf");
        c.output = row[1];
        c.sha256 = row[2];
        table.push_back(std::move(c));
    }
    return table;
}

} // namespace vexa_test
