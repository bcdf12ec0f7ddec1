#pragma once
// The main window: an MDI area of document windows. Closing it offers every
// modified document for saving.
#include "host/command_target.h"

#include <QKeySequence>
#include <QMainWindow>
#include <QMdiArea>
#include <QPointer>

class QAction;
class QKeyEvent;

namespace host {

class ChildFrame;

class MdiFrameWindow : public QMainWindow, public CommandTarget {
    Q_OBJECT
public:
    explicit MdiFrameWindow(QWidget* parent = nullptr);
    ~MdiFrameWindow() override;

    QMdiArea* MdiArea() const { return mdi_; }
    ChildFrame* ActiveChildFrame() const;
    // Puts a frame into the MDI area (hidden until it is activated).
    void AddChildFrame(ChildFrame* frame);

    // Asks every document; false when the user cancelled.
    virtual bool QueryClose();

    // The menu bar's item or the window's own key action bound to this key;
    // null when none is.
    QAction* AcceleratorFor(const QKeySequence& keys) const;

protected:
    void closeEvent(QCloseEvent* event) override;
    // The MDI activation changed from one frame to another.
    virtual void OnChildActivated(ChildFrame* deactivated, ChildFrame* activated);

private:
    QMdiArea* mdi_;
    QPointer<ChildFrame> active_;
};

// The application's main frame (set when it is made), or null.
MdiFrameWindow* MainFrame();
void SetMainFrame(MdiFrameWindow* frame);

// The menu accelerator of the main frame that a key pressed in one of its
// widgets is, its state refreshed from the command chain; null when the key
// is none. A text widget leaves such a key to the accelerator, which comes
// first: Ctrl+U is Query, not the line edit's "erase to line start"; while
// the command is disabled the key does nothing.
QAction* MenuAccelerator(const QWidget* focus, const QKeyEvent* key);

}  // namespace host
