#pragma once

#include "transcription/speech_locale_catalog.h"
#include "transcription/transcription_types.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QVBoxLayout;

namespace vantorel::transcription {

// Chooses the transcription language: the languages this computer can
// transcribe, then, under "Not available on this computer", those it cannot (so a
// stored choice that became unavailable still shows). A note under the menu
// says when the chosen language cannot be transcribed. The first time it is
// shown it loads the catalog when nobody has.
class TranscriptionLanguagePicker : public QWidget {
    Q_OBJECT

public:
    explicit TranscriptionLanguagePicker(
        SpeechLocaleCatalog& catalog = SpeechLocaleCatalog::shared(), bool compact = false,
        QWidget* parent = nullptr);

    TranscriptionLanguage selection() const { return selection_; }
    void setSelection(TranscriptionLanguage language);

    // For tests and screenshots.
    QComboBox* menu() const { return menu_; }
    // The note under the menu. The screen gives it the font and colour of its
    // own design; until then it is a smaller line in the placeholder colour.
    QLabel* note() const { return note_; }

signals:
    void selectionChanged(vantorel::transcription::TranscriptionLanguage language);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void updateNote();

    SpeechLocaleCatalog& catalog_;
    TranscriptionLanguage selection_ = TranscriptionLanguage::autoDetect;
    QComboBox* menu_;
    QLabel* note_;
    bool rebuilding_ = false;
};

}  // namespace vantorel::transcription
