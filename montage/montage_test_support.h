#pragma once

// Shared by the montage tests: a song made of a click track at a known tempo
// over changing chords, and a store holding the analysed garden talk with its
// moment pool.

#include "clips/clip_grid_test_support.h"
#include "core/database_service.h"
#include "montage/montage_session.h"
#include "testing/media_fixtures.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

namespace vantorel::montage::testsupport {

// A click every 60/bpm seconds (1 kHz, decaying in 15 ms) over a C major and
// a G major chord that change every four beats, starting at `offset` seconds
// (silence before it). Stereo AAC in an .m4a.
inline QString makeClickSong(const QString& path, double bpm, double seconds, double offset = 0.0) {
    const double p = 60.0 / bpm;
    const QString t = QStringLiteral("max(t-%1,0)").arg(offset);
    const QString on = QStringLiteral("gte(t,%1)").arg(offset);
    const QString click = QStringLiteral("0.7*sin(2*PI*1000*t)*exp(-70*mod(%1,%2))").arg(t).arg(p);
    const QString chordC =
        QStringLiteral("(sin(2*PI*261.63*t)+sin(2*PI*329.63*t)+sin(2*PI*392*t))");
    const QString chordG =
        QStringLiteral("(sin(2*PI*196*t)+sin(2*PI*246.94*t)+sin(2*PI*293.66*t))");
    const QString chords = QStringLiteral("0.06*if(lt(mod(%1,%2),%3),%4,%5)")
                               .arg(t)
                               .arg(8 * p)
                               .arg(4 * p)
                               .arg(chordC, chordG);
    const QString expression = on + "*(" + click + "+" + chords + ")";
    if (!vantorel::testing::runFFmpeg(
            {"-y", "-f", "lavfi", "-i",
             QStringLiteral("aevalsrc='%1|%1':s=44100:d=%2").arg(expression).arg(seconds), "-c:a",
             "aac", "-b:a", "128k", path}))
        return {};
    return path;
}

inline QString makeSilence(const QString& path, double seconds) {
    if (!vantorel::testing::runFFmpeg({"-y", "-f", "lavfi", "-i",
                                       QStringLiteral("anullsrc=r=44100:cl=mono:d=%1").arg(seconds),
                                       "-c:a", "pcm_s16le", path}))
        return {};
    return path;
}

// The garden talk's store with its moment pool (moments made from the clips
// when the run kept no pool).
struct TalkWorld : vantorel::clips::testsupport::GridWorld {
    std::vector<core::ScoredMoment> moments;

    TalkWorld() {
        seedFromTalk();
        auto& talk = vantorel::testing::analysedTalk();
        {
            core::DatabaseService source;
            source.open(talk.storePath());
            moments = source.loadMomentPool(talk.project.id);
        }
        if (moments.empty()) {
            for (const auto& clip : talk.clips) {
                core::ScoredMoment m;
                m.segment.startTime = clip.startTime;
                m.segment.endTime = clip.endTime;
                m.viralityScore = double(clip.viralityScore) / 100.0;
                moments.push_back(m);
            }
        }
        store.saveMomentPool(talk.project.id, moments);
    }

    const core::Clip& talkClip() const { return vantorel::testing::analysedTalk().clips.front(); }

    const core::Project& project() const { return vantorel::testing::analysedTalk().project; }

    // Services for a small, fast export into this world's own folder.
    MontageServices montageServices(int shortEdge = 360) {
        MontageServices s;
        s.store = &store;
        s.llm = llm.get();
        const QString folder = dir.filePath("exports");
        s.exportSettings = [folder, shortEdge] {
            exporting::ExportSettings settings;
            settings.outputFolder = folder;
            settings.maxOutputShortEdge = shortEdge;
            settings.quality = core::ExportQuality::low;
            settings.frameRate = 30;
            return settings;
        };
        s.activeKit = [] { return brandkit::BrandKit{}; };
        s.captionStyleJSON = [] { return std::optional<QString>{}; };
        s.borderStyleJSON = [] { return std::optional<QString>{}; };
        s.revealFile = [this](const QString& path) { revealed << path; };
        s.classifySong = [](const QString&) { return std::optional<bool>(true); };
        s.stepTickMs = 0;
        s.finishPauseMs = 0;
        return s;
    }
    QStringList revealed;
};

}  // namespace vantorel::montage::testsupport
