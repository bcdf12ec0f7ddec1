// The clipboard window's frame paths: copying selected frames (their records
// in the application swap file, a picture of them for other programs) and
// pasting own frames, foreign pictures and foreign text as new frames.
#include "editor/clipboard_wnd.h"

#include "docmodel/curr_page.h"
#include "docmodel/frame.h"
#include "docmodel/frame_table.h"
#include "docmodel/picture_frame.h"
#include "docmodel/story_table.h"
#include "docmodel/swap_file.h"
#include "editor/labels_doc.h"
#include "editor/labels_view.h"
#include "editor/select_tool.h"
#include "editor/zoom.h"
#include "host/draw_context.h"
#include "host/enh_metafile.h"
#include "host/input.h"
#include "platform/dib_drawing.h"
#include "platform/dib_handle.h"
#include "platform/metafiles.h"
#include "platform/offscreen_dib.h"
#include "text/text_manager.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <algorithm>

namespace {

// Side, in document units, of a pasted metafile whose natural size is not positive; a bitmap
// brings its own width and height instead.
constexpr int32_t kDefaultPictureSide = 100;
// Height allowed for each line when PasteTextBox sizes its frame; it is fixed and does not follow
// the font.
constexpr int32_t kPastedLineHeight = 12;
// The natural size of a metafile comes in tenths of a point.
constexpr int32_t kTenthsPerPoint = 10;

// Null unless tool 0 is the current one and is a CSelectTool. The paste methods turn null into a
// return of 1.
CSelectTool* PointerOf(CLabelsDoc* document) {
    if (document->currentTool != 0)
        return nullptr;
    return dynamic_cast<CSelectTool*>(document->Tool(0));
}

// The view's visible area in document units; empty without a view.
Rect VisibleArea(CLabelsDoc* document) {
    // Stays all zero without a view, which PlaceInView takes to mean that there is nothing to clip
    // against.
    Rect area{};
    if (CLabelsView* view = document->View()) {
        view->GetLogicalClientRect(&area);
        document->ScreenToDocRect(&area);
    }
    return area;
}

// The rectangle moved to the visible area's top-left corner and clipped to it.
Rect PlaceInView(CLabelsDoc* document, int32_t width, int32_t height) {
    const Rect area = VisibleArea(document);
    Rect r{area.left, area.top, area.left + width, area.top + height};
    // Without a visible area, clipping would squeeze the rectangle to nothing, so it keeps its
    // full size. With an area from 50 to 250, a width of 300 gives 50 to 350, cut back to 250.
    if (area.right > area.left) {
        r.right = std::min(r.right, area.right);
        r.bottom = std::min(r.bottom, area.bottom);
    }
    return r;
}

// The mouse when it lies inside the visible area, else the area's top-left
// corner; document units.
Point PasteTarget(CLabelsDoc* document) {
    CLabelsView* view = document->View();
    if (!view)
        return Point{};
    Rect area;
    view->GetLogicalClientRect(&area);
    Point mouse = view->CursorInView();
    view->PointToLogical(&mouse);
    Point target{area.left, area.top};
    // Mouse and area are compared in the view's logical units, and only the chosen point is
    // converted to document units. The right and bottom edges count as outside.
    if (mouse.x >= area.left && mouse.x < area.right && mouse.y >= area.top && mouse.y < area.bottom)
        target = mouse;
    document->ScreenToDocPoint(&target);
    return target;
}

// The frames drawn at 100 % on white, as another program gets them; frames
// too large for the bitmap at 100 % are drawn smaller, to fit it whole.
QImage RenderFrames(CLabelsDoc* document, CFrame* const* frames, int32_t count, const Rect& bounds) {
    CLabelsView* view = document->View();
    if (!view)
        return {};
    CCurrPage* page = document->CurrPage();
    const ZoomRatio zoom = WholeBitmapZoom(bounds.left, bounds.top, bounds.right, bounds.bottom);
    // The zoom has to be set before the bounds are converted, as the bitmap's size comes from the
    // converted rectangle. RestoreZoom below undoes it on success and failure alike.
    page->SaveZoom(true, zoom.numerator, zoom.denominator);
    Rect area = bounds;
    document->DocToScreenRect(&area);
    QImage image;
    DibHandle dib = NewDibHandle();
    {
        // The inner scope ends the bitmap object before the handle is read and the zoom restored.
        COffscreenDib bitmap(view->DrawingContext());
        Rect covered;
        if (dib &&
            bitmap.Begin(area.left, area.top, area.right - 1, area.bottom - 1, 0xFFFFFF, &covered, true) ==
                0 &&
            view->PushDrawTarget(*bitmap.dc())) {
            // Moves the drawing so that the area's corner falls on the bitmap's corner: with
            // area.left at 40 the origin is -40, and a point at x 40 lands in column 0.
            bitmap.dc()->setViewportOrigin(Point{-area.left, -area.top});
            bitmap.dc()->setTextAlign(host::kTextAlignBaseline | host::kTextAlignUpdateCp);
            for (int32_t i = 0; i < count; ++i)
                frames[i]->Draw(*bitmap.dc(), false);
            // The view must stop drawing into the bitmap before End closes it.
            view->PopDrawTarget();
            bitmap.End(dib);
        } else if (bitmap.busy()) {
            // Reached with a bitmap under way when Begin worked but the view did not accept the
            // target; it is closed without handing over a result.
            bitmap.End(nullptr);
        }
    }
    page->RestoreZoom(true);
    page->SetRedrawState(kRedrawDrawn);
    // A handle without bitmap info leaves the image null, which CopyFrames accepts: the frames are
    // then copied without a picture.
    const DibRecord* made = dib ? GetDibRecord(dib) : nullptr;
    if (made && made->info)
        image = DibHandleToImage(dib);
    FreeDibHandle(&dib);
    return image;
}

}  // namespace

// Writes the records one behind the other from the start of the swap file and remembers in frames_
// where each begins. Without frames or an open swap file it returns 1 and leaves the clipboard as
// it was.
int32_t CClipboardWnd::CopyFrames(CLabelsDoc* document, CFrame* const* frames, int32_t count) {
    if (count <= 0 || !swapFile_ || !swapFile_->IsOpen())
        return 1;
    // The old entries in frames_ must go first, because their positions point into the part of the
    // swap file that is about to be overwritten.
    ClearOwnData(true);
    Rect bounds;
    // The union starts from the first frame, not from zeros, which would pull it to the page
    // corner. Frames spanning 10 to 50 and 30 to 90 give 10 to 90.
    frames[0]->GetBoundsRect(&bounds, false, 0);
    for (int32_t i = 1; i < count; ++i) {
        Rect r;
        frames[i]->GetBoundsRect(&r, false, 0);
        bounds.left = std::min(bounds.left, r.left);
        bounds.top = std::min(bounds.top, r.top);
        bounds.right = std::max(bounds.right, r.right);
        bounds.bottom = std::max(bounds.bottom, r.bottom);
    }
    swapFile_->ResetAfterError(3);
    ownData_ = OwnFrames;
    // The records name fonts by this document's ids; AdoptFonts needs the table kept here to
    // translate them for another document.
    KeepFontsOf(document);
    auto* data = new QMimeData();
    const QImage image = RenderFrames(document, frames, count, bounds);
    if (!image.isNull()) {
        data->setImageData(image);
        shownFormat_ = FormatDib;
    }
    // All records are written against the group's top-left corner, so PasteFrames can read them
    // against one target point and keep the frames' places relative to each other.
    const Point origin{bounds.left, bounds.top};
    swapFile_->Seek(0);
    for (int32_t i = 0; i < count; ++i) {
        CopiedFrame entry;
        entry.type = frames[i]->GetType();
        entry.id = frames[i]->ident.frameId;
        // Taken before the write, so that it is the start of this record, to which PasteFrames
        // seeks.
        entry.position = swapFile_->GetPosition();
        frames[i]->WriteShifted(swapFile_->File(), origin);
        frames_.push_back(entry);
    }
    data->setData(kFrameFormat, Marker(kMarkerFrames, QCoreApplication::applicationPid()));
    // Comes after frames_ is filled: the clipboard's change signal runs Refresh, and PasteFormat
    // reports own frames only while frames_ is not empty.
    Place(data);
    Repaint();
    return 0;
}

int32_t CClipboardWnd::Paste(CLabelsDoc* document) {
    if (!QGuiApplication::clipboard()->mimeData())
        return 0;
    OwnData own = OwnNone;
    const Format format = PasteFormat(&own);
    // Own text comes back with FormatNone, so both results are tested. PasteText then decides by
    // the current tool between running text and a new text frame.
    if (own == OwnText || format == FormatText)
        return PasteText(document);
    if (own == OwnFrames)
        return PasteFrames(document);
    if (format == FormatDib || format == FormatEmf)
        return PastePicture(document, format);
    return 0;
}

// Rebuilds the copied frames from the swap file and leaves them as the selection. It stops at the
// first frame that fails but keeps those already pasted, and still returns 0.
int32_t CClipboardWnd::PasteFrames(CLabelsDoc* document) {
    CSelectTool* pointer = PointerOf(document);
    if (!pointer || !swapFile_ || !swapFile_->IsOpen())
        return 1;
    pointer->DeselectAll(true);
    const Point target = PasteTarget(document);
    for (const CopiedFrame& entry : frames_) {
        CFrame* frame = document->CreateFrame(entry.type);
        if (!frame)
            break;
        // A nonzero result from either call is a failure. Seeking for each entry makes a read
        // independent of where the one before it stopped.
        if (swapFile_->Seek(entry.position) || frame->ReadShifted(swapFile_->File(), target) != 0) {
            // A frame that could not take its record must not stay half made.
            document->DeleteFrame(frame);
            break;
        }
        // Runs after the record is read, since it translates the font ids that came with it.
        AdoptFonts(document, frame);
        pointer->ToggleFrame(frame, false);
    }
    pointer->RegroupAfterPaste();
    pointer->DrawSelection(false);
    pointer->RedrawPage(PageRedraw::kMarks);
    return 0;
}

// Replaces the source document's font ids in the frame, its outline text and its story with this
// document's ids. If id 3 there describes the font that is id 7 here, the frame ends up with 7.
void CClipboardWnd::AdoptFonts(CLabelsDoc* document, CFrame* frame) {
    // Pasting into the document the fonts were kept from needs no translation.
    if (document->Serial() == fontsOf_)
        return;
    FrameAttributeBlock attributes;
    frame->GetAttributes(&attributes);
    const int16_t font = FontIdIn(document, attributes.fontId);
    const int16_t outline = FontIdIn(document, frame->outlineText.fontId);
    if (font != attributes.fontId)
        frame->SetFont(font);
    else
        // The id may have named no font here when the record was read.
        frame->Recalc(true);
    frame->outlineText.fontId = outline;
    CStoryTable* stories = document->StoryTable();
    // The story has to be loaded first, because MapRunFonts works on what the text manager
    // currently holds.
    if (frame->GetType() == kFrameText && stories->LoadEntry(frame->ident.storyId, kEntryHeld) == 0)
        stories->TextManager()->MapRunFonts([&](int16_t id) { return FontIdIn(document, id); });
}

// Turns the clipboard picture into either metafile bits or a bitmap, then puts it into the one
// selected picture frame or into a new one. Until the picture takes a handle, each early return
// must free both.
int32_t CClipboardWnd::PastePicture(CLabelsDoc* document, Format format) {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return 1;
    int32_t width = kDefaultPictureSide;
    int32_t height = kDefaultPictureSide;
    DibHandle dib = nullptr;
    MemHandle bits = nullptr;
    if (format == FormatDib) {
        const QImage image = qvariant_cast<QImage>(data->imageData());
        dib = NewDibHandle();
        if (dib && !image.isNull() && ImageToDibHandle(image, 24, dib) == 0) {
            width = image.width();
            height = image.height();
        } else {
            // The test for no picture further down relies on the handle being null after this.
            FreeDibHandle(&dib);
        }
    } else {
        if (std::unique_ptr<host::EnhMetafile> metafile = Metafile(data)) {
            int32_t w = 0, h = 0;
            GetEmfNaturalSize(*metafile, &w, &h, 0);
            if (w > 0 && h > 0) {
                // Whole units only: 1445 tenths of a point become 144.
                width = w / kTenthsPerPoint;
                height = h / kTenthsPerPoint;
            }
            bits = MemHandleNew(0);
            // The metafile's own bits are preferred; only when they cannot be had is it played
            // into a bitmap of the size found above.
            if (!bits || EmfToBits(*metafile, bits) != 0) {
                MemHandleFree(&bits);
                dib = NewDibHandle();
                if (dib && PlayEmfIntoDib(*metafile, document->DrawingContext(), width, height, dib) != 0)
                    FreeDibHandle(&dib);
            }
        }
    }
    CSelectTool* pointer = PointerOf(document);
    if (!pointer || (!dib && !bits)) {
        FreeDibHandle(&dib);
        MemHandleFree(&bits);
        return 1;
    }
    CPictureFrame* picture = nullptr;
    // A single selected picture keeps its frame and bounds and just gets new content; with any
    // other selection a new frame is made.
    if (pointer->SelectionCount() == 1 && pointer->SelectedAt(0)->GetType() == kFramePicture)
        picture = dynamic_cast<CPictureFrame*>(pointer->SelectedAt(0));
    if (!picture) {
        pointer->DeselectAll(true);
        picture = dynamic_cast<CPictureFrame*>(document->CreateFrame(kFramePicture));
        if (!picture) {
            FreeDibHandle(&dib);
            MemHandleFree(&bits);
            return 0;
        }
        picture->SetBounds(PlaceInView(document, width, height));
        pointer->ToggleFrame(picture, false);
        pointer->DrawSelection(false);
    }
    picture->BeginChange(ChangeStep::kStart, RegionState::kStale);
    // The old bitmaps and file data go before the new content is set, so the frame does not hold
    // two pictures.
    picture->FreeBitmaps(true);
    picture->FreeFileData(true);
    if (bits) {
        picture->SetMetafile(bits);
        FreeDibHandle(&dib);
    } else {
        picture->SetBitmap(dib, true);
    }
    picture->Recalc(true);
    pointer->RedrawPage(PageRedraw::kMarks);
    document->SetModifiedFlag();
    return 0;
}

// Makes a new text frame from another program's text, with a size estimated from its line count
// and longest line.
int32_t CClipboardWnd::PasteTextBox(CLabelsDoc* document) {
    CSelectTool* pointer = PointerOf(document);
    std::string bytes;
    if (!pointer || !ImportClipboardText(&bytes))
        return 1;
    // One line per line end, a CR LF pair being one; the longest line
    // counts its end mark.
    int32_t lineEnds = 0;
    int32_t longest = 0;
    int32_t length = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        // For "ab", CR LF, "cde" the first line counts 3 with its end mark, the LF is skipped,
        // lineEnds is 1 and length finishes at 3.
        if (c == '\r' || c == '\n') {
            longest = std::max(longest, length + 1);
            length = 0;
            ++lineEnds;
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        } else {
            ++length;
        }
    }
    // The last line has no end to trigger the count above, so it is added here; the example gives
    // 4. The minimum of 2 gives even empty text some width.
    longest = std::max({longest, length + 1, 2});
    const int32_t charWidth = std::max(1, document->DrawingContext().textExtent("W", 1).cx);
    pointer->DeselectAll(true);
    CFrame* frame = document->CreateFrame(kFrameText);
    if (!frame)
        return 0;
    // Two lines are added to the line ends, one for the last line and one to spare: one line end
    // gives 12 * 3 = 36. The width assumes that each character is as wide as a W.
    frame->SetBounds(PlaceInView(document, charWidth * longest, kPastedLineHeight * (lineEnds + 2)));
    CFrameTable* table = document->FrameTable();
    const uint16_t story = table->NewStoryForFrame(frame, true);
    // Loads the new story into the text manager, so that ImportText fills this story and not the
    // one loaded before.
    document->StoryTable()->LoadEntry(story, kEntryHeld);
    MemHandle text = MemHandleNew(uint32_t(bytes.size()));
    if (text) {
        MemMove(bytes.data(), text->data, int32_t(bytes.size()));
        document->StoryTable()->TextManager()->ImportText(text, true);
        MemHandleFree(&text);
    }
    // The frame can only be laid out once the text is in its story.
    table->ReflowFrame(frame->ident.frameId);
    frame->BeginChange(ChangeStep::kStart, RegionState::kStale);
    pointer->ToggleFrame(frame, false);
    pointer->DrawSelection(false);
    pointer->RedrawPage(PageRedraw::kMarks);
    return 0;
}
