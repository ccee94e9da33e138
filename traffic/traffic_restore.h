#pragma once

// The way back to earlier traffic. Two copies of the simulator's traffic file
// wait beside its folder, below the simulator's root:
//
//   SCENEDB\ATC\BACKUP_TRAFFIC.BGL    the traffic as the first import found it
//   SCENEDB\ATC\PREVIOUS_TRAFFIC.BGL  the traffic the last compile replaced
//
// Either can be put back in place of SCENEDB\ATC\SCENERY\TRAFFIC.BGL, and the
// traffic file it replaces is kept as the previous copy: restoring the
// previous traffic swaps the two, restoring the original keeps the traffic
// of the last compile as the previous one.

#include <filesystem>
#include <optional>
#include <string>

#include "simulator/file_io.h"
#include "simulator/working_folder.h"
#include "traffic/traffic_import.h"

inline constexpr const char* kPreviousFile = "\\SCENEDB\\ATC\\PREVIOUS_TRAFFIC.BGL";

enum class TrafficCopy {
    Original,  // BACKUP_TRAFFIC.BGL
    Previous,  // PREVIOUS_TRAFFIC.BGL
};

// Whether the copy is there below `root` (a Windows path), in any letter case.
bool TrafficCopyExists(const std::string& root, TrafficCopy copy);

// Whether putting the copy back would change the traffic file: the copy is
// there and the traffic file is missing or holds other bytes (one that
// cannot be read counts as other).
bool TrafficCopyWouldChange(const std::string& root, TrafficCopy copy);

enum class RestoreOutcome {
    Restored,  // the traffic file is now a copy of it
    NoCopy,    // there is no such copy; nothing was changed
    Declined,  // the user answered Cancel; nothing was changed
    Failed,    // it could not be put back; the traffic file is as it was
    // the registry names no simulator root (the lookup's message is shown);
    // nothing was changed
    NoSimulator,
};

// "Restore original traffic" and "Restore previous traffic": says where the
// copy is missing, else asks, then puts the copy back as the simulator's
// traffic file and says to import the traffic again. Only a copy that is a
// regular file under its own name, holds something and is read by the
// traffic decompiler is put back, never over a read-only traffic file, and
// never while another run writes the simulator's traffic or no backup of the
// original exists (putting the previous traffic back first makes the
// backup, as a compile does). The decompiler is the one the tools.cfg of
// `folder`, the working folder, names. Every outcome but Declined is told in
// a box of `window`.
RestoreOutcome RestoreTraffic(TrafficCopy copy, const WorkingFolder& folder,
                              TrafficWindowSink& window);

// What a compile keeps of the traffic file it may replace: a copy of it as
// PREVIOUS_TRAFFIC.BGL beside the backup, in place under that name before
// the compiler runs, so that a compiler that outlives a killed run still
// finds the traffic it replaces kept.
class PreviousTraffic {
  public:
    // Without a traffic file there is nothing to keep. False with a reason
    // when the traffic file cannot be read or its copy cannot be written.
    bool Keep(const std::string& root, std::string& error);
    // The compiler has ended without replacing the traffic file: the previous
    // copy of the compile before comes back (or none, when there was none),
    // so that "Restore previous traffic" still undoes that one. A kill before
    // this leaves the previous copy equal to the traffic file, which is safe.
    void PutBackOlder();
    // A compile that was stopped (a Cancel, Ctrl+C) after its compiler had
    // replaced the traffic file: the traffic kept comes back under its name,
    // then the older previous copy as above. False with a reason when the
    // traffic cannot be written back; the previous copy then stays.
    bool PutBackTraffic(const std::filesystem::path& traffic, std::string& error);

  private:
    std::filesystem::path previous_;
    std::string kept_;
    std::optional<std::string> older_;
};
