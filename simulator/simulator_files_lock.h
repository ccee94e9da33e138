#pragma once

#include <string>

// One writer of a simulator's files at a time. Runs in two working folders on
// one simulator each hold their own folder's lock, yet share the traffic
// file, its backup and previous copy, and airlines.cfg: a compile that keeps
// the previous copy while another replaces the traffic would keep the wrong
// one. Every step that writes them holds velmora-simulator.lock in the Wine
// prefix (beside system.reg, where the simulator's own folders stay as the
// simulator has them), and a second run is refused rather than made to wait:
// a refusal changes nothing, and the user hears which run writes.
class SimulatorFilesLock {
  public:
    SimulatorFilesLock() = default;
    ~SimulatorFilesLock();
    SimulatorFilesLock(const SimulatorFilesLock&) = delete;
    SimulatorFilesLock& operator=(const SimulatorFilesLock&) = delete;

    // Takes the lock of the prefix that WINEPREFIX names. False with a
    // sentence for the user, which names the simulator's `what` ("traffic"),
    // when another run holds it or the lock file cannot be used; the caller
    // adds what it left alone. A prefix that is not there or cannot be
    // written is not locked: nothing of it could be written either.
    bool Acquire(const std::string& what, std::string& refusal);

  private:
    int fd_ = -1;
};

inline constexpr const char* kSimulatorLockName = "velmora-simulator.lock";
