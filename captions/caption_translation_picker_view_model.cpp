#include "captions/caption_translation_picker_view_model.h"

#include "captions/ass_logging.h"
#include "core/background_work.h"
#include "platform/language_model.h"

namespace vantorel::captions {

CaptionTranslationPickerViewModel::CaptionTranslationPickerViewModel(
    CaptionTranslationCatalog& catalog, QString sourceLanguageCode, TranslateAction onTranslate,
    QObject* parent)
    : QObject(parent),
      catalog_(catalog),
      source_(std::move(sourceLanguageCode)),
      onTranslate_(std::move(onTranslate)) {
    connect(&catalog_, &CaptionTranslationCatalog::languagesChanged, this,
            &CaptionTranslationPickerViewModel::stateChanged);
    connect(&catalog_, &CaptionTranslationCatalog::isLoadedChanged, this,
            &CaptionTranslationPickerViewModel::stateChanged);
    // Translation needs the language model: when it starts or stops, the
    // languages on offer change with it.
    if (const auto backend = platform::LanguageModelBackend::shared())
        connect(backend.get(), &platform::LanguageModelBackend::availabilityChanged, this, [this] {
            // A refresh under way may have asked before the change.
            if (catalog_.isRefreshing())
                refreshAgain_ = true;
            else if (catalog_.isLoaded())
                catalog_.refresh();
        });
    connect(&catalog_, &CaptionTranslationCatalog::refreshFinished, this, [this] {
        if (!refreshAgain_) return;
        refreshAgain_ = false;
        catalog_.refresh();
    });
}

void CaptionTranslationPickerViewModel::setTargetLanguageCode(const QString& code) {
    if (code == target_) return;
    target_ = code;
    emit stateChanged();
}

bool CaptionTranslationPickerViewModel::showsNote() const {
    return !target_.isEmpty() && catalog_.isTranslationOnly(target_);
}

QString CaptionTranslationPickerViewModel::buttonText() const {
    return isTranslating_ ? QStringLiteral("Translating…") : QStringLiteral("Translate captions");
}

bool CaptionTranslationPickerViewModel::isUnavailable() const {
    return catalog_.isLoaded() && catalog_.languages().isEmpty();
}

QString CaptionTranslationPickerViewModel::noteText() {
    return QStringLiteral(
        "Available for translated captions only — not for direct transcription on this computer.");
}

QString CaptionTranslationPickerViewModel::unavailableText() {
    return QStringLiteral(
        "Translation is unavailable: it needs a local language model, and none is running.");
}

void CaptionTranslationPickerViewModel::appear() {
    // Shown again after it found no model: ask again, a model may run now.
    if ((!catalog_.isLoaded() || isUnavailable()) && !catalog_.isRefreshing()) catalog_.refresh();
}

void CaptionTranslationPickerViewModel::startTranslation() {
    if (!canTranslate() || !onTranslate_) return;
    auto session =
        std::make_shared<TranslationSession>(source_, target_, TranslationProvider::shared());
    isTranslating_ = true;
    emit stateChanged();
    auto finish = [this] {
        isTranslating_ = false;
        emit stateChanged();
    };
    QFuture<void> future;
    try {
        future = onTranslate_(session);
    } catch (const std::exception& error) {
        qCWarning(lcCaptionTranslation).noquote()
            << QStringLiteral("[Translation] Could not start: %1")
                   .arg(QString::fromUtf8(error.what()));
        finish();
        return;
    }
    core::whenFinished(this, future, finish);
}

}  // namespace vantorel::captions
