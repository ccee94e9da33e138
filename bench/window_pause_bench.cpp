// How long the window's event loop stops while a stage window works: a timer
// ticks every millisecond on the offscreen platform while the traffic window
// imports a sample traffic of 600,000 plans and the generation window
// generates from it; the counters give the longest gap between two ticks,
// for each, in milliseconds. Run by hand (it makes a sample of some hundred
// megabytes in the temporary folder first):
//
//   QT_QPA_PLATFORM=offscreen ./build/bin/velmora-window-bench
//   ./build/bin/velmora-window-bench --plans=20000   (a quick look)

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/main_dialog.h"
#include "simulator/interrupts.h"
#include "tests/support/programs.h"
#include "tests/ui/ui_test_support.h"

namespace {

int plans = 600000;

// The longest gap between the ticks of a 1 ms timer while `work` runs.
double LongestPause(const std::function<void()>& work) {
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    clock.start();
    tick.start();
    work();
    tick.stop();
    longest = std::max(longest, clock.nsecsElapsed() - last);
    return static_cast<double>(longest) / 1e6;
}

void BM_WindowPauseWhileImportingAndGenerating(benchmark::State& state) {
    testing_support::SampleInstallation sample({"--plans", std::to_string(plans)});
    testing_support::UsingSample using_(sample);
    ui_testing::MessageRecorder messages;
    messages.answer = true;
    CMainDialog main(sample.workingFolder());
    ui_testing::RunStage(main, "aircraftImport", {"importAircraft"});
    ui_testing::RunStage(main, "sceneryImport", {"importFromFs"});
    double importPause = 0;
    double generationPause = 0;
    for (auto _ : state) {
        ui_testing::RunWithModal([&] { ui_testing::Press(main, "trafficImport"); },
                                 [&](QDialog& window) {
                                     importPause = LongestPause(
                                         [&] { ui_testing::Press(window, "import"); });
                                 });
        ui_testing::RunWithModal([&] { ui_testing::Press(main, "generate"); },
                                 [&](QDialog& window) {
                                     generationPause = LongestPause(
                                         [&] { ui_testing::Press(window, "generate"); });
                                 });
    }
    state.counters["import_pause_ms"] = importPause;
    state.counters["generation_pause_ms"] = generationPause;
    state.counters["plans"] = static_cast<double>(plans);
}
BENCHMARK(BM_WindowPauseWhileImportingAndGenerating)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--plans=", 8) == 0) {
            plans = std::atoi(argv[i] + 8);
        }
    }
    if (!std::getenv("QT_QPA_PLATFORM")) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication application(argc, argv);
    InstallInterruptHandling();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
