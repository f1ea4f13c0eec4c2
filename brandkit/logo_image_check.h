#pragma once

#include <QSize>
#include <QString>

#include <optional>

// Whether an image can be laid over an export as a logo or call-to-action.
// Checked when the image is chosen, so a file the export's ffmpeg cannot
// decode (an empty file, a picture larger than its frame limit) is refused
// there with a sentence, not found out minutes later with ffmpeg's log. Reads
// the image's header only.
namespace vantorel::brandkit::LogoImageCheck {

// The longest side a logo may have. ffmpeg refuses frames of about 16000
// pixels square; no logo needs more than this.
constexpr int kMaxSide = 8192;

struct Problem {
    enum class Kind { missing, unreadable, tooLarge };
    Kind kind = Kind::unreadable;
    QString fileName;
    QSize size;  // tooLarge only
};

// None when the image at `path` can be used. Only a regular file (or a link
// to one) is opened; anything else that exists is unreadable.
std::optional<Problem> check(const QString& path);

// The sentence shown when the image is chosen, e.g. "“logo.png” is 20000 ×
// 20000 pixels; a logo can be at most 8192 pixels on each side. Choose a
// smaller image."
QString pickerSentence(const Problem& problem);

// The sentence an export that could not use a kit's image ends with.
QString exportSentence(const Problem& problem);

}  // namespace vantorel::brandkit::LogoImageCheck
