#pragma once

#include <QLoggingCategory>

// Logging categories of the burn-in script, emoji, filler-cut and translation code.
Q_DECLARE_LOGGING_CATEGORY(lcASSGenerator)        // "[ASSGenerator]"
Q_DECLARE_LOGGING_CATEGORY(lcCaptionEngine)       // "[CaptionEngine]"
Q_DECLARE_LOGGING_CATEGORY(lcEmojiOverlay)        // "[Emoji]"
Q_DECLARE_LOGGING_CATEGORY(lcFillerCuts)          // "[FillerCuts]"
Q_DECLARE_LOGGING_CATEGORY(lcCaptionTranslation)  // "[SpeechLocale]", "[Translation]"
