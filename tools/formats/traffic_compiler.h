#pragma once

#include <string>
#include <vector>

// The three text files of the traffic tools, as they lie in a working folder.
struct TrafficTextFiles {
    std::string aircraft;     // Aircraft.txt
    std::string flightPlans;  // FlightPlans.txt
    std::string airports;     // Airports.txt
};

// Checks every line of the text files and builds the traffic file's bytes.
// On any error returns false with one message per bad line, in the form
// "FlightPlans.txt line 12: <what is wrong>", and leaves `bytes` alone.
bool CompileTrafficText(const TrafficTextFiles& text, std::string& bytes,
                        std::vector<std::string>& errors);

// Turns a traffic file's bytes back into the text files; false with a
// one-line reason when the bytes are not a valid traffic file.
bool DecompileTrafficFile(const std::string& bytes, TrafficTextFiles& text, std::string& error);
