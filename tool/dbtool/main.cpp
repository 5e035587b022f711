// SPDX-License-Identifier: GPL-3.0-or-later
// tolvar-dbtool: builds the tool's database files from their SQL sources, and turns them
// into plain SQLite files for inspection and back.
#include "database/diag_database.h"

#include <QSaveFile>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using tolvar::DiagError;
using tolvar::DiagLoader;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw DiagError("cannot read " + path);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The new file is written beside the old one and renamed over it only once complete: a
// full disk or a cut run leaves the earlier good file as it was.
void writeFile(const std::string& path, const std::string& bytes) {
    QSaveFile out(QString::fromStdString(path));
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
            static_cast<qint64>(bytes.size()) ||
        !out.commit())
        throw DiagError("cannot write " + path + ": " + out.errorString().toStdString());
}

// Asked for (--help) the usage goes to stdout and the run succeeds; after a wrong
// command line it goes to stderr, after a line naming what was wrong, and the run fails.
int usage(std::FILE* out = stderr) {
    std::fprintf(out, "usage: tolvar-dbtool build OUT.ddb SOURCE.sql...\n"
                      "       tolvar-dbtool decode IN.ddb OUT.sqlite\n"
                      "       tolvar-dbtool encode IN.sqlite OUT.ddb\n");
    return out == stdout ? 0 : 2;
}

// What is wrong with the command line, or "" when it can run.
std::string wrongArguments(const std::vector<std::string>& args) {
    if (args.empty())
        return "no command given";
    const std::string& command = args[0];
    if (command.starts_with('-'))
        return "unknown option '" + command + "'";
    if (command == "build")
        return args.size() < 3 ? "build needs OUT.ddb and at least one SOURCE.sql" : "";
    if (command != "decode" && command != "encode")
        return "unknown command '" + command + "'";
    if (args.size() < 3)
        return command + " needs an input and an output file";
    if (args.size() > 3)
        return command + " takes two files; '" + args[3] + "' is one too many";
    return "";
}

} // namespace

int main(int argc, char* argv[]) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h"))
        return usage(stdout);
    if (const std::string wrong = wrongArguments(args); !wrong.empty()) {
        std::fprintf(stderr, "tolvar-dbtool: %s\n", wrong.c_str());
        return usage();
    }
    try {
        tolvar::DiagDatabase check;
        if (args[0] == "build") {
            std::vector<std::string> scripts;
            for (auto source = args.begin() + 2; source != args.end(); ++source) {
                try {
                    scripts.push_back(readFile(*source));
                    DiagLoader::BuildImage(scripts);
                } catch (const DiagError& error) {
                    throw DiagError(*source + ": " + error.what());
                }
            }
            const std::string image = DiagLoader::BuildImage(scripts);
            DiagLoader::Load(image, check, true);
            writeFile(args[1], DiagLoader::Encode(image));
        } else if (args[0] == "decode") {
            const std::string image = DiagLoader::Unwrap(readFile(args[1]));
            DiagLoader::Load(image, check, true);
            writeFile(args[2], image);
        } else {
            const std::string image = readFile(args[1]);
            DiagLoader::Load(image, check, true);
            writeFile(args[2], DiagLoader::Encode(image));
        }
    } catch (const DiagError& error) {
        std::fprintf(stderr, "tolvar-dbtool: %s\n", error.what());
        return 1;
    }
    return 0;
}
