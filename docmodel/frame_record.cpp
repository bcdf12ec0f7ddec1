// The frame record: how a frame is stored in documents, the swap file and
// on the clipboard.
#include "docmodel/frame.h"
#include "host/error_codes.h"
#include "platform/alerts.h"

#include <cstring>
#include <vector>

namespace {

// Longer contour or group blocks only come from damaged records.
constexpr int32_t kMaxContourLength = 1 << 20;
constexpr int32_t kMaxGroupLength = 4 * 65535;
// Origin offsets, like origins, lie far within the 32-bit range.
constexpr int32_t kMaxOriginOffset = 1 << 29;

bool OffsetWithin(const Point& p) {
    return p.x >= -kMaxOriginOffset && p.x <= kMaxOriginOffset && p.y >= -kMaxOriginOffset &&
           p.y <= kMaxOriginOffset;
}

int32_t SeekUnlessCurrent(FileHandle file, int32_t position) {
    return position == -1 ? 0 : FileSeek(file, SeekFromStart, position);
}

MemHandle ReadBlock(FileHandle file, int32_t length, int32_t* result) {
    if (length == 0)
        return nullptr;
    MemHandle handle = MemHandleNew(uint32_t(length));
    if (!handle) {
        *result += host::err::NotEnoughMemory;
        return nullptr;
    }
    if (int32_t code = FileRead(file, handle->data, length); code != 0) {
        *result += code;
        MemHandleFree(&handle);
    }
    return handle;
}

}  // namespace

int32_t CFrame::ReadRecord(FileHandle file, int32_t version) {
    int32_t result = 0;
    uint8_t block[kFrameAttributeBlockSize];
    FrameAttributeBlock readAttr;
    if (version >= kDocumentVersionCurrent) {
        if ((result = FileRead(file, block, kFrameAttributeBlockSize)) != 0)
            return result;
        readAttr = ReadFrameAttributeBlock(block);
    } else if (version >= kDocumentVersionNoOutline) {
        if ((result = FileRead(file, block, kFrameAttributeBlockSizeV11)) != 0)
            return result;
        readAttr = ReadFrameAttributeBlockV11(block);
    } else {
        ShowErrorAlert("Incorrect document version.", version);
        return host::err::InvalidData;
    }
    uint8_t identity[kFrameIdentityBlockSize];
    if ((result = FileRead(file, identity, kFrameIdentityBlockSize)) != 0)
        return result;
    int32_t groupLength = 0;
    int32_t contourLength = 0;
    const FrameIdentity read = ReadFrameIdentityBlock(identity, &groupLength, &contourLength);
    if (contourLength < 0 || contourLength > kMaxContourLength || groupLength < 0 ||
        groupLength > kMaxGroupLength || groupLength % 4 != 0 || !ReduceStoredGeometry(&readAttr.geometry) ||
        !OffsetWithin(read.originOffset))
        return host::err::InvalidData;
    attr = readAttr;
    ident = read;
    MemHandle contour = ReadBlock(file, contourLength, &result);
    if (result != 0)
        return result;
    MemHandle groups = ReadBlock(file, groupLength, &result);
    if (result != 0) {
        MemHandleFree(&contour);
        return result;
    }
    SetRunaroundContour(contour);
    MemHandleFree(&groupIds_);
    groupIds_ = groups;
    if (version > kDocumentVersionNoOutline) {
        uint8_t outline[kOutlineTextBlockSize];
        if ((result = FileRead(file, outline, kOutlineTextBlockSize)) != 0)
            return result;
        outlineText = ReadOutlineTextBlock(outline);
    }
    return 0;
}

int32_t CFrame::WriteRecord(FileHandle file) {
    const int32_t contourLength = runaroundContour_ ? int32_t(MemHandleSize(runaroundContour_)) : 0;
    const int32_t groupLength = groupIds_ ? int32_t(MemHandleSize(groupIds_)) : 0;
    std::vector<uint8_t> bytes(static_cast<size_t>(kFrameRecordBaseSize + contourLength + groupLength));
    uint8_t* at = bytes.data();
    WriteFrameAttributeBlock(attr, at);
    at += kFrameAttributeBlockSize;
    WriteFrameIdentityBlock(ident, groupLength, contourLength, at);
    at += kFrameIdentityBlockSize;
    if (contourLength)
        std::memcpy(at, runaroundContour_->data, size_t(contourLength));
    at += contourLength;
    if (groupLength)
        std::memcpy(at, groupIds_->data, size_t(groupLength));
    at += groupLength;
    WriteOutlineTextBlock(outlineText, at);
    return FileWrite(file, bytes.data(), int32_t(bytes.size()));
}

int32_t CFrame::Read(FileHandle file, int32_t position) {
    if (int32_t result = SeekUnlessCurrent(file, position); result != 0)
        return result;
    return ReadRecord(file, DocumentVersion());
}

int32_t CFrame::Write(FileHandle file, int32_t position) {
    if (int32_t result = SeekUnlessCurrent(file, position); result != 0)
        return result;
    return WriteRecord(file);
}

int32_t CFrame::ReadFromStore(FileHandle swap, int32_t position) {
    if (position == -1)
        return 1;
    if (int32_t result = FileSeek(swap, SeekFromStart, position); result != 0)
        return result;
    const int32_t result = ReadRecord(swap, kDocumentVersionCurrent);
    contentChanged_ = 0;
    return result;
}

int32_t CFrame::WriteToStore(FileHandle swap, int32_t position) {
    if (position == -1)
        return 1;
    if (int32_t result = FileSeek(swap, SeekFromStart, position); result != 0)
        return result;
    return WriteRecord(swap);
}

int32_t CFrame::GetRecordSize() const {
    const int32_t contourLength = runaroundContour_ ? int32_t(MemHandleSize(runaroundContour_)) : 0;
    const int32_t groupLength = groupIds_ ? int32_t(MemHandleSize(groupIds_)) : 0;
    return kFrameRecordBaseSize + groupLength + contourLength;
}

int32_t CFrame::WriteShifted(FileHandle file, const Point& delta) {
    attr.geometry.x -= delta.x;
    attr.geometry.y -= delta.y;
    Write(file, -1);
    attr.geometry.x += delta.x;
    attr.geometry.y += delta.y;
    return 0;
}

// The whole record as the frame's own reader takes it, so that every kind
// reads back the blocks its writer put after the common record.
int32_t CFrame::ReadShifted(FileHandle file, const Point& delta) {
    const uint16_t ownId = ident.frameId;
    readingPasted_ = 1;
    const int32_t result = Read(file, -1);
    readingPasted_ = 0;
    if (result != 0)
        return result;
    ident.frameId = ownId;
    SetRunaroundContour(nullptr);
    Offset(delta, 0, true);
    Recalc(true);
    BeginChange(ChangeStep::kStart, RegionState::kStale);
    return 0;
}

MemHandle CFrame::NewClipboardText(uint32_t* kind) const {
    static const char kText[] = "Labels Data";
    *kind = 0x54455854;  // 'TEXT'
    MemHandle handle = MemHandleNew(sizeof kText - 1);
    if (handle)
        std::memcpy(handle->data, kText, sizeof kText - 1);
    return handle;
}
