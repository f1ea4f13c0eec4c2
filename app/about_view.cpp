#include "app/about_view.h"

#include "ui/design_tokens.h"
#include "ui/theme_binding.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace vantorel::app {

const std::vector<ThirdPartyComponent>& AboutView::thirdPartyComponents() {
    // Licences as the Debian packages we build and run against carry them;
    // ffmpeg is Debian's GPL build (it includes x264 and x265).
    static const std::vector<ThirdPartyComponent> components = {
        {"Qt 6", "application framework, playback (Qt Multimedia on its FFmpeg backend)",
         "LGPL-3.0-only or GPL-2.0-only", "https://www.qt.io"},
        {"FFmpeg (ffmpeg, ffprobe)", "reading, cutting and encoding media (run as programs)",
         "GPL-2.0-or-later", "https://ffmpeg.org"},
        {"x264 and x265", "H.264 and HEVC encoding inside ffmpeg", "GPL-2.0-or-later",
         "https://www.videolan.org/developers/x264.html"},
        {"libass", "burning captions into video inside ffmpeg", "ISC",
         "https://github.com/libass/libass"},
        {"PocketSphinx and SphinxBase", "speech recognition", "BSD-2-Clause",
         "https://cmusphinx.github.io"},
        {"CMU US English acoustic model", "speech recognition model", "BSD-2-Clause",
         "https://cmusphinx.github.io"},
        {"OpenCV (with contrib)", "faces, saliency and motion in video frames", "Apache-2.0",
         "https://opencv.org"},
        {"OpenCV Haar cascades", "face and body detection data", "BSD-3-Clause (Intel License)",
         "https://opencv.org"},
        {"SQLite", "the project library", "Public domain", "https://sqlite.org"},
        {"Tesseract OCR", "reading on-screen text", "Apache-2.0",
         "https://github.com/tesseract-ocr/tesseract"},
        {"Leptonica", "images for Tesseract", "BSD-2-Clause", "http://leptonica.org"},
        {"aubio", "pitch and onsets for sound classification", "GPL-3.0-or-later",
         "https://aubio.org"},
        {"FFTW 3", "audio spectra", "GPL-2.0-or-later", "https://www.fftw.org"},
        {"Hunspell", "spell checking", "MPL-1.1 / GPL-2.0-or-later / LGPL-2.1-or-later",
         "https://hunspell.github.io"},
        {"Snowball (libstemmer)", "word stems for search and topics", "BSD-3-Clause",
         "https://snowballstem.org"},
        {"QtKeychain", "storing sign-in secrets in the desktop keyring", "BSD-2-Clause",
         "https://github.com/frankosterfeld/qtkeychain"},
        {"ICU", "word and sentence boundaries (through Qt)", "Unicode-3.0 (ICU)",
         "https://icu.unicode.org"},
        {"Caption fonts (Inter, Bebas Neue, Lato, League Spartan, Comic Neue, Noto, Liberation)",
         "faces drawn into burned-in captions", "OFL-1.1", "https://openfontlicense.org"},
        {"Caption fonts (Roboto, Open Sans)", "faces drawn into burned-in captions", "Apache-2.0",
         "https://fonts.google.com"},
        {"yt-dlp", "downloading web videos (run as a program)", "Unlicense",
         "https://github.com/yt-dlp/yt-dlp"},
    };
    return components;
}

AboutView::AboutView(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("About Vantorel"));
    setObjectName(QStringLiteral("vantorel.about"));
    resize(560, 520);
    setMinimumSize(420, 360);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(ui::DS::Spacing::xl, ui::DS::Spacing::l, ui::DS::Spacing::xl,
                               ui::DS::Spacing::l);
    column->setSpacing(ui::DS::Spacing::s);
    column->addWidget(ui::makeLabel(tr("Vantorel %1").arg(QApplication::applicationVersion()),
                                    ui::DS::fontTitle(), ui::DS::textPrimary, this));
    column->addWidget(ui::makeLabel(tr("Turns long videos into short vertical clips."),
                                    ui::DS::fontBody(), ui::DS::textSecondary, this, true));
    column->addSpacing(ui::DS::Spacing::s);
    column->addWidget(ui::makeLabel(tr("Third-party software"), ui::DS::fontLabel(),
                                    ui::DS::textSecondary, this));

    QString html = QStringLiteral("<table width='100%' cellspacing='0' cellpadding='3'>");
    for (const ThirdPartyComponent& c : thirdPartyComponents()) {
        html += QStringLiteral(
                    "<tr><td><b><a href='%1'>%2</a></b><br><span>%3</span></td>"
                    "<td style='padding-left:12px'>%4</td></tr>")
                    .arg(c.homepage.toHtmlEscaped(), c.name.toHtmlEscaped(), c.use.toHtmlEscaped(),
                         c.licence.toHtmlEscaped());
    }
    html += QStringLiteral("</table><p>") +
            tr("Each is used under its own licence. The full texts come with your distribution's "
               "packages, in the copyright file under /usr/share/doc and the package's name.")
                .toHtmlEscaped() +
            QStringLiteral("</p>");
    credits_ = new QTextBrowser(this);
    credits_->setObjectName(QStringLiteral("vantorel.about.credits"));
    credits_->setOpenExternalLinks(true);
    credits_->setHtml(html);
    column->addWidget(credits_, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
}

}  // namespace vantorel::app
