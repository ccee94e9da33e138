// A Windows tool that imports a library that is not installed, as an
// original tool copied without its DLLs would: Wine's loader refuses to start
// it, and nothing of it ever runs. Were it started, it would leave a traffic
// file's worth of text, which the tests would then find.

#include <cstdio>

extern "C" __declspec(dllimport) int VelmoraAbsentFunction();

int main() {
    if (std::FILE* file = std::fopen("FlightPlans.txt", "wb")) {
        std::fprintf(file, "AC#%d,N1,0%%,12Hr,IFR,00:00:00,01:00:00,100,F,0001,KSEA,\r\n",
                     VelmoraAbsentFunction());
        std::fclose(file);
    }
    return 0;
}
