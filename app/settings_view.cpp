/*
 * Builds the settings dialog from its own pages and the registered tabs, all over one
 * SettingsViewModel that the dialog owns. The constructor makes the model first, then the pages,
 * records the tab indexes and finally copies the stored values into the controls. From then on
 * control signals push edits into the model's memory, and leaveTab() writes them out when another
 * tab is chosen or the dialog hides. The appearance choice skips the model and is stored and
 * applied at once. Entering the language model tab starts a check whose answer sets the status dot
 * and text.
 */
#include "app/settings_view.h"

#include "app/model_download_row.h"
#include "app/settings_view_model.h"
#include "brandkit/views/brand_kit_settings_tab.h"
#include "brandkit/views/brand_symbols.h"
#include "platform/language_model.h"
#include "ui/appearance.h"
#include "ui/design_tokens.h"
#include "ui/icons.h"
#include "ui/settings_form.h"
#include "ui/theme_binding.h"
#include "ui/toggle_switch.h"
#include "ui/window_room.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vantorel::app {

// Created on first use, so areas can add tabs in any order at start-up. The dialog's constructor
// reads the list once: a tab added later shows only in dialogs made after that.
std::vector<SettingsTab>& SettingsTab::registry() {
    static std::vector<SettingsTab> tabs;
    return tabs;
}

namespace {
QString wordThresholdText(int words) {
    return QObject::tr("Semantic Threshold: %1 words").arg(words);
}
// Two decimals with '.', as the label has always shown.
QString cohesionText(double value) {
    return QObject::tr("Semantic Cohesion: %1").arg(QString::number(value, 'f', 2));
}

// A status dot in a token colour.
class StatusDot : public QLabel {
public:
    explicit StatusDot(QWidget* parent) : QLabel(parent) { setFixedSize(10, 10); }
    // QLabel knows nothing of color_, so the repaint has to be requested here.
    void setColor(const QColor& c) {
        color_ = c;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color_);
        // An 8-pixel circle inside the 10-pixel widget; the 1-pixel margin leaves room for the
        // smoothed edge.
        p.drawEllipse(QRectF(1, 1, 8, 8));
    }

private:
    QColor color_;
};
}  // namespace

SettingsView::SettingsView(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Settings"));
    setObjectName(QStringLiteral("vantorel.settings"));
    setMinimumSize(560, 420);
    // Made before any page, because the build functions connect controls to it and the registered
    // tabs receive it by reference.
    model_ = new SettingsViewModel(this);

    tabs_ = new QTabWidget(this);
    tabs_->setDocumentMode(false);
    tabs_->tabBar()->setExpanding(false);
    tabs_->setIconSize(QSize(16, 16));
    QStringList symbols;  // one per tab, in order
    // Adds a page and its symbol together, so that symbols.at(i) belongs to tab i. Every page has
    // to come through here, or the icons below would go to the wrong tabs.
    const auto add = [&](QWidget* page, const QString& title, const QString& symbol) {
        symbols << symbol;
        return tabs_->addTab(page, title);
    };
    // Adds the registered tabs of one place, in the order they were registered.
    const auto addRegistered = [&](SettingsTab::Place place) {
        for (const SettingsTab& tab : SettingsTab::registry())
            if (tab.place == place) add(tab.make(*model_, tabs_), tab.title, tab.symbol);
    };
    // Indexes are recorded as the tabs are added because registered tabs shift the later ones.
    // With one tab after General and one after Brand Kit, Models is 2, Brand Kit 3 and Language
    // Model 5.
    generalIndex_ = add(buildGeneralTab(), tr("General"), QStringLiteral("gear"));
    addRegistered(SettingsTab::Place::afterGeneral);
    modelsIndex_ = add(buildModelsTab(), tr("Models"), QStringLiteral("cpu"));
    // The brand kit tab stores its working copy itself when it is hidden.
    brandKitTab_ = new brandkit::views::BrandKitSettingsTab(model_->brandKit(), false, tabs_);
    brandKitIndex_ = add(brandKitTab_, tr("Brand Kit"), QStringLiteral("paintbrush"));
    addRegistered(SettingsTab::Place::afterBrandKit);
    languageIndex_ = add(buildLanguageModelTab(), tr("Language Model"), QStringLiteral("brain"));
    // Holds its own copy of the symbols, since it runs again on theme changes, long after the
    // constructor's local list is gone.
    auto refreshIcons = [this, symbols] {
        for (int i = 0; i < tabs_->count(); ++i) {
            const QString& symbol = symbols.at(i);
            tabs_->setTabIcon(
                i, i == brandKitIndex_
                       ? brandkit::views::brandSymbol(symbol, ui::DS::textSecondary(), 16)
                       : ui::Icons::icon(symbol, ui::DS::textSecondary(), 16));
        }
    };
    // The icons are drawn in a token colour, so they are made once now and again whenever the
    // theme changes. This first run also comes before the tab bar is measured, so its width
    // includes them.
    refreshIcons();
    connect(&ui::Theme::shared(), &ui::Theme::changed, this, refreshIcons);
    // Every tab's name shows whole: the window is never narrower than its tab
    // bar, which would otherwise cut the last tabs behind scroll arrows.
    const int tabsWidth = tabs_->tabBar()->sizeHint().width() + 2 * ui::DS::Spacing::l;
    // Takes the larger of the two widths: if the tabs need 600, the minimum rises from 560 to 600
    // while the opening width stays 620; if they need 700, both become 700.
    setMinimumWidth(std::max(minimumWidth(), tabsWidth));
    // Its natural size, shrinking (the pages scroll) to fit a 640-high screen.
    ui::resizeWithinScreen(this, QSize(std::max(620, tabsWidth), 680));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, ui::DS::Spacing::m, 0, 0);
    column->addWidget(tabs_);
    // Connected only after the tabs are in: adding the first tab to an empty QTabWidget also emits
    // currentChanged, and that would reach leaveTab() and save before the user has done anything.
    // The signal carries just the new index, so lastIndex_ remembers the tab being left; it starts
    // at 0, which is General.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        leaveTab(lastIndex_);
        lastIndex_ = index;
        if (index == languageIndex_) refreshLanguageModelStatus();
    });
    // Comes last because it fills controls that the build functions have created.
    syncFromModel();
}

SettingsView::~SettingsView() = default;

QWidget* SettingsView::buildGeneralTab() {
    QVBoxLayout* column = nullptr;
    QWidget* page = ui::makeSettingsPage(this, &column);
    // The sections go into the widget that holds the column, not into the page itself.
    QWidget* host = column->parentWidget();

    auto* app = new ui::SettingsSection(tr("App"), host);
    appearance_ = new QComboBox();
    // The order must match ui::allAppearancePreferences(): the index chosen here is looked up in
    // that list, and syncFromModel() finds the index to show from it.
    appearance_->addItems({tr("System"), tr("Light"), tr("Dark")});
    appearance_->setMinimumWidth(140);
    app->addRow(tr("Appearance"), appearance_);
    launchAtLogin_ = new ui::ToggleSwitch();
    app->addRow(tr("Launch at Login"), launchAtLogin_);
    autoOpen_ = new ui::ToggleSwitch();
    app->addRow(tr("Open export folder after export"), autoOpen_);
    column->addWidget(app);

    auto* ai = new ui::SettingsSection(tr("AI Clip Selection"), host);
    auto* wordBlock = new QWidget();
    auto* wv = new QVBoxLayout(wordBlock);
    wv->setContentsMargins(0, 0, 0, 0);
    wv->setSpacing(ui::DS::Spacing::s);
    wordLabel_ = ui::makeLabel({}, ui::DS::fontBody(), ui::DS::textPrimary, wordBlock);
    wordSlider_ = new QSlider(Qt::Horizontal, wordBlock);
    // syncFromModel() clamps to the same 10 to 200, and the rounding below counts its steps from
    // 10. Change the three together.
    wordSlider_->setRange(10, 200);
    wordSlider_->setSingleStep(5);
    wordSlider_->setPageStep(5);
    wv->addWidget(wordLabel_);
    wv->addWidget(wordSlider_);
    wv->addWidget(ui::makeHelpText(
        tr("Clips from videos with more words than this threshold will be selected based on spoken "
           "content quality (profundity, ideas). Below this threshold, visual & audio energy is "
           "used (best for ASMR/silent videos)."),
        wordBlock));
    ai->addWidget(wordBlock);
    auto* cohesionBlock = new QWidget();
    auto* cv = new QVBoxLayout(cohesionBlock);
    cv->setContentsMargins(0, 0, 0, 0);
    cv->setSpacing(ui::DS::Spacing::s);
    cohesionLabel_ = ui::makeLabel({}, ui::DS::fontBody(), ui::DS::textPrimary, cohesionBlock);
    cohesionSlider_ = new QSlider(Qt::Horizontal, cohesionBlock);
    // The slider works in whole numbers, so 45 stands for a cohesion of 0.45. The lower end, 25,
    // is also the base of the rounding below.
    cohesionSlider_->setRange(25, 75);  // hundredths
    cohesionSlider_->setSingleStep(5);
    cohesionSlider_->setPageStep(5);
    cv->addWidget(cohesionLabel_);
    cv->addWidget(cohesionSlider_);
    cv->addWidget(ui::makeHelpText(
        tr("Controls how strictly the AI groups related sentences together. Higher values create "
           "shorter, more focused clips. Lower values allow broader topics in a single clip."),
        cohesionBlock));
    ai->addWidget(cohesionBlock);
    column->addWidget(ai);

    column->addStretch(1);

    // activated fires for the user's choice and not when code sets the index, so showing the
    // stored preference does not store it again. This one setting does not wait for leaveTab().
    connect(appearance_, &QComboBox::activated, this, [](int index) {
        const ui::AppearancePreference pref = ui::allAppearancePreferences().at(index);
        ui::storeAppearancePreference(pref);
        ui::Theme::shared().apply(pref);
    });
    // The switches change only the model's memory; the values reach the settings when General is
    // left or the dialog hides.
    connect(launchAtLogin_, &QCheckBox::toggled, model_, &SettingsViewModel::setLaunchAtLogin);
    connect(autoOpen_, &QCheckBox::toggled, model_, &SettingsViewModel::setAutoOpenExportFolder);
    connect(wordSlider_, &QSlider::valueChanged, this, [this](int v) {
        // Rounds to the nearest step of 5 counted from 10, as a drag can stop on any value. 87
        // gives 10 + (79 / 5) * 5 = 85 and 88 gives 10 + (80 / 5) * 5 = 90. Both ends, 10 and 200,
        // map to themselves.
        const int stepped = 10 + ((v - 10 + 2) / 5) * 5;
        if (stepped != v) {
            // Setting the rounded value runs this handler again. A rounded value rounds to itself,
            // so the second run goes on to the model and the label, and this first run must stop
            // here.
            wordSlider_->setValue(stepped);
            return;
        }
        model_->setSpeechRichnessWordThreshold(v);
        wordLabel_->setText(wordThresholdText(v));
    });
    connect(cohesionSlider_, &QSlider::valueChanged, this, [this](int v) {
        // The same rounding counted from 25: 57 gives 25 + (34 / 5) * 5 = 55 and 58 gives 25 + (35
        // / 5) * 5 = 60. As above, the nested call does the storing.
        const int stepped = 25 + ((v - 25 + 2) / 5) * 5;
        if (stepped != v) {
            cohesionSlider_->setValue(stepped);
            return;
        }
        // Back from hundredths to the fraction the model keeps: 60 becomes 0.6.
        model_->setSemanticCohesionThreshold(v / 100.0);
        cohesionLabel_->setText(cohesionText(v / 100.0));
    });
    return page;
}

QWidget* SettingsView::buildModelsTab() {
    QVBoxLayout* column = nullptr;
    QWidget* page = ui::makeSettingsPage(this, &column);
    QWidget* host = column->parentWidget();
    auto* legacy = new ui::SettingsSection(tr("Legacy Whisper Models"), host);
    // The download service is shared by the process, so the rows show downloads that do not belong
    // to this dialog.
    auto& downloads = transcription::ModelDownloadService::shared();
    for (const auto model :
         {transcription::ModelDownloadService::DownloadableModel::whisperMediumEn,
          transcription::ModelDownloadService::DownloadableModel::whisperLargeV3})
        legacy->addWidget(new ModelDownloadRow(model, downloads));
    column->addWidget(legacy);

    column->addWidget(ui::makeHelpText(
        tr("Live transcription uses PocketSphinx on this computer. Live scoring uses the local "
           "language model when one is running. Whisper downloads above are unused legacy and "
           "are not required."),
        host));
    // The folder the model files are in, as the user would look for it.
    QString models = transcription::ModelDownloadService::modelsDirectory() + '/';
    // Comparing with the slash keeps a sibling folder from matching: with home /home/me, the path
    // /home/me2/models/ stays as it is. The part after the home folder keeps its own slash, so
    // /home/me/data/ becomes ~/data/.
    const QString home = QDir::homePath();
    if (models.startsWith(home + '/')) models = QStringLiteral("~") + models.mid(home.size());
    column->addWidget(ui::makeHelpText(tr("Models are stored in %1").arg(models), host));
    column->addStretch(1);
    return page;
}

QWidget* SettingsView::buildLanguageModelTab() {
    QVBoxLayout* column = nullptr;
    QWidget* page = ui::makeSettingsPage(this, &column);
    QWidget* host = column->parentWidget();
    auto* server = new ui::SettingsSection(tr("Local Language Model"), host);
    auto* fields = new QWidget();
    auto* fv = new QVBoxLayout(fields);
    fv->setContentsMargins(0, 0, 0, 0);
    fv->setSpacing(ui::DS::Spacing::s);
    fv->addWidget(
        ui::makeLabel(tr("Server address"), ui::DS::fontBody(), ui::DS::textPrimary, fields));
    lmAddress_ = new QLineEdit(fields);
    lmAddress_->setPlaceholderText(
        tr("Automatic — llama.cpp (127.0.0.1:8080), then Ollama (127.0.0.1:11434)"));
    fv->addWidget(lmAddress_);
    fv->addSpacing(ui::DS::Spacing::xs);
    fv->addWidget(ui::makeLabel(tr("Model"), ui::DS::fontBody(), ui::DS::textPrimary, fields));
    lmModel_ = new QLineEdit(fields);
    lmModel_->setPlaceholderText(tr("The server's first model"));
    fv->addWidget(lmModel_);
    server->addWidget(fields);

    auto* statusRow = new QWidget();
    auto* sh = new QHBoxLayout(statusRow);
    sh->setContentsMargins(0, 0, 0, 0);
    sh->setSpacing(ui::DS::Spacing::s);
    lmStatusDot_ = new StatusDot(statusRow);
    // This text stays until the tab is entered or Check Now is pressed, as both run
    // refreshLanguageModelStatus().
    lmStatus_ = ui::makeLabel(tr("Not checked yet"), ui::DS::fontCaption(), ui::DS::textSecondary,
                              statusRow, true);
    auto* check = new QPushButton(tr("Check Now"), statusRow);
    check->setProperty("dsSize", "small");
    sh->addWidget(lmStatusDot_, 0, Qt::AlignVCenter);
    sh->addWidget(lmStatus_, 1);
    sh->addWidget(check, 0, Qt::AlignVCenter);
    server->addWidget(statusRow);
    column->addWidget(server);
    column->addWidget(ui::makeHelpText(
        tr("Vantorel scores clips and writes titles with an OpenAI-compatible server such as "
           "llama.cpp's server or Ollama. When none answers, clips are scored offline. An address "
           "on another computer sends transcripts there; no API key is stored."),
        host));
    column->addStretch(1);

    // Runs at the end of each edit, on Return or when a field loses focus. Both fields are sent
    // together, and saveLanguageModel() returns early when neither differs from what is stored.
    auto commit = [this] {
        model_->setLanguageModelBaseURL(lmAddress_->text());
        model_->setLanguageModelName(lmModel_->text());
        model_->saveLanguageModel();
    };
    connect(lmAddress_, &QLineEdit::editingFinished, this, commit);
    connect(lmModel_, &QLineEdit::editingFinished, this, commit);
    // A click on the button need not take the focus from a field, so the typed text is committed
    // first. The check then asks the backend made for that text.
    connect(check, &QPushButton::clicked, this, [this, commit] {
        commit();
        refreshLanguageModelStatus();
    });
    return page;
}

// Shows the waiting state at once and fills in the result when the background request answers, so
// the dialog stays usable meanwhile.
void SettingsView::refreshLanguageModelStatus() {
    lmStatus_->setText(tr("Looking for a language model…"));
    static_cast<StatusDot*>(lmStatusDot_)->setColor(ui::DS::warning());
    // The request below keeps its own pointer to this backend, so a save that replaces the shared
    // one does not pull it away from a running check.
    auto backend = platform::LanguageModelBackend::shared();
    backend->invalidateAvailability();
    // A newer check supersedes an older one still waiting for its answer.
    statusRequests_.run(
        [backend] { return backend->availability(); },
        [this](const platform::LanguageModelAvailability& availability) {
            // The general description points to Settings; here the
            // address field is right above the status.
            lmStatus_->setText(availability.reason ==
                                       platform::LanguageModelAvailability::Reason::serverNotFound
                                   ? tr("No language model server answered. Start llama.cpp's "
                                        "server or Ollama, or enter its address above.")
                                   : availability.description());
            // The cast holds because buildLanguageModelTab() puts a StatusDot there; the member is
            // a plain QLabel since the class is local to this source file.
            static_cast<StatusDot*>(lmStatusDot_)
                ->setColor(availability.isAvailable() ? ui::DS::success() : ui::DS::danger());
        });
}

void SettingsView::syncFromModel() {
    // Showing stored values must not write them back (a stored 500 words stays 500).
    const QSignalBlocker b1(appearance_), b2(launchAtLogin_), b3(autoOpen_), b4(wordSlider_),
        b5(cohesionSlider_);
    // Appearance is not part of the model, so it is read from the settings directly.
    const auto pref = ui::appearancePreferenceFromRaw(
        QSettings()
            .value(QStringLiteral("appearancePreference"), QStringLiteral("system"))
            .toString());
    // An unrecognised stored value shows as System. It is left in the settings until the user
    // picks an entry.
    appearance_->setCurrentIndex(static_cast<int>(
        ui::allAppearancePreferences().indexOf(pref.value_or(ui::AppearancePreference::system))));
    launchAtLogin_->setChecked(model_->launchAtLogin());
    autoOpen_->setChecked(model_->autoOpenExportFolder());
    // The slider can show 10 to 200 only, while the label tells the real value: a stored 500 puts
    // the slider at 200 under "500 words". With signals blocked nothing is rounded either, so a
    // stored 33 shows as 33.
    wordSlider_->setValue(std::clamp(model_->speechRichnessWordThreshold(), 10, 200));
    wordLabel_->setText(wordThresholdText(model_->speechRichnessWordThreshold()));
    // Rounded rather than cut off, because the product can fall just short: 0.29 * 100 is slightly
    // below 29 in floating point and would turn into 28.
    cohesionSlider_->setValue(std::clamp(
        static_cast<int>(std::lround(model_->semanticCohesionThreshold() * 100)), 25, 75));
    cohesionLabel_->setText(cohesionText(model_->semanticCohesionThreshold()));
    // The text fields need no blocker, since setText() does not emit editingFinished.
    lmAddress_->setText(model_->languageModelBaseURL());
    lmModel_->setText(model_->languageModelName());
}

// Stores what belongs to the tab being left. Only General and Language Model are written here; for
// other indexes it does nothing.
void SettingsView::leaveTab(int index) {
    if (index == generalIndex_) {
        // save() writes and calls the login writer even when nothing was edited, so merely leaving
        // General is enough to trigger both.
        model_->save();
    } else if (index == languageIndex_) {
        // Read from the fields again, because the dialog can hide while a field still has the
        // focus and its edit has not been reported as finished.
        model_->setLanguageModelBaseURL(lmAddress_->text());
        model_->setLanguageModelName(lmModel_->text());
        model_->saveLanguageModel();
    }
}

// Closing the dialog hides it without a tab change, so the current tab is stored here.
void SettingsView::hideEvent(QHideEvent* event) {
    leaveTab(tabs_->currentIndex());
    QDialog::hideEvent(event);
}

// Changing the index goes through currentChanged, so the old tab is stored and Language Model
// starts its check. Asking for the tab already shown emits nothing and does neither.
void SettingsView::showSection(Section section) {
    switch (section) {
        case Section::general:
            tabs_->setCurrentIndex(generalIndex_);
            break;
        case Section::models:
            tabs_->setCurrentIndex(modelsIndex_);
            break;
        case Section::languageModel:
            tabs_->setCurrentIndex(languageIndex_);
            break;
        case Section::brandKit:
            tabs_->setCurrentIndex(brandKitIndex_);
            break;
    }
}

// Registered tabs have no Section of their own, so while one of them is shown the answer is
// general.
SettingsView::Section SettingsView::currentSection() const {
    const int i = tabs_->currentIndex();
    if (i == modelsIndex_) return Section::models;
    if (i == languageIndex_) return Section::languageModel;
    if (i == brandKitIndex_) return Section::brandKit;
    return Section::general;
}

}  // namespace vantorel::app
