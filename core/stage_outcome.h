#pragma once

#include <string>
#include <utility>

// How a stage ended, for the front ends to act on. The texts the windows
// show are for people; a script's exit status must not hang on their
// wording, so every stage also says plainly whether it is complete.
class StageOutcome {
  public:
    static StageOutcome Complete() { return StageOutcome(true, std::string()); }
    // `reason` says what failed, in the words of the stage's own message.
    static StageOutcome Failed(std::string reason) {
        return StageOutcome(false, std::move(reason));
    }

    bool complete() const { return complete_; }
    const std::string& reason() const { return reason_; }

  private:
    StageOutcome(bool complete, std::string reason)
        : complete_(complete), reason_(std::move(reason)) {}

    bool complete_;
    std::string reason_;
};
