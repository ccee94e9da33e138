#pragma once

#include <string>
#include <vector>

#include "tools/formats/traffic_compiler.h"
#include "tools/make_sample_sim/sample_data.h"

// The traffic text files of a default installation, made up from the airport
// data: flight plans flown by the simulator's own aircraft titles
// ("Boeing 737-400 Paint1"), each a loop of 2 to 6 legs from a home airport
// and back, with times from great-circle distances and cruise speeds.
//
//   Aircraft.txt     AC#3,430,"Boeing 737-400 Paint1"
//   FlightPlans.txt  AC#3,N417DL,100%,24Hr,IFR,13:05,@15:10,330,F,2173,KSFO,16:00,@18:05,...
//   Airports.txt     KSEA,N47* 26.98',W122* 18.56',433
//
// Times are UTC: departures fall in the local day of the airport (its
// longitude gives the offset). A plan of a period of hours fits in its
// period, so its next round never starts before its last leg is in.
struct SampleTraffic {
    TrafficTextFiles text;
    int plans = 0;
    int legs = 0;
    std::vector<std::string> titles;  // in AC# order
};

SampleTraffic MakeSampleTraffic(const std::vector<SampleAirport>& airports, int planCount);
