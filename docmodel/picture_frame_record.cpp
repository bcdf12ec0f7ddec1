// The picture frame's records: the two blocks after the base record, and
// in documents the picture data embedded after them.
#include "docmodel/picture_frame.h"

#include "docmodel/swap_file.h"
#include "host/error_codes.h"
#include "platform/dib_storage.h"

namespace {

// The state block as a document keeps it: nothing in the swap file.
PictureState DocumentState(const PictureState& state) {
    PictureState s = state;
    s.sourceStored = 0;
    s.sourcePosition = -1;
    s.displayStored = 0;
    s.displayPosition = -1;
    s.rotatedStored = 0;
    s.rotatedPosition = -1;
    s.rotatedAngle = 0;
    s.rotatedLength = 0;
    s.rotatedStale = 1;
    return s;
}

int32_t WriteBlocks(FileHandle file, const PicturePlacement& placement, const PictureState& state) {
    uint8_t bytes[kPictureBlocksSize];
    WritePicturePlacement(placement, bytes);
    WritePictureState(state, bytes + kPicturePlacementSize);
    return FileWrite(file, bytes, kPictureBlocksSize);
}

int32_t ReadBlocks(FileHandle file, PicturePlacement* placement, PictureState* state) {
    uint8_t bytes[kPictureBlocksSize];
    if (int32_t result = FileRead(file, bytes, kPictureBlocksSize); result != 0)
        return result;
    *placement = ReadPicturePlacement(bytes);
    *state = ReadPictureState(bytes + kPicturePlacementSize);
    return 0;
}

// The bytes left in the file after its position.
int32_t BytesLeft(FileHandle file) {
    int32_t at = 0, length = 0;
    if (FileTell(file, &at) != 0 || FileGetLength(file, &length) != 0)
        return 0;
    return length - at;
}

}  // namespace

int32_t CPictureFrame::GetRecordSize() const { return CRectFrame::GetRecordSize() + kPictureBlocksSize; }

int32_t CPictureFrame::Write(FileHandle file, int32_t position) {
    if (int32_t result = CRectFrame::Write(file, position); result != 0)
        return result;
    int32_t statePosition = 0;
    if (int32_t result = FileTell(file, &statePosition); result != 0)
        return result;
    statePosition += kPicturePlacementSize;
    if (int32_t result = WriteBlocks(file, placement, DocumentState(state)); result != 0)
        return result;
    return placement.embed ? WriteEmbedded(file, statePosition) : 0;
}

int32_t CPictureFrame::WriteEmbedded(FileHandle file, int32_t statePosition) {
    PictureState written = DocumentState(state);
    int32_t at = 0;
    if (int32_t result = FileTell(file, &at); result != 0)
        return result;
    MemHandle bits = nullptr;
    if (LoadSourceData(&bits) == 0) {
        const auto length = int32_t(MemHandleSize(bits));
        const int32_t result = FileWrite(file, bits->data, length);
        MemHandleFree(&bits);
        if (result != 0)
            return result;
        written.sourceStored = 1;
        written.sourcePosition = at;
        written.sourceLength = length;
    } else if (EnsureBitmap(kBitmapDisplay) == 0) {
        if (int32_t result = WriteDibToFile(file, display_); result != 0)
            return result;
        written.displayStored = 1;
        written.displayPosition = at;
        FreeBitmaps(false);
    } else {
        return 0;
    }
    uint8_t bytes[kPictureStateSize];
    WritePictureState(written, bytes);
    int32_t result = FileSeek(file, SeekFromStart, statePosition);
    if (result == 0)
        result = FileWrite(file, bytes, kPictureStateSize);
    if (result == 0)
        result = FileSeek(file, SeekFromEnd, 0);
    return result;
}

int32_t CPictureFrame::Read(FileHandle file, int32_t position) {
    if (int32_t result = CRectFrame::Read(file, position); result != 0)
        return result;
    ClearMemory();
    int32_t result = ReadBlocks(file, &placement, &state);
    if (result == 0 && !IsSoundPlacement(placement))
        result = host::err::InvalidData;
    // A document from Windows names its picture file the Windows way.
    if (result == 0 && placement.fromFile)
        MapStoredPath(&placement.source);
    if (result == 0)
        result = ReadEmbedded(file);
    if (result != 0) {
        ClearMemory();
        placement = PicturePlacement{};
        placement.type = kPictureNone;
        state = PictureState{};
        return result;
    }
    geometryChanged_ = 1;
    maskStale_ = true;
    return 0;
}

int32_t CPictureFrame::ReadEmbedded(FileHandle file) {
    const bool hasSource = state.sourcePosition != -1;
    const bool hasDisplay = state.displayPosition != -1;
    const int32_t sourceLength = state.sourceLength;
    // The positions name places in the document; from here on only the
    // swap file's count.
    state = DocumentState(state);
    if (hasSource) {
        if (sourceLength <= 0 || sourceLength > BytesLeft(file))
            return host::err::InvalidData;
        MemHandle bits = MemHandleNew(uint32_t(sourceLength));
        if (!bits)
            return host::err::NotEnoughMemory;
        if (int32_t result = FileRead(file, bits->data, sourceLength); result != 0) {
            MemHandleFree(&bits);
            return result;
        }
        int32_t length = 0;
        CSwapFile* swap = Swap();
        const int32_t at = swap ? swap->WriteHandle(bits, &length) : -1;
        if (at != -1) {
            state.sourceStored = 1;
            state.sourcePosition = at;
            state.sourceLength = length;
            MemHandleFree(&bits);
        } else {
            source_ = bits;
            state.sourceLength = sourceLength;
        }
    }
    if (hasDisplay) {
        DibHandle dib = NewDibHandle();
        if (!dib)
            return host::err::NotEnoughMemory;
        if (int32_t result = ReadDibFromFile(file, dib); result != 0 || IsBadDibHandle(dib)) {
            FreeDibHandle(&dib);
            return result != 0 ? result : host::err::InvalidData;
        }
        SetBitmap(dib, false);
    }
    return 0;
}

int32_t CPictureFrame::WriteToStore(FileHandle swap, int32_t position) {
    if (int32_t result = CRectFrame::WriteToStore(swap, position); result != 0)
        return result;
    return WriteBlocks(swap, placement, state);
}

int32_t CPictureFrame::ReadFromStore(FileHandle swap, int32_t position) {
    if (int32_t result = CRectFrame::ReadFromStore(swap, position); result != 0)
        return result;
    ClearMemory();
    // A document's frames are loaded from the document itself: the same
    // outside data as Read sees.
    int32_t result = ReadBlocks(swap, &placement, &state);
    if (result == 0 && !IsSoundPlacement(placement))
        result = host::err::InvalidData;
    if (result != 0) {
        placement = PicturePlacement{};
        placement.type = kPictureNone;
        state = PictureState{};
    }
    geometryChanged_ = 1;
    maskStale_ = true;
    return result;
}
