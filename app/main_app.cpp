#include "app/main_app.h"

#include <QByteArray>
#include <QUtf8StringView>
#include <QVariant>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/exit_status.h"
#include "app/main_dialog.h"
#include "app/run_leftovers.h"
#include "app/start_folders.h"
#include "app/version.h"
#include "simulator/simulator_root.h"
#include "simulator/working_folder_lock.h"
#include "traffic/text_files_journal.h"
#include "ui/console_dialog.h"
#include "ui/program_resources.h"
#include "ui/qt_message_presenter.h"

namespace {

const char* const kUsage =
    "usage: velmora [--work DIR] [--prefix DIR]\n"
    "       velmora --help | --version\n";

const char* const kHelp =
    "velmora shows the four stages of Velmora in its main window.\n"
    "\n"
    "  --work DIR     work in DIR: its rule files, cache and traffic text files\n"
    "  --prefix DIR   find the simulator in the Wine prefix DIR\n"
    "  --help         this text\n"
    "  --version      the version\n"
    "\n"
    "Both folders are remembered and used by the next start that names none.\n"
    "Without --work, Velmora works in the current folder when it holds\n"
    "air_class.cfg, else in the folder last named, else in its own folder,\n"
    "$XDG_DATA_HOME/velmora (~/.local/share/velmora), made with the default rule\n"
    "files on first use. Without --prefix, the prefix is the one WINEPREFIX names,\n"
    "else the one last named, else ~/.wine.\n";

// Where the folders last named are kept.
const QString kWorkKey = QStringLiteral("workFolder");
const QString kPrefixKey = QStringLiteral("winePrefix");

// A folder is kept as text, readable in the settings file, when its name is
// UTF-8, and byte for byte when it is not, so that it always comes back as
// it was named.
QVariant StoredFolder(const std::filesystem::path& folder) {
    const QByteArray bytes = QByteArray::fromStdString(folder.string());
    if (QUtf8StringView(bytes).isValidUtf8()) {
        return QString::fromUtf8(bytes);
    }
    return bytes;
}

std::optional<std::filesystem::path> RememberedFolder(const QSettings& settings,
                                                      const QString& key) {
#ifdef _WIN32
    // Windows names are UTF-16, and the folder was kept as their UTF-8; a
    // path made from those bytes would read them in the ANSI code page.
    const QString name = settings.value(key).toString();
    if (name.isEmpty()) {
        return std::nullopt;
    }
    return std::filesystem::path(name.toStdWString());
#else
    const QByteArray bytes = settings.value(key).toByteArray();
    if (bytes.isEmpty()) {
        return std::nullopt;
    }
    return std::filesystem::path(bytes.toStdString());
#endif
}

}  // namespace

CMainApp::CMainApp(int& argc, char** argv) : QApplication(argc, argv) {
    // Qt has taken its own options out of argv by now.
    arguments_.assign(argv + 1, argv + argc);
    setApplicationName(QString::fromLatin1(kProductName));
    setApplicationVersion(QString::fromLatin1(kVersion));
    setWindowIcon(ProgramIcon());
}

int CMainApp::InitInstance() {
    // Ownerless messages (registry lookup, tool extraction, process start)
    // become message boxes for the life of the main window, and a tool shown
    // with its console writes into a window of its own.
    QtMessagePresenter presenter;
    MessagePresenter* previous = InstallMessagePresenter(&presenter);
    QSettings settings = ProgramSettings();
    std::filesystem::path folder;
    std::optional<int> ended = StartDesktop(arguments_, settings, folder);
    // Two runs in one working folder would read each other's temp.sca and
    // traffic text files as their own.
    WorkingFolderLock lock;
    if (std::string refusal; !ended && !lock.Acquire(WorkingFolder(folder), refusal)) {
        ShowMessageWithoutOwner(refusal, kProductName, MessageIcon::Error);
        ended = kExitFolderBusy;
    }
    // Whatever the stages then refuse, the window opens.
    if (std::string error; !ended && !RecoverTextFiles(error)) {
        ShowMessageWithoutOwner(TextFilesNotRecoveredText(error), kProductName, MessageIcon::Error);
    }
    if (!ended) {
        RemoveLeftoversOfKilledRuns(WorkingFolder(folder));
        QtConsoleOutput console;
        CMainDialog dialog{WorkingFolder(folder)};
        dialog.exec();
    }
    InstallMessagePresenter(previous);
    return ended.value_or(kExitComplete);
}

std::optional<int> AnswerInformationOptions(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            std::fputs("\n", stdout);
            std::fputs(kHelp, stdout);
            return kExitComplete;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("velmora %s\n", kVersion);
            return kExitComplete;
        }
    }
    return std::nullopt;
}

std::optional<int> StartDesktop(const std::vector<std::string>& arguments, QSettings& settings,
                                std::filesystem::path& folder) {
    FolderOptions named;
    for (size_t i = 0; i < arguments.size(); ++i) {
        std::string error;
        if (!TakeFolderOption(arguments, i, named, error)) {
            if (error.empty()) {
                error = "unknown argument: " + arguments[i];
            }
            std::fprintf(stderr, "velmora: %s\n%s", error.c_str(), kUsage);
            return kExitUsage;
        }
    }

    const FolderOptions remembered = {RememberedFolder(settings, kWorkKey),
                                      RememberedFolder(settings, kPrefixKey)};
    std::string error;
    const std::optional<std::filesystem::path> entered =
        EnterStartFolders(named, remembered, error);
    if (!entered) {
        ShowMessageWithoutOwner(error, kProductName, MessageIcon::Error);
        return kExitNotFound;
    }
    folder = *entered;
    // Only what was named is remembered: a start in a folder of rule files,
    // or with WINEPREFIX set, leaves the remembered folders for the menu.
    if (named.work) {
        settings.setValue(kWorkKey, StoredFolder(folder));
    }
    if (named.prefix) {
        settings.setValue(kPrefixKey, StoredFolder(WinePrefix()));
    }
    settings.sync();
    SetRootLookupAdvice("Name another with --prefix DIR once; Velmora remembers it.");
    return std::nullopt;
}
