#pragma once

#include <QString>

// The application's folder tree, computed in one place. The data folder is
// $XDG_DATA_HOME/Vantorel.ai (default ~/.local/share/Vantorel.ai).
namespace vantorel::core::AppPaths {

QString dataDir();           // .../Vantorel.ai
QString databasePath();      // .../Vantorel.ai/vantorel.db
QString tempDir();           // .../temp
QString mediaDir();          // .../media (constant-frame-rate masters)
QString thumbnailsDir();     // .../thumbnails
QString exportsDir();        // .../exports
QString voiceoversDir();     // .../voiceovers
QString brandkitDir();       // .../brandkit
QString brandkitFontsDir();  // .../brandkit/fonts
QString whisperModelsDir();  // .../models/whisper
QString binariesDir();       // .../Binaries
QString proxiesDir();        // .../proxies/v3
QString downloadsDir();      // .../downloads (web videos fetched with yt-dlp)

// `name` inside tempDir(), which is made first: the place for a render's or
// a tool's scratch files (also a QTemporaryDir or QTemporaryFile template).
// Whatever a killed process leaves there goes at the next start, which the
// system's temporary folder would keep; the caller's process holds the
// folder's lease from then on (core/temporary_folder_lease.h).
QString scratchPath(const QString& name);

// Creates every folder above; returns false when one cannot be made.
bool ensureTree();

}  // namespace vantorel::core::AppPaths
