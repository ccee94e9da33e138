// A Windows tool that takes its time, as the original compiler does on a
// large installation: it leaves a mark in the working folder when it starts,
// waits half a minute, and leaves another when it is done.

#include <windows.h>

#include <cstdio>

namespace {

void Mark(const char* name) {
    if (std::FILE* file = std::fopen(name, "wb")) {
        std::fclose(file);
    }
}

}  // namespace

int main() {
    Mark("waiting-tool-started.txt");
    Sleep(30000);
    Mark("waiting-tool-finished.txt");
    return 0;
}
