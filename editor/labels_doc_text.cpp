#include "dialogs/find_replace_dlg.h"
#include "docmodel/story_table.h"
#include "editor/labels_doc.h"
#include "editor/labels_view.h"
#include "editor/text_tool.h"
#include "text/spell_check.h"
#include "text/text_manager.h"

namespace {

constexpr int kFindReplaceCommand = 57636;
constexpr int kSpellWordCommand = 32930;
constexpr int kSpellParagraphCommand = 32931;
constexpr int kSpellStoryCommand = 32932;

}  // namespace

CDlgFindReplace* CLabelsDoc::FindReplaceDialog() const { return findReplaceDlg_.data(); }

bool CLabelsDoc::TextBeingEdited() const {
    const CDrawTool* tool = currentTool == kTextToolId ? Tool(currentTool) : nullptr;
    return tool && tool->Frame();
}

bool CLabelsDoc::OnUpdateTextCommand(int id, host::CommandState& state) {
    if (id != kFindReplaceCommand && (id < kSpellWordCommand || id > kSpellStoryCommand))
        return false;
    state.Enable(TextBeingEdited());
    return true;
}

bool CLabelsDoc::OnTextCommand(int id) {
    if (id == kFindReplaceCommand) {
        if (findReplaceDlg_) {
            findReplaceDlg_->Reactivate();
            return true;
        }
        if (CDrawTool* tool = Tool(kTextToolId))
            tool->FreeUndo();
        findReplaceRecord_ = FindReplaceRecord{};
        findReplaceDlg_ = new CDlgFindReplace(view_);
        findReplaceDlg_->Setup(findReplaceRecord_, this);
        findReplaceDlg_->show();
        return true;
    }
    int32_t kind = 0;
    switch (id) {
    case kSpellWordCommand: kind = kSpellWord; break;
    case kSpellParagraphCommand: kind = kSpellParagraph; break;
    case kSpellStoryCommand: kind = kSpellStory; break;
    default: return false;
    }
    auto* tool = dynamic_cast<CTextTool*>(Tool(currentTool));
    if (!tool || !TextBeingEdited())
        return true;
    tool->AttachEngineToFrame();
    storyTable_->TextManager()->CheckSpelling(kind);
    return true;
}
