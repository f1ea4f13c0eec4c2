#pragma once

#include "captions/caption_line.h"
#include "core/cancellation.h"
#include "core/project.h"
#include "export/export_clip.h"
#include "export/model/export_settings.h"

#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <utility>
#include <vector>

namespace vantorel::exporting {

// One exported clip handed to a video editor.
struct HandoffInput {
    ExportClip clip;
    QString outputPath;  // the clip's finished MP4
    // On the finished file's time line: moved by introSeconds when a brand
    // intro plays first.
    std::vector<captions::CaptionLine> captions;
    int clipNumber = 1;  // position in its export run, from 1
    // Where the clip itself starts in the finished file (the brand intro's
    // length; 0 without one). A plan that points at the source subtracts it.
    double introSeconds = 0.0;
    // Whether the captions are drawn into the finished picture; without them
    // there, Final Cut gets them as a caption lane.
    bool captionsBurnedIn = true;
};

// What a hand-off wrote. A failed hand-off never undoes the MP4s it was
// given: the export fails with its words and the videos stay.
struct HandoffOutcome {
    QStringList writtenFiles;  // documents and read-me, in the order written
    QString error;             // empty when the hand-off succeeded or was off
    // What was not written without failing the hand-off (the read-me), in
    // the user's words.
    QStringList warnings;
    bool failed() const { return !error.isEmpty(); }
};

// What the hand-off reads from and does to the world outside its files.
// The defaults probe with the media engine and open documents with the
// desktop's default application on the main thread.
struct HandoffEnvironment {
    // Pixel size of a video file; throws core::Error when it cannot be read.
    std::function<std::pair<int, int>(const QString& path)> probeVideoSize;
    std::function<void(const QString& documentPath)> openDocument;
    // Identifiers written into the documents (random by default).
    std::function<QUuid()> uuids;
    // Checked between probes, library copies and documents.
    core::CancellationToken cancellation = core::CancellationToken::none();

    static HandoffEnvironment standard();
};

// Writes the editor documents for the settings' hand-off format: per clip
// beside its MP4 ("<name>.fcpxml", "<name>.xml"), for two or more clips a
// combined pair named after the project in the output folder, and the
// read-me there. With a valid Final Cut Pro library chosen it can copy the
// MP4s into it first. Does nothing when the format is off or there are no
// inputs. Every file is written under a temporary name and takes the first
// free name, as the clips do: nothing already there is replaced. A project
// video written over since its analysis fails the hand-off with the
// sentence saying so, before anything is written. Throws
// core::CancelledError when the environment's token is cancelled; files
// written until then stay.
HandoffOutcome writeEditorHandoff(const std::vector<HandoffInput>& inputs,
                                  const core::Project& project, const ExportSettings& settings);
HandoffOutcome writeEditorHandoff(const std::vector<HandoffInput>& inputs,
                                  const core::Project& project, const ExportSettings& settings,
                                  const HandoffEnvironment& environment);

}  // namespace vantorel::exporting
