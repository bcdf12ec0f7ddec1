#pragma once
// The file error alert of a write the program makes on its own, such as a
// preference file written as a window closes: one box for the first of a
// run of failures, none for those that follow until a write succeeds.
#include <cstdint>

class FileErrorAlertOnce {
public:
    // Shows the alert for a failure while armed; returns the code.
    int32_t Report(int32_t code);
    // The outcome of a write whose failure its caller has shown: a later
    // failure is then not told again until a write succeeds.
    void Shown(int32_t code) { armed_ = code == 0; }

private:
    bool armed_ = true;
};
