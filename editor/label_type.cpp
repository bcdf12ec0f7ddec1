/*
 * Moves one label type between memory and its fixed 313-byte stored form, and parses, converts,
 * compares and checks its fields. Save encodes the fields behind a length word; Load checks that
 * length, decodes into a temporary and takes the values over once MeasuresFit accepts them. In
 * both, a file error travels as a heap-allocated exception that ends in one alert and a returned
 * code. The payload has no tags, so EncodePayload and DecodePayload must keep the same field
 * order.
 */
#include "editor/label_type.h"

#include "host/error_codes.h"
#include "platform/alerts.h"
#include "platform/data_file.h"
#include "platform/strings.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

// The texts take 16 + 64 + 129 + 16 = 225 bytes, the nine doubles 72 and the four integers 16.
// Resizing a text stops the build here, as stored payloads would no longer match.
static_assert(sizeof(CLabelType::itemNumber) + sizeof(CLabelType::category) + sizeof(CLabelType::name) +
                  sizeof(CLabelType::type) + 9 * 8 + 4 * 4 ==
              kLabelTypePayloadSize);

const char* LoadSaveMessage(int32_t code) {
    switch (code) {
    case host::err::HandleEof: return "End of file.";
    case host::err::WriteFault: return "Write protected.";
    case host::err::WriteProtect: return "File not found.";
    case host::err::HandleDiskFull: return "Disk is full.";
    case host::err::InvalidHandle: return "Incorect file parameter.";
    case host::err::FileNotFound: return "File not found.";
    default: return "System I/O error.";
    }
}

// Errors arrive as exceptions while a record moves; the caller's setting
// comes back however the call ends.
class ThrowOnErrorScope {
public:
    explicit ThrowOnErrorScope(CDataFile& file) : file_(file), saved_(file.throwOnError) {
        file.throwOnError = 1;
    }
    ~ThrowOnErrorScope() { file_.throwOnError = saved_; }
    ThrowOnErrorScope(const ThrowOnErrorScope&) = delete;
    ThrowOnErrorScope& operator=(const ThrowOnErrorScope&) = delete;

private:
    CDataFile& file_;
    int32_t saved_;
};

// Takes ownership of the thrown exception: it is deleted on return, after its code has been shown
// and copied into the result.
int32_t ReportFileException(H_CFileException* exception) {
    std::unique_ptr<H_CFileException> owned(exception);
    return ShowLabelTypeFileError(owned->code);
}

class PayloadWriter {
public:
    explicit PayloadWriter(unsigned char* out) : p_(out) {}
    void Text(const char* field, size_t size) {
        std::memcpy(p_, field, size);
        p_ += size;
    }
    // Bytes go out lowest first whatever the machine's own order, so 313 (0x139) becomes 39 01 00
    // 00.
    void Int32(int32_t value) {
        auto v = uint32_t(value);
        for (int i = 0; i < 4; ++i)
            *p_++ = static_cast<unsigned char>(v >> (8 * i));
    }
    void Double(double value) {
        auto v = std::bit_cast<uint64_t>(value);
        for (int i = 0; i < 8; ++i)
            *p_++ = static_cast<unsigned char>(v >> (8 * i));
    }

private:
    unsigned char* p_;
};

class PayloadReader {
public:
    explicit PayloadReader(const unsigned char* in) : p_(in) {}
    void Text(char* field, size_t size) {
        std::memcpy(field, p_, size);
        // The last byte is overwritten whatever the file held, so a text that fills its field
        // loses that byte but stays terminated.
        field[size - 1] = '\0';
        p_ += size;
    }
    int32_t Int32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= uint32_t(*p_++) << (8 * i);
        return int32_t(v);
    }
    double Double() {
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i)
            v |= uint64_t(*p_++) << (8 * i);
        return std::bit_cast<double>(v);
    }

private:
    const unsigned char* p_;
};

// The editor keeps label size, margins and gaps as int16 points, truncated.
bool FitsInt16Points(double value, float pointsPerUnit, int32_t minimum) {
    // The range is tested before the cast, because converting an out-of-range double to int32_t is
    // undefined. Truncation goes toward zero: 32767.9 passes as 32767, while a width of 0.9 points
    // becomes 0 and fails a minimum of 1.
    const double points = double(pointsPerUnit) * value;
    return points < 32768.0 && points > -32769.0 && int32_t(points) >= minimum;
}

}  // namespace

CLabelType::CLabelType() {
    // Clear comes first since the members have no initialisers; the gaps stay 0, so the default
    // pitches equal the label's height and width.
    Clear();
    width = 2.0;
    height = 3.5;
    topMargin = 0.5;
    leftMargin = 0.75;
    verticalPitch = 3.5;
    horizontalPitch = 2.0;
    across = 2;
    down = 5;
    unit = UnitInches;
}

void CLabelType::Clear() {
    std::memset(itemNumber, 0, sizeof itemNumber);
    std::memset(category, 0, sizeof category);
    std::memset(name, 0, sizeof name);
    std::memset(type, 0, sizeof type);
    width = height = topMargin = leftMargin = 0.0;
    verticalGap = horizontalGap = verticalPitch = horizontalPitch = cornerRadius = 0.0;
    across = down = unit = recent = 0;
}

void CLabelType::CopyFrom(const CLabelType& other) {
    // Assignment covers the whole object, so the target's storedLength is set aside and put back.
    // Load relies on this to keep the length it has just read.
    const int32_t keep = storedLength;
    *this = other;
    storedLength = keep;
}

// Bytes after a terminator count too, so code that fills a text should zero the field first, as
// ParseNumberAndName does. A NaN measure makes a label type unequal even to itself.
bool CLabelType::Equals(const CLabelType& other) const {
    return std::memcmp(itemNumber, other.itemNumber, sizeof itemNumber) == 0 &&
           std::memcmp(category, other.category, sizeof category) == 0 &&
           std::memcmp(name, other.name, sizeof name) == 0 &&
           std::memcmp(type, other.type, sizeof type) == 0 && width == other.width &&
           height == other.height && topMargin == other.topMargin && leftMargin == other.leftMargin &&
           verticalGap == other.verticalGap && horizontalGap == other.horizontalGap &&
           verticalPitch == other.verticalPitch && horizontalPitch == other.horizontalPitch &&
           cornerRadius == other.cornerRadius && across == other.across && down == other.down &&
           unit == other.unit && recent == other.recent;
}

// "Address 5160" has no digit before its first space and "5160" has no space, so each becomes the
// name whole and the item number stays empty. Null text clears both fields and returns null;
// otherwise the result points to where the next string of a terminated run would start.
const char* CLabelType::ParseNumberAndName(const char* text) {
    std::memset(itemNumber, 0, sizeof itemNumber);
    std::memset(name, 0, sizeof name);
    if (!text)
        return nullptr;
    const char* space = std::strchr(text, ' ');
    bool digit = false;
    for (const char* p = text; space && p < space; ++p)
        digit = digit || (*p >= '0' && *p <= '9');
    if (space && digit) {
        CopyToField(itemNumber, std::string_view(text, size_t(space - text)));
        StrCopyBounded(name, space + 1, sizeof name);
    } else {
        StrCopyBounded(name, text, sizeof name);
    }
    return text + std::strlen(text) + 1;
}

void CLabelType::ConvertUnits(int32_t newUnit) {
    if (!IsKnownUnit(newUnit) || !IsKnownUnit(unit))
        return;
    // All nine are converted from the old unit, so unit is replaced after the loop; changing it
    // earlier would make the remaining measures convert from the wrong one.
    for (double* measure : {&width, &height, &topMargin, &leftMargin, &verticalGap, &horizontalGap,
                            &verticalPitch, &horizontalPitch, &cornerRadius})
        *measure = ConvertMeasure(*measure, unit, newUnit);
    unit = newUnit;
}

bool CLabelType::MeasuresFit() const {
    const UnitInfo* info = FindUnitInfo(unit);
    if (!info)
        return false;
    for (double measure : {width, height, topMargin, leftMargin, verticalGap, horizontalGap, verticalPitch,
                           horizontalPitch, cornerRadius}) {
        if (!std::isfinite(measure))
            return false;
    }
    const float f = info->pointsPerUnit;
    // Margins, gaps and the radius may be negative down to the 16-bit limit, but width and height
    // must reach a whole point: 0.01 inch at 72 points to the inch is 0.72, truncates to 0 and is
    // refused.
    return FitsInt16Points(width, f, 1) && FitsInt16Points(height, f, 1) &&
           FitsInt16Points(topMargin, f, -32768) && FitsInt16Points(leftMargin, f, -32768) &&
           FitsInt16Points(verticalGap, f, -32768) && FitsInt16Points(horizontalGap, f, -32768) &&
           FitsInt16Points(cornerRadius, f, -32768) && across >= 1 && across <= 32767 && down >= 1 &&
           down <= 32767;
}

void CLabelType::EncodePayload(unsigned char* payload) const {
    PayloadWriter out(payload);
    out.Text(itemNumber, sizeof itemNumber);
    out.Text(category, sizeof category);
    out.Text(name, sizeof name);
    out.Text(type, sizeof type);
    for (double measure : {width, height, topMargin, leftMargin, verticalGap, horizontalGap, verticalPitch,
                           horizontalPitch, cornerRadius})
        out.Double(measure);
    for (int32_t number : {across, down, unit, recent})
        out.Int32(number);
}

void CLabelType::DecodePayload(const unsigned char* payload) {
    PayloadReader in(payload);
    in.Text(itemNumber, sizeof itemNumber);
    in.Text(category, sizeof category);
    in.Text(name, sizeof name);
    in.Text(type, sizeof type);
    for (double* measure : {&width, &height, &topMargin, &leftMargin, &verticalGap, &horizontalGap,
                            &verticalPitch, &horizontalPitch, &cornerRadius})
        *measure = in.Double();
    for (int32_t* number : {&across, &down, &unit, &recent})
        *number = in.Int32();
}

int32_t CLabelType::Load(CDataFile& file) {
    ThrowOnErrorScope scope(file);
    try {
        int32_t length = 0;
        file.ReadInt32(&length);
        storedLength = length;
        if (length != kLabelTypePayloadSize)
            throw new H_CFileException(host::err::InvalidData);
        unsigned char payload[kLabelTypePayloadSize];
        file.Read(payload, kLabelTypePayloadSize);
        // The count is checked before decoding because payload starts uninitialised, and a short
        // read would leave its tail undefined.
        if (file.LastReadCount() != kLabelTypePayloadSize)
            throw new H_CFileException(host::err::HandleEof);
        // Decoding into a temporary leaves this object's fields, storedLength aside, as they were
        // when the record is refused.
        CLabelType read;
        read.DecodePayload(payload);
        // Stored types are held to what an imported one must meet.
        if (!read.MeasuresFit())
            throw new H_CFileException(host::err::InvalidData);
        CopyFrom(read);
        return file.LastError();
    } catch (H_CFileException* e) {
        return ReportFileException(e);
    }
}

int32_t CLabelType::Save(CDataFile& file) {
    ThrowOnErrorScope scope(file);
    try {
        unsigned char payload[kLabelTypePayloadSize];
        EncodePayload(payload);
        file.WriteInt32(kLabelTypePayloadSize);
        file.Write(payload, kLabelTypePayloadSize);
        return file.LastError();
    } catch (H_CFileException* e) {
        return ReportFileException(e);
    }
}

int32_t ShowLabelTypeFileError(int32_t code) {
    ShowErrorAlert(LoadSaveMessage(code), code);
    return code;
}

// An empty item number leaves the two spaces at the front of the result.
void FormatLabelTypeName(const CLabelType& labelType, char* buffer, size_t size) {
    StrCopyBounded(buffer, labelType.itemNumber, size);
    StrAppendBounded(buffer, "  ", size);
    StrAppendBounded(buffer, labelType.name, size);
}
