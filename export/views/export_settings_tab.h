#pragma once

#include "export/model/export_settings.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;

namespace vantorel::exporting::views {

// The settings window's "Export" tab: the default output folder, frame shape,
// size, codec and quality. The folder is stored as soon as it is chosen; the
// pickers are stored when the tab is left or the window closes. Only these
// fields are written: a choice made elsewhere meanwhile (the General tab's
// "open folder" switch, the export sheet) is kept.
class ExportSettingsTab : public QWidget {
    Q_OBJECT
public:
    explicit ExportSettingsTab(QWidget* parent = nullptr);

    const ExportSettings& settings() const { return settings_; }
    // Writes the tab's fields into the stored settings.
    void save();

    // The folder dialog; tests answer it. Returns the chosen path or empty.
    void setFolderChooser(std::function<QString(QWidget*)> chooser) {
        folderChooser_ = std::move(chooser);
    }

    QLabel* folderLabel() const { return folder_; }
    QPushButton* changeFolderButton() const { return change_; }
    QComboBox* aspectPicker() const { return aspect_; }
    QComboBox* sizePicker() const { return size_; }
    QComboBox* codecPicker() const { return codec_; }
    QComboBox* qualityPicker() const { return quality_; }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void chooseFolder();

    ExportSettings settings_;
    std::function<QString(QWidget*)> folderChooser_;
    QLabel* folder_ = nullptr;
    QPushButton* change_ = nullptr;
    QComboBox* aspect_ = nullptr;
    QComboBox* size_ = nullptr;
    QComboBox* codec_ = nullptr;
    QComboBox* quality_ = nullptr;
};

}  // namespace vantorel::exporting::views
