/*
 * Builds the pieces the toolbars are made of and keeps their command buttons up to date. Each
 * button's action stores its command number, which UpdateButtons later uses to tell buttons from
 * other items on the bar.
 */
#include "dialogs/toolbar_buttons.h"

#include "host/command_target.h"
#include "dialogs/toolbar_font.h"
#include "host/cp1252.h"
#include "host/resources.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QToolBar>

namespace toolbar {

QAction* AddCommandButton(QToolBar* bar, int command, bool checkBox) {
    const QString texts = host::FromCp1252(host::ResString(command));
    const QString status = texts.section('\n', 0, 0);
    const QString tip = texts.section('\n', 1, 1);
    QAction* action = bar->addAction(tip.isEmpty() ? status : tip);
    const QString image = host::ResourcePath(QStringLiteral("toolbars/%1.svg").arg(command));
    // Without a picture file the button keeps only the text given to addAction.
    if (QFile::exists(image))
        action->setIcon(QIcon(image));
    action->setStatusTip(status);
    action->setToolTip(tip.isEmpty() ? status : tip);
    action->setCheckable(checkBox);
    host::SetCommandId(action, command);
    QObject::connect(action, &QAction::triggered, action, [command] { host::SendCommand(command); });
    return action;
}

void AddGap(QToolBar* bar, int pixels) {
    auto* gap = new QWidget(bar);
    gap->setFixedWidth(pixels);
    bar->addWidget(gap);
}

QLabel* AddCaption(QToolBar* bar, const QString& text) {
    auto* label = new QLabel(text, bar);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bar->addWidget(label);
    return label;
}

void UpdateButtons(QToolBar* bar) {
    // Gaps, captions and combos are also actions of the bar, but carry no command number, so the
    // zero test passes over them.
    for (QAction* a : bar->actions()) {
        if (host::CommandId(a) != 0)
            host::UpdateAction(a);
    }
}

QComboBox* AddCombo(QToolBar* bar, int id, int width, int dropHeight, bool editable) {
    auto* combo = new QComboBox(bar);
    combo->setObjectName(QStringLiteral("combo%1").arg(id));
    combo->setEditable(editable);
    combo->setFixedWidth(width);
    combo->setFont(ToolbarFont());
    // The font is set first because its height gives the row count. The division rounds down: 350
    // pixels with a 15 pixel font give 23 rows.
    combo->setMaxVisibleItems(dropHeight / combo->fontMetrics().height());
    combo->setEnabled(false);
    bar->addWidget(combo);
    return combo;
}

}  // namespace toolbar
