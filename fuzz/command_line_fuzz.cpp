// The command-line splitter: any argument quoted by QuoteArgument comes back
// alone and unchanged, and the arguments of any line, quoted and joined
// again, split into the same arguments.

#include "fuzz/fuzz_support.h"
#include "simulator/run_command.h"

namespace {

std::string Join(const std::vector<std::string>& arguments) {
    std::string line;
    for (size_t i = 0; i < arguments.size(); ++i) {
        line += (i == 0 ? "" : " ") + QuoteArgument(arguments[i]);
    }
    return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input = fuzz_support::AsText(data, size);

    const std::vector<std::string> alone{std::string(input)};
    FUZZ_CHECK(SplitCommandLine(QuoteArgument(input)) == alone);

    const std::vector<std::string> arguments = SplitCommandLine(input);
    for (const std::string& argument : arguments) {
        const std::string quoted = QuoteArgument(argument);
        FUZZ_CHECK(SplitCommandLine(quoted) == std::vector<std::string>{argument});
        // Only what needs quoting is quoted.
        if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) {
            FUZZ_CHECK(quoted == argument);
        }
    }
    FUZZ_CHECK(SplitCommandLine(Join(arguments)) == arguments);

    // A program and one quoted argument, as the opener's line is built.
    const std::vector<std::string> opener{"xdg-open", std::string(input)};
    FUZZ_CHECK(SplitCommandLine("xdg-open " + QuoteArgument(input)) == opener);
    return 0;
}
