#include "simulator/simulator_root.h"

#include <cstdlib>

#include "simulator/message_presenter.h"
#include "simulator/process_exit.h"

std::filesystem::path WinePrefix() {
    if (const char* prefix = std::getenv("WINEPREFIX"); prefix && *prefix) {
        return prefix;
    }
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home ? home : "") / ".wine";
}

// Placeholder until the registry reader lands.
std::string GetSimulatorRoot() {
    ShowMessageWithoutOwner("Cannot find FS2002 root folder (2)", kProductName, MessageIcon::Error);
    EndProcess(1);
}
