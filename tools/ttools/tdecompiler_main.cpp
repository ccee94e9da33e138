#include <cstdio>

// Placeholder until the real program lands.
int main() {
    std::printf("tdecompiler (tool 140)\n");
    return 0;
}
