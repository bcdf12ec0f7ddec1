#pragma once
// Dialogs open centred on the program's main window (on their owner's
// window while there is none), kept inside the screen's free area.
class QWidget;

void CentreOnMainWindow(QWidget* dialog);
