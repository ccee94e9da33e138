#pragma once

#include <cstdint>
#include <vector>

// The generator's one source of chance. Its sequence is fixed by the seed
// alone (unlike the standard distributions, whose algorithms differ between
// library versions), so the same input gives the same sample everywhere.
class SampleRandom {
  public:
    explicit SampleRandom(uint64_t seed) : state_(seed) {}

    // splitmix64
    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // A number from 0 to bound - 1 (bound at least 1). The modulo bias is far
    // below anything a sample could show.
    uint32_t Below(uint32_t bound) { return static_cast<uint32_t>(Next() % bound); }

    // A number from low to high, both included.
    int Between(int low, int high) {
        return low + static_cast<int>(Below(static_cast<uint32_t>(high - low + 1)));
    }

    // True with the given chance in percent.
    bool Percent(int chance) { return static_cast<int>(Below(100)) < chance; }

    // An index picked by the weights (at least one weight positive).
    size_t Weighted(const std::vector<int>& weights) {
        int total = 0;
        for (int weight : weights) {
            total += weight;
        }
        int draw = static_cast<int>(Below(static_cast<uint32_t>(total)));
        for (size_t i = 0; i < weights.size(); ++i) {
            if (draw < weights[i]) {
                return i;
            }
            draw -= weights[i];
        }
        return weights.size() - 1;
    }

  private:
    uint64_t state_;
};
