#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/window_sink.h"
#include "simulator/message_presenter.h"

namespace testing_support {

// A fresh folder below the temporary folder, removed with everything in it.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

// Writes bytes exactly as given (no line-end conversion), creating folders.
// Throws, failing the test, on any error, the close's included.
void WriteFile(const std::filesystem::path& path, const std::string& bytes);
// The bytes of a file; throws, naming the file and the reason, when it cannot
// be opened or read.
std::string ReadFile(const std::filesystem::path& path);

// A short stand-in for a file's bytes, for comparing large files in a
// readable failure: its size and a 64-bit FNV-1a hash, or "(missing)".
std::string FileFingerprint(const std::filesystem::path& path);

// The lines of a text, CR LF, LF or a lone CR alike, without their line ends.
std::vector<std::string> TextLines(const std::string& text);

// Legs per destination airport of a FlightPlans.txt, by splitting every plan
// line at its commas: fields 11, 17, 23, ... are the destinations. Counted
// apart from the program's reader, to check it.
std::map<std::string, size_t> CountDestinations(const std::filesystem::path& flightPlans);

// Makes `folder` the current folder for the life of the guard.
class ScopedCurrentDir {
  public:
    explicit ScopedCurrentDir(const std::filesystem::path& folder);
    ~ScopedCurrentDir();

  private:
    std::filesystem::path previous_;
};

// The source tree's resources/ folder: the default rule files and the icons.
inline const std::filesystem::path kResourceFolder =
    std::filesystem::path(VELMORA_SOURCE_DIR) / "resources";

// The permission bits of `path` (0 when it is not there).
unsigned FileMode(const std::filesystem::path& path);

// PATH as it is now with `first` before it, for a guard that puts programs of
// a test's own ahead of the system's.
std::string PathWith(const std::filesystem::path& first);

// Sets (or, with nullopt, unsets) an environment variable for the life of the guard.
class ScopedEnv {
  public:
    ScopedEnv(const std::string& name, const std::optional<std::string>& value);
    ~ScopedEnv();

  private:
    std::string name_;
    std::optional<std::string> previous_;
};

// One shown message.
struct RecordedMessage {
    std::string text;
    std::string caption;
    MessageIcon icon;
};

// Installs itself as the process-wide presenter and records what it is shown.
class RecordingPresenter : public MessagePresenter {
  public:
    RecordingPresenter();
    ~RecordingPresenter() override;
    void ShowMessage(const std::string& text, const std::string& caption,
                     MessageIcon icon) override;

    std::vector<RecordedMessage> messages;

  private:
    MessagePresenter* previous_;
};

// Stands in for a window of any stage: records every call of the part all
// windows share, in order, as a short line ("status: ...", "message: ...",
// "ask: ...", each question answered `answerOk`), keeps each report of
// progress, and runs `onProgress` at each, where a window takes its events.
// A stage's fake derives from it with its interface and adds that
// interface's calls to the same `events`.
template <typename Sink>
class RecordingWindow : public Sink {
  public:
    using Sink::Progress;
    void Progress(const StageProgress& step) override {
        events.push_back("status: " + step.text);
        statusTexts.push_back(step.text);
        progress.push_back(step);
        if (onProgress) {
            onProgress();
        }
    }
    void ShowMessage(const std::string& text, const std::string& caption,
                     MessageIcon icon) override {
        events.push_back("message: " + text);
        messages.push_back({text, caption, icon});
    }
    bool AskOkCancel(const std::string& text, const std::string& caption) override {
        events.push_back("ask: " + text);
        messages.push_back({text, caption, MessageIcon::Question});
        return answerOk;
    }

    std::vector<std::string> events;
    std::vector<RecordedMessage> messages;
    std::vector<std::string> statusTexts;
    std::vector<StageProgress> progress;
    // Runs at every report of progress, where a window takes its events.
    std::function<void()> onProgress;
    bool answerOk = true;
};

using RecordingSink = RecordingWindow<WindowSink>;

// The carried tools' temporary copies ("qor*") anywhere below `folder`, the
// temporary folder of a test: each run keeps its copies in a private folder
// there, which stays until the test program ends.
std::vector<std::filesystem::path> ToolCopiesBelow(const std::filesystem::path& folder);

}  // namespace testing_support
