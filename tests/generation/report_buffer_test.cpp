#include "generation/report_buffer.h"

#include <gtest/gtest.h>

#include <string>

// Pieces of every size from none to 70 bytes, which the copy takes in four
// ways, put one way or the other, must come out as the same bytes, in
// order, whenever the buffer grows in between.
TEST(ReportBuffer, HoldsWhatWasPutInOrderWhileItGrows) {
    ReportBuffer buffer;
    std::string expected;
    for (size_t size = 0; size <= 70; ++size) {
        const std::string piece(size, static_cast<char>('a' + size % 26));
        if (size % 3 == 0) {
            buffer.Put(piece);
        } else if (size % 3 == 1) {
            // A line put together in place, with more room than it needs.
            char* out = buffer.Reserve(2 * size + 10);
            out = ReportBuffer::Copy(out, piece);
            out = ReportBuffer::Copy(out, "");
            *out++ = '|';
            buffer.Commit(out);
            expected += piece + "|";
            continue;
        } else {
            for (const char c : piece) {
                buffer.Put(c);
            }
        }
        expected += piece;
    }
    EXPECT_EQ(buffer.View(), expected);
    EXPECT_EQ(buffer.size(), expected.size());
}

// The room a line reserved and did not use is not part of the report, and
// an emptied buffer starts again at its beginning.
TEST(ReportBuffer, KeepsOnlyWhatWasCommittedAndStartsAfreshWhenCleared) {
    ReportBuffer buffer;
    buffer.Put("zero matching aircraft\r\n");
    char* out = buffer.Reserve(1000);
    out = ReportBuffer::Copy(out, "For flight \"KSEA,(United States,)\"");
    buffer.Commit(out);
    EXPECT_EQ(buffer.View(), "zero matching aircraft\r\nFor flight \"KSEA,(United States,)\"");

    buffer.Clear();
    EXPECT_EQ(buffer.size(), 0u);
    EXPECT_EQ(buffer.View(), "");
    buffer.Put("GA plane will be used\r\n");
    EXPECT_EQ(buffer.View(), "GA plane will be used\r\n");
}
