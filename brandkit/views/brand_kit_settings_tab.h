#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class QButtonGroup;
class QScrollArea;
class QVBoxLayout;

namespace vantorel::brandkit {
class BrandKitSettingsViewModel;
}

namespace vantorel::brandkit::views {

// The "Brand Kit" tab of the settings window: a bar of seven pane chips over
// a form that shows the chosen pane's sections, then the asset-error line.
// Every control edits the model's working copy; the model stores it on the
// file actions, template switches, Return in the name fields and when this
// tab disappears (another tab chosen, the window closed).
class BrandKitSettingsTab : public QWidget {
    Q_OBJECT
public:
    enum class Pane { templates, captions, logo, border, headline, overlay, intro };
    // "Template", "Captions", "Logo", "Border", "Headline", "Overlay", "Intro".
    static const QStringList& paneTitles();

    BrandKitSettingsTab(BrandKitSettingsViewModel& model, bool embeddedInEditor = false,
                        QWidget* parent = nullptr);

    Pane selectedPane() const { return pane_; }
    void selectPane(Pane pane);
    QScrollArea* form() const { return scroll_; }

    // Asks before deleting a template (title, message); true deletes. A
    // message box unless replaced (tests).
    void setDeleteConfirmer(std::function<bool(const QString&, const QString&)> confirmer) {
        confirmDelete_ = std::move(confirmer);
    }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void rebuild();
    void scheduleRebuild();
    void refresh();
    // Runs after every edit of the working copy (enablement, value texts).
    void onRefresh(std::function<void()> refresher) { refreshers_.push_back(std::move(refresher)); }
    void styleControls(QWidget* root);

    void addTemplatePane(QVBoxLayout* column, QWidget* host);
    void addCaptionsPane(QVBoxLayout* column, QWidget* host);
    void addBorderPane(QVBoxLayout* column, QWidget* host);
    void addHeadlinePane(QVBoxLayout* column, QWidget* host);
    void addLogoPane(QVBoxLayout* column, QWidget* host);
    void addOverlayPane(QVBoxLayout* column, QWidget* host);
    void addIntroPane(QVBoxLayout* column, QWidget* host);
    void addAssetError(QVBoxLayout* column, QWidget* host);
    void askToDelete();

    BrandKitSettingsViewModel& model_;
    QPointer<BrandKitSettingsViewModel> modelAlive_;
    bool embedded_ = false;
    Pane pane_ = Pane::templates;
    QButtonGroup* chips_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    bool rebuildPending_ = false;
    std::vector<std::function<void()>> refreshers_;
    std::function<bool(const QString&, const QString&)> confirmDelete_;
};

}  // namespace vantorel::brandkit::views
