#include "editor/spliced_preview.h"

#include "captions/filler_word_removal_service.h"
#include "core/number_format.h"
#include "media/encoder_profile.h"
#include "media/ffmpeg_arguments.h"
#include "media/ffmpeg_runner.h"
#include "media/held_picture.h"
#include "media/sound_read.h"
#include "render/filter_graph_builders.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace vantorel::editor {

QStringList splicedPreviewArguments(const QString& media, const media::MediaInfo& info,
                                    double clipStart, const std::vector<TimeRange>& segments,
                                    const QString& output) {
    const auto shown = info.displaySize();
    const int sourceW = std::max(shown.width, 2);
    const int sourceH = std::max(shown.height, 2);
    const int height = std::min(kSplicedPreviewHeight, sourceH) / 2 * 2;
    const int width = std::max(int(std::lround(double(height) * sourceW / sourceH / 2.0)) * 2, 2);
    double reach = 0.0;
    for (const TimeRange& s : segments) reach = std::max(reach, s.end);
    const double start = std::max(clipStart, 0.0);

    QStringList chains = render::keepSegmentConcatFilters(
        segments, info.hasAudio, sourceW, sourceH, width, height, exporting::ExportSettings{},
        std::nullopt, core::CropRect{}, std::nullopt, false);
    // The media's picture and sound from the clip's start, read by the rule
    // every export reads a source with, and ended in the graph at the last
    // kept moment: past it a held picture would go on giving frames that
    // nothing takes.
    const media::HeldPicture held =
        media::planHeldPicture(info, start + reach, kSplicedPreviewRate);
    const QString end = core::fixed(reach, 6);
    chains.replaceInStrings(QStringLiteral("[0:v]"), QStringLiteral("[vsrc]"));
    QStringList read{QStringLiteral("[0:v]") + media::heldPictureFilters(held) +
                     QStringLiteral(",trim=duration=") + end + QStringLiteral("[vsrc]")};
    if (info.hasAudio) {
        chains.replaceInStrings(media::soundTrackInput(), QStringLiteral("[asrc]"));
        // Past the end of the source's sound the preview plays silence: a
        // read that gives nothing costs a Matroska picture its last frame.
        read << media::soundReadFilters(media::planSoundRead(info, start, reach)) +
                    QStringLiteral(",atrim=duration=") + end + QStringLiteral("[asrc]");
    }

    const media::EncoderProfile profile =
        media::encoderProfile(media::VideoCodec::h264, media::EncodePurpose::proxy, false);
    QStringList args = media::heldPictureSeek(start);
    args << "-i" << media << "-filter_complex" << (read + chains).join(';') << "-map"
         << "[vid]";
    if (info.hasAudio)
        args << "-map"
             << "[acat]"
             << "-c:a"
             << "aac"
             << "-b:a"
             << "128k";
    args << profile.codecArguments << "-r" << media::pictureRateText(kSplicedPreviewRate) << "-g"
         << "15"
         << "-movflags"
         << "+faststart"
         << "-y" << output;
    return args;
}

void renderSplicedPreview(const QString& media, double clipStart,
                          const std::vector<TimeRange>& segments, const QString& output,
                          const core::CancellationToken& token) {
    const media::MediaInfo info = media::probeMedia(media, token);
    if (!info.hasVideo) throw std::runtime_error("The media has no picture.");
    const QString partial = output + QStringLiteral(".part.mp4");
    try {
        media::runFFmpeg({QStringLiteral("Rendering the cut preview"), {}},
                         splicedPreviewArguments(media, info, clipStart, segments, partial),
                         captions::FillerWordRemovalService::keptDuration(segments), {}, token);
    } catch (...) {
        QFile::remove(partial);
        throw;
    }
    QFile::remove(output);
    if (!QFile::rename(partial, output)) {
        QFile::remove(partial);
        throw std::runtime_error("The cut preview could not be stored.");
    }
}

}  // namespace vantorel::editor
