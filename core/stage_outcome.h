#pragma once

#include <string>
#include <utility>

// How a stage ended, for the front ends to act on. The texts the windows
// show are for people; a script's exit status must not hang on their
// wording, so every stage also says plainly whether it is complete, and
// whether it stopped because a file or folder it cannot do without is
// missing (the simulator's root, air_class.cfg): the batch program ends
// with its own status then, and the desktop program goes on.
class StageOutcome {
  public:
    static StageOutcome Complete() { return StageOutcome(Kind::Complete, std::string()); }
    // `reason` says what failed, in the words of the stage's own message.
    static StageOutcome Failed(std::string reason) {
        return StageOutcome(Kind::Failed, std::move(reason));
    }
    // `reason` is the message that named what is missing.
    static StageOutcome Missing(std::string reason) {
        return StageOutcome(Kind::Missing, std::move(reason));
    }

    bool complete() const { return kind_ == Kind::Complete; }
    // Failed, and for want of a required file or folder.
    bool missing() const { return kind_ == Kind::Missing; }
    const std::string& reason() const { return reason_; }

  private:
    enum class Kind { Complete, Failed, Missing };

    StageOutcome(Kind kind, std::string reason) : kind_(kind), reason_(std::move(reason)) {}

    Kind kind_;
    std::string reason_;
};
