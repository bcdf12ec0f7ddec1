#pragma once
// Filling the colour combos and pattern lists of the property dialogs: the
// document's sixteen colours with a swatch each, and the brush patterns
// drawn as they print.
#include <cstdint>

class CColorTable;
class QComboBox;
class QListWidget;

void FillColorCombo(QComboBox* combo, const CColorTable& colors);
// count patterns from index 0, each as a swatch of width x height.
void FillPatternList(QListWidget* list, int32_t count, int32_t width, int32_t height);
