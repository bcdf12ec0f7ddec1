#include "docmodel/field_picture_frame.h"

#include "dbengine/db_record.h"
#include "dbengine/field_table.h"
#include "dbengine/merge_readers.h"
#include "docmodel/doc_font_table.h"
#include "editor/labels_doc.h"
#include "host/data_folder.h"
#include "host/imaging.h"
#include "platform/imaging_bitmaps.h"
#include "platform/offscreen_dib.h"
#include "platform/picture_files.h"
#include "platform/state_savers.h"

#include <QByteArray>
#include <QDir>
#include <algorithm>
#include <cstring>

namespace {

constexpr int16_t kImagePathField = 18;
constexpr int16_t kImageField = 26;
constexpr int32_t kPlaceholderHeight = 16;
constexpr int32_t kPlaceholderTextSize = 12;
constexpr ColorRef kWhite = 0xFFFFFF;
const char kNotFound[] = "Picture Not Found.";

}  // namespace

CFieldPictureFrame::CFieldPictureFrame() {
    attr.fieldId = kImagePathField;
    ident.barcodeFlag = 0;
    placement.embed = 0;
}

int16_t CFieldPictureFrame::GetType() const { return kFrameFieldPicture; }

void CFieldPictureFrame::SetShowData(bool flag) {
    CPictureFrame::SetShowData(flag);
    reload_ = 1;
}

std::string CFieldPictureFrame::GetPictureName() const {
    char text[kFieldTextBufferSize] = {};
    if (WantsData())
        MergeFieldText(attr.fieldId, text, Printing());
    else
        FieldName(attr.fieldId, text, NumberUnnamed::kNo, InBrackets::kYes);
    return text;
}

int32_t CFieldPictureFrame::ResolvePicturePath(const char* text, PathRecord* out) {
    PathRecord given;
    *out = PathRecord{};
    // Records written on Windows name pictures with drives and backslashes.
    if (PathFromString(MapStoredPath(text).c_str(), &given) != 0)
        return 1;
    if (given.name[0] != 0 && FileExists(given, 0)) {
        *out = given;
        return 0;
    }
    QString folder = host::DataFolder();
    // A relative folder is taken below the program's own.
    if (given.drive[0] == 0 && given.folder[0] != 0 && given.folder[0] != '/')
        folder = QDir(folder).filePath(QString::fromUtf8(given.folder));
    int32_t code = 0;
    const PathRecord beside = PathOfText(
        QDir(folder).filePath(QString::fromUtf8(given.name) + QString::fromUtf8(given.extension)), &code);
    if (given.name[0] == 0 || code != 0 || !FileExists(beside, 0))
        return 1;
    *out = beside;
    return 0;
}

DibHandle CFieldPictureFrame::NewNotFoundBitmap() {
    const std::string text = WantsData() && showingPlaceholder_ ? std::string(kNotFound) : GetPictureName();
    FontDescriptor face{};
    if (document_ && !document_->FontTable()->DocFontDescriptor(attr.fontId, &face))
        document_->FontTable()->DocFontDescriptor(0, &face);
    const int32_t size = attr.fontSize > 0 ? attr.fontSize : kPlaceholderTextSize;
    const int32_t style = attr.fontStyle > 0 ? attr.fontStyle : 0;
    host::DrawContext& view = RegionContext();
    int32_t width = 0;
    {
        CFontSaver font(view);
        font.SetFaceSizeStyle(&face, size, style);
        width = view.textExtent(text.c_str(), int32_t(text.size())).cx;
    }
    COffscreenDib offscreen(view);
    if (offscreen.Begin(0, 0, std::max(width, 1) - 1, kPlaceholderHeight - 1, kWhite, nullptr, false) != 0)
        return nullptr;
    host::DrawContext& dc = *offscreen.dc();
    {
        CFontSaver font(dc);
        font.SetFaceSizeStyle(&face, kPlaceholderTextSize, style);
        dc.setBkMode(host::BkMode::Transparent);
        dc.setTextColor(0);
        dc.setTextAlign(host::kTextAlignBaseline);
        dc.textOut(0, dc.textMetrics().ascent + 2, text.c_str(), int32_t(text.size()));
    }
    DibHandle dib = NewDibHandle();
    if (dib && offscreen.End(dib) != 0)
        FreeDibHandle(&dib);
    return dib;
}

int32_t CFieldPictureFrame::ShowPlaceholder() {
    FreeBitmaps(true);
    FreeFileData(true);
    placement.type = kPictureRaster;
    placement.embed = 0;
    placement.kind = kPicturePict;
    placement.fromFile = 0;
    showingPlaceholder_ = 1;
    SetBitmap(NewNotFoundBitmap(), false);
    reload_ = 0;
    return 1;
}

int32_t CFieldPictureFrame::LoadFromRecord() {
    if (WantsData()) {
        const std::string name = GetPictureName();
        PathRecord file;
        if (ResolvePicturePath(name.c_str(), &file) == 0) {
            if (placement.fromFile && !showingPlaceholder_ && PathEqual(file, placement.source))
                return 0;
            FreeBitmaps(true);
            FreeFileData(true);
            if (LoadFile(file, false) == kPictureLoaded) {
                showingPlaceholder_ = 0;
                return 0;
            }
        }
        reload_ = 1;
    }
    if (!reload_)
        return 0;
    return ShowPlaceholder();
}

int32_t CFieldPictureFrame::EnsureBitmap(int32_t which) {
    const int32_t loaded = LoadFromRecord();
    const bool previewing = document_ && document_->previewing;
    if (Printing() && !previewing && loaded == 1) {
        FreeBitmaps(true);
        FreeFileData(true);
        reload_ = 1;
        return 1;
    }
    const int32_t result = CPictureFrame::EnsureBitmap(which);
    if (result != 0)
        reload_ = 1;
    return result;
}

CRecordPictureFrame::CRecordPictureFrame() {
    attr.fieldId = kImageField;
    showingPlaceholder_ = 0;
}

int16_t CRecordPictureFrame::GetType() const { return kFrameRecordPicture; }

std::string CRecordPictureFrame::GetPictureName() const {
    char text[kFieldNameBufferSize] = {};
    FieldName(attr.fieldId, text, NumberUnnamed::kNo, InBrackets::kYes);
    return text;
}

int32_t CRecordPictureFrame::LoadFromRecord() {
    if (!WantsData())
        return reload_ ? ShowPlaceholder() : 0;
    MemHandle value = MergeFieldValue(kImageField);
    DibHandle dib = nullptr;
    if (value) {
        host::ImageBitmap bitmap;
        dib = NewDibHandle();
        if (!dib ||
            !host::LoadImageFromMemory(static_cast<const uint8_t*>(value->data), MemHandleSize(value),
                                       &bitmap) ||
            LeadBitmapToDib(dib, &bitmap, 1) != 0 || IsBadDibHandle(dib))
            FreeDibHandle(&dib);
        MemHandleFree(&value);
    }
    FreeBitmaps(true);
    FreeFileData(true);
    // A record without a picture, or with one that cannot be decoded, shows
    // none rather than the picture of the record before.
    if (!dib) {
        placement.type = kPictureNone;
        reload_ = 1;
        return 1;
    }
    placement.type = kPictureRaster;
    placement.fromFile = 0;
    showingPlaceholder_ = 0;
    SetBitmap(dib, false);
    return 0;
}
