#include "docmodel/counter_frame.h"

#include "platform/little_endian.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

namespace L = counter_spec_layout;

constexpr size_t kMaxText = 255;

void PutLEDouble(uint8_t* out, double v) {
    const auto bits = std::bit_cast<uint64_t>(v);
    PutLE32(out, uint32_t(bits));
    PutLE32(out + 4, uint32_t(bits >> 32));
}

double GetLEDouble(const uint8_t* in) {
    return std::bit_cast<double>(uint64_t(GetLE32(in)) | (uint64_t(GetLE32(in + 4)) << 32));
}

// A stored text up to its terminator, never past its field.
std::string FieldText(const char* field) { return std::string(field, strnlen(field, kMaxText)); }

std::string NumberText(double v) {
    // The longest whole double has 309 digits and a sign.
    char text[320];
    std::snprintf(text, sizeof text, "%.0lf", v);
    return text;
}

void ToPString(const std::string& text, unsigned char* out) {
    const size_t n = std::min(text.size(), kMaxText);
    out[0] = uint8_t(n);
    std::memcpy(out + 1, text.data(), n);
}

}  // namespace

void WriteCounterSpec(const CounterSpec& spec, uint8_t* out) {
    std::memset(out, 0, kCounterSpecSize);
    PutLE32(out + L::kReserved, uint32_t(spec.reserved));
    std::memcpy(out + L::kPrefix, spec.prefix, 256);
    std::memcpy(out + L::kSuffix, spec.suffix, 256);
    PutLEDouble(out + L::kStart, spec.start);
    PutLEDouble(out + L::kStep, spec.step);
    PutLE32(out + L::kLabelsPerStep, uint32_t(spec.labelsPerStep));
    PutLE32(out + L::kPadding, uint32_t(spec.padding));
    PutLE32(out + L::kWidth, uint32_t(spec.width));
    out[L::kAdvance] = spec.advance;
    PutLEDouble(out + L::kPrintIndex, spec.printIndex);
}

void ReadCounterSpec(const uint8_t* in, CounterSpec* spec) {
    spec->reserved = int32_t(GetLE32(in + L::kReserved));
    std::memcpy(spec->prefix, in + L::kPrefix, 256);
    std::memcpy(spec->suffix, in + L::kSuffix, 256);
    spec->start = GetLEDouble(in + L::kStart);
    spec->step = GetLEDouble(in + L::kStep);
    spec->labelsPerStep = int32_t(GetLE32(in + L::kLabelsPerStep));
    spec->padding = int32_t(GetLE32(in + L::kPadding));
    spec->width = int32_t(GetLE32(in + L::kWidth));
    spec->advance = in[L::kAdvance];
    spec->printIndex = GetLEDouble(in + L::kPrintIndex);
}

std::string FormatCounterValue(const CounterSpec& spec, double printIndex) {
    // No labels per step would divide by zero: count every label.
    const double labelsPerStep = spec.labelsPerStep == 0 ? 1.0 : double(spec.labelsPerStep);
    double v = printIndex / labelsPerStep * spec.step + spec.start;
    v = v >= 0 ? std::floor(v) : std::ceil(v);
    std::string number = NumberText(v);
    if (spec.padding > 0) {
        // Wider than the text can hold makes no difference.
        const auto width = size_t(std::clamp<int32_t>(spec.width, 0, int32_t(kMaxText)));
        if (number.size() > width) {
            number.erase(0, number.size() - width);
        } else if (number.size() < width) {
            const size_t fill = width - number.size();
            const bool zeros = spec.padding == 1;
            const bool negative = number[0] == '-';
            number.insert(0, fill, zeros ? '0' : ' ');
            if (zeros && negative) {
                number[0] = '-';
                number[fill] = '0';
            }
        }
    }
    std::string text = FieldText(spec.prefix) + number + FieldText(spec.suffix);
    if (text.size() > kMaxText)
        text.resize(kMaxText);
    return text;
}

CCounterFrame::CCounterFrame() { ident.barcodeFlag = 0; }

int16_t CCounterFrame::GetType() const { return kFrameCounter; }

std::string CCounterFrame::CurrentText() const {
    if (!Printing() && !ident.showData)
        return "[Counter]";
    return FormatCounterValue(counter_, counter_.printIndex);
}

void CCounterFrame::GetBarcodeData(unsigned char* out) {
    ToPString(CurrentText(), out);
    if ((Printing() || ident.showData) && counter_.advance) {
        contentChanged_ = 1;
        counter_.printIndex += 1;
    }
}

void CCounterFrame::GetMeasuredData(unsigned char* out) const { ToPString(CurrentText(), out); }

void CCounterFrame::SetCounterSpec(const CounterSpec& spec) {
    BeginChange(ChangeStep::kStart, RegionState::kStale);
    counter_ = spec;
    SetShowData(ident.showData != 0);
}

void CCounterFrame::SetCounterIndex(int32_t n) {
    counter_.printIndex = int16_t(n);
    contentChanged_ = 1;
}

void CCounterFrame::SetPrintOffset(uint8_t printKind, uint8_t mode, int32_t dx, int32_t dy) {
    CBarcodeFrame::SetPrintOffset(printKind, mode, dx, dy);
    counter_.advance = printKind;
}

void CCounterFrame::SetShowData(bool flag) {
    CBarcodeFrame::SetShowData(flag);
    GetBarcodeData(spec_.data);
    Recalc(false);
}

void CCounterFrame::SetBarcodeFlag(bool flag) {
    BeginChange(ChangeStep::kStart, RegionState::kStale);
    ident.barcodeFlag = flag ? 1 : 0;
    SetShowData(ident.showData != 0);
}

void CCounterFrame::Recalc(bool rebuildRegion) {
    const uint8_t advance = counter_.advance;
    counter_.advance = 0;
    CBarcodeFrame::Recalc(rebuildRegion);
    counter_.advance = advance;
}

void CCounterFrame::CopyTo(CFrame* other) const {
    if (auto* counter = dynamic_cast<CCounterFrame*>(other))
        counter->counter_ = counter_;
    CBarcodeFrame::CopyTo(other);
}

int32_t CCounterFrame::ReadKindBlocks(FileHandle file) {
    uint8_t bytes[kCounterSpecSize];
    if (int32_t result = FileRead(file, bytes, kCounterSpecSize); result != 0)
        return result;
    ReadCounterSpec(bytes, &counter_);
    return 0;
}

int32_t CCounterFrame::WriteKindBlocks(FileHandle file) {
    uint8_t bytes[kCounterSpecSize];
    WriteCounterSpec(counter_, bytes);
    return FileWrite(file, bytes, kCounterSpecSize);
}

int32_t CCounterFrame::GetRecordSize() const { return CBarcodeFrame::GetRecordSize() + kCounterSpecSize; }
