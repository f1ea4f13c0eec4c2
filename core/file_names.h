#pragma once

#include <QString>

// The one rule for the names of files the application makes from outside text
// (a clip's or a project's title): exports, editor hand-off documents,
// chapters, montage masters and the scratch files of posts.
namespace vantorel::core::FileNames {

// Most bytes a file name may hold on the file systems the application writes to.
constexpr int kMaxNameBytes = 255;
// Room kept in every name for the " 2" ... " 9999" or " <seconds since 1970>"
// that naming without replacing may add before the extension.
constexpr int kNumberRoomBytes = 11;

struct Options {
    // The name's text when nothing of the outside text is left.
    QString fallback;
    // At most this many characters of the text as a reader counts them
    // (grapheme clusters, so an emoji or a Devanagari syllable is never
    // split); 0 for no count.
    int maxCharacters = 0;
    // What a space of the text (and any character turned into one) becomes.
    QChar space = QLatin1Char(' ');
};

// `text` made safe as the start of a file name, then `ending` (the
// application's own: ".mp4", "_chapters.txt"). In the text, / \ : ? % * | " < >
// become "-"; control characters and line or paragraph separators become a
// space; bidirectional embeddings, overrides, isolates and marks, unpaired
// surrogates and non-characters are dropped; leading dots, dashes and spaces
// go (a hidden file, an option to a command) and the ends are trimmed. The
// text is then cut at a character boundary so that the whole name, with room
// for a number, holds at most kMaxNameBytes bytes of UTF-8. Never names a path
// outside the folder it is joined to, unless `ending` does.
QString fromText(const QString& text, const QString& ending, const Options& options = {});

}  // namespace vantorel::core::FileNames
