#include "ui/open_in_editor.h"

// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <QString>
#include <QWidget>
#include <string>

#include "core/display_text.h"
#include "simulator/run_command.h"
#include "ui/qt_message_presenter.h"

namespace {

// The system's own words for `error`, as it would show them.
QString SystemErrorText(DWORD error) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    QString text;
    if (length > 0 && buffer != nullptr) {
        text = QString::fromWCharArray(buffer, static_cast<qsizetype>(length)).trimmed();
    }
    LocalFree(buffer);
    if (text.isEmpty()) {
        text = QStringLiteral("the system gave no reason");
    }
    return text;
}

enum class WithoutAssociation { Notepad, Refuse };

// Opens `path` as a double-click in Explorer opens it: a file in the program
// the user chose for files of its kind, a folder in Explorer. The shell hands
// it over and returns, so unlike on Linux there is no opener left to watch.
// `where` says what it was to be opened in (" in an editor"), `what` what it
// is ("file").
void OpenWithShell(QWidget& owner, const std::filesystem::path& path, const QString& where,
                   const QString& what, WithoutAssociation without) {
    const std::wstring name = path.wstring();
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // No "Open with" box of the shell's own: without an association the
    // caller decides.
    info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    info.hwnd = reinterpret_cast<HWND>(owner.window()->winId());
    info.lpFile = name.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (ShellExecuteExW(&info)) {
        return;
    }
    const DWORD error = GetLastError();
    if (error == ERROR_NO_ASSOCIATION && without == WithoutAssociation::Notepad) {
        // As the rule files' own windows name it; the process runner says
        // why when it cannot start.
        RunCommand("notepad " + QuoteArgument(path.string()), RunMode::Detached, Console::Hidden);
        return;
    }
    const QString text =
        QStringLiteral("Velmora could not open %1%2: %3 (error 0x%4). Open the %5 by hand.")
            .arg(ToDisplayText(path.string()), where, SystemErrorText(error),
                 QString::number(error, 16).toUpper(), what);
    ShowWindowMessage(&owner, text.toStdString(), kProductName, MessageIcon::Error);
}

}  // namespace

// The rule files' extension (.cfg) has no association on most systems: such
// a file goes to notepad, the editor every Windows has.
void OpenInEditor(QWidget& owner, const std::filesystem::path& file) {
    OpenWithShell(owner, file, QStringLiteral(" in an editor"), QStringLiteral("file"),
                  WithoutAssociation::Notepad);
}

void OpenFolder(QWidget& owner, const std::filesystem::path& folder) {
    OpenWithShell(owner, folder, QString(), QStringLiteral("folder"), WithoutAssociation::Refuse);
}

void OpenInBrowser(QWidget& owner, const std::filesystem::path& page) {
    OpenWithShell(owner, page, QStringLiteral(" in a browser"), QStringLiteral("file"),
                  WithoutAssociation::Refuse);
}
