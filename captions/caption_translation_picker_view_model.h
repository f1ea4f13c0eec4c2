#pragma once

#include "captions/caption_translation_catalog.h"
#include "captions/translation_provider.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

// State of the caption translation picker: the chosen target language, the
// note for languages reached only by translation, and a running translation.
// GUI thread only.
namespace vantorel::captions {

class CaptionTranslationPickerViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString targetLanguageCode READ targetLanguageCode WRITE setTargetLanguageCode NOTIFY
                   stateChanged)
    Q_PROPERTY(bool isTranslating READ isTranslating NOTIFY stateChanged)

public:
    // The owner's translation: starts the work (off the GUI thread) with the
    // session and returns its future; the picker waits for it to finish,
    // whether it succeeds or fails (failures are the owner's to report).
    using TranslateAction = std::function<QFuture<void>(std::shared_ptr<TranslationSession>)>;

    CaptionTranslationPickerViewModel(CaptionTranslationCatalog& catalog,
                                      QString sourceLanguageCode, TranslateAction onTranslate,
                                      QObject* parent = nullptr);

    CaptionTranslationCatalog& catalog() const { return catalog_; }
    const QString& sourceLanguageCode() const { return source_; }

    // Empty means Off.
    QString targetLanguageCode() const { return target_; }
    void setTargetLanguageCode(const QString& code);
    bool isTranslating() const { return isTranslating_; }

    bool showsNote() const;
    bool showsButton() const { return !target_.isEmpty(); }
    bool canTranslate() const { return showsButton() && !isTranslating_; }
    QString buttonText() const;
    // The catalog has loaded and offers nothing: no model to translate with.
    bool isUnavailable() const;

    static QString noteText();
    static QString unavailableText();

    // Loads the catalog when it is neither loaded nor loading, or loads it
    // again when it found no language model. The catalog is also loaded again
    // whenever the language model starts or stops answering.
    void appear();
    // Starts a translation to the chosen language (nothing when Off or busy).
    void startTranslation();

signals:
    void stateChanged();

private:
    CaptionTranslationCatalog& catalog_;
    QString source_;
    TranslateAction onTranslate_;
    QString target_;
    bool isTranslating_ = false;
    bool refreshAgain_ = false;
};

}  // namespace vantorel::captions
