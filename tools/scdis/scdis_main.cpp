#include <cstdio>

// Placeholder until the real program lands.
int main() {
    std::printf("scdis (tool 138)\n");
    return 0;
}
