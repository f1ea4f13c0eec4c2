#pragma once

#include "core/cancellation.h"
#include "media/encoder_profile.h"
#include "media/ffmpeg_runner.h"
#include "media/media_probes.h"

#include <QString>

#include <functional>
#include <optional>

namespace vantorel::media {

// A constant-frame-rate master that was written.
struct CFRMasterResult {
    QString path;
    double frameRate = 30.0;    // 30 or 60
    bool copiedVideo = false;   // the source's video stream copied, not encoded
    bool linkedSource = false;  // and the master is the source file under a second name
    bool clonedSource = false;  // or a clone of the source file (its blocks shared)
};

// How a file got the very bytes of another without writing them.
enum class SharedBytes {
    cloned,  // a new file sharing the blocks: a later write to either leaves the other as it was
    linked,  // the same file under a second name: a write to either name changes both
};

// Clones `from` into a new file `to` (FICLONE: btrfs and XFS can, most
// drives cannot). False with the reason, and no file at `to`, when it cannot.
using FileCloner = std::function<bool(const QString& from, const QString& to, QString* why)>;
bool cloneFile(const QString& from, const QString& to, QString* why);

// Gives `to` the bytes of `from` (a link followed to its file) without
// copying them: a clone where the drive can make one, else a second name.
// Nothing, with the reason, when neither can be made (another drive, a file
// the user does not own). `clone` is the cloning step, for tests.
std::optional<SharedBytes> shareFileBytes(const QString& from, const QString& to, QString* why,
                                          const FileCloner& clone = cloneFile);

// 60 for a nominal rate of 50 or more, else 30 (NaN gives 30).
int cfrTargetRate(double nominalRate);

// How a master is made from a source: its video stream copied as it is, or
// encoded at the target rate.
enum class MasterRoute { copyVideo, encodeVideo };

// Whether the source's video already is what a master at `targetRate` must
// be: H.264 in 4:2:0, every frame on one even grid of `targetRate` frames per
// second as its packets' presentation times say. `reason` tells why not.
bool videoIsMasterReady(const VideoPacketTiming& timing, int targetRate, QString* reason = nullptr);

struct CFRMasterPlan;

// The ffmpeg arguments of a master encoded with `profile` at the plan's rate
// (each frame shown until the next one's time, the last held to the source's
// end as the plan says, sound copied).
QStringList cfrMasterEncodeArguments(const QString& sourcePath, const QString& outputPath,
                                     const CFRMasterPlan& plan, const EncoderProfile& profile);
// The ffmpeg arguments of a master whose video and sound are copied. With
// room kept for it the index is written at the front of the file in the one
// pass; without, it is moved there afterwards by a second pass over the file.
// A room too small leaves a file with no index while ffmpeg still succeeds.
QStringList cfrMasterCopyArguments(const QString& sourcePath, const QString& outputPath,
                                   qint64 indexRoomBytes = 0);
// The room a copy's index can take: at most a sample size, a chunk offset,
// a chunk entry, a duration, a composition offset and a key-frame entry per
// sample (48 bytes), and 256 KiB for the rest.
qint64 copiedIndexRoom(qint64 samplesInAllTracks);

// Where an encode writes before its file is complete: a hidden
// ".partial-<name>" beside the final file, renamed to it at the end, so a
// killed run never leaves a broken file under a name that is read.
QString partialPathFor(const QString& finalPath);
// Removes the partial files of killed encodes in `folder` (their names never
// appear in a project). At start-up only, when no encode of this data
// folder can be running. Returns how many went.
int removeOrphanedPartials(const QString& folder);

// How a source's master will be made: the rate it is written at and whether
// its video is copied or encoded (and why).
struct CFRMasterPlan {
    int targetRate = 30;
    MasterRoute route = MasterRoute::encodeVideo;
    QString reason;  // why the video is encoded; empty when it is copied
    // For a copy: the source's video samples, and the room its index is
    // written into (0 when the source's index could not say).
    qint64 videoSamples = 0;
    qint64 indexRoomBytes = 0;
    // The source file holds this video and at most one sound track, nothing
    // else: what a copy would write. Its master is then the file itself under
    // a second name (a hard link), where the drive allows one.
    bool linkable = false;
    // For an encode: where the source lasts (heldSourceEnd(), 0 when it could
    // not be read) and how long its last frame is held past the picture's
    // end to get there (a last slide that is one short frame at the end of
    // the picture, under the rest of the talk).
    double sourceEnd = 0.0;
    double holdSeconds = 0.0;
};

// Reads the source's nominal rate and packet timing (from an MP4's index when
// it has one) and chooses the road: a source whose video already is a
// constant 30 or 60 fps H.264 stream at the target rate is copied (linked
// when the file holds nothing else), every other one encoded; for an encode
// it reads where the source lasts too. Never fails on an unreadable source
// (it is encoded then, ending where its picture does); throws
// core::CancelledError.
CFRMasterPlan planCFRMaster(const QString& sourcePath,
                            const core::CancellationToken& token = core::CancellationToken::none());

// Writes the full-resolution H.264 master at a constant 30 or 60 fps with the
// source audio copied, as "cfr_master_<UUID>.mp4" in the media folder, on the
// road `plan` chose (a linkable source linked, else copied; an encode uses
// VAAPI when it works, else libx264).
// Throws the runner's FFmpegError unchanged.
CFRMasterResult makeCFRMaster(
    const QString& sourcePath, double durationSeconds, const CFRMasterPlan& plan,
    const core::ProgressCallback& progress = {},
    const core::CancellationToken& token = core::CancellationToken::none());
// The same, planning first.
CFRMasterResult makeCFRMaster(
    const QString& sourcePath, double durationSeconds, const core::ProgressCallback& progress = {},
    const core::CancellationToken& token = core::CancellationToken::none());

// Writes the editing proxy: H.264 + AAC, at most 854 wide, 30 fps, a keyframe
// every 15 frames. Runs with no clip duration, so ffmpeg may stay silent for
// 600 s before the run is ended. Throws the runner's FFmpegError unchanged.
void makeEditingProxy(const QString& sourcePath, const QString& outputPath,
                      const core::CancellationToken& token = core::CancellationToken::none());

// Throws FFmpegError::diskSpaceInsufficient when the drive that holds the
// application's data folder has fewer than `requiredBytes` available.
void availableDiskSpaceBytes(qint64 requiredBytes);
// The check itself, for a known available amount.
void checkDiskSpace(qint64 requiredBytes, qint64 availableBytes);

}  // namespace vantorel::media
