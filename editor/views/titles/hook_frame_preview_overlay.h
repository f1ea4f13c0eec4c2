#pragma once

#include "brandkit/brand_headline_style.h"

#include <QImage>
#include <QWidget>

namespace vantorel::editor {

// The hook card over the preview for the clip's first seconds: the same image
// the export burns in, drawn at the preview's size. Takes no mouse input.
class HookFramePreviewOverlay : public QWidget {
    Q_OBJECT
public:
    explicit HookFramePreviewOverlay(QWidget* parent = nullptr);

    // Text, seconds from the clip's start the card shows, playhead in the
    // clip, and the card's style.
    void setCard(const QString& text, double duration, double playbackTime,
                 const brandkit::BrandHeadlineStyle& style);
    // Shown while the playhead is at most the duration (a time that is not a
    // number hides it) and the text is not empty.
    static bool isShown(const QString& text, double duration, double playbackTime);
    bool isCardShown() const { return isShown(text_, duration_, time_); }
    const QString& text() const { return text_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    double duration_ = 0.0;
    double time_ = 0.0;
    brandkit::BrandHeadlineStyle style_;
    QImage card_;  // drawn for cardKey_
    QString cardKey_;
};

}  // namespace vantorel::editor
