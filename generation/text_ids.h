#pragma once

// Texts as small numbers, for the generation: it meets the same airports,
// countries, airlines and titles hundreds of thousands of times, and looking
// a number up in a vector is what makes a flight cheap.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace text_ids_detail {

inline uint64_t Mix(uint64_t value) {
    value ^= value >> 33;
    value *= 0xFF51AFD7ED558CCDull;
    value ^= value >> 33;
    value *= 0xC4CEB9FE1A85EC53ull;
    return value ^ (value >> 33);
}

inline uint64_t Load(const char* bytes, size_t count) {
    uint64_t value = 0;
    std::memcpy(&value, bytes, count);
    return value;
}

}  // namespace text_ids_detail

// A text's first seven bytes with its length in the top byte (255 for eight
// bytes and more), so that two texts of up to seven bytes, such as ICAO ids,
// are equal exactly when their words are; and a hash of the whole text.
struct TextKey {
    uint64_t word;
    uint64_t hash;
};

// Each byte of the text read once or twice, never outside it; a byte read
// twice lands on the same bits both times.
inline TextKey KeyOf(std::string_view text) {
    using text_ids_detail::Load;
    using text_ids_detail::Mix;
    const char* bytes = text.data();
    const size_t size = text.size();
    uint64_t word;
    if (size >= 8) {
        word = (Load(bytes, 8) & 0x00FFFFFFFFFFFFFFull) | (uint64_t{255} << 56);
    } else if (size >= 4) {
        word =
            Load(bytes, 4) | Load(bytes + size - 4, 4) << (8 * (size - 4)) | uint64_t{size} << 56;
    } else if (size > 0) {
        word = Load(bytes, 1) | Load(bytes + size / 2, 1) << (8 * (size / 2)) |
               Load(bytes + size - 1, 1) << (8 * (size - 1)) | uint64_t{size} << 56;
    } else {
        word = 0;
    }
    uint64_t hash = Mix(word);
    if (size >= 8) {
        size_t i = 7;
        for (; i + 8 <= size; i += 8) {
            hash = Mix(hash ^ Load(bytes + i, 8));
        }
        hash = Mix(hash ^ Load(bytes + size - 8, 8));
    }
    return {word, hash};
}

// Texts as dense ids 0, 1, 2, ... in the order they were first interned,
// each with a number of the caller's (an airport's country, say). The table
// keeps its own copy of every text, side by side, and a slot holds a text's
// first bytes beside its id and number, so that a look-up of a short text,
// such as an ICAO id, reads one slot and never chases the nodes of the maps
// the texts came from.
class TextIds {
  public:
    // The id of a text that was never interned.
    static constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();

    struct Found {
        uint32_t id;
        uint32_t value;
    };

    // The id and number of `text`; id kNone when it was never interned.
    Found Lookup(std::string_view text) const {
        if (slots_.empty()) {
            return {kNone, 0};
        }
        const TextKey key = KeyOf(text);
        const size_t mask = slots_.size() - 1;
        for (size_t i = key.hash & mask;; i = (i + 1) & mask) {
            const Slot& slot = slots_[i];
            if (slot.idPlusOne == 0) {
                return {kNone, 0};
            }
            if (Matches(slot, key, text)) {
                return {slot.idPlusOne - 1, slot.value};
            }
        }
    }
    uint32_t Find(std::string_view text) const { return Lookup(text).id; }

    // The id of `text`, which gets `value` when it is new.
    uint32_t Intern(std::string_view text, uint32_t value = 0) {
        if ((size() + 1) * 10 > slots_.size() * 7) {
            Rehash(std::max<size_t>(16, slots_.size() * 2));
        }
        const TextKey key = KeyOf(text);
        const size_t mask = slots_.size() - 1;
        for (size_t i = key.hash & mask;; i = (i + 1) & mask) {
            Slot& slot = slots_[i];
            if (slot.idPlusOne == 0) {
                const uint32_t id = size();
                starts_.push_back(static_cast<uint32_t>(bytes_.size()));
                bytes_.append(text);
                keys_.push_back(key);
                values_.push_back(value);
                slot = Slot{key.word, id + 1, value};
                return id;
            }
            if (Matches(slot, key, text)) {
                return slot.idPlusOne - 1;
            }
        }
    }

    // Room for `count` texts without growing.
    void Reserve(size_t count) {
        size_t slots = 16;
        while (slots * 7 < count * 10) {
            slots *= 2;
        }
        if (slots > slots_.size()) {
            Rehash(slots);
        }
        starts_.reserve(count);
        keys_.reserve(count);
        values_.reserve(count);
    }

    // Replaces every number v by renumbered[v].
    void Renumber(const std::vector<uint32_t>& renumbered) {
        for (uint32_t& value : values_) {
            value = renumbered[value];
        }
        for (Slot& slot : slots_) {
            if (slot.idPlusOne != 0) {
                slot.value = values_[slot.idPlusOne - 1];
            }
        }
    }

    std::string_view Text(uint32_t id) const {
        const uint32_t end =
            id + 1 < starts_.size() ? starts_[id + 1] : static_cast<uint32_t>(bytes_.size());
        return std::string_view(bytes_.data() + starts_[id], end - starts_[id]);
    }
    uint32_t size() const { return static_cast<uint32_t>(starts_.size()); }

  private:
    struct Slot {
        uint64_t word = 0;
        uint32_t idPlusOne = 0;
        uint32_t value = 0;
    };

    // The word settles texts of up to seven bytes; longer ones that begin
    // alike are compared whole.
    bool Matches(const Slot& slot, const TextKey& key, std::string_view text) const {
        using text_ids_detail::Load;
        if (slot.word != key.word) {
            return false;
        }
        if (text.size() < 8) {
            return true;
        }
        const std::string_view known = Text(slot.idPlusOne - 1);
        if (known.size() != text.size()) {
            return false;
        }
        if (text.size() <= 16) {
            return Load(known.data() + text.size() - 8, 8) ==
                       Load(text.data() + text.size() - 8, 8) &&
                   Load(known.data(), 8) == Load(text.data(), 8);
        }
        return std::memcmp(known.data(), text.data(), text.size()) == 0;
    }

    void Rehash(size_t count) {
        std::vector<Slot> slots(count);
        const size_t mask = slots.size() - 1;
        for (uint32_t id = 0; id < size(); ++id) {
            size_t i = keys_[id].hash & mask;
            while (slots[i].idPlusOne != 0) {
                i = (i + 1) & mask;
            }
            slots[i] = Slot{keys_[id].word, id + 1, values_[id]};
        }
        slots_.swap(slots);
    }

    std::string bytes_;
    std::vector<uint32_t> starts_;
    std::vector<TextKey> keys_;
    std::vector<uint32_t> values_;
    std::vector<Slot> slots_;
};
