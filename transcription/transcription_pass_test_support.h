#pragma once

#include "core/database_service.h"
#include "core/source_video_access.h"
#include "testing/file_bytes.h"
#include "testing/scripted_speech_engine.h"
#include "transcription/core_transcription_service.h"
#include "transcription/speech_analyzer_transcription_service.h"
#include "transcription/windowed_transcription.h"

#include <QString>
#include <QTemporaryDir>
#include <QUuid>

namespace vantorel::transcription {

// A transcription pass over a scripted recogniser, with its own slot and its
// own store in a private folder; windows go to "windows" there. Every window
// says something different, since repeated text would be cleaned away.
struct TranscriptionPassFixture {
    QTemporaryDir dir;
    vantorel::testing::ScriptedSpeechEngine engine;
    SpeechAnalyzerTranscriptionService analyzer{
        &engine,
        [] { return std::vector<platform::SpeechLocale>{platform::SpeechLocale("en-US")}; }};
    core::HardwareResourceCoordinator slot;
    CoreTranscriptionService service{&analyzer, &slot};
    core::DatabaseService store;
    TranscriptionPassContext context;

    TranscriptionPassFixture() {
        engine.speech.locales = {platform::SpeechLocale("en-US")};
        engine.speech.resultsForCall = [](int call) {
            // As many topics as any test has windows: two windows that end up
            // side by side in time must never say the same thing, whichever
            // worker reached the recogniser first.
            static const char* topics[] = {
                "garden", "kitchen", "office", "market",  "school", "river",  "harbour", "library",
                "bakery", "forest",  "museum", "station", "island", "bridge", "valley",  "castle"};
            return std::vector<platform::SpeechResult>{
                vantorel::testing::timedResult({{"we", 0.1, 0.3},
                                                {"talked", 0.35, 0.7},
                                                {"about", 0.8, 1.1},
                                                {"the", 1.15, 1.25},
                                                {QString::fromLatin1(topics[call % 16]), 1.3, 1.8},
                                                {"plans", 1.9, 2.4}})};
        };
        store.open(dir.filePath("store.db"));
        context.project.id = QUuid::createUuid();
        // The source as an import leaves it: a file, with its fingerprint
        // recorded on the project.
        context.project.sourceVideoURL = dir.filePath("source.mp4");
        vantorel::testing::writeFileBytes(context.project.sourceVideoURL, "the source video");
        context.project.cfrMasterSourceFingerprint =
            core::fileFingerprint(context.project.sourceVideoURL);
        context.project.duration = 40.0;
        context.language = TranscriptionLanguage::english;
        context.service = &service;
        context.database = &store;
        context.windowFolder = dir.filePath("windows");
        context.cacheHitPauseScale = 0.0;
        store.saveProject(context.project);
    }
};

}  // namespace vantorel::transcription
