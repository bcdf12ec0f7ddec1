#pragma once
// A label document written to another file as Save writes it, while the
// document stays as it was: its path, its modified flag, the spread it
// shows with the frames loaded for it and their selection. Save first puts
// the shown spread back into the tables (every frame relative to its page,
// the stacking order numbered, the page record stored) and loads it again
// afterwards, which lays its text out anew; the copy does the putting back
// on the loaded frames and undoes it once the file is written, so the open
// document's layout is left as the user's edits made it.
#include <QString>
#include <cstdint>

class CLabelsDoc;

namespace zendrel::test {

// 0, or the failed step's result.
int32_t WriteDocumentCopy(CLabelsDoc& doc, const QString& path);

}  // namespace zendrel::test
