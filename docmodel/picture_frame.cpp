// The picture frame's data: loading, the three levels of bitmaps and
// their swap-file copies, placement and rotation.
#include "docmodel/picture_frame.h"

#include "docmodel/curr_page.h"
#include "docmodel/swap_file.h"
#include "editor/labels_doc.h"
#include "editor/labels_view.h"
#include "editor/picture_scale_tracker.h"
#include "host/imaging.h"
#include "host/input.h"
#include "host/ui_sink.h"
#include "platform/dib_drawing.h"
#include "platform/dib_storage.h"
#include "platform/eps_output.h"
#include "platform/imaging_bitmaps.h"
#include "platform/metafiles.h"
#include "platform/offscreen_dib.h"
#include "platform/picture_files.h"
#include "platform/rotation.h"

#include <algorithm>
#include <cstdint>
#include <cctype>
#include <cstring>
#include <string>

namespace {

constexpr ColorRef kWhite = 0xFFFFFF;
constexpr ColorRef kPlaceholderGrey = 0xC0C0C0;
constexpr int32_t kMetafileLimit = 300;
// A percentage: ScalePicture stops shrinking here, so repeated steps down cannot bring the picture
// to nothing.
constexpr float kSmallestScale = 10;
// A damaged document's scale or picture size can reach far past any page;
// the scaled side stays where the arithmetic after it cannot overflow.
constexpr double kFarthestSide = 1 << 24;

// Rectangles here include their far edge, so this returns the last coordinate and not a length:
// edges 0 and 199 at scale 50 make a side of 100 and return 99. The subtraction is done in double,
// where edges far apart cannot overflow, and the clamp comes before the cast to int32_t.
int32_t ScaledSide(int32_t low, int32_t high, float scale) {
    const double side = (double(high) - double(low) + 1) * double(scale) / 100;
    return int32_t(std::clamp(side, -kFarthestSide, kFarthestSide)) - 1;
}

// The size of the picture of the inclusive rectangle turned clockwise by
// whole degrees.
QSize TurnedSize(const Rect& picture, int32_t turn) {
    // The one added to both sides turns inclusive edges into pixel counts, and the turn goes in as
    // hundredths of a degree.
    return host::TurnedPicture(picture.right - picture.left + 1, picture.bottom - picture.top + 1, turn * 100)
        .size();
}

// The percentage is taken of the current scale, not added to it: scale 150 with 10 percent gives a
// step of 15. The cast drops the fraction, so scale 10 with 5 percent gives 0.5 and therefore no
// step. Clamping first keeps the value within what int16_t can hold.
int16_t ScaleStep(float scale, int32_t percent) {
    const float step = scale * float(percent) / 100;
    return int16_t(std::clamp(step, float(INT16_MIN), float(INT16_MAX)));
}

// Tied to a scope so that the early returns of the loading functions also take the wait cursor
// down. It cannot be copied, since a second destructor would take the cursor down too soon.
class WaitCursor {
public:
    WaitCursor() { host::Ui().setWaitCursor(true); }
    ~WaitCursor() { host::Ui().setWaitCursor(false); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The extension keeps its dot, as the comparisons in IdentifyFile expect. The cast to unsigned
// char is needed because toupper is undefined for the negative values a plain char may hold.
std::string UpperExtension(const PathRecord& path) {
    std::string ext = path.extension;
    for (char& c : ext)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return ext;
}

// The remainder of a negative number is negative in C++, so 360 is added before the second
// remainder: -90 becomes 270, while 360 and -360 become 0. Callers compare the result with 0 to
// ask whether the picture is turned at all.
int32_t Modulo360(int32_t angle) { return ((angle % 360) + 360) % 360; }

// The corners run from top left through top right and bottom right to bottom left. LaidOnOutline
// depends on this order, taking corner 1 as the end of the top side and corner 3 as the end of the
// left side.
RotatedQuad QuadOfRect(const Rect& r) {
    RotatedQuad q;
    q.pt[0] = Point{r.left, r.top};
    q.pt[1] = Point{r.right, r.top};
    q.pt[2] = Point{r.right, r.bottom};
    q.pt[3] = Point{r.left, r.bottom};
    return q;
}

void OffsetQuad(RotatedQuad* q, int32_t dx, int32_t dy) {
    for (Point& p : q->pt) {
        p.x += dx;
        p.y += dy;
    }
}

}  // namespace

CPictureFrame::CPictureFrame() { geometryChanged_ = 1; }

CPictureFrame::~CPictureFrame() { ClearMemory(); }

int16_t CPictureFrame::GetType() const { return kFramePicture; }

// Null while the frame belongs to no document. Code that calls the swap file directly has to test
// for this and keep its data in memory instead.
CSwapFile* CPictureFrame::Swap() const { return document_ ? document_->SwapFile() : nullptr; }

// Releases memory and leaves the swap blocks and their positions alone. current_ owns nothing: it
// points at the display or rotated bitmap, so it has to be cleared when those go.
void CPictureFrame::ClearMemory() {
    FreeDibHandle(&display_);
    FreeRotated();
    FreeDibHandle(&mask_);
    current_ = nullptr;
    MemHandleFree(&source_);
}

// The length must be the one recorded with the position, so call this before either is
// overwritten. Setting the position to -1 makes a second call harmless. The matching stored flag
// is left for the caller to clear.
void CPictureFrame::ReturnSwapBlock(int32_t* position, int32_t length) {
    // A block the file does not hold would give live data to the next user.
    if (*position != -1)
        if (CSwapFile* swap = Swap(); swap && swap->Holds(*position, length))
            swap->FreeBlock(*position, length);
    *position = -1;
}

// Without the swap blocks this just saves memory, as LoadCachedBitmap can read the bitmaps back.
// With them the picture itself is being given up, so the stored flags are cleared as well and the
// rotated bitmap is marked for rebuilding.
void CPictureFrame::FreeBitmaps(bool withSwapBlocks) {
    FreeDibHandle(&display_);
    FreeRotated();
    FreeDibHandle(&mask_);
    current_ = nullptr;
    maskStale_ = true;
    if (!withSwapBlocks)
        return;
    // The length of the display block is kept in the placement and its position in the state, so
    // the two must be changed together.
    ReturnSwapBlock(&state.displayPosition, placement.displayLength);
    ReturnSwapBlock(&state.rotatedPosition, state.rotatedLength);
    state.displayStored = 0;
    state.rotatedStored = 0;
    state.rotatedStale = 1;
}

// The same choice as in FreeBitmaps, for the picture's original data: keep the swap copy to read
// again, or give it back because the picture is being replaced.
void CPictureFrame::FreeFileData(bool withSwapBlock) {
    MemHandleFree(&source_);
    if (!withSwapBlock)
        return;
    ReturnSwapBlock(&state.sourcePosition, state.sourceLength);
    state.sourceStored = 0;
}

// ---- setting the picture ----

int32_t CPictureFrame::SetBitmap(DibHandle dib, bool reset) {
    // On success the frame owns the handle and may already have freed it by the time this returns,
    // so the caller must not use it afterwards. A null handle changes nothing and returns 1.
    if (!dib)
        return 1;
    // LoadFile passes display_ itself, which must not be freed here; its old swap block has
    // already gone back through FreeBitmaps.
    if (display_ != dib) {
        FreeDibHandle(&display_);
        ReturnSwapBlock(&state.displayPosition, placement.displayLength);
        state.displayStored = 0;
    }
    display_ = dib;
    current_ = dib;
    // Inclusive edges again: a bitmap of 200 by 100 gives right 199 and bottom 99.
    placement.pictureRect = Rect{0, 0, DibWidth(dib) - 1, DibHeight(dib) - 1};
    placement.firstRect = placement.pictureRect;
    int32_t position = -1, length = 0;
    if (WriteDibToStore(Swap(), dib, &position, &length) == 0) {
        state.displayStored = 1;
        state.displayPosition = position;
        placement.displayLength = length;
    }
    // With reset the bitmap counts as a new raster picture at full size, unturned and with no file
    // behind it. LoadFile and CopyTo pass false because they have already filled in the placement,
    // which must survive.
    if (reset) {
        placement.type = kPictureRaster;
        placement.kind = kPicturePict;
        placement.embed = 1;
        placement.scaleWithBox = 0;
        placement.scaleX = placement.scaleY = 100;
        placement.angle = 0;
        placement.offset = Point{};
        placement.fromFile = 0;
    }
    // The old rotated block's position is left in place here, because RebuildRotated gives that
    // block back. Marking the bitmap stale makes sure RebuildRotated does not return early.
    state.rotatedAngle = 0;
    state.rotatedStored = 0;
    state.rotatedStale = 1;
    maskStale_ = true;
    geometryChanged_ = 1;
    // This needs the display bitmap in memory, so it has to come before the bitmap is released
    // below.
    RebuildRotated(true);
    // A bitmap is dropped from memory only once the swap file has a copy. If writing failed, the
    // one in memory is the last there is and stays.
    if (state.displayStored)
        FreeDibHandle(&display_);
    if (state.rotatedStored)
        FreeRotated();
    current_ = nullptr;
    return 0;
}

// Takes over the handle on success. The data ends up in the swap file if it can be written there,
// and otherwise stays in source_.
int32_t CPictureFrame::SetMetafile(MemHandle bits) {
    if (!bits)
        return 1;
    // The old blocks are returned first, while their positions and lengths are still recorded.
    FreeBitmaps(true);
    FreeFileData(true);
    placement.type = kPictureMetafile;
    placement.kind = kPictureEmf;
    placement.embed = 1;
    placement.scaleWithBox = 1;
    placement.scaleX = placement.scaleY = 100;
    placement.angle = 0;
    placement.offset = Point{};
    placement.fromFile = 0;
    // The picture takes the frame's current size, which goes with scaling it to the box.
    placement.pictureRect = Rect{0, 0, attr.geometry.width, attr.geometry.height};
    source_ = bits;
    int32_t length = 0;
    CSwapFile* swap = Swap();
    const int32_t position = swap ? swap->WriteHandle(bits, &length) : -1;
    if (position != -1) {
        state.sourceStored = 1;
        state.sourcePosition = position;
        state.sourceLength = length;
        MemHandleFree(&source_);
    }
    geometryChanged_ = 1;
    return 0;
}

// Sets the kind and type by three tests in turn: a few extensions are taken at their word, then
// the file's contents decide, then the extension again if the contents were not recognised. When
// no test succeeds the placement stays as it was, so the caller must set a default first, as
// LoadFile does with a raster picture.
void CPictureFrame::IdentifyFile(const PathRecord& file) {
    const std::string ext = UpperExtension(file);
    if (ext == ".JPEG" || ext == ".JPG" || ext == ".PNG" || ext == ".ICO") {
        placement.kind = kPicturePict;
        placement.type = kPictureRaster;
        return;
    }
    host::ImageFileInfo info;
    if (host::ReadImageFileInfo(TextOfPath(file), &info)) {
        namespace f = host::imageformat;
        if (info.format == f::Eps || info.format == f::EpsWithTiff || info.format == f::EpsWithoutTiff) {
            placement.kind = kPictureEps;
            placement.type = kPictureEpsFile;
        } else if (info.format == f::WindowsMetafile) {
            placement.kind = kPictureWmf;
            placement.type = kPictureMetafile;
        } else {
            placement.kind = kPicturePict;
            placement.type = kPictureRaster;
        }
        return;
    }
    // Reached when the imaging library could not identify the file. An EPS file must also have a
    // readable bounding box, since its placeholder is sized from that.
    Rect box;
    if (ext == ".EMF") {
        placement.kind = kPictureEmf;
        placement.type = kPictureMetafile;
    } else if ((ext == ".EPS" || ext == ".PS") && ReadEpsBoundingBox(file, &box) == 0) {
        placement.kind = kPictureEps;
        placement.type = kPictureEpsFile;
    }
}

DibHandle CPictureFrame::NewEpsPlaceholder(const Rect& stored) const {
    // The stored corners may come in either order, so they are sorted before the box is moved to
    // the origin. After that, right and bottom hold its width and height.
    Rect box{std::min(stored.left, stored.right), std::min(stored.top, stored.bottom),
             std::max(stored.left, stored.right), std::max(stored.top, stored.bottom)};
    box = Rect{0, 0, box.right - box.left, box.bottom - box.top};
    host::DrawContext& reference = RegionContext();
    COffscreenDib offscreen(reference);
    Rect covered;
    // An empty box still gets a bitmap, because both sides are raised to at least 1.
    if (offscreen.Begin(0, 0, std::max(box.right, 1), std::max(box.bottom, 1), kPlaceholderGrey, &covered,
                        true) != 0)
        return nullptr;
    // A box too large for its bitmap is laid out at the bitmap's smaller size.
    if (covered.right < std::max(box.right, 1) || covered.bottom < std::max(box.bottom, 1))
        box = covered;
    host::DrawContext& dc = *offscreen.dc();
    const std::string label = std::string(placement.source.name) + placement.source.extension;
    // An empty label counts as one character, so that the division below has no zero divisor.
    const auto count = int32_t(std::max<size_t>(label.size(), 1));
    const int32_t charWidth = (box.right + 1) / count;
    // The text is sized to fill the width but kept to half the height. Twelve characters with
    // right at 251 get 21 units each and a size of 29; a bottom of 40 then cuts that to 20. Sizes
    // below 9 are raised to 9, even if the label no longer fits.
    int32_t size = std::min(int32_t(charWidth * 1.4), box.bottom / 2);
    size = std::max(size, 9);
    host::FontSpec font;
    std::strcpy(font.face, "Arial");
    font.height = -size;
    dc.setFont(font);
    dc.setBkMode(host::BkMode::Transparent);
    const Size extent = dc.textExtent(label.c_str(), int32_t(label.size()));
    const host::TextMetrics metrics = dc.textMetrics();
    // A label wider than the box starts at the left edge, so its beginning stays visible.
    const int32_t x = std::max(0, (box.right - extent.cx) / 2);
    dc.setTextAlign(host::kTextAlignBaseline);
    // The text hangs on its baseline, so placing that half an ascent below the middle centres the
    // letters vertically.
    dc.textOut(x, box.bottom / 2 + metrics.ascent / 2, label.c_str(), int32_t(label.size()));
    DibHandle dib = NewDibHandle();
    if (dib && offscreen.End(dib) != 0)
        FreeDibHandle(&dib);
    return dib;
}

// Makes the display bitmap from the source file, choosing the reader by the placement's type,
// which must be set beforehand. LoadFile passes false for store because SetBitmap writes the swap
// copy next; EnsureDisplay passes true so that later calls can read the swap file instead.
int32_t CPictureFrame::LoadPictureData(bool store) {
    WaitCursor wait;
    const PathRecord& file = placement.source;
    DibHandle dib = NewDibHandle();
    if (!dib)
        return 1;
    int32_t result = 1;
    host::ImageFileInfo info;
    // Raster files and EPS files with a TIFF inside go through the imaging library. Other EPS
    // files are shown as a grey placeholder with the file's name.
    const bool library =
        placement.type == kPictureRaster ||
        (placement.type == kPictureEpsFile && host::ReadImageFileInfo(TextOfPath(file), &info) &&
         info.format == host::imageformat::EpsWithTiff);
    if (library) {
        host::ImageBitmap bitmap;
        if (host::ReadImageFileInfo(TextOfPath(file), &info) &&
            host::LoadImageFile(TextOfPath(file), info, &bitmap))
            result = LeadBitmapToDib(dib, &bitmap, 1);
    } else if (placement.type == kPictureMetafile) {
        result = ReadMetafileDib(file, RegionContext(), dib, kMetafileLimit);
    } else if (placement.type == kPictureEpsFile) {
        Rect box;
        if (ReadEpsBoundingBox(file, &box) == 0) {
            FreeDibHandle(&dib);
            dib = NewEpsPlaceholder(box);
            result = dib ? 0 : 1;
        }
    }
    // display_ has not been touched yet, so a failed load leaves the bitmap held before it in
    // place.
    if (result != 0 || IsBadDibHandle(dib)) {
        FreeDibHandle(&dib);
        return 1;
    }
    FreeDibHandle(&display_);
    display_ = dib;
    current_ = dib;
    if (store) {
        int32_t position = -1, length = 0;
        if (WriteDibToStore(Swap(), dib, &position, &length) == 0) {
            state.displayStored = 1;
            state.displayPosition = position;
            placement.displayLength = length;
        }
    }
    return 0;
}

// The path is recorded before the file is looked for. A missing file therefore leaves the old
// picture in place but with the new source, while an unreadable one loses the old picture and sets
// the type to none.
int32_t CPictureFrame::LoadFile(const PathRecord& file, bool embed) {
    placement.source = file;
    if (!FileExists(file, 0))
        return kPictureFileMissing;
    FreeBitmaps(true);
    FreeFileData(true);
    placement.embed = embed ? 1 : 0;
    // These are the defaults IdentifyFile leaves standing for a file it does not recognise. It
    // must run before LoadPictureData, which goes by the type.
    placement.kind = kPicturePict;
    placement.fromFile = 1;
    placement.type = kPictureRaster;
    IdentifyFile(file);
    if (LoadPictureData(false) != 0) {
        placement.type = kPictureNone;
        placement.fromFile = 0;
        return kPictureUnreadable;
    }
    // Passing false keeps the type, kind and source flags just worked out, which a reset would
    // overwrite.
    SetBitmap(display_, false);
    // A metafile's own data is kept beside its bitmap. Both earlier copies were freed above, so
    // LoadSourceData reads the file here. If that fails, the picture still counts as loaded, since
    // its bitmap is there.
    if (placement.type == kPictureMetafile) {
        MemHandle bits = nullptr;
        if (LoadSourceData(&bits) == 0) {
            int32_t length = 0;
            CSwapFile* swap = Swap();
            const int32_t position = swap ? swap->WriteHandle(bits, &length) : -1;
            if (position != -1) {
                state.sourceStored = 1;
                state.sourcePosition = position;
                state.sourceLength = length;
                MemHandleFree(&bits);
            } else {
                source_ = bits;
            }
        }
    }
    return kPictureLoaded;
}

// The source data from memory, the swap file or the picture file, in a
// new handle the caller frees.
int32_t CPictureFrame::LoadSourceData(MemHandle* out) const {
    *out = nullptr;
    // The duplicate takes the place of the handle in copy, so the caller can free its result
    // without touching source_.
    if (source_) {
        MemHandle copy = source_;
        if (MemHandleDuplicate(&copy) != 0)
            return 1;
        *out = copy;
        return 0;
    }
    CSwapFile* swap = Swap();
    // A damaged document may name more bytes than the swap file holds.
    if (state.sourceStored && state.sourceLength > 0 && swap &&
        swap->Holds(state.sourcePosition, state.sourceLength)) {
        MemHandle bits = MemHandleNew(uint32_t(state.sourceLength));
        if (bits && swap->ReadAt(state.sourcePosition, state.sourceLength, bits->data) == 0) {
            *out = bits;
            return 0;
        }
        // A failed read from the swap file is not final: the search goes on to the picture file.
        MemHandleFree(&bits);
    }
    // The file is read again only for metafiles; any other picture without data in memory or in
    // the swap file returns 1.
    if (placement.type == kPictureMetafile && placement.fromFile) {
        WaitCursor wait;
        MemHandle bits = MemHandleNew(0);
        if (bits && ReadMetafileBits(placement.source, bits) == 0) {
            *out = bits;
            return 0;
        }
        MemHandleFree(&bits);
    }
    return 1;
}

// ---- placement ----

void CPictureFrame::OffsetPicture(int32_t dx, int32_t dy) {
    // A picture scaled to its box fills it and so has no offset to move.
    if (placement.scaleWithBox)
        return;
    placement.offset.x = int16_t(placement.offset.x + dx);
    placement.offset.y = int16_t(placement.offset.y + dy);
}

void CPictureFrame::ScalePicture(int32_t dxPercent, int32_t dyPercent) {
    // This comes before the scales change, because BeginChange saves the present ones for undo.
    BeginChange(ChangeStep::kStart, RegionState::kStale);
    // Steps compound, as each is taken of the scale it finds: two steps of 10 percent take 100 to
    // 110 and then 121. Both are worked out before either scale is changed.
    const int16_t stepX = ScaleStep(placement.scaleX, dxPercent);
    const int16_t stepY = ScaleStep(placement.scaleY, dyPercent);
    placement.scaleX = std::max(placement.scaleX + stepX, kSmallestScale);
    placement.scaleY = std::max(placement.scaleY + stepY, kSmallestScale);
    // Either step changes the picture's size, so either makes it redraw.
    if (stepX != 0 || stepY != 0) {
        scaleChanged_ = true;
        maskStale_ = true;
        geometryChanged_ = 1;
    }
}

// Returns the earlier setting. Turning it on drops the picture's own angle, but the two scales are
// kept: GetPictureRect ignores them while this is on and uses them again once it is off.
bool CPictureFrame::SetScaleWithBox(bool on) {
    const bool old = placement.scaleWithBox != 0;
    placement.scaleWithBox = on ? 1 : 0;
    if (on)
        placement.angle = 0;
    scaleChanged_ = true;
    return old;
}

// The picture's size before any turning, without its offset. In box scaling it follows the frame's
// width and height; otherwise the stored rectangle is scaled, so 0 to 199 at 50 percent ends at
// 99. The optional flag tells whether the bitmap must be stretched, which box scaling takes for
// granted.
Rect CPictureFrame::GetPictureRect(bool toScreen, bool* scaled) const {
    Rect r;
    bool needs = true;
    if (placement.scaleWithBox) {
        r = Rect{0, 0, attr.geometry.width, attr.geometry.height};
    } else {
        const Rect& p = placement.pictureRect;
        r.right = ScaledSide(p.left, p.right, placement.scaleX);
        r.bottom = ScaledSide(p.top, p.bottom, placement.scaleY);
        needs = placement.scaleX != 100 || placement.scaleY != 100;
    }
    if (toScreen)
        RectToScreen(&r);
    if (scaled)
        *scaled = needs;
    return r;
}

// The frame's angle turns the picture about its top left corner, and the picture's own angle then
// turns it about its centre. The order matters, as the centre is found after the first turn and
// the move to the origin.
RotatedQuad CPictureFrame::TurnedPictureQuad(const Rect& picture, const Point& origin) const {
    RotatedQuad q = QuadOfRect(picture);
    const FrameGeometry& g = attr.geometry;
    // The test drops the fraction, so a frame turned by less than one degree counts as straight;
    // beyond that the exact angle is used. Corner 0 is the pivot, so just the other three are
    // turned.
    if (int32_t(g.angle) != 0)
        RotatePoints(&q.pt[1], 3, q.pt[0].x, q.pt[0].y, g.angle);
    for (Point& p : q.pt) {
        p.x += origin.x;
        p.y += origin.y;
    }
    if (placement.angle != 0) {
        // The middle of two opposite corners is the centre of the picture, however it is turned.
        const int32_t cx = (q.pt[0].x + q.pt[2].x) / 2;
        const int32_t cy = (q.pt[0].y + q.pt[2].y) / 2;
        RotatePoints(q.pt, 4, cx, cy, placement.angle);
    }
    return q;
}

// The result is kept relative to the frame: quad and bounds start at 0, 0 and the offset says
// where they lie from the frame's origin. With the frame at x 100 and the bounds starting at 80,
// the offset is -20 and the quad moves by -80. The picture's own offset is left out, and
// GetPlacement adds it.
PictureState CPictureFrame::RotatedPlacement() const {
    const FrameGeometry& g = attr.geometry;
    RotatedQuad q = TurnedPictureQuad(GetPictureRect(false, nullptr), Point{int16_t(g.x), int16_t(g.y)});
    Rect bounds;
    GetQuadBounds(q, &bounds);
    PictureState placed;
    placed.rotatedOffset = Point{bounds.left - g.x, bounds.top - g.y};
    OffsetQuad(&q, -bounds.left, -bounds.top);
    q.angle = float(TotalAngle());
    placed.rotatedQuad = q;
    placed.rotatedBounds = Rect{0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top};
    return placed;
}

void CPictureFrame::ComputeRotatedPlacement() {
    // Three fields are copied singly because the temporary state holds defaults elsewhere;
    // assigning it whole would lose the swap positions and stored flags.
    const PictureState placed = RotatedPlacement();
    state.rotatedOffset = placed.rotatedOffset;
    state.rotatedQuad = placed.rotatedQuad;
    state.rotatedBounds = placed.rotatedBounds;
}

bool CPictureFrame::RotatedPlacementMoved() const {
    const PictureState placed = RotatedPlacement();
    return !(placed.rotatedOffset == state.rotatedOffset && placed.rotatedBounds == state.rotatedBounds &&
             std::equal(std::begin(placed.rotatedQuad.pt), std::end(placed.rotatedQuad.pt),
                        std::begin(state.rotatedQuad.pt)));
}

// Where the picture lies on the page, as a quad and its upright bounds. A turned picture is worked
// out afresh for the screen but read from the stored state in document units; a straight one is
// worked out in document units and converted at the end.
PicturePlacementRect CPictureFrame::GetPlacement(bool toScreen) const {
    PicturePlacementRect out;
    const FrameGeometry& g = attr.geometry;
    if (Modulo360(TotalAngle()) != 0 && toScreen) {
        // Worked out on the page's scale, as the frame's outline is: the
        // placement kept in points and scaled up would leave the picture's
        // edges off the frame's by as many pixels as a point grows to.
        Point offset = placement.offset;
        PointToScreen(&offset);
        // The offset is measured along the frame's own sides, so it turns with the frame: in a
        // frame turned a quarter, an offset of 10, 0 moves the picture 10 vertically.
        RotatePoints(&offset, 1, 0, 0, g.angle);
        const FrameGeometry& screen = screenGeometry_;
        out.quad =
            TurnedPictureQuad(GetPictureRect(true, nullptr), Point{screen.x + offset.x, screen.y + offset.y});
        out.quad.angle = float(TotalAngle());
        GetQuadBounds(out.quad, &out.bounds);
        return out;
    }
    if (Modulo360(TotalAngle()) != 0) {
        // This relies on ComputeRotatedPlacement having run since the size or angle last changed.
        // Moving the frame needs no new run, because the frame's position is added here.
        Point offset = placement.offset;
        RotatePoints(&offset, 1, 0, 0, g.angle);
        const int32_t dx = g.x + state.rotatedOffset.x + offset.x;
        const int32_t dy = g.y + state.rotatedOffset.y + offset.y;
        out.bounds = state.rotatedBounds;
        out.bounds.left += dx;
        out.bounds.right += dx;
        out.bounds.top += dy;
        out.bounds.bottom += dy;
        out.quad = state.rotatedQuad;
        OffsetQuad(&out.quad, dx, dy);
    } else if (placement.scaleWithBox) {
        // The picture is fitted inside the frame's line by insetting a copy of the geometry, which
        // leaves the frame itself unchanged.
        FrameGeometry inner = g;
        InsetGeometrySidesRotated(&inner, inner.penWidth, inner.flags);
        GeometryToRotatedQuad(inner, &out.quad);
        GetQuadBounds(out.quad, &out.bounds);
    } else {
        Rect r = GetPictureRect(false, nullptr);
        const int32_t dx = placement.offset.x + g.x;
        const int32_t dy = placement.offset.y + g.y;
        r = Rect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
        out.bounds = r;
        out.quad = QuadOfRect(r);
    }
    // Turned pictures meant for the screen returned earlier, so just the two straight cases are
    // converted here.
    if (toScreen) {
        QuadToScreen(out.quad.pt);
        RectToScreen(&out.bounds);
    }
    return out;
}

// ---- the bitmap levels ----

bool CPictureFrame::RotatedIsStale() const {
    // For an unturned picture the recorded angle does not count, yet a change of scale or the
    // stale mark still does.
    const int16_t total = TotalAngle();
    if ((Modulo360(total) != 0 && total != state.rotatedAngle) || scaleChanged_ || state.rotatedStale != 0)
        return true;
    // The bitmap is laid on the quad the frame's exact angle gives: a turn
    // by less than a degree moves the quad without changing the total.
    return Modulo360(total) != 0 && RotatedPlacementMoved();
}

// The bitmap's turn runs the opposite way to the frame's angle: a total of 90 gives 270 and -30
// gives 30. The outer remainder turns the 360 that a total of 0 would give back into 0.
int32_t CPictureFrame::BitmapTurn() const { return (360 - Modulo360(TotalAngle())) % 360; }

// True when an offscreen bitmap cannot cover the whole turned picture, or when the page is drawn
// larger than document size. MakeRotatedBitmap then makes nothing, and EnsureSeenPart makes what
// the drawing needs.
bool CPictureFrame::TurnedInParts() const {
    if (Modulo360(TotalAngle()) == 0)
        return false;
    const QSize whole = TurnedSize(GetPictureRect(false, nullptr), BitmapTurn());
    return COffscreenDib::CoveredSize(whole.width(), whole.height(), true) != whole || TurnedLarger();
}

// A bitmap made at document size would have too few pixels for a page drawn larger, so either side
// growing is enough.
bool CPictureFrame::TurnedLarger() const {
    if (Modulo360(TotalAngle()) == 0)
        return false;
    const QSize whole = TurnedSize(GetPictureRect(false, nullptr), BitmapTurn());
    const QSize shown = TurnedSize(GetPictureRect(true, nullptr), BitmapTurn());
    return shown.width() > whole.width() || shown.height() > whole.height();
}

// A non-empty rotatedWhole_ marks the bitmap held as a part; for a whole one it stays empty.
// EnsureBitmap tells the two apart by this, so both fields are cleared together with the bitmap.
void CPictureFrame::FreeRotated() {
    // A mask made from a part fits no bitmap made after it.
    if (!rotatedWhole_.isEmpty())
        maskStale_ = true;
    FreeDibHandle(&rotated_);
    rotatedPart_ = QRect();
    rotatedWhole_ = QSize();
}

int32_t CPictureFrame::MakeRotatedBitmap() {
    // A turned picture too large to keep whole is made in part where it is
    // drawn.
    if (Modulo360(TotalAngle()) == 0 || !display_ || TurnedInParts())
        return 1;
    FreeRotated();
    rotated_ = NewDibHandle();
    if (!rotated_)
        return 1;
    bool scaled = false;
    GetPictureRect(false, &scaled);
    // This reads the placement in the state, so ComputeRotatedPlacement must run first, as
    // RebuildRotated sees to.
    const host::TurnedPicture turned = TurnedInDocument();
    const int32_t result =
        TurnDibPart(rotated_, display_, scaled, turned, kWhite, QRect(QPoint(0, 0), turned.size()));
    if (result != 0 || IsBadDibHandle(rotated_)) {
        FreeRotated();
        return 1;
    }
    current_ = rotated_;
    return 0;
}

host::TurnedPicture CPictureFrame::TurnedInDocument() const {
    if (std::optional<host::TurnedPicture> laid = LaidOnOutline(state.rotatedBounds, state.rotatedQuad))
        return *laid;
    const Rect target = GetPictureRect(false, nullptr);
    return host::TurnedPicture(target.right - target.left + 1, target.bottom - target.top + 1,
                               BitmapTurn() * 100)
        .smooth();
}

// The fallback when the picture cannot be laid on its outline. The bitmap is made no larger than
// the turned picture at document size and no smaller than one pixel: with a whole width of 120, a
// destination 50 wide gives 50 and one 300 wide gives 120.
host::TurnedPicture CPictureFrame::TurnedAt(const Rect& destination) const {
    const Rect target = GetPictureRect(false, nullptr);
    const int32_t width = target.right - target.left + 1;
    const int32_t height = target.bottom - target.top + 1;
    const QSize whole = host::TurnedPicture(width, height, BitmapTurn() * 100).size();
    const int64_t shownWidth = int64_t(destination.right) - destination.left + 1;
    const int64_t shownHeight = int64_t(destination.bottom) - destination.top + 1;
    const QSize shown(int(std::clamp<int64_t>(shownWidth, 1, whole.width())),
                      int(std::clamp<int64_t>(shownHeight, 1, whole.height())));
    return host::TurnedPicture(width, height, BitmapTurn() * 100, shown).smooth();
}

std::optional<host::TurnedPicture> CPictureFrame::LaidOnOutline(const Rect& bounds,
                                                                const RotatedQuad& quad) const {
    const Rect target = GetPictureRect(false, nullptr);
    // A pixel of it for each of the bounds': only parts of it are made
    // when it is large.
    const int64_t width = int64_t(bounds.right) - bounds.left + 1;
    // Sixty-four bits hold the difference of any two 32-bit edges, and the test below makes sure
    // the casts to int lose nothing.
    const int64_t height = int64_t(bounds.bottom) - bounds.top + 1;
    if (width < 1 || height < 1 || width > INT32_MAX || height > INT32_MAX)
        return std::nullopt;
    // The picture's pixel (u, v) covers the points (u, v) to (u + 1, v + 1)
    // of it. All of it lies on the quad, its edges along the quad's sides:
    // laid a pixel past its far sides, the clip would cut that pixel off
    // its bottom and right edges, and their rows would show thinner than
    // its top ones.
    const Point* q = quad.pt;
    // The step one picture pixel takes along a side. A top side from 0 to 99 shared by 100 pixels
    // gives 0.99 each, which keeps the last pixel within the quad.
    const auto side = [&](const Point& to, int32_t pixels) {
        return QPointF(double(to.x) - q[0].x, double(to.y) - q[0].y) / pixels;
    };
    const QPointF along = side(q[1], target.right - target.left + 1);
    const QPointF down = side(q[3], target.bottom - target.top + 1);
    // Takes picture position u, v to corner 0 plus u steps along the top and v steps down the left
    // side. Corner 2 is not used, as the quad is taken for a parallelogram.
    const QTransform onPage(along.x(), along.y(), down.x(), down.y(), q[0].x, q[0].y);
    bool invertible = false;
    const QTransform fromPage = onPage.inverted(&invertible);
    // A quad without area, for instance one whose two sides lie on one line, cannot be mapped
    // back; callers then fall back to a plain turn.
    if (!invertible)
        return std::nullopt;
    // A clip holds the pixels whose top-left corners lie inside its
    // outline: each pixel shows the picture at that corner, so that the
    // frame shows just the pixels that show the picture.
    return host::TurnedPicture(target.right - target.left + 1, target.bottom - target.top + 1,
                               QSize(int(width), int(height)),
                               QTransform::fromTranslate(bounds.left - 0.5, bounds.top - 0.5) * fromPage)
        .smooth();
}

host::TurnedPicture CPictureFrame::TurnedShown(const PicturePlacementRect& place) const {
    if (std::optional<host::TurnedPicture> onPage = LaidOnOutline(place.bounds, place.quad))
        return *onPage;
    return TurnedAt(place.bounds);
}

// Tries memory, then the swap file, then the picture file. A picture that did not come from a file
// is lost to this function once the first two fail.
bool CPictureFrame::EnsureDisplay() {
    if (display_)
        return true;
    if (LoadCachedBitmap(kBitmapDisplay) == kCachedLoaded)
        return true;
    return placement.fromFile && LoadPictureData(true) == 0;
}

int32_t CPictureFrame::MakeTurnedPart(const host::TurnedPicture& turned, const QRect& part, DibHandle dib) {
    // Noted before loading, so that a display bitmap fetched just for this part is released
    // afterwards while one already in memory stays for its other users. Without a swap copy it is
    // kept in either case.
    const bool loaded = display_ != nullptr;
    if (part.isEmpty() || !EnsureDisplay())
        return 1;
    bool scaled = false;
    GetPictureRect(false, &scaled);
    const int32_t result = TurnDibPart(dib, display_, scaled, turned, kWhite, part);
    if (!loaded && state.displayStored)
        FreeDibHandle(&display_);
    return result;
}

bool CPictureFrame::EnsureSeenPart(host::DrawContext& dc, const Rect& destination,
                                   const host::TurnedPicture& turned) {
    const QRect seen = SeenDibPart(destination, turned.size(), dc.clipBox());
    if (seen.isEmpty())
        return false;
    // The whole size is compared because a part made at another page scale does not match, even if
    // its rectangle covers what is seen. Angles are not compared: RebuildRotated drops the part
    // when the turn changes, so it must have run before this.
    if (rotated_ && rotatedWhole_ == turned.size() && rotatedPart_.contains(seen))
        return true;
    // The part held shows too little: it goes before the next is made, so
    // that no more than one is ever held.
    FreeRotated();
    rotated_ = NewDibHandle();
    if (!rotated_ || MakeTurnedPart(turned, seen, rotated_) != 0) {
        FreeRotated();
        return false;
    }
    rotatedPart_ = seen;
    rotatedWhole_ = turned.size();
    maskStale_ = true;
    return true;
}

// Brings the rotated placement and bitmap up to date and does nothing if they already are. The
// display bitmap must be in memory for a whole bitmap to be made, as this does not load it.
void CPictureFrame::RebuildRotated(bool store) {
    if (!RotatedIsStale())
        return;
    // This precedes MakeRotatedBitmap, which lays the bitmap on the quad computed here. The old
    // swap block goes back before its position and length are replaced.
    ComputeRotatedPlacement();
    ReturnSwapBlock(&state.rotatedPosition, state.rotatedLength);
    state.rotatedStored = 0;
    FreeRotated();
    const int16_t total = TotalAngle();
    if (MakeRotatedBitmap() == 0 && Modulo360(total) != 0 && store) {
        int32_t position = -1, length = 0;
        if (WriteDibToStore(Swap(), rotated_, &position, &length) == 0) {
            state.rotatedStored = 1;
            state.rotatedPosition = position;
            state.rotatedLength = length;
        }
    }
    // Recorded even if no bitmap was made. An unturned picture needs none and one made in parts
    // gets its own while drawing, so without this they would be found stale at each call.
    state.rotatedAngle = total;
    contentChanged_ = 1;
    maskStale_ = true;
    scaleChanged_ = false;
    state.rotatedStale = 0;
}

// Reads a swap copy into memory and points current_ at it. The copy is read completely before the
// old bitmap is freed, so a failed read leaves memory as it was, and the code returned tells the
// failures apart.
int32_t CPictureFrame::LoadCachedBitmap(int32_t which) {
    const bool rotated = which == kBitmapRotated;
    const bool stored = rotated ? state.rotatedStored != 0 : state.displayStored != 0;
    const int32_t position = rotated ? state.rotatedPosition : state.displayPosition;
    if (!stored || position == -1)
        return rotated ? kCachedNoRotated : kCachedNoDisplay;
    DibHandle dib = NewDibHandle();
    if (!dib)
        return kCachedNoMemory;
    if (ReadDibFromStore(Swap(), dib, position) != 0 || IsBadDibHandle(dib)) {
        FreeDibHandle(&dib);
        return kCachedReadFailed;
    }
    // FreeRotated also clears the record of a part, so that the bitmap read here counts as a whole
    // one.
    if (rotated)
        FreeRotated();
    else
        FreeDibHandle(&display_);
    DibHandle& slot = rotated ? rotated_ : display_;
    slot = dib;
    current_ = dib;
    return kCachedLoaded;
}

// Returns 0 when the picture can be drawn, with current_ set to the bitmap asked for. Automatic
// takes the rotated bitmap if the total angle is not a multiple of 360, and the display bitmap
// otherwise.
int32_t CPictureFrame::EnsureBitmap(int32_t which) {
    const bool wantRotated =
        which == kBitmapRotated || (which == kBitmapAutomatic && Modulo360(TotalAngle()) != 0);
    current_ = nullptr;
    if (wantRotated && TurnedInParts()) {
        // Made in part where it is drawn; ready while its picture can be had.
        if (RotatedIsStale())
            RebuildRotated(true);
        // current_ may be null here although the result is 0: the part is made later by
        // EnsureSeenPart, once the clip is known.
        current_ = rotated_;
        return rotated_ || display_ || state.displayStored || placement.fromFile ? 0 : 1;
    }
    if (wantRotated) {
        bool rebuilt = false;
        // A part of it, made while the page was drawn larger, is not it.
        const bool held = rotated_ && rotatedWhole_.isEmpty();
        // A stale bitmap skips the swap file, as the copy there is outdated too. Otherwise the
        // copy is tried before anything is rebuilt.
        if (RotatedIsStale() || (!held && LoadCachedBitmap(kBitmapRotated) != kCachedLoaded)) {
            if (EnsureDisplay()) {
                // Needed when the bitmap is up to date but its copy cannot be read: RebuildRotated
                // would otherwise return at once.
                state.rotatedStale = 1;
                RebuildRotated(true);
                rebuilt = true;
            }
        }
        current_ = rotated_;
        // The display bitmap was wanted just as the source of the turn, so it goes again if the
        // swap file has it.
        if (rebuilt && state.displayStored)
            FreeDibHandle(&display_);
    } else {
        if (EnsureDisplay())
            current_ = display_;
    }
    return current_ ? 0 : 1;
}

// ---- change protocol and copies ----

void CPictureFrame::BeginChange(ChangeStep step, RegionState region) {
    // Saved at the first start of a change, so that further starts within it do not replace the
    // values undo returns to. It is done before the base class handles the step.
    if (step == ChangeStep::kStart && !changing_) {
        previousOffset_ = placement.offset;
        previousScaleX_ = placement.scaleX;
        previousScaleY_ = placement.scaleY;
    }
    CRectFrame::BeginChange(step, region);
}

// Exchanging the values lets the same call serve undo and redo. Marking the scale as changed makes
// RotatedIsStale ask for a new bitmap at the scale swapped in.
void CPictureFrame::SwapWithPrevious() {
    std::swap(previousOffset_, placement.offset);
    std::swap(previousScaleX_, placement.scaleX);
    std::swap(previousScaleY_, placement.scaleY);
    scaleChanged_ = true;
    maskStale_ = true;
    CRectFrame::SwapWithPrevious();
}

std::unique_ptr<CTracker> CPictureFrame::CreateTracker(CDrawTool* tool, int32_t handle) {
    if (IsLocked())
        return nullptr;
    auto tracker = std::make_unique<CPictureScaleTracker>(tool);
    tracker->SetFrame(this, handle, GetType());
    // A picture scaled to its box changes size with the frame, so it is marked for rebuilding as
    // soon as tracking is set up.
    if (placement.scaleWithBox) {
        scaleChanged_ = true;
        maskStale_ = true;
        geometryChanged_ = 1;
    }
    return tracker;
}

// Gives the other frame its own bitmaps and source data. If the other frame is not a picture, just
// the base part is copied.
void CPictureFrame::CopyTo(CFrame* other) const {
    CRectFrame::CopyTo(other);
    auto* copy = dynamic_cast<CPictureFrame*>(other);
    if (!copy)
        return;
    copy->ClearMemory();
    copy->placement = placement;
    copy->placement.reserved = 0;
    copy->state = state;
    // Swap blocks are not shared: with the same positions in both frames, one could free a block
    // the other still uses.
    copy->state.sourceStored = copy->state.displayStored = copy->state.rotatedStored = 0;
    copy->state.sourcePosition = copy->state.displayPosition = copy->state.rotatedPosition = -1;
    copy->state.rotatedStale = 1;
    // The copy leaves this frame's picture as it is, but its display bitmap may have to be loaded
    // first, which changes cached members.
    auto* self = const_cast<CPictureFrame*>(this);
    if (!self->display_ && self->LoadCachedBitmap(kBitmapDisplay) != kCachedLoaded && placement.fromFile)
        self->LoadPictureData(false);
    if (self->display_) {
        // The image is converted to a new handle with the same bits per pixel. SetBitmap takes
        // that handle over, stores it for the copy and, with false, keeps the placement copied
        // above.
        DibHandle own = NewDibHandle();
        if (own &&
            ImageToDibHandle(DibHandleToImage(self->display_), DibBitsPerPixel(self->display_), own) == 0)
            copy->SetBitmap(own, false);
        else
            FreeDibHandle(&own);
        if (state.displayStored)
            FreeDibHandle(&self->display_);
    }
    MemHandle bits = nullptr;
    if (LoadSourceData(&bits) == 0) {
        int32_t length = 0;
        // The copy's own swap file is used, since the copy may belong to another document. Without
        // one the data stays in its memory.
        CSwapFile* swap = copy->Swap();
        const int32_t position = swap ? swap->WriteHandle(bits, &length) : -1;
        if (position != -1) {
            copy->state.sourceStored = 1;
            copy->state.sourcePosition = position;
            copy->state.sourceLength = length;
            MemHandleFree(&bits);
        } else {
            copy->source_ = bits;
        }
    }
}

// Moves the picture within its frame while the left button is held, and returns whether it moved.
// The press must be in the view's logical coordinates, like the cursor position it is subtracted
// from.
bool CPictureFrame::TrackContentDrag(const Point& press) {
    CLabelsView* view = document_ ? document_->View() : nullptr;
    if (!view || IsLocked())
        return false;
    bool moved = false;
    Point applied{};
    host::PollingScope polling;
    while (host::Input().isKeyDown(host::vk::LButton)) {
        Point p = view->CursorInView();
        view->PointToLogical(&p);
        // The whole move from the press, so rounding never adds up.
        Point total{p.x - press.x, p.y - press.y};
        document_->ScreenToDocPoint(&total);
        // Small cursor moves may come to the same document position, and these cause no redraw.
        if (!(total == applied)) {
            BeginChange(ChangeStep::kStart, RegionState::kStale);
            // Just the difference from what was already applied is added: a total of 7 after 5
            // moves the picture by 2.
            OffsetPicture(total.x - applied.x, total.y - applied.y);
            applied = total;
            moved = true;
            MarkContentChanged(true);
            document_->CurrPage()->RedrawPage(PageRedraw::kMarks);
        }
        // Handling events inside the loop lets the release of the button arrive, which ends it.
        host::PumpEvents();
    }
    if (moved) {
        // Each redraw ended a change; the state before the drag is the one Undo goes back to.
        OffsetPicture(-applied.x, -applied.y);
        BeginChange(ChangeStep::kStart, RegionState::kStale);
        OffsetPicture(applied.x, applied.y);
        MarkContentChanged(true);
    }
    return moved;
}
