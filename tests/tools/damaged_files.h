#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <string>

// Ways to damage a valid binary file, shared by the readers' tests.

inline void PatchU32(std::string& bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[offset + i] = static_cast<char>(value >> (8 * i));
    }
}

// Hands `check` every truncation of `good` (also with the header's size
// field made to agree with the cut, so the readers get past that check), then
// thousands of copies with one to three flipped bits.
inline void ForEachDamagedCopy(const std::string& good, uint32_t seed,
                               const std::function<void(const std::string&)>& check) {
    for (size_t length = 0; length < good.size(); ++length) {
        std::string cut = good.substr(0, length);
        check(cut);
        if (length >= 12) {
            PatchU32(cut, 8, static_cast<uint32_t>(length));
            check(cut);
        }
    }
    std::mt19937 random(seed);
    for (int round = 0; round < 5000; ++round) {
        std::string bytes = good;
        for (int flips = 1 + round % 3; flips > 0; --flips) {
            size_t bit = random() % (bytes.size() * 8);
            bytes[bit / 8] = static_cast<char>(bytes[bit / 8] ^ (1 << (bit % 8)));
        }
        check(bytes);
    }
}
