#include "captions/caption_font.h"

#include "captions/captions_logging.h"

#include <QFontDatabase>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <cstdlib>

namespace vantorel::captions {

namespace {

bool previewUsesNamedFace(CaptionFont font, bool bold) {
    if (bold) return true;
    // These faces exist only in their heavy cut; their regular preview is the
    // plain interface font.
    switch (font) {
        case CaptionFont::impact:
        case CaptionFont::bebasNeue:
        case CaptionFont::arialBlack:
            return false;
        default:
            return true;
    }
}

}  // namespace

const std::vector<CaptionFontMapping>& captionFontMappings() {
    static const std::vector<CaptionFontMapping> rows = {
        {CaptionFont::sfProBold, "Inter", "Inter", "fonts-inter"},
        {CaptionFont::sfProRoundedBold, "Lato", "Lato", "fonts-lato"},
        {CaptionFont::impact, "Roboto Condensed", "Roboto Condensed", "fonts-roboto"},
        {CaptionFont::bebasNeue, "Bebas Neue", "Bebas Neue", "fonts-bebas-neue"},
        // League Spartan's regular cut is labelled so that fontconfig prefers its
        // medium cut at weight 400; the regular weight is drawn with Inter.
        {CaptionFont::montserrat, "League Spartan", "Inter", "fonts-league-spartan fonts-inter"},
        {CaptionFont::arialBlack, "Open Sans", "Open Sans", "fonts-open-sans"},
        {CaptionFont::georgia, "Noto Serif", "Noto Serif", "fonts-noto-core"},
        {CaptionFont::avenirNextHeavy, "Roboto", "Roboto", "fonts-roboto"},
        // A geometric face of its own, so Futura does not look (and read in the
        // lists) like Montserrat.
        {CaptionFont::futuraBold, "URW Gothic", "URW Gothic", "fonts-urw-base35"},
        {CaptionFont::helveticaNeueBold, "Liberation Sans", "Liberation Sans", "fonts-liberation2"},
    };
    return rows;
}

QString layoutFamilyName(CaptionFont font, bool bold) {
    for (const auto& row : captionFontMappings()) {
        if (row.font == font) return row.family(bold);
    }
    return fallbackLayoutFamily();
}

QString displayName(CaptionFont font) {
    return layoutFamilyName(font, true);
}

QString fallbackLayoutFamily() {
    return QStringLiteral("Liberation Sans");
}

namespace {

// A family installed by two foundries (a Type 1 and an OpenType copy) is
// listed once per foundry as "Family [foundry]"; the plain name finds it.
QString withoutFoundry(QString listed) {
    if (const int bracket = listed.indexOf(QStringLiteral(" ["));
        bracket > 0 && listed.endsWith(QLatin1Char(']')))
        listed.truncate(bracket);
    return listed;
}

}  // namespace

bool isFontFamilyInstalled(const QString& family) {
    const QString wanted = family.trimmed();
    if (wanted.isEmpty()) return false;
    static QMutex mutex;
    static QHash<QString, bool> cache;
    QMutexLocker lock(&mutex);
    const QString key = wanted.toLower();
    if (const auto it = cache.constFind(key); it != cache.constEnd()) return *it;
    bool found = false;
    for (const QString& installed : QFontDatabase::families()) {
        if (withoutFoundry(installed).compare(wanted, Qt::CaseInsensitive) == 0) {
            found = true;
            break;
        }
    }
    cache.insert(key, found);
    return found;
}

std::optional<QFont> resolveBrandFont(const QString& name, bool bold, double pointSize) {
    const QString wanted = name.trimmed();
    if (wanted.isEmpty()) return std::nullopt;
    QString listed;
    for (const QString& installed : QFontDatabase::families()) {
        if (withoutFoundry(installed).compare(wanted, Qt::CaseInsensitive) == 0) {
            listed = installed;
            break;
        }
    }
    if (listed.isEmpty()) return std::nullopt;
    const QStringList styles = QFontDatabase::styles(listed);
    // Bold: a bold face of the family; regular: a face that is not bold. Of
    // those, an upright one nearest the weight asked. Else the family's first
    // member, as it is.
    const int wantedWeight = bold ? QFont::Bold : QFont::Normal;
    QString chosen;
    int chosenDistance = 0;
    for (const QString& style : styles) {
        if (QFontDatabase::bold(listed, style) != bold) continue;
        const int distance = std::abs(QFontDatabase::weight(listed, style) - wantedWeight) +
                             (QFontDatabase::italic(listed, style) ? 1000 : 0);
        if (chosen.isEmpty() || distance < chosenDistance) {
            chosen = style;
            chosenDistance = distance;
        }
    }
    if (chosen.isEmpty() && !styles.isEmpty()) chosen = styles.front();
    const int size = qMax(1, qRound(pointSize));
    QFont font = chosen.isEmpty() ? QFont(withoutFoundry(listed))
                                  : QFontDatabase::font(listed, chosen, size);
    if (pointSize > 0) font.setPointSizeF(pointSize);
    return font;
}

QFont captionPreviewFont(CaptionFont font, bool bold, double pointSize) {
    QFont result = previewUsesNamedFace(font, bold)
                       ? QFont(layoutFamilyName(font, bold))
                       : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    if (pointSize > 0) result.setPointSizeF(pointSize);
    result.setWeight(bold ? QFont::Bold : QFont::Normal);
    return result;
}

void logBrandFontFallback(const QString& family, const QString& drawnFamily,
                          const QString& reason) {
    qCCritical(lcBrandKitFonts).noquote()
        << QStringLiteral("Brand Kit custom font fallback to %1 — family='%2' reason=%3")
               .arg(drawnFamily, family, reason);
}

// --- CaptionStyle font operations -------------------------------------------

std::optional<QString> CaptionStyle::effectiveCustomFamily() const {
    if (!customFontFamilyName) return std::nullopt;
    const QString trimmed = customFontFamilyName->trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed;
}

QFont CaptionStyle::previewFont(bool bold, double pointSize) const {
    if (const auto family = effectiveCustomFamily()) {
        if (auto resolved = resolveBrandFont(*family, bold, pointSize)) return *resolved;
        QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        logBrandFontFallback(*family, font.family(), QStringLiteral("unresolved for preview"));
        if (pointSize > 0) font.setPointSizeF(pointSize);
        font.setWeight(bold ? QFont::Bold : QFont::Normal);
        return font;
    }
    return captionPreviewFont(fontName, bold, pointSize);
}

QString CaptionStyle::layoutFontName(bool bold) const {
    if (const auto family = effectiveCustomFamily()) {
        if (resolveBrandFont(*family, true, 12) || isFontFamilyInstalled(*family)) return *family;
        logBrandFontFallback(*family, fallbackLayoutFamily(),
                             QStringLiteral("unresolved for ASS/layout"));
        return fallbackLayoutFamily();
    }
    return layoutFamilyName(fontName, bold);
}

void CaptionStyle::applyBuiltinFont(CaptionFont font) {
    fontName = font;
    customFontFamilyName.reset();
    customFontDisplayName.reset();
    customFontId.reset();
}

void CaptionStyle::applyCustomFont(const std::optional<CaptionCustomFontRef>& font) {
    fontName = CaptionFont::sfProBold;
    if (!font) {
        qCCritical(lcBrandKitFonts).noquote()
            << QStringLiteral("Brand Kit custom font id missing — falling back to %1")
                   .arg(displayName(CaptionFont::sfProBold));
        customFontFamilyName.reset();
        customFontDisplayName.reset();
        customFontId.reset();
        return;
    }
    customFontFamilyName = font->familyName;
    customFontDisplayName = font->displayName;
    customFontId = font->id;
}

}  // namespace vantorel::captions
