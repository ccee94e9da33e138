#pragma once

// How large the generated inputs are: Full is the size of a large
// installation; Smoke is a hundredth or so, for a run that only checks that
// every case still works.
enum class BenchSize { Full, Smoke };

inline BenchSize& CurrentBenchSize() {
    static BenchSize size = BenchSize::Full;
    return size;
}

inline void SetBenchSize(BenchSize size) {
    CurrentBenchSize() = size;
}

// `full` at full size, else a small count that still exercises every branch.
inline int Scaled(int full, int smoke) {
    return CurrentBenchSize() == BenchSize::Full ? full : smoke;
}
