#pragma once
// The tool palette: one button per drawing tool, docked on any side or
// floating.
#include <QToolBar>

class CToolBarDrawTools : public QToolBar {
    Q_OBJECT
public:
    explicit CToolBarDrawTools(QWidget* parent = nullptr);

    bool Create();
};
