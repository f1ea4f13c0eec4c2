#pragma once

#include "captions/caption_gallery_look.h"
#include "captions/caption_style.h"

#include <QAbstractButton>

// Caption styles drawn as samples on dark tiles, so styles can be compared at
// a glance before one is applied. Pure drawings of their fields; the panel
// wires the clicks.
namespace vantorel::editor {

// One preset of the preset grid (wide for the Custom and None rows).
class CaptionStyleThumbnail : public QAbstractButton {
    Q_OBJECT
public:
    CaptionStyleThumbnail(captions::CaptionPreset preset, bool isWide, QWidget* parent = nullptr);
    captions::CaptionPreset preset() const { return preset_; }
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    // The label the tile draws ("None", "Custom" or the preset's badge).
    QString label() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    captions::CaptionPreset preset_;
    bool wide_;
    bool selected_ = false;
};

// How a look tile draws its sample phrase.
enum class LookSampleForm { stacked, boxed, popped, plain };

// One signature look of the gallery: the sample phrase in the look's style,
// its name below and a "New" badge on new looks.
class CaptionGalleryTile : public QAbstractButton {
    Q_OBJECT
public:
    explicit CaptionGalleryTile(const captions::CaptionGalleryLook& look,
                                QWidget* parent = nullptr);
    const captions::CaptionGalleryLook& look() const { return look_; }
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    QSize sizeHint() const override;

    static LookSampleForm sampleForm(const captions::CaptionStyle& style);
    // The sample's rows: stacked looks split the phrase into a top row of
    // max(words, 2) / 2 words and the rest; every other form is one row.
    static QStringList sampleRows(const captions::CaptionGalleryLook& look);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    captions::CaptionGalleryLook look_;
    bool selected_ = false;
};

}  // namespace vantorel::editor
