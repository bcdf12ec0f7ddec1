#pragma once
// The font of the toolbars' captions and lists: 11 pixels of the dialog face.
#include <QFont>

QFont ToolbarFont();
