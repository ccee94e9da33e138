#pragma once

// The text files the traffic tools and the program exchange in the working
// folder, spelled as the tools write them.
inline constexpr const char* kAircraftFileName = "Aircraft.txt";
inline constexpr const char* kFlightPlansFileName = "FlightPlans.txt";
inline constexpr const char* kAirportsFileName = "Airports.txt";
