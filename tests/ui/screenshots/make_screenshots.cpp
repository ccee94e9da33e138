// Makes the pictures of every window in docs/: the four stages run through
// the main window on the sample installation, as a user would, and each
// window drawn as it stands once its command is done. Run by
// scripts/screenshots.sh, once at 100 % and once at 200 %; not a test.
//
//   make_screenshots DOCS_FOLDER SUFFIX

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTreeView>
#include <QTreeWidget>
#include <QtTest>
#include <cstdio>

#include "app/main_dialog.h"
#include "generation/gen_traffic_dialog.h"
#include "tests/support/programs.h"
#include "tests/ui/ui_test_support.h"
#include "ui/console_dialog.h"

namespace {

// Both are set once in main, before the first Save. With a folder of docs and a suffix of _200,
// the name main_window becomes docs/main_window_200.png.
QString folder;
QString suffix;

// Repaints and lets waiting events run before the grab, so that changes still queued by the last
// action are in the picture. A file that cannot be written ends the program with status 1, so the
// calling script can stop on it.
void Save(QWidget& window, const char* name) {
    window.repaint();
    QCoreApplication::processEvents();
    const QString file = folder + QLatin1Char('/') + QLatin1String(name) + suffix + ".png";
    if (!window.grab().save(file)) {
        std::fprintf(stderr, "make_screenshots: cannot write %s\n", qPrintable(file));
        std::exit(1);
    }
}

// Runs `command` of `main`, saves its window once `act` has worked in it.
void Shoot(QWidget& main, const char* stage, const char* name,
           const std::function<void(QDialog&)>& act) {
    // The press opens a modal window and does not come back until it closes, so the work in that
    // window and its picture go in the second function, which runs while it is open.
    ui_testing::RunWithModal([&] { ui_testing::Press(main, stage); },
                             [&](QDialog& window) {
                                 act(window);
                                 Save(window, name);
                             });
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // Counted after QApplication is built, because Qt takes its own options, such as -platform,
    // out of argc and argv first.
    if (argc != 3) {
        std::fputs("usage: make_screenshots DOCS_FOLDER SUFFIX\n", stderr);
        return 2;
    }
    folder = QString::fromLocal8Bit(argv[1]);
    suffix = QString::fromLocal8Bit(argv[2]);
    // Set before any window exists, so that numbers formatted through the default locale do not
    // vary with the machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    testing_support::SampleInstallation sample({"--plans", "300"});
    testing_support::UsingSample using_(sample);
    ui_testing::MessageRecorder messages;
    // The generation window's close asks before its results go.
    messages.answer = true;
    QtConsoleOutput console;
    // The console has to outlive a successful import, or the traffic stage below would find none
    // to save.
    console.SetClosesAfterSuccess(false);
    CMainDialog main(sample.workingFolder());
    main.show();
    QTest::qWaitForWindowExposed(&main);

    Shoot(main, "aircraftImport", "aircraft_window", [](QDialog& window) {
        ui_testing::Press(window, "importAircraft");
        auto& tree = ui_testing::Find<QTreeWidget>(window, "tree");
        const QList<QTreeWidgetItem*> types =
            tree.findItems(QStringLiteral("777-200ER"), Qt::MatchRecursive);
        // The matches are searched at every depth, and the one used lies two levels down: both of
        // its ancestors are opened, the outer first, so that its row shows. Without a match the
        // tree is pictured as the import left it.
        if (!types.isEmpty()) {
            tree.expandItem(types.front()->parent()->parent());
            tree.expandItem(types.front()->parent());
            tree.setCurrentItem(types.front());
        }
    });
    Shoot(main, "sceneryImport", "scenery_window", [](QDialog& window) {
        ui_testing::Press(window, "importFromFs");
        ui_testing::Find<QLineEdit>(window, "airportFilter").setText(QStringLiteral("london"));
    });
    Shoot(main, "trafficImport", "traffic_window", [&](QDialog& window) {
        ui_testing::Find<QCheckBox>(window, "hideCompiler").setChecked(false);
        ui_testing::Press(window, "import");
        // Saved and closed inside the callback, before Shoot takes the traffic window itself.
        if (CConsoleDialog* shown = console.console()) {
            Save(*shown, "console_window");
            shown->close();
        }
    });
    Save(main, "main_window");
    Shoot(main, "generate", "generation_window", [](QDialog& window) {
        ui_testing::Press(window, "generate");
        auto& generation = dynamic_cast<CGenTraffic&>(window);
        auto& list = ui_testing::Find<QTreeView>(window, "aircraftList");
        ui_testing::RunWithModal([&] { ui_testing::Press(window, "showSummary"); },
                                 [](QDialog& summary) { Save(summary, "summary_window"); });
        // Return acts on the current row of the list, so the first row is made current before the
        // key is sent.
        list.setFocus();
        list.setCurrentIndex(list.model()->index(0, 0));
        ui_testing::RunWithModal([&] { QTest::keyClick(&list, Qt::Key_Return); },
                                 [](QDialog& flights) { Save(flights, "flights_window"); });
        (void)generation;
    });
    return 0;
}
