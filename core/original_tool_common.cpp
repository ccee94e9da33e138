/*
 * Words the refusals that both platforms' checks of an original tool share. Each text is the end
 * of a sentence whose beginning the caller supplies, and an empty one means there is no objection.
 */
#include "core/original_tool_internal.h"

namespace fs = std::filesystem;

std::string ProgramKindProblem(WindowsProgramKind kind, const fs::path& host,
                               const std::string& otherProcessorNote) {
    switch (kind) {
        case WindowsProgramKind::Unreadable:
            return "the file " + host.string() + " cannot be read; make it readable for you.";
        case WindowsProgramKind::NotAProgram:
            return "the file " + host.string() +
                   " is not a Windows program; name the tool's .exe file itself.";
        case WindowsProgramKind::OtherProcessor:
            return "the file " + host.string() + " is a Windows program for another processor " +
                   "than x86" + otherProcessorNote + "; name the tool's 32-bit x86 build.";
        // Both widths pass here, because whether a 64-bit program can run depends on the system;
        // the caller tests that afterwards.
        case WindowsProgramKind::X86:
        case WindowsProgramKind::X64:
            break;
    }
    return std::string();
}

std::string SixtyFourBitOnThirtyTwoText(const std::string& system, const std::string& why) {
    return "it is a 64-bit Windows program, and " + system + " is a 32-bit one" + why +
           ", which runs only 32-bit programs; name a 32-bit build of the tool (the original "
           "tools are 32-bit programs).";
}
