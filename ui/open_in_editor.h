#pragma once

#include <string>

class QWidget;

// Starts `commandLine`, an editor command ("notepad report.txt"), without
// waiting, and watches the desktop's opener: when it ends with a failure (no
// application for the file, say) an error box of `owner` names the file's
// host path, so that it can be opened by hand. A start failure is said by
// the process runner as before.
void OpenInEditor(QWidget& owner, const std::string& commandLine);
