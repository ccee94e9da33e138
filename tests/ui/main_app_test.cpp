// Where the desktop program works: started from a menu with nothing named,
// with --work and --prefix, and with the folders it remembered. The tests
// start it in a folder by making that the current folder, which the program
// leaves as it is, whichever folder it works in.

#include <QLabel>
#include <QSettings>
#include <QtTest>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/wait.h>

#include "app/main_app.h"
#include "app/main_dialog.h"
#include "app/running_instance.h"
#include "app/version.h"
#include "simulator/working_folder_lock.h"
#include "tests/support/programs.h"
#include "tests/support/test_support.h"
#include "tests/ui/ui_test_support.h"
#include "ui/qt_message_presenter.h"

using ui_testing::Find;

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::ScopedCurrentDir;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

const fs::path& kResources = testing_support::kResourceFolder;

// Folders are compared as text throughout, so a leftover ".." or a trailing slash would make a
// check fail even where both names lead to the same folder.
QString Text(const fs::path& path) {
    return QString::fromStdString(path.string());
}

QString Here() {
    return Text(fs::current_path());
}

// An unset variable gives "(unset)" and an empty one gives empty text, so a failed check shows
// which of the two it met.
QString WinePrefixVariable() {
    const char* prefix = std::getenv("WINEPREFIX");
    return prefix ? QString::fromUtf8(prefix) : QStringLiteral("(unset)");
}

QString FolderLine(const fs::path& folder) {
    CMainDialog dialog{WorkingFolder(folder)};
    return Find<QLabel>(dialog, "workFolder").text();
}

// A user's own place: home, data and settings folders of their own, and no
// WINEPREFIX, as a desktop menu starts a program.
struct UserFolders {
    // Must stay the first member: the initialisers below build their paths from it. Members are
    // destroyed in reverse order, so the settings write out their pending changes while this
    // object still exists.
    TempDir top;
    ScopedEnv home{"HOME", (top / "home").string()};
    ScopedEnv data{"XDG_DATA_HOME", (top / "data").string()};
    ScopedEnv prefix{"WINEPREFIX", std::nullopt};
    // Naming the file and the format keeps these tests away from the settings of whoever runs
    // them.
    QSettings settings{Text(top / "config" / "Velmora.conf"), QSettings::IniFormat};

    // Only the home folder is made. The data folder is left missing, so a first start has to
    // create the whole path down to own().
    UserFolders() { fs::create_directory(top / "home"); }
    fs::path own() const { return top / "data" / "velmora"; }
};

}  // namespace

class MainAppTest : public QObject {
    Q_OBJECT

  private slots:
    void init() { ui_testing::ForgetSettings(); }

    void firstStartMakesItsOwnFolderAndLaterStartsKeepTheUsersFiles() {
        UserFolders user;
        fs::path folder;
        ScopedCurrentDir inHome(user.top / "home");
        QVERIFY(!StartDesktop({}, user.settings, folder));
        QCOMPARE(Text(folder), Text(user.own()));
        QCOMPARE(Here(), Text(user.top / "home"));
        for (const char* name : {"air_class.cfg", "air_nat.cfg", "tools.cfg"}) {
            QVERIFY2(ReadFile(user.own() / name) == ReadFile(kResources / name), name);
        }
        QCOMPARE(FolderLine(folder), QStringLiteral("Working folder: %1\nWine prefix: %2")
                                         .arg(Text(user.own()), Text(user.top / "home" / ".wine")));

        const std::string edited = "[Mine]\n";
        WriteFile(user.own() / "air_class.cfg", edited);
        folder.clear();
        QVERIFY(!StartDesktop({}, user.settings, folder));
        QCOMPARE(Text(folder), Text(user.own()));
        QCOMPARE(Here(), Text(user.top / "home"));
        QCOMPARE(ReadFile(user.own() / "air_class.cfg"), edited);
    }

    void namedFoldersAreRememberedForTheStartsThatNameNone() {
        UserFolders user;
        fs::path folder;
        for (const char* folder : {"start", "work", "rules"}) {
            fs::create_directory(user.top / folder);
        }
        ScopedCurrentDir inStart(user.top / "start");
        // Relative names are taken from where it started.
        QVERIFY(!StartDesktop({"--work", "../work", "--prefix=../prefix/"}, user.settings, folder));
        QCOMPARE(Text(folder), Text(user.top / "work"));
        QCOMPARE(Here(), Text(user.top / "start"));
        QCOMPARE(WinePrefixVariable(), Text(user.top / "prefix"));

        // From the menu: no rule files where it starts, no WINEPREFIX.
        ::unsetenv("WINEPREFIX");
        QVERIFY(!StartDesktop({}, user.settings, folder));
        QCOMPARE(Text(folder), Text(user.top / "work"));
        QCOMPARE(WinePrefixVariable(), Text(user.top / "prefix"));
        QCOMPARE(FolderLine(folder), QStringLiteral("Working folder: %1\nWine prefix: %2")
                                         .arg(Text(user.top / "work"), Text(user.top / "prefix")));

        // A folder of rule files and a WINEPREFIX it is started with say
        // where to work this time, and are not remembered; a relative
        // WINEPREFIX is taken from there too.
        WriteFile(user.top / "rules" / "air_class.cfg", "[Jet]\n");
        fs::current_path(user.top / "rules");
        ::setenv("WINEPREFIX", "../other", 1);
        QVERIFY(!StartDesktop({}, user.settings, folder));
        QCOMPARE(Text(folder), Text(user.top / "rules"));
        QCOMPARE(Here(), Text(user.top / "rules"));
        QCOMPARE(WinePrefixVariable(), Text(user.top / "other"));

        fs::current_path(user.top / "start");
        ::unsetenv("WINEPREFIX");
        QVERIFY(!StartDesktop({}, user.settings, folder));
        QCOMPARE(Text(folder), Text(user.top / "work"));
        QCOMPARE(Here(), Text(user.top / "start"));
        QCOMPARE(WinePrefixVariable(), Text(user.top / "prefix"));
        QVERIFY(!fs::exists(user.own()));
    }

    void aFolderThatCannotBeUsedEndsTheProgram() {
        UserFolders user;
        fs::path folder;
        ui_testing::MessageRecorder messages;
        // The desktop's own presenter, put back even when a check fails.
        struct DesktopPresenter : QtMessagePresenter {
            DesktopPresenter() : previous(InstallMessagePresenter(this)) {}
            ~DesktopPresenter() { InstallMessagePresenter(previous); }
            MessagePresenter* previous;
        } presenter;
        ScopedCurrentDir inHome(user.top / "home");

        QCOMPARE(StartDesktop({"--work", (user.top / "gone").string()}, user.settings, folder),
                 std::optional<int>(1));
        QCOMPARE(messages.shown.size(), size_t{1});
        QCOMPARE(messages.shown[0].text,
                 "Cannot work in the folder " + (user.top / "gone").string() +
                     ": No such file or directory. Name another with --work DIR.");
        QCOMPARE(messages.shown[0].caption, std::string("Velmora"));
        QVERIFY(messages.shown[0].icon == MessageIcon::Error);
        QCOMPARE(Here(), Text(user.top / "home"));
        QVERIFY2(user.settings.allKeys().isEmpty(), "a folder that failed is not remembered");

        for (const auto& arguments :
             {std::vector<std::string>{"--bogus"}, std::vector<std::string>{"--prefix"}}) {
            QCOMPARE(StartDesktop(arguments, user.settings, folder), std::optional<int>(2));
        }
        QCOMPARE(messages.shown.size(), size_t{1});
        QCOMPARE(Here(), Text(user.top / "home"));
    }

    // The real program started again in the folder where this one runs
    // brings this one's window to the front and ends at once, without the
    // lock's refusal; the lock stays this run's.
    void aSecondStartRaisesTheRunningWindow() {
        testing_support::SampleInstallation sample({"--plans", "10"});
        WorkingFolderLock lock;
        std::string refusal;
        QVERIFY(lock.Acquire(sample.workingFolder(), refusal));
        CMainDialog dialog(sample.workingFolder());
        RunningInstance instance;
        QVERIFY(instance.Listen(sample.workingFolder(), dialog));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QDialog other;
        other.show();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QVERIFY(!dialog.isActiveWindow());

        const testing_support::TempDir output;
        // A refusal would wait in its box: the program would not end.
        const pid_t second = testing_support::StartProgram(
            "velmora", {"--work", sample.work().string()}, output.path(), sample.prefix());
        int status = -1;
        bool ended = false;
        const auto reaped = [&] {
            ended = ended || ::waitpid(second, &status, WNOHANG) == second;
            return ended;
        };
        QTRY_VERIFY_WITH_TIMEOUT(reaped(), 60000);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        QTRY_VERIFY(dialog.isActiveWindow());
        WorkingFolderLock again;
        QVERIFY(!again.Acquire(sample.workingFolder(), refusal));
    }

    // The real program, on the offscreen platform for the usage error.
    void theProgramAnswersItsCommandLine() {
        TempDir started;
        const auto version =
            testing_support::RunProgram("velmora", {"--version"}, started.path(), std::nullopt);
        QCOMPARE(version.exitCode, 0);
        QCOMPARE(version.out, std::string("velmora ") + kVersion + "\n");
        const auto help =
            testing_support::RunProgram("velmora", {"--help"}, started.path(), std::nullopt);
        QCOMPARE(help.exitCode, 0);
        QVERIFY(help.out.find("--work DIR") != std::string::npos);
        QVERIFY(help.out.find("--prefix DIR") != std::string::npos);
        const auto wrong =
            testing_support::RunProgram("velmora", {"--bogus"}, started.path(), std::nullopt);
        QCOMPARE(wrong.exitCode, 2);
        // The reason comes first and the usage text directly after it, both on the error stream.
        QVERIFY2(wrong.err.find("velmora: unknown argument: --bogus\nusage: velmora") !=
                     std::string::npos,
                 wrong.err.c_str());
        // All three runs started in this empty folder, so this checks that none of them left a
        // file there.
        QVERIFY(fs::is_empty(started.path()));
    }
};

QTEST_MAIN(MainAppTest)
#include "main_app_test.moc"
