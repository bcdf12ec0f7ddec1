#pragma once
// Menus that show colours, fill patterns and line styles as pictures, and
// menus of database fields that follow the field table. Each drawn item is
// a fixed-size picture, its first 10 pixels kept for the check mark.
#include "host/types.h"

#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <cstdint>

class CColorTable;
class QProxyStyle;

class CDrawnMenu : public QMenu {
    Q_OBJECT
public:
    static constexpr int kCheckRoom = 10;
    explicit CDrawnMenu(QWidget* parent = nullptr);
    ~CDrawnMenu() override;

    QSize ItemSize() const { return {itemWidth_, itemHeight_}; }
    // The picture of an item in one of its states.
    QImage ItemPicture(QAction* item, bool selected, bool greyed, bool checked) const;

protected:
    virtual void DrawItem(QPainter& painter, const QRect& rect, int id, bool selected, bool greyed) const = 0;
    void SetItemSize(int width, int height);
    // Appends count items with ids first + i.
    void AppendItems(int first, int count);
    void paintEvent(QPaintEvent* event) override;

    bool checkIcon_ = false;

private:
    void Draw(QPainter& painter, const QRect& rect, QAction* item, bool selected, bool greyed,
              bool checked) const;

    int itemWidth_ = 60;
    int itemHeight_ = 20;
    QProxyStyle* style_ = nullptr;
};

class CBitmapMenu : public CDrawnMenu {
    Q_OBJECT
public:
    using CDrawnMenu::CDrawnMenu;
    // The strip holds one band per item, itemHeight high, from the top.
    bool Create(const QImage& strip, int itemCount, int itemWidth, int itemHeight, bool checkIcon,
                int firstId, int lastId);

protected:
    void DrawItem(QPainter& painter, const QRect& rect, int id, bool selected, bool greyed) const override;

private:
    QImage strip_;
    int firstId_ = 0;
    int lastId_ = 0;
};

class CColorMenu : public CDrawnMenu {
    Q_OBJECT
public:
    using CDrawnMenu::CDrawnMenu;
    // Sixteen swatches of the table (kept, not copied), ids first + i.
    bool Create(const CColorTable* colors, int itemWidth, int itemHeight, bool checkIcon, int firstId);

protected:
    void DrawItem(QPainter& painter, const QRect& rect, int id, bool selected, bool greyed) const override;

private:
    const CColorTable* colors_ = nullptr;
    int firstId_ = 0;
};

class CLineStyleMenu : public CDrawnMenu {
    Q_OBJECT
public:
    using CDrawnMenu::CDrawnMenu;
    bool Create(int itemCount, int itemWidth, int itemHeight, bool checkIcon, int firstId, int lastId);

protected:
    void DrawItem(QPainter& painter, const QRect& rect, int id, bool selected, bool greyed) const override;

private:
    int firstId_ = 0;
    int lastId_ = 0;
};

// One plain item per field of a field list, in list order.
class CFieldMenu : public QMenu {
    Q_OBJECT
public:
    explicit CFieldMenu(QWidget* parent = nullptr);
    // Item of position p gets id first + p - 1; empty positions are skipped
    // but use up their id.
    void Fill(int firstId, int32_t kind);
    // Names every item after the field at its id's position; a list that
    // grew or shrank is filled again.
    void RefreshNames();

private:
    int firstId_ = 0;
    int32_t kind_ = 0;
    int32_t filledCount_ = 0;
};
