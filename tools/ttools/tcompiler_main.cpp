#include <cstdio>

// Placeholder until the real program lands.
int main() {
    std::printf("tcompiler (tool 139)\n");
    return 0;
}
