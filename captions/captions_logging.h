#pragma once

#include <QLoggingCategory>

// Logging categories of the captions area.
Q_DECLARE_LOGGING_CATEGORY(lcCaptions)       // "[Captions]", "[Export]"
Q_DECLARE_LOGGING_CATEGORY(lcCaptionTiming)  // caption timing passes
// Transcript words of the clip caption mapping; debug only, off by default.
Q_DECLARE_LOGGING_CATEGORY(lcCaptionTranscript)
Q_DECLARE_LOGGING_CATEGORY(lcBrandKitFonts)  // "BrandKitFonts"
