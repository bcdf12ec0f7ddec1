#pragma once
// Owner-drawn pickers of the property dialogs: the 16 document colours,
// fill patterns or line styles, bands of a picture strip, and pictures
// with a text (with extra entries shown only in the closed field).
#include "docmodel/color_table.h"

#include <QComboBox>
#include <QImage>
#include <QListWidget>
#include <QStringList>
#include <cstdint>
#include <vector>

class QPainter;

class CColorComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit CColorComboBox(QWidget* parent = nullptr);
    // Copies the table and offers its 16 colours.
    void SetColors(const CColorTable& colors);
    void DrawItem(QPainter& painter, const QRect& rect, int index, bool focused) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CColorTable colors_;
};

class CPatternListBox : public QListWidget {
    Q_OBJECT
public:
    enum Mode : uint8_t { FillPatterns = 1, LineStyles = 2 };
    explicit CPatternListBox(QWidget* parent = nullptr);
    void Setup(uint8_t mode, int32_t itemCount, int32_t itemHeight, int32_t width);
    void DrawItem(QPainter& painter, const QRect& rect, int index, bool selected, bool focused) const;
    uint8_t Mode() const { return mode_; }

private:
    int32_t itemCount_ = 0;
    int32_t itemHeight_ = 20;
    int32_t width_ = 0;
    uint8_t mode_ = FillPatterns;
};

class CBitmapStripCombo : public QComboBox {
    Q_OBJECT
public:
    explicit CBitmapStripCombo(QWidget* parent = nullptr);
    // The strip holds one band per item, itemHeight high, from the top.
    int32_t Setup(const QImage& strip, int32_t itemCount, int32_t itemWidth, int32_t itemHeight);
    void DrawItem(QPainter& painter, const QRect& rect, int index, bool selected) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage strip_;
    int32_t itemCount_ = 0;
    int32_t itemHeight_ = 0;
    int32_t itemWidth_ = 0;
};

class CBitmapTextCombo : public QComboBox {
    Q_OBJECT
public:
    explicit CBitmapTextCombo(QWidget* parent = nullptr);
    // n list items and e extra entries; pictures and texts extras first.
    void Setup(int32_t listCount, int32_t extraCount, const std::vector<QImage>& pictures,
               const QStringList& texts);
    // -e..-1 shows an extra entry in the closed field; 0..n-1 a list item.
    void SetSelection(int32_t value);
    int32_t Selection() const { return selection_; }
    // The picture and text the closed field shows.
    int32_t ShownEntry() const;
    void DrawItem(QPainter& painter, const QRect& rect, int index, bool selected, bool dropped) const;
    int32_t ItemHeight() const { return itemHeight_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<QImage> pictures_;
    QStringList texts_;
    int32_t selection_ = -4;
    int32_t listCount_ = 0;
    int32_t extraCount_ = 0;
    int32_t itemHeight_ = 17;
    int32_t widest_ = 0;
};
