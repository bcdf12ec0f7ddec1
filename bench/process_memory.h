#pragma once
// The process's resident memory as the kernel counts it, for the figures
// that come with a peak.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

// A field of /proc/self/status in MB (VmRSS now, VmHWM the peak).
inline double StatusMegabytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::atof(line.c_str() + std::strlen(field)) / 1024.0;
    return 0;
}

// The peak resident memory starts again from what is resident now.
inline void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }
