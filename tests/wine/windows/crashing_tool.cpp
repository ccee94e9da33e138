// A Windows tool that dies of an access violation half way through its
// output, as a broken or mismatched original tool might: it leaves the first
// lines of the two traffic text files in the working folder, then crashes.

#include <cstdio>

namespace {

void WriteStart(const char* name, const char* line) {
    if (std::FILE* file = std::fopen(name, "wb")) {
        std::fputs(line, file);
        std::fclose(file);
    }
}

}  // namespace

int main() {
    WriteStart("Aircraft.txt", "AC#1,100,\"Crashed Airliner\"\r\n");
    WriteStart("FlightPlans.txt", "AC#1,N1,0%,12Hr,IFR,00:00:00,01:00:00,100,F,0001,KSEA,");
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
    return 0;
}
