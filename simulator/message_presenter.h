#pragma once

#include <string>

// Messages that belong to no window: the registry lookup, the tool extraction
// and the process start report through here. Each executable installs the
// presenter that fits it (a message box, standard error, a recorder in tests).

enum class MessageIcon { Error, Warning, Information, Question };

// "error", "warning", "information" or "question": how a message's kind is
// written where there is no icon to show it.
const char* MessageIconWord(MessageIcon icon);

class MessagePresenter {
  public:
    virtual ~MessagePresenter() = default;
    virtual void ShowMessage(const std::string& text, const std::string& caption,
                             MessageIcon icon) = 0;
};

// Installs `presenter` for the whole process and returns the one it replaces.
// nullptr restores the built-in presenter, which writes to standard error.
MessagePresenter* InstallMessagePresenter(MessagePresenter* presenter);

void ShowMessageWithoutOwner(const std::string& text, const std::string& caption, MessageIcon icon);

// The caption of every message of the program.
inline constexpr const char* kProductName = "Velmora";
