#include "host/font_list.h"

#include "host/cp1252.h"
#include "host/draw_context.h"
#include "host/font_engine.h"
#include "host/font_family_name.h"

#include <QFontDatabase>
#include <algorithm>
#include <cstring>
#include <set>

namespace host {

namespace {

const FontSource* gFontSource = nullptr;

std::vector<InstalledFace> SystemFaces() {
    std::vector<InstalledFace> out;
    std::set<std::string> seen;
    const QStringList families = QFontDatabase::families();
    for (const QString& listed : families) {
        if (QFontDatabase::isPrivateFamily(listed))
            continue;
        // A family several foundries supply is listed once per foundry;
        // documents name the family alone.
        const QString family = FamilyName(listed);
        std::string face = ToCp1252(family);
        if (face.empty() || face.size() > 31 || !seen.insert(face).second)
            continue;
        FontSpec spec;
        std::memcpy(spec.face, face.data(), face.size());
        auto realized = RealizedFont::forSpec(spec);
        // A family the system maps to another face is not installed itself.
        if (realized->family().compare(family, Qt::CaseInsensitive) != 0)
            continue;
        InstalledFace entry;
        entry.face = face;
        entry.fontType = QFontDatabase::isSmoothlyScalable(family) ? kFontTypeTrueType : kFontTypeRaster;
        entry.pitchAndFamily = realized->pitchAndFamily();
        entry.emSize = entry.fontType == kFontTypeTrueType ? realized->unitsPerEm() : 0;
        entry.charsets = realized->charsets();
        if (entry.fontType != kFontTypeTrueType)
            for (int size : QFontDatabase::pointSizes(family))
                entry.pointSizes.push_back(size);
        out.push_back(std::move(entry));
    }
    return out;
}

bool SameFace(const std::string& a, const char* b) {
    return CompareNoCase1252(a, std::string_view(b, strnlen(b, 32))) == 0;
}

}  // namespace

QString FamilyName(const QString& listed) {
    const qsizetype open = listed.lastIndexOf(QStringLiteral(" ["));
    if (open <= 0 || !listed.endsWith(QLatin1Char(']')))
        return listed;
    return listed.left(open);
}

void SetFontSource(const FontSource* source) { gFontSource = source; }

std::vector<InstalledFace> InstalledFaces() { return gFontSource ? gFontSource->faces() : SystemFaces(); }

int EnumerateFonts(const DrawContext& dc, const FontSpec& request, const FontEnumProc& proc) {
    const int32_t dpi = dc.caps().logPixelsY > 0 ? dc.caps().logPixelsY : 72;
    int result = 1;
    for (const InstalledFace& face : InstalledFaces()) {
        if (request.face[0] != '\0' && !SameFace(face.face, request.face))
            continue;
        for (const FontCharset& cs : face.charsets) {
            if (request.charset != charset::Default && request.charset != cs.charset)
                continue;
            EnumeratedFont reported;
            FontSpec& font = reported.font;
            std::memcpy(font.face, face.face.data(), std::min<size_t>(face.face.size(), 31));
            font.charset = cs.charset;
            font.pitchAndFamily = face.pitchAndFamily;
            font.weight = 400;
            reported.fontType = face.fontType;
            reported.emSize = face.emSize;
            reported.script = cs.script;
            auto report = [&](int32_t emHeight) {
                font.height = -emHeight;
                TextMetrics& tm = reported.metrics;
                tm.height = emHeight;
                tm.ascent = emHeight * 4 / 5;
                tm.descent = emHeight - tm.ascent;
                tm.weight = 400;
                tm.charset = cs.charset;
                tm.pitchAndFamily =
                    uint8_t((face.pitchAndFamily & 0xF0) |
                            ((face.pitchAndFamily & 3) == kFixedPitch ? 0 : kMetricsVariablePitch) |
                            (face.fontType == kFontTypeTrueType ? kMetricsTrueType | kMetricsVector : 0) |
                            (face.fontType == kFontTypeDevice ? kMetricsDevice : 0));
                result = proc(reported);
                return result != 0;
            };
            if (face.fontType == kFontTypeTrueType || face.pointSizes.empty()) {
                if (!report(dpi * 12 / 72))
                    return 0;
            } else {
                for (int32_t points : face.pointSizes)
                    if (!report(points * dpi / 72))
                        return 0;
            }
        }
    }
    return result;
}

}  // namespace host
