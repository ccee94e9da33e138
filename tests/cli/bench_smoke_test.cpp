// velmora-bench in its smoke size: every case runs, and every case with a
// floor prints its ratio line (the times themselves are not judged here).

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "tests/support/programs.h"
#include "tests/support/test_support.h"

using testing_support::ProgramRun;
using testing_support::RunProgram;
using testing_support::TempDir;

namespace {

// A set drops order and repeated lines, so the comparisons below do not depend on the order in
// which the program prints.
std::set<std::string> OutputLines(const std::string& text) {
    std::set<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        lines.insert(line);
    }
    return lines;
}

// "BM_ReadFlightPlans" -> "read_flight_plans", as the ratio lines name cases.
std::string RatioName(const std::string& benchmark) {
    // Cuts off the three characters of "BM_", so a name has to be at least that long; substr
    // throws otherwise. Each capital then starts a new word, except the first, which gets no
    // underscore before it.
    std::string name;
    for (char c : benchmark.substr(3)) {
        if (c >= 'A' && c <= 'Z') {
            name += name.empty() ? "" : "_";
            name += static_cast<char>(c - 'A' + 'a');
        } else {
            name += c;
        }
    }
    return name;
}

}  // namespace

TEST(BenchSmoke, EveryCaseWithAFloorPrintsItsRatio) {
    if (!std::filesystem::exists(std::string(VELMORA_BIN_DIR) + "/velmora-bench")) {
        GTEST_SKIP() << "velmora-bench is built only where Google Benchmark is installed";
    }
    TempDir work;
    // The cases are asked from the program itself, so a new case with a floor is expected here
    // without a change to this test.
    const ProgramRun list =
        RunProgram("velmora-bench", {"--benchmark_list_tests"}, work.path(), std::nullopt);
    ASSERT_EQ(list.exitCode, 0) << list.err;
    const std::set<std::string> cases = OutputLines(list.out);
    std::set<std::string> expected;
    for (const std::string& name : cases) {
        // A case has a floor when a second one carries the same name plus "Floor".
        // BM_ReadFlightPlans, for example, is expected only if BM_ReadFlightPlansFloor is listed
        // too.
        if (cases.count(name + "Floor") != 0) {
            expected.insert(RatioName(name));
        }
    }
    // Guards against an empty pass: if the naming changed and no pair were found, two empty sets
    // would compare equal at the end.
    ASSERT_GE(expected.size(), 5u) << list.out;
    // These two ratios compare with BM_Generate rather than with a floor, so the suffix rule above
    // does not find them and their names are given by hand.
    if (cases.count("BM_GenerateLiteral") != 0 && cases.count("BM_Generate") != 0) {
        expected.insert("generate_literal");
    }
    if (cases.count("BM_GenerateUncounted") != 0 && cases.count("BM_Generate") != 0) {
        expected.insert("generate_counting");
    }

    const ProgramRun run = RunProgram(
        "velmora-bench", {"--size=smoke", "--benchmark_min_time=0.001"}, work.path(), std::nullopt);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::set<std::string> printed;
    for (const std::string& line : OutputLines(run.out)) {
        // The name lies between the six characters of "RATIO " and the equals sign. In a line
        // starting "RATIO read_flight_plans=" that sign is at 23, which leaves 17 characters.
        if (line.rfind("RATIO ", 0) == 0 && line.find('=') != std::string::npos) {
            printed.insert(line.substr(6, line.find('=') - 6));
        }
        // 0x1b starts terminal colour codes, which must not appear when the output goes to a file
        // or a pipe.
        EXPECT_EQ(line.find('\x1b'), std::string::npos) << "plain lines when saved: " << line;
    }
    // Equality works in both directions: a missing ratio fails, and so does one that no listed
    // case accounts for.
    EXPECT_EQ(printed, expected) << run.out;
}
