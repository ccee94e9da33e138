// A read that fails partway through a file must reach the code that opened
// it: every reader of a stream stops there and leaves the failure in the
// stream, so that its caller can name the file and refuse what was read.

#include <gtest/gtest.h>

#include <functional>
#include <istream>
#include <map>
#include <string>
#include <vector>

#include "aircraft/category_rules.h"
#include "airports/nationalities.h"
#include "airports/scenery_text.h"
#include "core/text.h"
#include "core/tool_config.h"
#include "simulator/wine_registry.h"
#include "tests/support/failing_buffer.h"
#include "traffic/traffic_files.h"

using testing_support::FailingBuffer;

TEST(ReadFailures, EveryReaderLeavesAFailedReadToItsCaller) {
    const struct {
        const char* reader;
        std::string before;  // what the stream gives before it fails
        std::function<void(std::istream&)> read;
    } cases[] = {
        {"Aircraft.txt", "AC#1,0,\"A\"\r\n",
         [](std::istream& in) {
             std::map<std::string, TrafficAircraft> aircraft;
             ReadAircraftFile(in, aircraft);
         }},
        {"FlightPlans.txt", "AC#1,N1,100%,WEEK,IFR,0/06:15,@0/07:40,250,F,100,KSEA\r\n",
         [](std::istream& in) {
             std::vector<FlightPlan> plans;
             ReadFlightPlansFile(in, plans);
         }},
        {"air_nat.cfg", "France/Air France\r\n",
         [](std::istream& in) {
             NationalityTable table;
             ReadNationalities(in, table);
         }},
        {"air_class.cfg", "[Heavy]\r\nBoeing 747\r\n",
         [](std::istream& in) {
             CategoryTable categories;
             ReadCategoryRules(in, categories);
         }},
        {"tools.cfg", "; none\r\n",
         [](std::istream& in) {
             ToolConfig config;
             ReadToolConfig(in, config);
         }},
        {"temp.sca", "NameList( 0 0 )\r\n",
         [](std::istream& in) {
             AirportDirectory directory;
             ReadSceneryText(in, directory);
         }},
        {"system.reg", "WINE REGISTRY Version 2\n",
         [](std::istream& in) {
             WineRegistry registry;
             ReadWineRegistry(in, registry);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reader);
        FailingBuffer buffer = FailingBuffer::GivingOnly(c.before + std::string(70000, ';'));
        std::istream in(&buffer);
        c.read(in);
        std::string error;
        EXPECT_FALSE(ReadToTheEnd(in, c.reader, error));
        EXPECT_EQ(error, std::string("cannot read ") + c.reader + ": Input/output error");
    }
}
