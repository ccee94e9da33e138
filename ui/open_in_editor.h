#pragma once

#include <filesystem>

class QWidget;

// Opens `file` (a host path) in the desktop's application for it, without
// waiting, and watches the desktop's opener: when it ends with a failure (no
// application for the file, say) an error box of `owner` names the file, so
// that it can be opened by hand. A start failure is said by the process
// runner.
void OpenInEditor(QWidget& owner, const std::filesystem::path& file);

// The same for a folder, which the desktop opens in its file manager.
void OpenFolder(QWidget& owner, const std::filesystem::path& folder);

// The same for a page, which the desktop opens in its browser.
void OpenInBrowser(QWidget& owner, const std::filesystem::path& page);
