/*
 * Moves a dialog so that its centre lies on that of the main window, or of its parent's window,
 * then limits the position to the free area of that window's screen.
 */
#include "dialogs/dialog_placement.h"

#include "host/mdi_frame.h"

#include <QScreen>
#include <QWidget>
#include <algorithm>

void CentreOnMainWindow(QWidget* dialog) {
    QWidget* over = host::MainFrame();
    if (!over && dialog->parentWidget())
        over = dialog->parentWidget()->window();
    if (!over || over == dialog)
        return;
    const QRect frame = dialog->frameGeometry();
    QPoint topLeft = over->frameGeometry().center() - QPoint(frame.width() / 2, frame.height() / 2);
    if (const QScreen* screen = over->screen()) {
        const QRect area = screen->availableGeometry();
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp
        // requires; a dialog wider than the area starts at its left edge.
        topLeft.setX(
            std::clamp(topLeft.x(), area.left(), std::max(area.left(), area.right() + 1 - frame.width())));
        topLeft.setY(
            std::clamp(topLeft.y(), area.top(), std::max(area.top(), area.bottom() + 1 - frame.height())));
    }
    dialog->move(topLeft);
}
