#pragma once

// The way back to earlier traffic. Two copies of the simulator's traffic file
// wait beside its folder, below the simulator's root:
//
//   SCENEDB\ATC\BACKUP_TRAFFIC.BGL    the traffic as the first import found it
//   SCENEDB\ATC\PREVIOUS_TRAFFIC.BGL  the traffic the last compile replaced
//
// Either can be put back in place of SCENEDB\ATC\SCENERY\TRAFFIC.BGL; the
// copy itself stays as it is.

#include <filesystem>
#include <memory>
#include <string>

#include "simulator/file_io.h"
#include "traffic/traffic_import.h"

inline constexpr const char* kPreviousFile = "\\SCENEDB\\ATC\\PREVIOUS_TRAFFIC.BGL";

enum class TrafficCopy {
    Original,  // BACKUP_TRAFFIC.BGL
    Previous,  // PREVIOUS_TRAFFIC.BGL
};

// Whether the copy is there below `root` (a Windows path), in any letter case.
bool TrafficCopyExists(const std::string& root, TrafficCopy copy);

enum class RestoreOutcome {
    Restored,  // the traffic file is now a copy of it
    NoCopy,    // there is no such copy; nothing was changed
    Declined,  // the user answered Cancel; nothing was changed
    Failed,    // it could not be put back; the traffic file is as it was
};

// "Restore original traffic" and "Restore previous traffic": says where the
// copy is missing, else asks, then replaces the simulator's traffic file
// with a copy of it in one rename, and says to import the traffic again.
// Never while no backup of the original exists: putting the previous traffic
// back first makes the backup, as a compile does. Every outcome but Declined
// is told in a box of `window`.
RestoreOutcome RestoreTraffic(TrafficCopy copy, TrafficWindowSink& window);

// What a compile keeps of the traffic file it replaces: read before the
// compiler runs and written, under a temporary name, beside the backup; the
// copy takes the name PREVIOUS_TRAFFIC.BGL only once the compiler has
// written the new traffic file. Destroyed before that, it leaves the
// previous copy as it was.
class PreviousTraffic {
  public:
    PreviousTraffic();
    ~PreviousTraffic();
    PreviousTraffic(const PreviousTraffic&) = delete;
    PreviousTraffic& operator=(const PreviousTraffic&) = delete;

    // False with a reason when the traffic file cannot be read or its copy
    // cannot be written. Without a traffic file there is nothing to keep.
    bool Keep(const std::string& root, std::string& error);
    // Gives the copy its name, replacing the one of the compile before.
    bool Commit(std::string& error);

  private:
    std::unique_ptr<StagedFile> copy_;
};
