#pragma once

#include <QSet>
#include <QString>
#include <QUuid>

// Clips whose offline titles wait for a language-model title, kept across
// launches in the user defaults under "pendingOfflineTitleUpgradeIDs" (an array
// of upper-case UUID texts, read as a set).
namespace vantorel::language {

inline constexpr const char* kPendingOfflineTitleUpgradeIDsKey = "pendingOfflineTitleUpgradeIDs";

// Canonical text of a clip id: upper-case hex with hyphens, no braces.
QString canonicalClipIDText(const QUuid& id);

QSet<QString> pendingOfflineTitleUpgradeIDs();
void addPendingOfflineTitleUpgrade(const QUuid& clipID);
void removePendingOfflineTitleUpgrade(const QUuid& clipID);
bool isPendingOfflineTitleUpgrade(const QUuid& clipID);

// Whether a title is still a placeholder that an upgrade may replace.
bool isOfflinePlaceholderTitle(const QString& title);

}  // namespace vantorel::language
