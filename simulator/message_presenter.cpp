/*
 * Routes messages without a window to one process-wide presenter, which is standard error until
 * another is installed.
 */
#include "simulator/message_presenter.h"

#include <cstdio>

const char* MessageIconWord(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Error:
            return "error";
        case MessageIcon::Warning:
            return "warning";
        case MessageIcon::Information:
            return "information";
        case MessageIcon::Question:
            return "question";
    }
    // Reached only by a value outside the enumerators.
    return "message";
}

namespace {

class StandardErrorPresenter : public MessagePresenter {
  public:
    void ShowMessage(const std::string& text, const std::string& caption,
                     MessageIcon icon) override {
        std::fprintf(stderr, "%s (%s): %s\n", caption.c_str(), MessageIconWord(icon), text.c_str());
        std::fflush(stderr);
    }
};

StandardErrorPresenter builtInPresenter;
// Never null, so showing a message needs no check. The pointer is borrowed: an installed presenter
// must stay alive until it is replaced.
MessagePresenter* currentPresenter = &builtInPresenter;

}  // namespace

MessagePresenter* InstallMessagePresenter(MessagePresenter* presenter) {
    MessagePresenter* previous = currentPresenter;
    currentPresenter = presenter ? presenter : &builtInPresenter;
    // The built-in one is reported as nullptr, so passing the result back to this function
    // restores whatever was there before.
    return previous == &builtInPresenter ? nullptr : previous;
}

void ShowMessageWithoutOwner(const std::string& text, const std::string& caption,
                             MessageIcon icon) {
    currentPresenter->ShowMessage(text, caption, icon);
}
