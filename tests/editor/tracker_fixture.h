#pragma once
// A label document shown in a view of 900 x 330 with the base drawing
// tool, for driving a frame's trackers by scripted mouse input.
#include "docmodel/curr_page.h"
#include "editor/draw_tool.h"
#include "editor/labels_view.h"
#include "support/label_doc_fixture.h"

#include <QPoint>
#include <gtest/gtest.h>
#include <memory>

class TrackerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        doc = zendrel::test::MakeLabelDocument();
        view = std::make_unique<CLabelsView>();
        view->AttachDocument(doc.get());
        view->resize(900, 330);
        view->OnInitialUpdate();
        tool = std::make_unique<CDrawTool>(doc.get());
    }
    void TearDown() override { view.reset(); }

    // The spread as the trackers start from it: drawn, nothing changed.
    void Settle() {
        doc->CurrPage()->ResetChangeState();
        doc->RefreshLabelView();
        view->UpdateNow();
    }
    Point Global(int32_t x, int32_t y) const {
        const QPoint g = view->mapToGlobal(QPoint(x, y));
        return Point{g.x(), g.y()};
    }
    Point Global(const Point& p) const { return Global(p.x, p.y); }

    std::unique_ptr<CLabelsDoc> doc;
    std::unique_ptr<CLabelsView> view;
    std::unique_ptr<CDrawTool> tool;
};
