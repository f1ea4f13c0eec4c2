#pragma once

// One project whose clips were made by a real analysis run over a short
// generated talk, for the tests of every screen that opens analysed clips
// (grid, editor, transcript, custom clip, montage, application). The run
// happens once for all the test processes of a test binary; each process reads
// its own copy of the store.

#include "core/clip.h"
#include "core/project.h"
#include "core/transcript_segment.h"
#include "pipeline/analysis_run.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <vector>

namespace vantorel::testing {

// The garden talk's first nine sentences and its closing advice.
const QStringList& analysedTalkSentences();

// What the analysis run left in its store.
struct AnalysedTalk {
    QTemporaryDir dir;  // this process's copy of the store, removed at exit
    QString video;
    core::Project project;
    std::vector<core::Clip> clips;
    core::TranscriptSegments transcript;
    // Why the talk could not be made or analysed, empty on success. A test
    // that needs the talk fails with this text.
    QString error;

    // This process's copy of the analysed store; copy it before writing to it.
    QString storePath() const { return dir.filePath(QStringLiteral("analysis.db")); }
};

// A run that neither starts the editing proxy nor sends a desktop notice, and
// keeps its thumbnails and SRT files under `folder`.
pipeline::ProcessingServices offlineProcessingServices(const QString& folder);

// Runs the pipeline over a ~40 s generated talk (once per test binary) and
// reads its project, clips and transcript. Never throws: a failure is in
// `error`.
const AnalysedTalk& analysedTalk();

// The analysed project with its own copy of the talk under `folder` and a
// master made by linking (the same file under a second name): what
// rewrittenTalkProject() writes over, left as analysed.
core::Project linkedTalkProject(const QString& folder);

// The analysed project as it is once its video was written over in place
// (as `cp other.mp4 talk.mp4` does) after its analysis: its own copy of the
// talk under `folder`, with a master made by linking (the same file under a
// second name), then another video's bytes written into that file. Every
// road that reads the project's video refuses it with the sentence
// `rewrittenTalkSentence()`; the analysed talk itself is left as it is.
core::Project rewrittenTalkProject(const QString& folder);
QString rewrittenTalkSentence();

// The other video rewrittenTalkProject() writes over the talk, made under
// `folder`; and the writing itself: `bytes` over the file at `video` in
// place, its modification time moved on, also while something reads it.
QString makeAnotherVideo(const QString& folder);
void writeOverInPlace(const QString& video, const QByteArray& bytes);

}  // namespace vantorel::testing
