#pragma once

#include "captions/caption_line.h"
#include "captions/export_caption_lines.h"
#include "core/cancellation.h"
#include "core/clip.h"
#include "core/project.h"
#include "export/model/export_progress.h"
#include "export/model/export_settings.h"

#include <QHash>
#include <QSet>
#include <QUuid>

#include <optional>
#include <vector>

namespace vantorel::core {
class DatabaseService;
}

namespace vantorel::exporting {

// What an export's caption lines are gathered from: the clips, and for the
// sheet's own clip the lines the editor or the sheet's opener handed over.
struct ExportCaptionSources {
    core::Project project;
    std::vector<core::Clip> clips;
    // The editor's lines for a single clip (may be empty: the transcript is used).
    std::optional<captions::CaptionLines> editorCaptions;
    // The sheet opener's lines, used for a single clip without editor lines.
    captions::CaptionLines initialCaptions;
    // Editor and opener lines only apply to this clip.
    QUuid sheetFirstClipId;
    // Whether the run draws the lines into the picture (the sheet's switch);
    // only the summary line names it.
    bool burnInCaptions = true;
};

// An export's caption lines.
struct GatheredCaptionLines {
    // Each clip's lines by clip id; clips without lines are left out.
    QHash<QUuid, captions::CaptionLines> byClip;
    // Clips left without lines that may hold speech: the project has no
    // transcript (none was made, it is gone, or it holds no word, only tags)
    // and the source has sound.
    QSet<QUuid> withoutTranscript;
    // Clips left without lines although the transcript heard words in their
    // range: the noise filter removed every one ("sooooo", a cut-off "i-").
    QSet<QUuid> onlyNoiseInRange = {};
};

// Each clip's caption lines for an export: the editor's or opener's lines for the sheet's single
// clip, else the narration of its voice-over, else the project transcript with
// the clip's cut plan, re-transcribing long gaps when `gapFill` can. Reports
// one "Loading captions…" step per clip through `progress`. A store that
// cannot be read leaves editor and voice-over lines only. Blocking; throws
// core::CancelledError when `token` is cancelled between clips.
GatheredCaptionLines gatherExportCaptionLines(const ExportCaptionSources& sources,
                                              const ExportSettings& settings,
                                              core::DatabaseService& store,
                                              const captions::CaptionGapFillServices& gapFill,
                                              const core::CancellationToken& token,
                                              const ExportProgressCallback& progress);

// The frame rate caption lines are timed at: the settings' rate, else the
// project's constant-rate master, else 30.
double exportCaptionFrameRate(const ExportSettings& settings, const core::Project& project);

}  // namespace vantorel::exporting
