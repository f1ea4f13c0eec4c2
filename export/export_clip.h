#pragma once

#include "core/clip.h"
#include "model/clip_look.h"

#include <QString>
#include <QUuid>

#include <optional>

namespace vantorel::exporting {

// One clip as an export reads it: its look (source range and cuts, framing,
// captions, treatments, hook card and the clip's hook) and the few facts of
// its record the file names, the messages and the editor hand-off's notes
// and keywords name. The record's JSON columns are decoded once, by
// ClipLook::of.
struct ExportClip {
    QUuid id;
    QString title;
    model::ClipLook look;
    QString aiReason;
    core::ClipCategory category = core::ClipCategory::insight;
    std::optional<QString> suggestedHashtags;  // a JSON array of tags, as stored
    // The line the hook card shows when it is not the clip's hook: the one
    // the editor's preview shows, made from the title and captions for a clip
    // without a hook. Empty: the card shows `look.hookText`. Only the card
    // reads it; the hand-off's note and keywords name the clip's own hook.
    QString hookCardText;

    static ExportClip of(const core::Clip& clip);

    bool operator==(const ExportClip&) const = default;
};

}  // namespace vantorel::exporting
