#pragma once
// A number that grows from label to label (type 12): start + step x (print
// index / labels per step), with a prefix and a suffix, padded or cut to a
// width, shown as text or, with the barcode flag, as a barcode of its
// value. Outside printing, unless data is shown, it reads "[Counter]".
#include "docmodel/barcode_frame.h"

#include <string>

// The counter's 560 stored bytes, little-endian.
struct CounterSpec {
    int32_t reserved = 0;
    char prefix[256] = {};  // zero-terminated
    char suffix[256] = {};
    double start = 1.0;
    double step = 1.0;
    int32_t labelsPerStep = 1;
    int32_t padding = 0;  // 0 none, 1 with '0', any other positive value with ' '
    int32_t width = 3;
    uint8_t advance = 0;  // the index grows after each formatting (while printing)
    double printIndex = 0;
};

namespace counter_spec_layout {
constexpr int kReserved = 0;
constexpr int kPrefix = 4;
constexpr int kSuffix = 260;
constexpr int kStart = 516;
constexpr int kStep = 524;
constexpr int kLabelsPerStep = 532;
constexpr int kPadding = 536;
constexpr int kWidth = 540;
constexpr int kAdvance = 544;
constexpr int kPrintIndex = 548;
constexpr int kSize = 560;
}  // namespace counter_spec_layout

constexpr int32_t kCounterSpecSize = counter_spec_layout::kSize;
static_assert(counter_spec_layout::kSuffix == counter_spec_layout::kPrefix + 256);
static_assert(counter_spec_layout::kStart == counter_spec_layout::kSuffix + 256);
static_assert(counter_spec_layout::kPrintIndex + 8 + 4 == kCounterSpecSize);

// out receives kCounterSpecSize bytes; the padding bytes are written as 0.
void WriteCounterSpec(const CounterSpec& spec, uint8_t* out);
void ReadCounterSpec(const uint8_t* in, CounterSpec* spec);

// The counter's text for a print index: prefix, number and suffix, at most
// 255 characters.
std::string FormatCounterValue(const CounterSpec& spec, double printIndex);

class CCounterFrame : public CBarcodeFrame {
public:
    CCounterFrame();

    int16_t GetType() const override;
    void GetBarcodeData(unsigned char* out) override;
    void SetPrintOffset(uint8_t printKind, uint8_t mode, int32_t dx, int32_t dy) override;
    void SetShowData(bool flag) override;
    void SetBarcodeFlag(bool flag) override;
    void Recalc(bool rebuildRegion) override;
    void CopyTo(CFrame* other) const override;
    int32_t GetRecordSize() const override;

    // Copies the 560 bytes and rebuilds the shown data.
    void SetCounterSpec(const CounterSpec& spec) override;
    // The print index the next label shows.
    void SetCounterIndex(int32_t n) override;

    const CounterSpec& Counter() const { return counter_; }

protected:
    void GetMeasuredData(unsigned char* out) const override;
    int32_t ReadKindBlocks(FileHandle file) override;
    int32_t WriteKindBlocks(FileHandle file) override;

private:
    // The text shown without counting on.
    std::string CurrentText() const;

    CounterSpec counter_;
};
