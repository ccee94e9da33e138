#include "ui/open_in_editor.h"

// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <QString>
#include <QWidget>
#include <memory>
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

}  // namespace

// A file opens as a double-click in Explorer opens it: in the program the
// user chose for files of its kind. The rule files' extension (.cfg) has
// none on most systems, and then the file goes to notepad, the editor every
// Windows has, through the process runner, which says why when it cannot
// start. The shell hands the file over and returns: there is no opener
// left to watch, unlike on Linux.
void OpenInEditor(QWidget& owner, const std::filesystem::path& file) {
    const std::wstring path = file.wstring();
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // No "Open with" box of the shell's own: without an association the
    // file goes to notepad instead.
    info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    info.hwnd = reinterpret_cast<HWND>(owner.window()->winId());
    info.lpFile = path.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (ShellExecuteExW(&info)) {
        return;
    }
    const DWORD error = GetLastError();
    if (error == ERROR_NO_ASSOCIATION) {
        // Started and over at once, as far as anyone here can tell.
        const std::unique_ptr<WatchedProgram> notepad = OpenWithDesktop(file);
        return;
    }
    const QString text = QStringLiteral(
                             "Velmora could not open %1 in an editor: %2 (error 0x%3). Open the "
                             "file by hand.")
                             .arg(ToDisplayText(file.string()), SystemErrorText(error),
                                  QString::number(error, 16).toUpper());
    ShowWindowMessage(&owner, text.toStdString(), kProductName, MessageIcon::Error);
}
