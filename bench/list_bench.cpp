// The Flights window's list at the size of a large traffic set: 600,000
// rows of two airports and an outcome, sorted by a column and filtered as a
// user types, through the proxy the windows show their lists with.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/bench_size.h"
#include "ui/report_view.h"

namespace {

std::vector<std::vector<std::string>> FlightRows() {
    const int kRows = Scaled(600000, 6000);
    const char* const outcomes[] = {"National", "Worldwide", "General aviation", ""};
    std::vector<std::vector<std::string>> rows;
    rows.reserve(kRows);
    for (int i = 0; i < kRows; ++i) {
        rows.push_back({"Airport " + std::to_string((i * 7919) % 4838) + ", Country (K" +
                            std::to_string(i % 4000) + ")",
                        "Airport " + std::to_string((i * 104729) % 4838) + ", Pa\xeds (E" +
                            std::to_string(i % 3000) + ")",
                        outcomes[i % 4]});
    }
    return rows;
}

struct Lists {
    Lists() : rows({"From", "To", "Outcome"}) {
        rows.SetRows(FlightRows());
        shown.setSourceModel(&rows);
    }
    ByteRowModel rows;
    ReportProxyModel shown;
};

void BM_SortFlightsList(benchmark::State& state) {
    Lists lists;
    int column = 0;
    for (auto _ : state) {
        lists.shown.sort(column, Qt::AscendingOrder);
        column = (column + 1) % 3;
        benchmark::DoNotOptimize(lists.shown.rowCount());
    }
    state.SetItemsProcessed(state.iterations() * lists.rows.rowCount());
}
BENCHMARK(BM_SortFlightsList)->Unit(benchmark::kMillisecond);

void BM_FilterFlightsList(benchmark::State& state) {
    Lists lists;
    const QString typed[] = {QStringLiteral("k12"), QStringLiteral("pa\u00eds (e2"),
                             QString()};
    int next = 0;
    for (auto _ : state) {
        lists.shown.SetFilterText(typed[next]);
        next = (next + 1) % 3;
        benchmark::DoNotOptimize(lists.shown.rowCount());
    }
    state.SetItemsProcessed(state.iterations() * lists.rows.rowCount());
}
BENCHMARK(BM_FilterFlightsList)->Unit(benchmark::kMillisecond);

}  // namespace
