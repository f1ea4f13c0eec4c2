#pragma once

#include "core/clip.h"
#include "core/clip_framing.h"
#include "core/project.h"
#include "model/clip_look.h"

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace vantorel::social {

class ClipScheduleService;
class SocialAccountService;
class SocialPostingService;

// What the posting screens reach: the shared account, posting and schedule
// services, the language model, the clipboard, the clock and the folders. The
// application uses shared(); tests hand in their own.
struct SocialServices {
    SocialAccountService* accounts = nullptr;
    SocialPostingService* posting = nullptr;
    ClipScheduleService* schedules = nullptr;
    // A written answer to the prompt; throws when no model answers. Called off
    // the main thread. Empty: the rules write the text.
    std::function<QString(const QString& prompt)> generateText;
    std::function<void(const QString& text)> copyText;  // the clipboard
    // Opens a posted video's page (only https links reach it).
    std::function<void(const QUrl& url)> openUrl;
    std::function<QDateTime()> now;
    // Custom thumbnail drafts; empty: the data folder's "social-thumbnails".
    QString thumbnailDraftsFolder;
    // Where schedule files go; empty: the stored export settings' folder.
    QString scheduleFolder;
    // Suggested frames are written under here (one folder per clip); empty:
    // the data folder's "social-thumbnail-candidates".
    QString candidatesFolder;
    // Milliseconds the saved confirmation of a schedule stays.
    int savedBadgeMs = 2500;

    static SocialServices shared();
    QDateTime currentTime() const { return now ? now() : QDateTime::currentDateTime(); }
};

// The clip under edit as the Social tab reads it, taken afresh on each use.
struct SocialClipContext {
    core::Clip clip;
    core::Project project;
    QString title;  // the editor's working title
    double previewAspectRatio = 9.0 / 16.0;
    double startTime = 0.0;
    double endTime = 0.0;
    core::CropRect cropRect;
    model::HookCard hookCard;  // as the editor shows it
    QString effectiveHookText;
    // The words spoken between the clip's in and out points.
    QString spokenText;
};

// An address the posting screens may open: https only.
std::optional<QUrl> openableLink(const QString& text);

}  // namespace vantorel::social
