#pragma once

#include <QLoggingCategory>

// The editor's lines start with their bracketed tag: "[ClipEditor]", "[Player]",
// "[Playback]", "[Proxy]", "[AutoReframe]", ...
Q_DECLARE_LOGGING_CATEGORY(lcEditor)
