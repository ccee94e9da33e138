#pragma once

#include "simulator/message_presenter.h"

// Ownerless messages of the desktop program: an application-modal message box.
class QtMessagePresenter : public MessagePresenter {
  public:
    void ShowMessage(const std::string& text, const std::string& caption,
                     MessageIcon icon) override;
};

// The message box icon for one of the program's icons; shared by the windows.
int ToQtMessageIcon(MessageIcon icon);
