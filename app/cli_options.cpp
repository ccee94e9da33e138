/*
 * Turns the batch program's arguments into a CliOptions and holds the usage and help texts that
 * describe them. The parser goes through the arguments once, from left to right, compares each
 * with the options it knows and leaves the rest to TakeFolderOption, which either takes it or
 * makes it an error. The first argument that cannot be accepted ends the parse with a reason.
 * Conflicts between two outputs or two restores are found on the way, but a restore mixed with
 * stage options is found only after the last argument, so their order does not matter.
 */
#include "app/cli_options.h"

#include <charconv>
#include <string_view>

// Printed straight after the error line, so it carries its own final line feed. An option added to
// the parser belongs here and in the help text too, and in IsStageOption if it concerns the
// stages.
const char* const kCliUsage =
    "usage: velmora-cli [--scenery=sim|cache] [--traffic=sim|files]\n"
    "                   [--method=Evenly|Randomly] [--seed=N]\n"
    "                   [--save|--compile|--no-save] [--write-airlines]\n"
    "                   [--summary] [--show-console] [--quiet] [--work DIR]\n"
    "                   [--prefix DIR]\n"
    "       velmora-cli --restore=original|previous [--work DIR] [--prefix DIR]\n"
    "       velmora-cli --help | --version\n";

// Written out with fputs and not as a format, so a percent sign in it would need no doubling. The
// stage lines, message form and exit statuses it promises are produced in RunBatch and the
// constants of exit_status.h; a change there has to be repeated here, because scripts are written
// against this text.
const char* const kCliHelp =
    "velmora-cli runs the four stages of Velmora in its working folder, as the\n"
    "desktop program does when its stage buttons are pressed in order, and stops\n"
    "at the first stage that fails. The working folder is the one --work names,\n"
    "else the current folder when it holds air_class.cfg, else Velmora's own\n"
    "folder, $XDG_DATA_HOME/velmora (~/.local/share/velmora), which is made with\n"
    "the default rule files on first use. The simulator is found through the\n"
    "Wine prefix named by --prefix, else by WINEPREFIX (~/.wine when it is unset).\n"
    "\n"
    "  1. Aircraft: every aircraft.cfg of the simulator, sorted by air_class.cfg.\n"
    "  2. Scenery: the airport directory and the airlines of air_nat.cfg.\n"
    "  3. Traffic: the simulator's traffic, read through the decompiler.\n"
    "  4. Generation: a replacement aircraft for every flight; report.txt.\n"
    "\n"
    "Options:\n"
    "  --scenery=sim     import the directory from the simulator's scenery (default)\n"
    "  --scenery=cache   load it from sccache.txt, written by an earlier import\n"
    "  --traffic=sim     import the traffic through the decompiler (default); the\n"
    "                    first import keeps a backup of the traffic file\n"
    "  --traffic=files   read the Aircraft.txt and FlightPlans.txt already in the\n"
    "                    current folder (plans made by other tools; no backup)\n"
    "  --method=Evenly   share the flights evenly among the candidates (default)\n"
    "  --method=Randomly pick a candidate at random for every flight\n"
    "  --seed=N          seed the random generator with N (0 to 4294967295), so a\n"
    "                    run can be repeated; without it, the milliseconds since\n"
    "                    the system started, as in the window\n"
    "  --save            write Aircraft.txt and FlightPlans.txt (default)\n"
    "  --compile         write them and compile the simulator's traffic file\n"
    "  --no-save         write only report.txt\n"
    "  --write-airlines  rewrite the simulator's airlines.cfg after the aircraft\n"
    "  --summary         after the generation, how the installed aircraft cover\n"
    "                    the traffic and which liveries to install next\n"
    "  --show-console    show the output of the carried tools\n"
    "  --quiet           no progress line on standard error\n"
    "  --work DIR        work in DIR: its rule files, cache and traffic text files\n"
    "  --prefix DIR      find the simulator in the Wine prefix DIR; the tools run\n"
    "                    through Wine get it as their WINEPREFIX too\n"
    "  --restore=original  run no stage: put the traffic file back as the first\n"
    "                    import found it (BACKUP_TRAFFIC.BGL)\n"
    "  --restore=previous  run no stage: put back the traffic file that the last\n"
    "                    compile replaced (PREVIOUS_TRAFFIC.BGL)\n"
    "                    Either keeps the traffic it replaces as PREVIOUS_TRAFFIC.BGL\n"
    "  --help            this text\n"
    "  --version         the version\n"
    "\n"
    "Standard output has one line per stage:\n"
    "  Aircraft: <status>\n"
    "  Scenery: <status>\n"
    "  Traffic: <status>\n"
    "  Generation: Generation complete. <n> plans generated.\n"
    "With --summary, these lines follow the Generation line, each of them one line:\n"
    "  Summary: <n> flights: <a> national, <b> worldwide, <c> general aviation,\n"
    "      <d> no replacement, <e> dropped\n"
    "  Category: <name>: <f> flights: <a> national, <b> worldwide, <c> general\n"
    "      aviation, <d> no replacement                 (every category that flies)\n"
    "  Install next: <category>: <country>: <k> flights, <n> airlines\n"
    "      (<a>, <b>, <c>)                                         (at most 20)\n"
    "National flights got an airline of a country they visit, worldwide ones one\n"
    "of GLOBAL, general aviation ones an aircraft without an airline; dropped ones\n"
    "have an aircraft without a category or missing from Aircraft.txt. <k> is the\n"
    "flights of the category, not national, that visit the country: the most that\n"
    "a livery of any airline of the country, installed for the category, could\n"
    "move to a national airline. <n> is the country's airlines in air_nat.cfg,\n"
    "<a>, <b>, <c> the first three of them. A category whose aircraft all lack an\n"
    "airline is never named: no livery helps it.\n"
    "Every message the windows would show goes to standard error as\n"
    "  CAPTION: KIND: TEXT\n"
    "(KIND is error, warning, information or question; line breaks in TEXT are\n"
    "written as \\n) and is answered OK.\n"
    "\n"
    "Exit status: 0 after a complete run; 1 when the working folder, the simulator,\n"
    "air_class.cfg or a traffic text file cannot be found or created; 2 for a\n"
    "usage error; 3 when a stage ends with a failure (nothing of yours is replaced\n"
    "then); 4 when another Velmora is working in the same folder, or its lock file\n"
    "cannot be used. --restore ends with 0 once the copy is back, 1 when there is\n"
    "no such copy, 3 when it cannot be put back (the copy is no whole traffic file,\n"
    "the traffic file is read-only, or another Velmora run writes the simulator's\n"
    "files: the traffic file is then as it was). Interrupted (Ctrl+C), it ends the\n"
    "tool that runs, puts your files back and ends as the signal says.\n";

namespace {

// Accepts plain decimal digits that fit 32 bits and nothing else. The caller's seed is to be used
// only when this returns true.
bool ParseSeed(std::string_view text, uint32_t& seed) {
    // The test for empty has to come first, since front() of an empty view is undefined. It also
    // makes "--seed=" without a number an error.
    if (text.empty() || text.front() == '+' || text.front() == '-') {
        return false;
    }
    // Two things are checked because from_chars stops quietly at the first character it cannot
    // use: "12x" gives 12 without an error, but the end then points at the x and the seed is
    // refused. "4294967296" is one too large and comes back as a range error, while "007" is
    // accepted as 7.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seed);
    return error == std::errc() && end == text.data() + text.size();
}

// The options that say how the stages run.
bool IsStageOption(std::string_view argument) {
    // These carry a value, so the start is compared and not the whole argument. The value needs no
    // check here, because the parser asks only about arguments it has already accepted.
    for (const std::string_view prefix : {"--scenery=", "--traffic=", "--method=", "--seed="}) {
        if (argument.starts_with(prefix)) {
            return true;
        }
    }
    // These have no value and must match whole. A stage option left out of both lists would be
    // accepted beside --restore and silently have no effect; --quiet, --work and --prefix are left
    // out because a restore may have them.
    for (const std::string_view option :
         {"--save", "--compile", "--no-save", "--write-airlines", "--summary", "--show-console"}) {
        if (argument == option) {
            return true;
        }
    }
    return false;
}

}  // namespace

// When this returns false, the options may already hold what the earlier arguments set, so the
// caller must not run with them.
bool ParseCliOptions(const std::vector<std::string>& arguments, CliOptions& options,
                     std::string& error) {
    // The default output is Save, so the field alone cannot tell a given --save from none. Without
    // this flag, a lone --compile would look like a conflict with the default.
    bool outputGiven = false;
    // Keeps the first stage option as it was typed, for the message when it meets a restore.
    std::string stageOption;
    // Counts an index because a folder option such as "--work DIR" spans two arguments, and
    // TakeFolderOption needs to reach the one that follows.
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const std::string_view a(argument);
        // Records one of the three outputs. "--save --compile" fails at the second argument, since
        // Save is already given and differs, whereas "--compile --compile" passes as a harmless
        // repetition.
        auto setOutput = [&](CliOptions::Output output) {
            if (outputGiven && options.output != output) {
                error = "--save, --compile and --no-save exclude each other";
                return false;
            }
            outputGiven = true;
            options.output = output;
            return true;
        };
        if (a == "--help" || a == "-h") {
            // Does not end the parse: an unknown argument after --help is still an error, and the
            // caller looks at this flag only after the whole line has been accepted.
            options.help = true;
        } else if (a == "--version") {
            options.version = true;
        } else if (a == "--scenery=sim") {
            // Sets the default explicitly, so that the last of several wins: "--scenery=cache
            // --scenery=sim" imports from the simulator. The traffic and method options work the
            // same way.
            options.scenery = CliOptions::Scenery::Simulator;
        } else if (a == "--scenery=cache") {
            options.scenery = CliOptions::Scenery::Cache;
        } else if (a == "--traffic=sim") {
            options.traffic = CliOptions::Traffic::Simulator;
        } else if (a == "--traffic=files") {
            options.traffic = CliOptions::Traffic::Files;
        } else if (a == "--method=Evenly") {
            // The spelling has to match exactly, capital included; "--method=evenly" matches no
            // branch here and goes on to the last one.
            options.method = DistributionMethod::Evenly;
        } else if (a == "--method=Randomly") {
            options.method = DistributionMethod::Randomly;
        } else if (a.rfind("--seed=", 0) == 0) {
            uint32_t seed = 0;
            // Seven is the length of "--seed=", so the rest is the number alone. The message
            // quotes the whole argument.
            if (!ParseSeed(a.substr(7), seed)) {
                error = "--seed needs a number from 0 to 4294967295: " + argument;
                return false;
            }
            // Filling the optional marks the seed as given, which keeps a seed of 0 apart from
            // none. A second --seed replaces the first.
            options.seed = seed;
        } else if (a == "--save") {
            if (!setOutput(CliOptions::Output::Save)) {
                return false;
            }
        } else if (a == "--compile") {
            if (!setOutput(CliOptions::Output::Compile)) {
                return false;
            }
        } else if (a == "--no-save") {
            if (!setOutput(CliOptions::Output::NoSave)) {
                return false;
            }
        } else if (a == "--write-airlines") {
            options.writeAirlines = true;
        } else if (a == "--summary") {
            options.summary = true;
        } else if (a == "--restore=original" || a == "--restore=previous") {
            const CliOptions::Restore restore = a == "--restore=original"
                                                    ? CliOptions::Restore::Original
                                                    : CliOptions::Restore::Previous;
            // No flag like outputGiven is needed, since None is the default and no argument can
            // ask for it. The same restore named twice is accepted.
            if (options.restore != CliOptions::Restore::None && options.restore != restore) {
                error = "--restore=original and --restore=previous exclude each other";
                return false;
            }
            options.restore = restore;
        } else if (a == "--show-console") {
            options.showConsole = true;
        } else if (a == "--quiet") {
            options.quiet = true;
        } else if (!TakeFolderOption(arguments, i, options.folders, error)) {
            // An empty error means that the argument is no folder option at all; otherwise the
            // text already says what was wrong with one, and is kept.
            if (error.empty()) {
                error = "unknown argument: " + argument;
            }
            return false;
        }
        // Reached only by arguments that were accepted, so a misspelt stage option is reported as
        // unknown and not as a conflict with a restore.
        if (stageOption.empty() && IsStageOption(a)) {
            stageOption = argument;
        }
    }
    // A restore that also ran the stages would at once replace what it put
    // back; a typing error must not run them either.
    if (options.restore != CliOptions::Restore::None && !stageOption.empty()) {
        // Both "--restore=previous --seed=5" and the reverse order end here, with "--restore runs
        // no stage, so it takes no --seed=5".
        error = "--restore runs no stage, so it takes no " + stageOption;
        return false;
    }
    return true;
}
