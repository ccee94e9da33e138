/*
 * Checks that text becomes rows of fields through ParseCsv, and that fields written by CsvLine
 * come back unchanged through it. ParseCsv fills the rows and reports a quote left open through
 * its result and an error text.
 */
#include "core/csv.h"

#include <gtest/gtest.h>

using Rows = std::vector<std::vector<std::string>>;

TEST(ParseCsv, SplitsQuotedAndPlainFields) {
    // A leading byte order mark is dropped, and the last row needs no line end. In "a,\n\n\nb\n"
    // the comma makes an empty second field, while the two blank lines make no rows.
    const struct {
        const char* text;
        Rows expected;
    } cases[] = {
        {"a,b\nc,d\n", {{"a", "b"}, {"c", "d"}}},
        {"a,b\r\nc,d", {{"a", "b"}, {"c", "d"}}},
        {"\xEF\xBB\xBFicao,name\n", {{"icao", "name"}}},
        {"\"Paris, Orly\",\"say \"\"hi\"\"\"\n", {{"Paris, Orly", "say \"hi\""}}},
        {"\"two\nlines\",x\n", {{"two\nlines", "x"}}},
        {",,\n", {{"", "", ""}}},
        {"a,\n\n\nb\n", {{"a", ""}, {"b"}}},
        {"", {}},
    };
    for (const auto& c : cases) {
        Rows rows;
        std::string error;
        EXPECT_TRUE(ParseCsv(c.text, rows, error)) << c.text;
        EXPECT_EQ(rows, c.expected) << c.text;
    }
}

TEST(ParseCsv, NamesTheLineOfAQuoteThatNeverEnds) {
    // In x,""" the first quote opens the field and the next two stand for one quote inside it, so
    // nothing closes it.
    for (const char* text : {"a\nb,\"open\nstill open", "\"", "x,\"\"\"", "a\nb,\""}) {
        Rows rows;
        std::string error;
        EXPECT_FALSE(ParseCsv(text, rows, error)) << text;
        EXPECT_NE(error.find("a quoted field never ends"), std::string::npos) << error;
    }
    Rows rows;
    std::string error;
    ParseCsv("a\nb,\"open\nstill open", rows, error);
    EXPECT_EQ(error, "line 2: a quoted field never ends");
}

// What CsvLine writes reads back as the same fields, whatever they hold.
TEST(CsvLine, QuotesWhatNeedsItAndReadsBack) {
    // The mark comes first because ParseCsv would drop it there if it were not quoted.
    const std::vector<std::string> fields = {"\xEF\xBB\xBFmark",     "plain",      "",
                                             "Paris, Orly",          "say \"hi\"", "two\nlines",
                                             "C\xc3\xb4te d'Ivoire", "\r"};
    const std::string line = CsvLine(fields);
    EXPECT_EQ(line,
              "\"\xEF\xBB\xBFmark\",plain,,\"Paris, Orly\",\"say \"\"hi\"\"\",\"two\nlines\","
              "C\xc3\xb4te d'Ivoire,\"\r\"\r\n");
    Rows rows;
    std::string error;
    // A row of one empty field is a row, not a blank line.
    ASSERT_TRUE(ParseCsv(line + CsvLine({""}) + CsvLine({"next"}), rows, error)) << error;
    EXPECT_EQ(rows, (Rows{fields, {""}, {"next"}}));
}
