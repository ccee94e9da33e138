/*
 * Guards the window's commands with one shared flag, so that a call arriving while another runs is
 * turned away. Generate fills the results that both save commands read.
 */
#include "generation/generation_session.h"

#include "generation/generate_traffic.h"
#include "generation/save_and_compile.h"

bool GenerationSession::Generate(GenWindowSink& window, uint32_t seed) {
    if (busy_) {
        return false;
    }
    // Built only after the check, since its destructor clears the flag even when another command
    // had set it.
    Command command(busy_);
    GenerateTraffic(database_, window, results_, seed);
    // True means that the command ran, not that it succeeded.
    return true;
}

bool GenerationSession::SaveOnly(GenWindowSink& window) {
    if (busy_) {
        return false;
    }
    Command command(busy_);
    ::SaveOnly(results_, window);
    return true;
}

bool GenerationSession::SaveAndCompile(GenWindowSink& window) {
    if (busy_) {
        return false;
    }
    Command command(busy_);
    ::SaveAndCompile(results_, window);
    return true;
}

bool GenerationSession::CompileOnly(GenWindowSink& window) {
    if (busy_) {
        return false;
    }
    Command command(busy_);
    ::CompileOnly(window);
    return true;
}

bool GenerationSession::Close() {
    if (busy_) {
        return false;
    }
    results_ = GenerationResults();
    return true;
}
