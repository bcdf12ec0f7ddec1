#include "host/font_engine.h"

#include "host/cp1252.h"
#include "host/font_charsets.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <algorithm>
#include <cmath>

namespace host {

namespace {

int ReadBigEndian16(const QByteArray& table, int offset) {
    if (offset + 2 > table.size())
        return 0;
    return int16_t((uint8_t(table[offset]) << 8) | uint8_t(table[offset + 1]));
}

QRawFont LoadRaw(const QString& face, int32_t weight, bool italic) {
    QFont font;
    if (!face.isEmpty())
        font.setFamilies({face});
    font.setPixelSize(64);
    font.setWeight(QFont::Weight(std::clamp(weight, 100, 900)));
    font.setItalic(italic);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferOutline);
    font.setKerning(false);
    return QRawFont::fromFont(font);
}

}  // namespace

uint8_t PitchAndFamilyOf(const QRawFont& font, bool fixedPitch) {
    uint8_t family = 0;
    QByteArray os2 = font.fontTable("OS/2");
    if (fixedPitch) {
        family = kFamilyModern;
    } else if (os2.size() >= 42) {
        int familyType = uint8_t(os2[32]);
        int serifStyle = uint8_t(os2[33]);
        int proportion = uint8_t(os2[35]);
        if (familyType == 2 && proportion == 9)
            family = kFamilyModern;
        else if (familyType == 2 && serifStyle >= 11)
            family = kFamilySwiss;
        else if (familyType == 2 && serifStyle >= 2)
            family = kFamilyRoman;
        else if (familyType == 3)
            family = kFamilyScript;
        else if (familyType == 4 || familyType == 5)
            family = kFamilyDecorative;
        if (family == 0) {
            switch (ReadBigEndian16(os2, 30) >> 8) {
            case 1:
            case 2:
            case 3:
            case 4:
            case 5:
            case 7: family = kFamilyRoman; break;
            case 8: family = kFamilySwiss; break;
            case 10: family = kFamilyScript; break;
            case 9:
            case 12: family = kFamilyDecorative; break;
            default: break;
            }
        }
    }
    return uint8_t(family | (fixedPitch ? kFixedPitch : kVariablePitch));
}

std::shared_ptr<const RealizedFont> RealizedFont::forSpec(const FontSpec& spec) {
    QString face = FromCp1252(std::string_view(spec.face, strnlen(spec.face, sizeof spec.face)));
    int32_t weight = spec.weight <= 0 ? 400 : std::min(spec.weight, 1000);
    bool italic = spec.italic != 0;

    using Key = std::tuple<QString, int32_t, bool>;
    static std::mutex mutex;
    static std::map<Key, std::shared_ptr<const RealizedFont>> cache;
    Key key{face.toCaseFolded(), weight, italic};
    std::lock_guard lock(mutex);
    auto found = cache.find(key);
    if (found != cache.end())
        return found->second;
    auto realized = realize(face, weight, italic);
    cache.emplace(key, realized);
    return realized;
}

std::shared_ptr<const RealizedFont> RealizedFont::realize(const QString& face, int32_t weight, bool italic) {
    std::shared_ptr<RealizedFont> font(new RealizedFont);
    QRawFont raw = LoadRaw(face, weight, italic);
    if (!raw.isValid())
        raw = LoadRaw(QString(), weight, italic);
    font->weight_ = weight;
    font->italic_ = italic;
    if (!raw.isValid()) {
        // No face at all: fixed made-up metrics keep measuring defined.
        font->unitsPerEm_ = 1000;
        font->ascent_ = 800;
        font->descent_ = 200;
        font->averageWidth_ = 500;
        font->advances_.fill(500);
        return font;
    }
    font->unitsPerEm_ = std::max(16, int(std::lround(raw.unitsPerEm())));
    raw.setPixelSize(font->unitsPerEm_);
    font->design_ = raw;
    font->ascent_ = raw.ascent();
    font->descent_ = raw.descent();
    font->lineGap_ = raw.leading();
    font->family_ = raw.familyName();
    font->face_ = ToCp1252(font->family_);
    if (font->face_.size() > 31)
        font->face_.resize(31);

    QList<quint32> glyphs;
    for (int ch = 0; ch < 256; ++ch) {
        QString text{QChar(Cp1252ToUnicode(uint8_t(ch)))};
        QList<quint32> one = raw.glyphIndexesForString(text);
        quint32 glyph = one.isEmpty() ? 0 : one.front();
        font->glyphs_[size_t(ch)] = glyph;
        glyphs.push_back(glyph);
    }
    QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics);
    for (int ch = 0; ch < 256 && ch < advances.size(); ++ch)
        font->advances_[size_t(ch)] = advances[ch].x();

    QByteArray os2 = raw.fontTable("OS/2");
    int avg = ReadBigEndian16(os2, 2);
    font->averageWidth_ = avg > 0 ? avg : font->advances_['x'];
    if (font->averageWidth_ <= 0)
        font->averageWidth_ = font->unitsPerEm_ / 2.0;

    bool scalable = QFontDatabase::isSmoothlyScalable(font->family_);
    font->fontType_ = scalable ? kFontTypeTrueType : kFontTypeRaster;
    bool fixed = QFontDatabase::isFixedPitch(font->family_);
    font->pitchAndFamily_ = PitchAndFamilyOf(raw, fixed);
    font->charsets_ = CharsetsOf(font->family_, raw);
    font->charset_ = font->charsets_.empty() ? charset::Ansi : font->charsets_.front().charset;
    return font;
}

bool RealizedFont::offersCharset(uint8_t cs) const {
    return std::any_of(charsets_.begin(), charsets_.end(),
                       [cs](const FontCharset& c) { return c.charset == cs; });
}

QRawFont RealizedFont::atPixelSize(double pixelSize) const {
    if (!design_.isValid())
        return {};
    std::lock_guard lock(sizesMutex_);
    auto found = sizes_.find(pixelSize);
    if (found != sizes_.end())
        return found->second;
    QRawFont sized = design_;
    sized.setPixelSize(pixelSize);
    if (sizes_.size() > 64)
        sizes_.clear();
    sizes_.emplace(pixelSize, sized);
    return sized;
}

}  // namespace host
