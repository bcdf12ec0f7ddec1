#pragma once
// The status bar: the message pane, then the active database's name, the
// label type and the three lock keys. The name and label-type panes carry
// tips naming them; the bar has no size grip.
#include <QStatusBar>
#include <vector>

class QLabel;

class CTipStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit CTipStatusBar(QWidget* parent = nullptr);

    // The indicator panes after the message pane, in order; false when the
    // bar could not be made.
    bool SetIndicators(const std::vector<int>& ids);
    // The pane of an indicator, null when there is none.
    QLabel* Pane(int id) const;
    const std::vector<int>& Indicators() const { return ids_; }

private:
    std::vector<int> ids_;
    std::vector<QLabel*> panes_;
};
