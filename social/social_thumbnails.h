#pragma once

#include "core/cancellation.h"
#include "core/clip_framing.h"

#include <QImage>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

// Custom YouTube thumbnails (checked, then kept per clip in the drafts
// folder) and the suggested thumbnails cut from the clip's own frames.
namespace vantorel::social {

constexpr qint64 kThumbnailMaxBytes = 2097152;  // 2 MiB

// <data>/social-thumbnails, created when missing.
QString thumbnailDraftsFolder();
// <data>/social-thumbnail-candidates/<CLIP-ID>, created when missing.
QString thumbnailCandidatesFolder(const QUuid& clipId);
// <data>/social-thumbnail-candidates (not created).
QString thumbnailCandidatesRoot();
// Upper-case hyphenated form, as drafts and file names use it.
QString clipKey(const QUuid& clipId);

// A file that really lies in `folder` itself (links and ".." resolved).
bool isInsideFolder(const QString& path, const QString& folder);

struct ThumbnailCheck {
    bool accepted = false;
    QImage image;          // when accepted
    QString acceptedPath;  // the draft copy, or the checked file itself when not copied
    std::optional<QString> validationMessage;
    std::optional<QString> resolutionWarning;
    std::optional<QString> aspectWarning;
};

// Checks an image for a clip whose preview is `previewRatio` wide per unit
// of height: type, size, readable pixels, then the size and shape warnings.
// With `copyToDrafts` the bytes are stored as "<CLIP-ID>.jpg|png" in
// `draftsFolder`, replacing an earlier draft only once the new one is whole.
ThumbnailCheck checkThumbnail(const QString& path, double previewRatio, const QUuid& clipId,
                              bool copyToDrafts, const QString& draftsFolder);

// Deletes a draft, only when it lies in the drafts folder.
bool removeThumbnailDraft(const QString& path, const QString& draftsFolder);
// Deletes the clip's drafts ("<CLIP-ID>.jpg|png") from the drafts folder and
// its folder of suggested frames from `candidatesRoot`, that folder only when
// it is a real folder directly inside the root (a link there is removed, never followed).
void removeClipThumbnails(const QUuid& clipId, const QString& draftsFolder,
                          const QString& candidatesRoot);

// ---- Suggested frames ----------------------------------------------------------
struct ThumbnailSamplePoint {
    QString label;
    double time = 0.0;  // on the source, held inside the clip
};
std::vector<ThumbnailSamplePoint> thumbnailSamplePoints(double start, double end,
                                                        qint64 viralityScore, bool hookOn);

struct ThumbnailCandidate {
    QUuid id;
    QString label;
    QString filePath;
    QImage previewImage;
    bool includesHookOverlay = false;
    std::optional<double> clipRelativeTimeSeconds;
};

struct ThumbnailCandidateInput {
    QString sourcePath;
    QUuid clipId;
    double start = 0.0;
    double end = 0.0;
    core::CropRect crop;
    int width = 1280;
    int height = 720;
    bool hookOn = false;
    QString hookText;
    qint64 viralityScore = 0;
    QString folder;  // empty: thumbnailCandidatesFolder(clipId)
    // Draws the hook card (a null image when it cannot); empty: the render
    // area's card in the brand's headline style.
    std::function<QImage(int width, int height, const QString& text)> drawHookCard;
};

// The crop of `frame`, drawn over the whole of width × height: a crop of
// another shape is stretched to the target's.
QImage fillThumbnail(const QImage& frame, const core::CropRect& crop, int width, int height);

// At most four candidates; a frame that cannot be read, cut or written is left
// out. Blocking; checks `token` before each frame and before the hook card.
std::vector<ThumbnailCandidate> makeThumbnailCandidates(
    const ThumbnailCandidateInput& input,
    const core::CancellationToken& token = core::CancellationToken::none());

}  // namespace vantorel::social
