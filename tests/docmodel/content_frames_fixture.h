#pragma once
// A label document with a view, for the content frames: the view's image
// is the drawing target, the swap file is reachable by the picture code,
// message boxes are recorded, and text is measured at fixed widths.
#include "docmodel/curr_page.h"
#include "docmodel/frame_table.h"
#include "docmodel/story_table.h"
#include "editor/labels_doc.h"
#include "editor/labels_view.h"
#include "editor/swap_store_adapter.h"
#include "host/ui_sink.h"
#include "platform/file_functions.h"
#include "platform/swap_store.h"
#include "support/fixed_width_measurer.h"
#include "support/label_doc_fixture.h"
#include "support/test_environment.h"
#include "text/text_manager.h"

#include <QImage>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace zendrel::test {

class ContentFramesTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallSwapStoreAccess(&swapStore);
        doc = MakeLabelDocument(pages);
        view = std::make_unique<CLabelsView>();
        view->AttachDocument(doc.get());
        view->resize(900, 330);
        view->OnInitialUpdate();
        // Points and pixels are one.
        doc->CurrPage()->SetZoom(1, 1, 4, true);
        doc->StoryTable()->TextManager()->SetMeasurer(std::make_unique<FixedWidthMeasurer>());
        folder = MakeTempFolder().toStdString();
    }
    void TearDown() override {
        view.reset();
        doc.reset();
        InstallSwapStoreAccess(nullptr);
    }

    // A frame of the kind on the shown spread.
    template <class T>
    T* Place(int16_t kind, const Rect& box) {
        auto* frame = dynamic_cast<T*>(PlaceFrame(*doc, kind, box));
        EXPECT_NE(frame, nullptr);
        return frame;
    }

    // Imports the text (paragraphs split at '\r') into the frame's story.
    void SetText(CFrame& frame, const std::string& text) {
        MemHandle handle = MemHandleNew(uint32_t(text.size()));
        std::memcpy(handle->data, text.data(), text.size());
        CStoryTable* stories = doc->StoryTable();
        ASSERT_EQ(stories->LoadEntry(frame.ident.storyId, kEntryHeld), 0);
        stories->TextManager()->DeleteAll();
        EXPECT_EQ(stories->TextManager()->ImportText(handle, true), 0);
        MemHandleFree(&handle);
    }

    PathRecord PathIn(const std::string& name) const {
        PathRecord path;
        PathFromString((folder + "/" + name).c_str(), &path);
        return path;
    }

    // Writes the frame's document record into a new file and reads it into
    // the other frame; the read's result.
    int32_t RoundTrip(CFrame& from, CFrame& to, const std::string& name = "record.bin") {
        const PathRecord path = PathIn(name);
        FileHandle file{};
        if (FileCreateAlways(path, FileAccessReadWrite, &file) != 0)
            return -1;
        int32_t result = from.Write(file, 0);
        if (result == 0)
            result = to.Read(file, 0);
        FileClose(file);
        return result;
    }

    int16_t pages = 1;
    CSwapStoreAdapter swapStore;
    host::RecordingUiSink ui;
    std::unique_ptr<CLabelsDoc> doc;
    std::unique_ptr<CLabelsView> view;
    std::string folder;
};

}  // namespace zendrel::test
