#pragma once

#include <QLoggingCategory>

// Logging categories of the brand kit area. Font lines share the captions
// area's "BrandKitFonts" category (lcBrandKitFonts, captions_logging.h).
Q_DECLARE_LOGGING_CATEGORY(lcBrandKit)  // "[BrandKit]"
