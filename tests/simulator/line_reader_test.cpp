/*
 * Checks that lines end at LF, CR or CR LF, and that a failed read is told apart from a real end
 * of input. ReadAll drains a stream through a fresh LineReader for the first two tests; the last
 * one drives the reader by hand over a failing buffer. ReadToTheEnd is asked about the same stream
 * only once Next has returned false.
 */
#include "simulator/line_reader.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/failing_buffer.h"

namespace {

struct ReadLines {
    std::vector<std::string> lines;
    // Stays false when the input yields no line at all, as the "nothing" case expects.
    bool lastLineEnded = false;
};

ReadLines ReadAll(std::istream& in) {
    ReadLines read;
    LineReader reader(in);
    for (std::string line; reader.Next(line);) {
        read.lines.push_back(line);
        // Overwritten for each line, so the last one decides: "a\r\nb" gives true, then false.
        read.lastLineEnded = reader.LineEnded();
    }
    return read;
}

}  // namespace

TEST(LineReader, EndsALineAtLineFeedCarriageReturnOrBoth) {
    using Lines = std::vector<std::string>;
    const struct {
        const char* what;
        // A std::string, since the NUL case passes its length of 5; a bare literal would be cut at
        // the NUL.
        std::string text;
        Lines lines;
        bool lastLineEnded;
    } cases[] = {
        {"CR LF", "one\r\ntwo\r\n", {"one", "two"}, true},
        {"bare LF", "one\ntwo\n", {"one", "two"}, true},
        {"lone CR", "one\rtwo\rthree", {"one", "two", "three"}, false},
        {"mixed", "a\r\nb\nc\rd", {"a", "b", "c", "d"}, false},
        {"empty lines", "\r\n\n\r\r\n", {"", "", "", ""}, true},
        {"CR CR LF: a line end, then an empty line", "a\r\r\nb", {"a", "", "b"}, false},
        {"LF CR: two line ends", "a\n\rb", {"a", "", "b"}, false},
        {"a last CR", "a\r", {"a"}, true},
        {"no last line end", "a\r\nb", {"a", "b"}, false},
        {"nothing", "", {}, false},
        {"NUL bytes stay", std::string("a\0b\r\n", 5), {std::string("a\0b", 3)}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::istringstream in(c.text);
        const ReadLines read = ReadAll(in);
        EXPECT_EQ(read.lines, c.lines);
        EXPECT_EQ(read.lastLineEnded, c.lastLineEnded);
        std::string error;
        EXPECT_TRUE(ReadToTheEnd(in, "x.txt", error)) << error;
    }
}

// The reader takes the input in blocks: a CR LF split between two of them is
// still one line end, and a line longer than a block is still one line.
TEST(LineReader, KeepsLinesWholeAcrossItsBlocks) {
    // With 4095 the CR is at offset 4095 and the LF at 4096, so blocks of 4096 bytes would split
    // the pair.
    for (const size_t length : {4095u, 4096u, 8191u, 8192u, 32767u, 32768u, 65535u, 65536u}) {
        SCOPED_TRACE(length);
        const std::string first(length, 'a');
        const std::string second(3 * length, 'b');
        std::istringstream in(first + "\r\n" + second + "\r\nc\rd");
        const ReadLines read = ReadAll(in);
        EXPECT_EQ(read.lines, (std::vector<std::string>{first, second, "c", "d"}));
    }
}

TEST(LineReader, AReadThatFailsIsNoEndOfTheFile) {
    for (const std::string& before :
         {std::string(), std::string("one\r\ntwo\r\n"), std::string(100000, 'x') + "\r\n"}) {
        auto buffer = testing_support::FailingBuffer::GivingOnly(before);
        std::istream in(&buffer);
        LineReader reader(in);
        std::string line;
        // Next returns false for a failure just as for the end, so only ReadToTheEnd below can
        // tell them apart.
        while (reader.Next(line)) {
        }
        EXPECT_FALSE(reader.Next(line)) << "lines after a failure";
        std::string error;
        EXPECT_FALSE(ReadToTheEnd(in, "FlightPlans.txt", error));
        EXPECT_EQ(error, "cannot read FlightPlans.txt: Input/output error");
    }
}
