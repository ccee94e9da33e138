#include "simulator/host_path.h"

// Placeholder until the resolver lands: no Windows path can be found yet.
std::filesystem::path ResolveHostPath(std::string_view) { return {}; }

std::filesystem::path ResolveHostPath(const std::filesystem::path&, std::string_view) {
    return {};
}
