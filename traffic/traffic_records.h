#pragma once

#include <string>
#include <vector>

// One line of Aircraft.txt:  AC#12,440,"Boeing 737-400"
struct TrafficAircraft {
    std::string key;
    std::string secondField;
    std::string title;
};

// One leg group of a plan line; only its destination matters here.
struct FlightLeg {
    std::string airport;
};

// One line of FlightPlans.txt, kept whole so that every field the program does
// not interpret passes through unchanged.
struct FlightPlan {
    std::string line;
    std::string aircraftKey;
    std::vector<FlightLeg> legs;
};

// An aircraft of the generated traffic, written to Aircraft.txt under its key.
struct NewAircraft {
    std::string secondField;
    std::string title;
};
