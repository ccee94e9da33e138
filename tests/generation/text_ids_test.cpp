#include "generation/text_ids.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Texts that a key made of a word and a hash could take for one another:
// one byte apart at either end or in the middle, a text and its prefix,
// equal heads of different lengths, zero bytes, and the lengths at which the
// key changes how it reads a text (0, 1 to 3, 4 to 7, 8 to 16, longer).
std::vector<std::string> LookAlikes() {
    std::vector<std::string> texts;
    for (const std::vector<std::string>& group : {
             std::vector<std::string>{"", "A", "B", "AB", "BA", "KSE"},
             std::vector<std::string>{"KSEA", "KSEB", "LSEA", "KSEAX", "EGLLA", "EGLLB"},
             std::vector<std::string>{"ABCDEFG", "ABCDEFH", "BBCDEFG", "ABCDEFG "},
             std::vector<std::string>{"ABCDEFGH", "ABCDEFGI", "ABCDEFGHIJKLMNOP",
                                      "ABCDEFGHIJKLMNOQ", "BBCDEFGHIJKLMNOP"},
             std::vector<std::string>{"ABCDEFGHIJKLMNOPQ", "ABCDEFGHIJKLMNOPR",
                                      "ABCDEFGHXJKLMNOPQ"},
         }) {
        texts.insert(texts.end(), group.begin(), group.end());
    }
    for (size_t size = 1; size <= 20; ++size) {
        texts.push_back(std::string(size, '\0'));
        texts.push_back(std::string(size - 1, '\0') + "x");
        texts.push_back(std::string(size, 'y'));
    }
    // Long texts with one head and one tail, told apart by one byte between
    // them: their probes pass each other's slots.
    for (int c = 0; c < 256; ++c) {
        if (c == 'H') {
            continue;  // ABCDEFGHIJKLMNOP is above already
        }
        texts.push_back("ABCDEFG" + std::string(1, static_cast<char>(c)) + "IJKLMNOP");
        texts.push_back("ABCDEFGHIJ" + std::string(1, static_cast<char>(c)) + "LMNOPQRST");
    }
    return texts;
}

// Every text of up to `longest` bytes over `letters`, the empty one first.
std::vector<std::string> AllTexts(std::string_view letters, size_t longest) {
    std::vector<std::string> texts = {""};
    for (size_t start = 0; texts.back().size() < longest;) {
        const size_t end = texts.size();
        for (size_t i = start; i < end; ++i) {
            for (const char c : letters) {
                texts.push_back(texts[i] + c);
            }
        }
        start = end;
    }
    return texts;
}

}  // namespace

// Every pair compared: 364 texts of up to five bytes over three letters
// and 255 of up to seven over two, the zero byte among them.
TEST(TextKey, WordsOfShortTextsAreEqualExactlyWhenTheTextsAre) {
    for (const auto& [letters, longest] : {std::pair{std::string_view("\0a\xff", 3), size_t{5}},
                                           std::pair{std::string_view("\0\x80", 2), size_t{7}}}) {
        std::map<uint64_t, std::string> byWord;
        for (const std::string& text : AllTexts(letters, longest)) {
            const auto [known, added] = byWord.emplace(KeyOf(text).word, text);
            EXPECT_TRUE(added) << testing::PrintToString(text) << " and "
                               << testing::PrintToString(known->second) << " share a word";
        }
    }
}

// Each text sits at the very end of an allocation of its own size, so that
// a read past its end is one the address checker sees.
TEST(TextKey, ReadsNothingOutsideTheText) {
    for (size_t size = 0; size <= 40; ++size) {
        const std::unique_ptr<char[]> bytes(new char[size == 0 ? 1 : size]);
        for (size_t i = 0; i < size; ++i) {
            bytes[i] = static_cast<char>('a' + i % 26);
        }
        const std::string_view text(bytes.get(), size);
        const TextKey key = KeyOf(text);
        const TextKey copy = KeyOf(std::string(text));
        EXPECT_EQ(key.word, copy.word) << size;
        EXPECT_EQ(key.hash, copy.hash) << size;
    }
}

TEST(TextIds, GivesEveryTextOneIdInTheOrderFirstInterned) {
    const std::vector<std::string> texts = LookAlikes();
    TextIds ids;
    EXPECT_EQ(ids.Find("KSEA"), TextIds::kNone);
    for (uint32_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(ids.Intern(texts[i], i * 10), i) << "\"" << texts[i] << "\"";
    }
    ASSERT_EQ(ids.size(), texts.size());
    for (uint32_t i = 0; i < texts.size(); ++i) {
        // Interned again, a text keeps its id and its first number.
        EXPECT_EQ(ids.Intern(texts[i], 999), i);
        const TextIds::Found found = ids.Lookup(texts[i]);
        EXPECT_EQ(found.id, i) << "\"" << texts[i] << "\"";
        EXPECT_EQ(found.value, i * 10) << "\"" << texts[i] << "\"";
        EXPECT_EQ(ids.Text(i), texts[i]);
    }
    for (const char* unknown : {"KSEC", "ABCDEFGJ", "ABCDEFGHIJKLMNOZ", "ABCDEFGHIJKLMNOPS"}) {
        EXPECT_EQ(ids.Lookup(unknown).id, TextIds::kNone) << unknown;
    }
}

// Many more texts than the table starts with: it grows many times, with
// and without room reserved first, and finds every one afterwards.
TEST(TextIds, FindsEveryTextAfterGrowing) {
    for (const size_t reserved : {size_t{0}, size_t{100}, size_t{20000}}) {
        SCOPED_TRACE(reserved);
        TextIds ids;
        ids.Reserve(reserved);
        std::vector<std::string> texts;
        for (int i = 0; i < 20000; ++i) {
            texts.push_back(i % 2 == 0 ? "AC#" + std::to_string(i)
                                       : "Boeing 737-800 livery number " + std::to_string(i));
            ASSERT_EQ(ids.Intern(texts.back(), static_cast<uint32_t>(i % 7)), uint32_t(i));
        }
        for (uint32_t i = 0; i < texts.size(); ++i) {
            const TextIds::Found found = ids.Lookup(texts[i]);
            ASSERT_EQ(found.id, i) << texts[i];
            EXPECT_EQ(found.value, i % 7);
            EXPECT_EQ(ids.Text(i), texts[i]);
        }
    }
}

TEST(TextIds, RenumberingReplacesTheNumbersLookUpsGive) {
    TextIds ids;
    ids.Intern("LFPG", 0);
    ids.Intern("KSEA", 1);
    ids.Intern("CYVR", 2);
    ids.Intern("LFPO", 0);
    ids.Renumber({2, 0, 1});
    EXPECT_EQ(ids.Lookup("LFPG").value, 2u);
    EXPECT_EQ(ids.Lookup("KSEA").value, 0u);
    EXPECT_EQ(ids.Lookup("CYVR").value, 1u);
    EXPECT_EQ(ids.Lookup("LFPO").value, 2u);
    // And a table that grows afterwards keeps them.
    for (int i = 0; i < 100; ++i) {
        ids.Intern("X" + std::to_string(i), 5);
    }
    EXPECT_EQ(ids.Lookup("KSEA").value, 0u);
    EXPECT_EQ(ids.Lookup("LFPO").value, 2u);
}
