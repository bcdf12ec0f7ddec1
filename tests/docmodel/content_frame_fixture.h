#pragma once
// Frames of the content kinds placed on a test document, their records
// written into and read back from a swap file, and their drawing rendered
// into an image.
#include "docmodel/curr_page.h"
#include "docmodel/frame.h"
#include "docmodel/frame_table.h"
#include "docmodel/swap_file.h"
#include "support/label_doc_fixture.h"
#include "support/test_environment.h"

#include <QFile>
#include <QImage>
#include <gtest/gtest.h>
#include <memory>

namespace zendrel::test {

class ContentFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        doc = MakeLabelDocument();
        // Drawn as on paper: no screen edges around the frames.
        doc->screenAids = 0;
        PathRecord folder = PathOfText(MakeTempFolder() + "/");
        ASSERT_EQ(swap.Create(folder), 0);
    }

    template <typename T = CFrame>
    T* Place(int16_t kind, const Rect& box) {
        return dynamic_cast<T*>(PlaceFrame(*doc, kind, box));
    }

    // A frame of the kind, as the frame table makes one to load a record.
    std::unique_ptr<CFrame> Blank(int16_t kind) {
        std::unique_ptr<CFrame> frame = CFrameTable::NewFrameOfType(kind);
        if (frame)
            frame->SetDocument(doc.get());
        return frame;
    }

    // Writes the frame's record at position 0 of the swap file and reads it
    // into a new frame of its kind; null when either step failed.
    std::unique_ptr<CFrame> RoundTrip(CFrame& frame) {
        if (frame.WriteToStore(swap.File(), 0) != 0)
            return nullptr;
        std::unique_ptr<CFrame> back = Blank(frame.GetType());
        if (!back || back->ReadFromStore(swap.File(), 0) != 0)
            return nullptr;
        return back;
    }

    static QImage BlankImage() {
        QImage image(900, 330, QImage::Format_RGB32);
        image.fill(Qt::white);
        return image;
    }

    static QImage Render(CFrame& frame) {
        QImage image = BlankImage();
        host::DrawContext dc(image);
        frame.Draw(dc, false);
        return image;
    }

    static bool Dark(const QImage& image, int32_t x, int32_t y) { return qGray(image.pixel(x, y)) < 128; }

    static int32_t DarkPixels(const QImage& image, const Rect& r) {
        int32_t n = 0;
        for (int32_t y = std::max(r.top, 0); y < std::min(r.bottom, image.height()); ++y)
            for (int32_t x = std::max(r.left, 0); x < std::min(r.right, image.width()); ++x)
                n += Dark(image, x, y) ? 1 : 0;
        return n;
    }

    std::unique_ptr<CLabelsDoc> doc;
    CSwapFile swap;
};

}  // namespace zendrel::test
