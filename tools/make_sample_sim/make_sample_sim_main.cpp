#include <cstdio>

// Placeholder until the real program lands.
int main() {
    std::printf("make-sample-sim (tool 0)\n");
    return 0;
}
