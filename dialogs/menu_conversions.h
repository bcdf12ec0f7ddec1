#pragma once
// The first activation of a label or database window turns the plain
// colour, pattern, line-style, field and font items of its menu bar into
// their drawn popups; the font list's shared state lives for the run.
class CMainFrame;

void ConvertLabelMenus(CMainFrame& frame);
void ConvertDatabaseMenus(CMainFrame& frame);
void CreateFontMenuWindow();
void DestroyFontMenuWindow();
