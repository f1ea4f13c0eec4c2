/*
 * Decides whether an image file can serve as a logo and words the refusal. check() goes from
 * existence to file type, readability and pixel size, and stops at the first problem; no result
 * means the image is accepted. what() states the problem, and the two public sentences put advice
 * for the picker or the export around it.
 */
#include "brandkit/logo_image_check.h"

#include <QFileInfo>
#include <QImageReader>

namespace vantorel::brandkit::LogoImageCheck {

namespace {

QString quoted(const QString& name) {
    return QChar(0x201C) + name + QChar(0x201D);
}

QString what(const Problem& problem) {
    switch (problem.kind) {
        case Problem::Kind::missing:
            return quoted(problem.fileName) + QStringLiteral(" cannot be found.");
        case Problem::Kind::unreadable:
            return quoted(problem.fileName) + QStringLiteral(" is not an image that can be read.");
        case Problem::Kind::tooLarge:
            // Only this kind reads problem.size, and check() fills the size in for this kind
            // alone.
            return QStringLiteral(
                       "%1 is %2 \u00D7 %3 pixels; a logo can be at most %4 pixels on "
                       "each side.")
                .arg(quoted(problem.fileName))
                .arg(problem.size.width())
                .arg(problem.size.height())
                .arg(kMaxSide);
    }
    return {};
}

}  // namespace

std::optional<Problem> check(const QString& path) {
    const QFileInfo info(path);
    Problem problem;
    problem.fileName = info.fileName();
    if (!info.exists()) {
        problem.kind = Problem::Kind::missing;
        return problem;
    }
    // A FIFO, socket, device or folder is no image, and opening a FIFO would
    // wait for a writer that never comes: only a regular file is read.
    if (!info.isFile()) {
        problem.kind = Problem::Kind::unreadable;
        return problem;
    }
    QImageReader reader(path);
    // The reader takes the size without decoding the whole picture, so a huge image is refused
    // before its pixels use memory. A format that cannot report its size gives an invalid one and
    // counts as unreadable.
    const QSize size = reader.size();
    if (info.size() == 0 || !reader.canRead() || !size.isValid() || size.isEmpty()) {
        problem.kind = Problem::Kind::unreadable;
        return problem;
    }
    // Each side is tested on its own, and a side of exactly kMaxSide still passes.
    if (size.width() > kMaxSide || size.height() > kMaxSide) {
        problem.kind = Problem::Kind::tooLarge;
        problem.size = size;
        return problem;
    }
    return std::nullopt;
}

QString pickerSentence(const Problem& problem) {
    if (problem.kind == Problem::Kind::tooLarge)
        return what(problem) + QStringLiteral(" Choose a smaller image.");
    return what(problem) + QStringLiteral(" Choose a PNG or JPEG image.");
}

QString exportSentence(const Problem& problem) {
    // This works in mid-sentence because what() begins with the quoted file name in all its
    // sentences.
    return QStringLiteral("The brand kit image ") + what(problem) +
           QStringLiteral(
               " Choose another image in the brand kit, or turn it off, and export "
               "again.");
}

}  // namespace vantorel::brandkit::LogoImageCheck
