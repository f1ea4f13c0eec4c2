#pragma once

#include <QString>

namespace vantorel::core {

// The kind of transcript handed to DatabaseService::saveTranscriptSegments;
// it decides which guard applies. It is not stored.
enum class TranscriptCacheSource {
    whisperPrecise,              // precise-timing guard
    whisperImport,               // usable-content guard
    cacheReuse,                  // precise-timing guard
    speechAnalyzerExportRepair,  // precise-timing guard
    editorEdit,                  // any non-empty list
    uiDerived,                   // always refused
    placeholder,                 // always refused
    fallback,                    // always refused
};

QString rawValue(TranscriptCacheSource source);

}  // namespace vantorel::core
