// The batch program works in the folder it is given, and never changes its own
// current folder: only the tools it starts enter the working folder, each in
// a process of its own on the way to starting the tool. Every stage in both
// of its forms and the restore, which runs the decompiler in a scratch
// folder, are traced.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/faults/fault_support.h"
#include "tests/support/programs.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
using testing_support::ProgramRun;
using testing_support::ReadFile;
using testing_support::SampleInstallation;
using testing_support::TempDir;

namespace {

// One traced call: the process (or thread) that made it, the call's name and
// the whole line.
struct TracedCall {
    std::string pid;
    std::string name;
    std::string line;
};

// The calls of an `strace -f -o` trace in their order ("1777  execve(...)",
// the process padded to a width); the second halves of calls that another
// process interrupted ("<... execve resumed>") are left out, their first
// halves count.
std::vector<TracedCall> ReadTrace(const fs::path& trace) {
    std::vector<TracedCall> calls;
    std::istringstream in(ReadFile(trace));
    for (std::string line; std::getline(in, line);) {
        const size_t pidEnd = line.find(' ');
        const size_t call = line.find_first_not_of(' ', pidEnd);
        const size_t open = line.find('(', call);
        if (call == std::string::npos || open == std::string::npos ||
            line.compare(call, 4, "<...") == 0) {
            continue;
        }
        calls.push_back({line.substr(0, pidEnd), line.substr(call, open - call), line});
    }
    return calls;
}

bool ChangesFolder(const TracedCall& call) {
    return call.name == "chdir" || call.name == "fchdir";
}

}  // namespace

TEST(CurrentFolder, TheBatchProgramNeverChangesItsOwnCurrentFolder) {
    if (!fault_testing::InjectionWorks()) {
        GTEST_SKIP() << "no strace, or this process may not trace the ones it starts";
    }
    const SampleInstallation sample({"--plans", "10"});
    TempDir started;
    TempDir traces;
    const std::vector<std::vector<std::string>> runs = {
        {"--quiet", "--seed=3", "--compile"},
        // What the first run left: the cache and the traffic text files.
        {"--quiet", "--seed=4", "--scenery=cache", "--traffic=files", "--write-airlines",
         "--compile"},
        {"--quiet", "--restore=previous"},
    };
    for (size_t i = 0; i < runs.size(); ++i) {
        std::vector<std::string> arguments = runs[i];
        SCOPED_TRACE(arguments[1]);
        const fs::path trace = traces / ("trace" + std::to_string(i));
        arguments.insert(arguments.end(), {"--work", sample.work().string()});

        const ProgramRun run =
            fault_testing::RunCliTraced({"-o", trace.string(), "-e", "trace=chdir,fchdir,execve"},
                                        arguments, started.path(), sample.prefix());

        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(fs::is_empty(started.path())) << "nothing lands where it was started";
        const std::vector<TracedCall> calls = ReadTrace(trace);
        ASSERT_FALSE(calls.empty());
        ASSERT_EQ(calls[0].name, "execve") << calls[0].line;
        ASSERT_NE(calls[0].line.find("velmora-cli"), std::string::npos) << calls[0].line;
        const std::string& program = calls[0].pid;
        // A process that changed folder and has yet to start its program.
        std::map<std::string, std::string> changedWithoutStart;
        size_t intoWork = 0;
        for (const TracedCall& call : calls) {
            if (ChangesFolder(call)) {
                EXPECT_NE(call.pid, program) << call.line;
                changedWithoutStart[call.pid] = call.line;
                intoWork +=
                    call.line.find("(\"" + sample.work().string() + "\")") != std::string::npos;
            } else if (call.name == "execve") {
                changedWithoutStart.erase(call.pid);
            }
        }
        for (const auto& [pid, line] : changedWithoutStart) {
            ADD_FAILURE() << "changed folder and never started a program: " << line;
        }
        if (i == 0) {
            // The disassembler, the decompiler and the compiler, in the
            // working folder: the trace sees the calls it looks for.
            EXPECT_GE(intoWork, 3u) << ReadFile(trace);
        }
    }
}
