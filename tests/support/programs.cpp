/*
 * Runs the built programs as child processes and makes test data with them. StartProgram forks and
 * executes without waiting; RunProgram adds files for the three streams, waits, and gathers the
 * result. The sample installation and the shortened traffic file are both made through RunProgram,
 * where a failed tool becomes an exception for the first and an empty string for the second.
 */
#include "tests/support/programs.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace fs = std::filesystem;

namespace testing_support {

pid_t StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                   const fs::path& workFolder, const std::optional<fs::path>& prefix,
                   const ProgramStreams& streams, const std::optional<fs::path>& tmpdir) {
    const std::string path = program.find('/') != std::string::npos
                                 ? program
                                 : std::string(VELMORA_BIN_DIR) + "/" + program;
    std::vector<std::string> argv = {path};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // These point into the strings of argv, which must not change from here until execv; the
    // closing null pointer is what execv takes for the end of the list.
    std::vector<char*> pointers;
    for (std::string& argument : argv) {
        pointers.push_back(argument.data());
    }
    pointers.push_back(nullptr);
    const std::string in = streams.in.string();
    const std::string out = streams.out.string();
    const std::string err = streams.err.string();

    const pid_t child = fork();
    if (child == 0) {
        // The streams are opened before chdir, so relative stream paths count from the caller's
        // folder, while a relative program path is looked up from workFolder.
        const int inputFd = open(in.c_str(), O_RDONLY);
        const int outputFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int errorFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (inputFd < 0 || outputFd < 0 || errorFd < 0 || dup2(inputFd, 0) < 0 ||
            dup2(outputFd, 1) < 0 || dup2(errorFd, 2) < 0 || chdir(workFolder.c_str()) != 0 ||
            (prefix && setenv("WINEPREFIX", prefix->c_str(), 1) != 0) ||
            (tmpdir && setenv("TMPDIR", tmpdir->c_str(), 1) != 0)) {
            // 126 tells that the streams, folder or environment could not be set up, and 127 below
            // that the program could not be executed.
            _exit(126);
        }
        execv(path.c_str(), pointers.data());
        _exit(127);
    }
    return child;
}

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const fs::path& workFolder, const std::optional<fs::path>& prefix,
                      const std::string& input) {
    // Files instead of pipes let the program write any amount without a reader, so waiting first
    // and reading afterwards cannot deadlock.
    TempDir streams;
    WriteFile(streams / "in", input);
    const pid_t child = StartProgram(program, arguments, workFolder, prefix,
                                     {streams / "in", streams / "out", streams / "err"});
    ProgramRun run;
    int status = 0;
    // When the fork failed or a signal ended the program, exitCode keeps its initial -1.
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) {
        run.exitCode = WEXITSTATUS(status);
    }
    run.out = ReadFile(streams / "out");
    run.err = ReadFile(streams / "err");
    return run;
}

SampleInstallation::SampleInstallation(const std::vector<std::string>& options) {
    std::vector<std::string> arguments = {(folder_.path() / "sample").string()};
    arguments.insert(arguments.end(), options.begin(), options.end());
    ProgramRun run = RunProgram("make-sample-sim", arguments, folder_.path(), std::nullopt);
    if (run.exitCode != 0) {
        // folder_ is already complete at this point, so the exception still removes whatever the
        // tool had written.
        throw std::runtime_error("make-sample-sim failed: " + run.err);
    }
    report_ = run.out;
}

std::string CompiledTraffic(const SampleInstallation& sample, size_t plans) {
    TempDir work;
    if (RunProgram("tdecompiler", {"/np"}, work.path(), sample.prefix()).exitCode != 0) {
        return "";
    }
    const std::vector<std::string> lines = TextLines(ReadFile(work / "FlightPlans.txt"));
    std::string kept;
    for (size_t i = 0; i < plans && i < lines.size(); ++i) {
        kept += lines[i] + "\r\n";
    }
    WriteFile(work / "FlightPlans.txt", kept);
    if (RunProgram("tcompiler", {"/np"}, work.path(), sample.prefix()).exitCode != 0) {
        return "";
    }
    return ReadFile(sample.root() / "Scenedb" / "Atc" / "Scenery" / "TRAFFIC.BGL");
}

}  // namespace testing_support
