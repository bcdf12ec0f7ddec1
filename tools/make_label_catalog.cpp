// Builds the built-in label-type list, in the format of "BVLabels.dat", from
// its tab-separated text form:
//   make_label_catalog <label types text> <list file>
#include "editor/label_type_list.h"
#include "host/console_ui_sink.h"

#include <cstdio>

namespace {

// The one built-in type listed under "Show Most Recent Labels" at first.
constexpr const char* kInitiallyRecent = "400VF";

int32_t Build(const char* textPath, const char* listPath) {
    PathRecord text;
    PathRecord target;
    if (int32_t code = PathFromString(textPath, &text); code != 0)
        return code;
    if (int32_t code = PathFromString(listPath, &target); code != 0)
        return code;
    CLabelTypeList list;
    if (int32_t code = list.CreateFile(target); code != 0)
        return code;
    if (int32_t code = list.ImportText(text); code != 0)
        return code;
    const int32_t recent = list.FindByItemNumber(kInitiallyRecent);
    if (recent < 0) {
        std::fprintf(stderr, "make_label_catalog: no label type %s\n", kInitiallyRecent);
        return 1;
    }
    CLabelType marked(*list.ItemAt(recent));
    marked.recent = 1;
    list.Replace(recent, marked);
    return list.SaveFile();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_label_catalog <label types text> <list file>\n");
        return 2;
    }
    ConsoleUiSink sink("make_label_catalog");
    host::SetUi(&sink);
    const int32_t code = Build(argv[1], argv[2]);
    host::SetUi(nullptr);
    if (code != 0) {
        std::fprintf(stderr, "make_label_catalog: failed [%d]\n", int(code));
        return 1;
    }
    return 0;
}
