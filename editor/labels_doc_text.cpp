#include "dialogs/find_replace_dlg.h"
#include "docmodel/story_table.h"
#include "editor/command_ids.h"
#include "editor/labels_doc.h"
#include "editor/labels_view.h"
#include "editor/text_tool.h"
#include "text/spell_check.h"
#include "text/text_manager.h"

namespace {}  // namespace

CDlgFindReplace* CLabelsDoc::FindReplaceDialog() const { return findReplaceDlg_.data(); }

bool CLabelsDoc::TextBeingEdited() const {
    const CDrawTool* tool = currentTool == kTextToolId ? Tool(currentTool) : nullptr;
    return tool && tool->Frame();
}

bool CLabelsDoc::OnUpdateTextCommand(int id, host::CommandState& state) {
    if (id != cmd::FindReplace && (id < cmd::SpellWord || id > cmd::SpellStory))
        return false;
    state.Enable(TextBeingEdited());
    return true;
}

bool CLabelsDoc::OnTextCommand(int id) {
    if (id == cmd::FindReplace) {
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
    case cmd::SpellWord: kind = kSpellWord; break;
    case cmd::SpellParagraph: kind = kSpellParagraph; break;
    case cmd::SpellStory: kind = kSpellStory; break;
    default: return false;
    }
    auto* tool = dynamic_cast<CTextTool*>(Tool(currentTool));
    if (!tool || !TextBeingEdited())
        return true;
    tool->AttachEngineToFrame();
    storyTable_->TextManager()->CheckSpelling(kind);
    return true;
}
