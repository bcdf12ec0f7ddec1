/*
 * Keeps one process-wide table of replaceable functions and reads the first record of the built-in
 * label list. The table is filled with its defaults on the first call of ExtensionPoints, which
 * hands out a reference, so a function assigned through it serves from the next call on.
 * ResetExtensionPoints assigns over that same table, so references already held stay valid.
 */
#include "editor/app_extension_points.h"

#include "dialogs/menu_conversions.h"
#include "dialogs/print_job_dlgs.h"
#include "editor/fill_patterns.h"
#include "editor/label_chooser_dlg.h"
#include "editor/label_type.h"
#include "editor/label_type_list.h"
#include "editor/shell_print.h"
#include "host/resources.h"
#include "platform/little_endian.h"

namespace {

AppExtensionPoints StandIns() {
    AppExtensionPoints p;
    p.loadFillPatterns = [] {
        LoadFillPatterns(kFirstFillPatternResource, kFillPatternCount);
        return int32_t(FillPatternCount());
    };
    p.freeFillPatterns = [] { FreeFillPatterns(); };
    p.chooseLabelType = [](CLabelType& type) { return ChooseLabelType(&type); };
    p.createFontMenuWindow = CreateFontMenuWindow;
    p.destroyFontMenuWindow = DestroyFontMenuWindow;
    p.convertLabelMenus = ConvertLabelMenus;
    p.convertDatabaseMenus = ConvertDatabaseMenus;
    p.printDocument = PrintShellDocument;
    p.firstLabelDialog = RunFirstLabelDialog;
    p.changeDatabaseDialog = RunChangeDatabaseDialog;
    return p;
}

}  // namespace

AppExtensionPoints& ExtensionPoints() {
    static AppExtensionPoints points = StandIns();
    return points;
}

void ResetExtensionPoints() { ExtensionPoints() = StandIns(); }

// On false, out is left as it was; it is cleared only after the checks have passed.
bool FirstBuiltInLabelType(CLabelType* out) {
    // Magic, version and count, then the first record's length and payload.
    const QByteArray list = host::LoadCustomResource(kBuiltInListType, kBuiltInListId);
    constexpr qsizetype kFirstRecord = 12;
    // The count lies at byte 8, the record's length at 12 and its payload at 16, so this test must
    // come before the reads below. An empty array ends here too.
    if (list.size() < kFirstRecord + 4 + kLabelTypePayloadSize)
        return false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(list.constData());
    if (int32_t(GetLE32(bytes + 8)) < 1 || int32_t(GetLE32(bytes + kFirstRecord)) != kLabelTypePayloadSize)
        return false;
    out->Clear();
    out->DecodePayload(bytes + kFirstRecord + 4);
    return true;
}
