#pragma once
// Pictures taken from the current database record at merge time: the file
// named by the record's ImagePath field, or (the record-picture frame) the
// picture stored in its Image field. While neither printing nor showing
// data, and whenever the picture cannot be had, they show a small bitmap
// with the field's bracketed name or "Picture Not Found.".
#include "docmodel/picture_frame.h"

#include <string>

class CFieldPictureFrame : public CPictureFrame {
public:
    CFieldPictureFrame();

    int16_t GetType() const override;
    void SetShowData(bool flag) override;
    int32_t EnsureBitmap(int32_t which) override;

    virtual std::string GetPictureName() const;
    virtual DibHandle NewNotFoundBitmap();
    // 0 when nothing had to change or the picture was loaded, 1 otherwise.
    virtual int32_t LoadFromRecord();

    // 0 found, 1 not found: the path as given, else the same name in the
    // program's folder (below the given folder when it had no drive).
    static int32_t ResolvePicturePath(const char* text, PathRecord* out);

    bool Reload() const { return reload_ != 0; }
    bool ShowingPlaceholder() const { return showingPlaceholder_ != 0; }

protected:
    bool WantsData() const { return Printing() || ident.showData != 0; }
    // Frees everything and shows the not-found bitmap; 1.
    int32_t ShowPlaceholder();

    int16_t reload_ = 1;
    uint8_t showingPlaceholder_ = 1;
};

class CRecordPictureFrame : public CFieldPictureFrame {
public:
    CRecordPictureFrame();

    int16_t GetType() const override;
    std::string GetPictureName() const override;
    int32_t LoadFromRecord() override;
};
