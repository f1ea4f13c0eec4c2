#pragma once

#include "brandkit/brand_kit_library.h"

#include <QWidget>

#include <utility>

class QAbstractButton;
class QComboBox;
class QLabel;
class QPushButton;

namespace vantorel::ui {
class ToggleSwitch;
}

namespace vantorel::editor {

class ClipEditorViewModel;

// The editor's Brand tab: which kit of the library is active, what it holds,
// applying it to the clip or resetting the clip's branding, its logo editor
// and its logo switch. The kit choice and the logo switch belong to the
// library and hold for every clip; Apply and Reset change this clip only.
class BrandPanel : public QWidget {
    Q_OBJECT
public:
    explicit BrandPanel(ClipEditorViewModel& model, QWidget* parent = nullptr);

    // The kit's name trimmed, or "Untitled Kit".
    static QString kitName(const brandkit::BrandKit& kit);
    // The picker row: the name, then " — " and the client when there is one.
    static QString pickerLabel(const brandkit::BrandKit& kit);
    // "Apply “<name>”".
    static QString applyLabel(const brandkit::BrandKit& kit);
    // The intro and outro row: ready or not, and its text.
    static std::pair<bool, QString> introOutroStatus(const brandkit::BrandKit& kit);
    // True when the path names a file that reads as an image.
    static bool isReadableImage(const std::optional<QString>& path);

    const brandkit::BrandKit& kitSnapshot() const { return kit_; }
    const brandkit::BrandKitLibrary& librarySnapshot() const { return library_; }

    QComboBox* templatePicker() const { return picker_; }
    QPushButton* applyButton() const { return apply_; }
    QPushButton* editButton() const { return edit_; }
    QPushButton* resetButton() const { return reset_; }
    ui::ToggleSwitch* logoSwitch() const { return logoSwitch_; }
    QLabel* logoThumbnail() const { return thumbnail_; }
    QLabel* nameLabel() const { return name_; }
    QLabel* clientLabel() const { return client_; }
    QLabel* logoStateLabel() const { return logoState_; }
    QLabel* logoStatusLabel() const { return logoStatus_; }
    QLabel* ctaStatusLabel() const { return ctaStatus_; }
    QLabel* introOutroLabel() const { return introOutro_; }
    QLabel* fontLabel() const { return font_; }

    // Actions of the controls.
    void selectBrandKit(const QUuid& id);
    void applyActiveBrandKit();
    void resetClipBranding();
    void setBrandLogoEnabled(bool enabled);
    // Opens the logo editor; the snapshots are read again when it closes.
    void openBrandEditor();
    void reloadBrandSnapshots();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void sync();
    QWidget* statusRow(QLabel** text, const QString& name);
    void setStatus(QLabel* text, bool ready, const QString& line);

    ClipEditorViewModel& model_;
    brandkit::BrandKit kit_;
    brandkit::BrandKitLibrary library_;
    QComboBox* picker_;
    QLabel* thumbnail_;
    QLabel* name_;
    QLabel* client_;
    QLabel* logoState_;
    QPushButton* apply_;
    QPushButton* edit_;
    QPushButton* reset_;
    ui::ToggleSwitch* logoSwitch_;
    QLabel* logoStatus_;
    QLabel* ctaStatus_;
    QLabel* introOutro_;
    QLabel* font_;
};

}  // namespace vantorel::editor
