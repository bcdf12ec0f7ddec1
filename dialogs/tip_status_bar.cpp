/*
 * Adds a fixed row of sunken panes at the right of the status bar and finds them again by
 * indicator id. The panes start without text; the indicator's resource string serves only as a tip
 * or to set the width. Callers fill them through Pane.
 */
#include "dialogs/tip_status_bar.h"

#include "editor/command_ids.h"
#include "host/cp1252.h"
#include "host/resources.h"

#include <QLabel>

namespace {
constexpr int kNamedPaneWidth = 120;
}  // namespace

CTipStatusBar::CTipStatusBar(QWidget* parent) : QStatusBar(parent) {
    setObjectName(QStringLiteral("statusbar59393"));
    setSizeGripEnabled(false);
}

bool CTipStatusBar::SetIndicators(const std::vector<int>& ids) {
    for (int id : ids) {
        auto* pane = new QLabel(this);
        pane->setFrameShape(QFrame::Panel);
        pane->setFrameShadow(QFrame::Sunken);
        const QString name = host::FromCp1252(host::ResString(id));
        if (id == cmd::PaneActiveDatabase || id == cmd::PaneLabelType) {
            pane->setFixedWidth(kNamedPaneWidth);
            pane->setToolTip(name);
        } else {
            // A lock pane is as wide as its name.
            pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(name) + 8);
            pane->setAlignment(Qt::AlignCenter);
        }
        addPermanentWidget(pane);
        // Both lists must grow together, because Pane uses an index found in ids_ to read panes_.
        ids_.push_back(id);
        panes_.push_back(pane);
    }
    return true;
}

QLabel* CTipStatusBar::Pane(int id) const {
    for (size_t i = 0; i < ids_.size(); ++i) {
        if (ids_[i] == id)
            return panes_[i];
    }
    return nullptr;
}
