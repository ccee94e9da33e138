#pragma once

#include <functional>
#include <string>

#include "simulator/message_presenter.h"

class QWidget;

// Message boxes owned by a window. Tests put a stand-in for the person in
// front of the screen here; nothing else replaces the real box.
using WindowMessageHandler = std::function<void(QWidget* owner, const std::string& text,
                                                const std::string& caption, MessageIcon icon)>;

void ShowWindowMessage(QWidget* owner, const std::string& text, const std::string& caption,
                       MessageIcon icon);

// Installs `handler` and returns the one it replaces; an empty handler
// restores the real message box.
WindowMessageHandler InstallWindowMessageHandler(WindowMessageHandler handler);
