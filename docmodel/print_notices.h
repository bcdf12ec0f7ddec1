#pragma once
// Notices that frames give while they print: a print job moves every frame
// to each label cell, so a fault found in a frame would otherwise be
// announced once per cell. The print loop opens a job; within it each kind
// of notice is given once.
#include <cstdint>

constexpr int32_t kNoticeDamagedContour = 1;

void BeginPrintJobNotices();
// True the first time the kind is asked for in the current job.
bool TakePrintJobNotice(int32_t kind);
