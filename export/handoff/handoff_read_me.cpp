/*
 * Composes the plain-text read-me as a list of lines joined once at the end, with sections chosen
 * by the requested format and by what the payloads' plans reference. The payloads are scanned once
 * for source paths and once for fallback reasons, so the media and fallback sections appear
 * independently of each other. Each of these two sections brings its own trailing empty line,
 * which keeps the spacing right when either is left out.
 */
#include "export/handoff/handoff_read_me.h"

#include <QStringList>

namespace vantorel::exporting {

QString handoffReadMeFileName() {
    return QStringLiteral("Vantorel \u2014 Read Me (Editor Handoff).txt");
}

std::optional<QString> handoffMediaLocationText(const std::vector<NLEClipPayload>& payloads) {
    QStringList paths;
    for (const auto& payload : payloads) {
        // Paths are compared as exact strings, so two spellings of one file count as two. Other
        // media kinds are passed over, as their files are not the user's source video.
        if (payload.plan.media.kind == NLEHandoffPlan::Media::Kind::source &&
            !paths.contains(payload.plan.media.path))
            paths << payload.plan.media.path;
    }
    if (paths.isEmpty()) return std::nullopt;
    if (paths.size() == 1) return paths.front();
    // The named path is left out of the count: a.mp4, b.mp4, c.mp4 and a second b.mp4 make three
    // distinct paths and give "a.mp4 (and 2 more)".
    return paths.front() + QStringLiteral(" (and %1 more)").arg(paths.size() - 1);
}

QString makeHandoffReadMe(const QString& projectTitle, EditorHandoffFormat format,
                          const std::vector<NLEClipPayload>& payloads) {
    QStringList lines;
    lines << QStringLiteral("Vantorel.ai \u2014 Editor Handoff")
          << QStringLiteral("Project: ") + projectTitle << QString()
          << QStringLiteral("WHICH FILE TO OPEN");
    // This test and the next are separate ifs because a hand-off in both formats passes both and
    // lists both files.
    if (includesFinalCut(format))
        lines << QStringLiteral("  .fcpxml \u2014 Final Cut Pro. File > Import > XML\u2026");
    if (includesPremiereResolve(format)) {
        lines << QStringLiteral(
                     "  .xml    \u2014 Premiere Pro (File > Import\u2026) or DaVinci Resolve")
              << QStringLiteral("            (File > Import > Timeline > Pre-Conform\u2026)");
    }
    if (payloads.size() >= 2) {
        lines << QString()
              << QStringLiteral("  Files named after the project hold every clip on one timeline.")
              << QStringLiteral("  Files named after a single clip hold just that clip.");
    }
    lines << QString() << QStringLiteral("HOW THE TIMELINE IS BUILT")
          << QStringLiteral("  Clips point at your source video with real in and out points, so")
          << QStringLiteral("  you can drag cut points, extend a clip past where Vantorel trimmed")
          << QStringLiteral("  it, and adjust the reframe. Removed filler words arrive as separate")
          << QStringLiteral("  clips butted together, which means each cut stays movable.")
          << QString()
          << QStringLiteral("  Reframing arrives as a scale and position transform, not a baked")
          << QStringLiteral("  crop. Change it freely \u2014 the full frame is still there.")
          << QString();

    if (const auto location = handoffMediaLocationText(payloads)) {
        lines << QStringLiteral("MEDIA LOCATION") << QStringLiteral("  These files reference:")
              << QStringLiteral("    ") + *location << QString()
              << QStringLiteral("  That path must stay put for the timeline to open with media")
              << QStringLiteral("  attached. If you delete the project in Vantorel, or move the")
              << QStringLiteral("  file, relink inside your editor. Importing now and letting your")
              << QStringLiteral("  editor copy the media into its own library avoids the problem.")
              << QString();
    }

    QStringList fallbacks;
    for (const auto& payload : payloads) {
        // Goes by the reason and not by the media kind, so a payload without a reason is not
        // listed even when it references a rendered file.
        if (!payload.plan.fallbackReason) continue;
        fallbacks << QStringLiteral("  \u2022 ") + payload.clip.title
                  << QStringLiteral("    ") + *payload.plan.fallbackReason;
    }
    // Streaming one QStringList into another appends its entries, so each title and reason pair
    // becomes two ordinary lines of the document.
    if (!fallbacks.isEmpty()) {
        lines << QStringLiteral("CLIPS REFERENCING THE FINISHED MP4 INSTEAD")
              << QStringLiteral("  These arrive as a finished video rather than editable source,")
              << QStringLiteral("  because the look can't be rebuilt from a single transform:")
              << QString() << fallbacks << QString();
    }

    // The heading is written for every format. With both formats, three Final Cut lines are
    // followed directly by two Premiere and Resolve lines, with no empty line between them.
    lines << QStringLiteral("CAPTIONS");
    if (includesFinalCut(format)) {
        lines << QStringLiteral("  Final Cut receives captions as an editable caption lane when")
              << QStringLiteral(
                     "  burn-in is turned off in Vantorel's export settings. With burn-in")
              << QStringLiteral("  on, captions are already part of the picture.");
    }
    if (includesPremiereResolve(format)) {
        lines << QStringLiteral("  Premiere and Resolve don't reliably import captions from XML.")
              << QStringLiteral("  Turn on \"Export SRT Subtitles\" and import the .srt file.");
    }
    // The captions section does not end with an empty line, so this one starts with it.
    lines << QString() << QStringLiteral("GOING THE OTHER WAY")
          << QStringLiteral("  Vantorel can't import a timeline from your editor. It works from a")
          << QStringLiteral("  single source video, so a multi-track sequence has nothing to map")
          << QStringLiteral("  onto. If your edit already lives in an NLE, export a flat master")
          << QStringLiteral("  from there and bring that file into Vantorel.");
    // join puts line feeds only between entries, so the last line needs one of its own.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

}  // namespace vantorel::exporting
