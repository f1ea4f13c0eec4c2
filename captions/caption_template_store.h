#pragma once

#include "captions/caption_style.h"

#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

// Caption styles saved under a name, kept as one JSON array in the user
// settings under "captionTemplates_v1". No state of its own: every call reads
// the stored list afresh. Called from the interface thread only.
namespace vantorel::captions::CaptionTemplateStore {

inline constexpr const char* kSettingsKey = "captionTemplates_v1";
// Where a stored list that could not be read is kept before it is replaced.
inline constexpr const char* kUnreadableBackupKey = "captionTemplates_v1_unreadable";

struct Template {
    QUuid id;
    QString name;
    QString captionStyleJSON;

    bool operator==(const Template&) const = default;
};

// Stored templates in order; empty when nothing is stored or it cannot be read.
std::vector<Template> loadTemplates();
// False when a list is stored that cannot be read (saving over it would lose it).
bool storedListIsReadable();
// Replaces the stored list. A stored value that cannot be read is first copied
// aside (kUnreadableBackupKey) so it is never lost to a save.
void saveTemplates(const std::vector<Template>& templates);
// Stores `style` under `name`, replacing the style of a template with exactly
// that name (keeping its id and place), else appending a new template.
void addTemplate(const QString& name, const CaptionStyle& style);
// The template's style, or nothing when no template has that id or its style
// does not decode.
std::optional<CaptionStyle> style(const QUuid& id);

}  // namespace vantorel::captions::CaptionTemplateStore
