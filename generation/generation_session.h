#pragma once

#include <cstdint>

#include "core/traffic_database.h"
#include "generation/gen_window_sink.h"
#include "generation/replacement.h"

// What the generation window keeps between its commands: the database it
// reads, the results of the last run, which end with the window, and whether
// a command is under way. A run lets the window's events through, so the user
// can still press buttons; a command that would start a second procedure or
// close the window is then ignored, and nothing is disabled for it.
class GenerationSession {
  public:
    explicit GenerationSession(const CTrafficDatabase& database) : database_(database) {}
    GenerationSession(const GenerationSession&) = delete;
    GenerationSession& operator=(const GenerationSession&) = delete;

    // The buttons; each returns false, doing nothing, while a command runs.
    bool Generate(GenWindowSink& window, uint32_t seed);
    bool SaveOnly(GenWindowSink& window);
    bool SaveAndCompile(GenWindowSink& window);
    bool CompileOnly(GenWindowSink& window);
    // Empties the results so that the window can close; false, with the
    // window to stay open, while a command runs.
    bool Close();

    bool busy() const { return busy_; }
    const GenerationResults& results() const { return results_; }

  private:
    // Marks the session busy for the life of a command.
    class Command {
      public:
        explicit Command(bool& busy) : busy_(busy) { busy_ = true; }
        ~Command() { busy_ = false; }
        Command(const Command&) = delete;
        Command& operator=(const Command&) = delete;

      private:
        bool& busy_;
    };

    const CTrafficDatabase& database_;
    GenerationResults results_;
    bool busy_ = false;
};
