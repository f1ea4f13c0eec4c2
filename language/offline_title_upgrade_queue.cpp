/*
 * Keeps a persistent set of clip ids in QSettings and recognises titles that count as
 * placeholders. Adding or removing an id reads the whole stored value into a set, changes it and
 * writes the whole list back. Nothing here locks that cycle, so callers on several threads must
 * serialise it themselves. Membership is an exact text match, which is why each id passes through
 * one canonical form first.
 */
#include "language/offline_title_upgrade_queue.h"

#include "core/scoring_types.h"

#include <QRegularExpression>
#include <QSettings>
#include <QStringList>
#include <QVariant>

namespace vantorel::language {
namespace {

// An unset key, or a value of another type, falls through to an empty set. One non-string item
// voids the whole list: ["A", 1] reads as empty, not as {"A"}.
QSet<QString> readQueue(QSettings& settings) {
    const QVariant v = settings.value(QLatin1String(kPendingOfflineTitleUpgradeIDsKey));
    QSet<QString> out;
    if (v.typeId() == QMetaType::QStringList) {
        for (const QString& s : v.toStringList()) out.insert(s);
    } else if (v.typeId() == QMetaType::QVariantList) {
        for (const QVariant& item : v.toList()) {
            if (item.typeId() != QMetaType::QString) return {};
            out.insert(item.toString());
        }
    } else if (v.typeId() == QMetaType::QString && !v.toString().isEmpty()) {
        // A one-element list reads back from an INI file as a single string.
        out.insert(v.toString());
    }
    return out;
}

// QSet has no stable order, so sorting makes equal sets give equal stored lists.
void writeQueue(QSettings& settings, const QSet<QString>& ids) {
    QStringList list(ids.begin(), ids.end());
    list.sort();
    settings.setValue(QLatin1String(kPendingOfflineTitleUpgradeIDsKey), list);
}

}  // namespace

QString canonicalClipIDText(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QSet<QString> pendingOfflineTitleUpgradeIDs() {
    QSettings settings;
    return readQueue(settings);
}

void addPendingOfflineTitleUpgrade(const QUuid& clipID) {
    QSettings settings;
    QSet<QString> ids = readQueue(settings);
    ids.insert(canonicalClipIDText(clipID));
    writeQueue(settings, ids);
}

void removePendingOfflineTitleUpgrade(const QUuid& clipID) {
    QSettings settings;
    QSet<QString> ids = readQueue(settings);
    ids.remove(canonicalClipIDText(clipID));
    writeQueue(settings, ids);
}

bool isPendingOfflineTitleUpgrade(const QUuid& clipID) {
    return pendingOfflineTitleUpgradeIDs().contains(canonicalClipIDText(clipID));
}

bool isOfflinePlaceholderTitle(const QString& title) {
    const QString t = title.trimmed();
    if (t == QLatin1String("Detected Clip") || t == QLatin1String("Untitled Clip")) return true;
    static const QRegularExpression numbered(QStringLiteral("^Clip \\d+$"));
    if (numbered.match(t).hasMatch()) return true;
    // Builds the per-category titles from the raw values: a raw value "abc" would match "Abc
    // Clip", with case counting.
    for (const auto category : core::allClipCategories()) {
        QString name = core::rawValue(category);
        name[0] = name[0].toUpper();
        if (t == name + QStringLiteral(" Clip")) return true;
    }
    static const QSet<QString> fixed{"Detected Clip", "Untitled Clip",    "Insight Clip",
                                     "Tutorial Clip", "Story Clip",       "Highlight Clip",
                                     "Key Moment",    "Main Takeaway",    "Discussion Clip",
                                     "Summary Clip",  "Controversy Clip", "Emotion Clip"};
    return fixed.contains(t);
}

}  // namespace vantorel::language
