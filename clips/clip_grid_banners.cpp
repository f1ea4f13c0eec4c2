// The clip grid's answers to the run's notices and its banners.

#include "clips/clip_grid_view_parts.h"

namespace vantorel::clips {

using namespace gridparts;

// ---- Notices ------------------------------------------------------------------------------

namespace {

std::optional<int> intValue(const QVariantMap& info, const QString& key) {
    const QVariant value = info.value(key);
    if (!value.isValid()) return std::nullopt;
    bool ok = false;
    const int number = value.toInt(&ok);
    return ok && value.typeId() != QMetaType::QString ? std::optional<int>(number) : std::nullopt;
}

std::optional<QUuid> uuidValue(const QVariantMap& info, const QString& key) {
    const QVariant value = info.value(key);
    if (!value.isValid()) return std::nullopt;
    const QUuid id =
        value.typeId() == QMetaType::QUuid ? value.toUuid() : QUuid::fromString(value.toString());
    return id;
}

}  // namespace

void ClipGridView::handleAnalysisComplete(const QVariantMap& info) {
    // Only this project's run: a batch run of another project finishes too.
    const auto id = uuidValue(info, QStringLiteral("projectId"));
    if (!id || *id != project_.id) return;
    const int found = intValue(info, QStringLiteral("clipCount")).value_or(0);
    const int target = intValue(info, QStringLiteral("messagingTarget"))
                           .value_or(intValue(info, QStringLiteral("requestedCount")).value_or(0));
    longFormBanner_.reset();
    analysisBanner_.reset();
    if (target >= 1 && found < target)
        analysisBanner_ = language::ClipMetadataGenerator::clipCountMessage(found, target);
    if (analysisBanner_) {
        QTimer::singleShot(kAnalysisBannerMs, this, [this] {
            analysisBanner_.reset();
            syncBanner();
        });
    }
    syncBanner();
}

void ClipGridView::handleLongFormNotice(const QString& name, const QVariantMap& info) {
    const auto id = uuidValue(info, QStringLiteral("projectId"));
    if (id && *id != project_.id) return;
    if (name == core::Notice::projectPartialResultsReady) {
        longFormBanner_ =
            QStringLiteral("Analyzing remaining segments… new clips appear as they finish.");
    } else {
        longFormBanner_.reset();
    }
    syncBanner();
    model_->loadClips();
}

void ClipGridView::handleClipMetadataDidUpdate(const QVariantMap& info) {
    const auto id = uuidValue(info, QStringLiteral("projectId"));
    if (!id || *id != project_.id) return;
    if (showProjectTranscript_ || pendingTranscriptClipId_) return;
    model_->handleClipMetadataUpdate(info);
}

// ---- State ---------------------------------------------------------------------------------

QAction* ClipGridView::commandAction(const QString& objectName) const {
    return commandBar_ ? commandBar_->findChild<QAction*>(objectName) : nullptr;
}

void ClipGridView::syncClipCommands() {
    // The project's clips, whatever the filters leave.
    const bool hasClips = !model_->clips().empty();
    if (exportAll_) exportAll_->setEnabled(hasClips);
    for (QAction* action : clipCommands_) action->setEnabled(hasClips);
}

void ClipGridView::syncState() {
    syncClipCommands();
    // One custom clip at a time: the creator's command waits for the one being made.
    if (QAction* custom = commandAction(QStringLiteral("clipGrid.customClip")))
        custom->setEnabled(!model_->isCreatingCustomClip());
    const bool busy = model_->isGeneratingMore() || model_->isReAnalyzing();
    generateMore_->setEnabled(!busy);
    reAnalyze_->setEnabled(!busy);
    generateMoreLabel_->setRunning(model_->isGeneratingMore());
    reAnalyzeLabel_->setRunning(model_->isReAnalyzing());
    gridButton_->setChecked(model_->isGridView());
    listButton_->setChecked(!model_->isGridView());
    const QString gridTip =
        model_->isGridView() ? QStringLiteral("Grid view") : QStringLiteral("List view");
    gridButton_->setToolTip(gridTip);
    listButton_->setToolTip(gridTip);
    sortButton_->setText(rawValue(model_->sortOrder()));
    for (QAction* action : sortButton_->menu()->actions())
        action->setChecked(action->data().toInt() == int(model_->sortOrder()));
    for (CategoryFilterPill* pill : pills_)
        pill->setSelected(model_->selectedCategories().contains(pill->category()));
    if (search_->text() != model_->searchText()) search_->setText(model_->searchText());

    // A new Generate More outcome stays for five seconds unless replaced.
    if (model_->generateMoreBanner() != lastGenerateMoreBanner_) {
        lastGenerateMoreBanner_ = model_->generateMoreBanner();
        if (const auto text = lastGenerateMoreBanner_) {
            QPointer<ClipGridViewModel> model(model_);
            QTimer::singleShot(kGenerateMoreBannerMs, this, [model, text] {
                if (model && model->generateMoreBanner() == text) model->clearGenerateMoreBanner();
            });
        }
    }
    if (shownGrid_ != model_->isGridView()) syncCards();
    syncBanner();
}

void ClipGridView::syncBanner() {
    // Banners come in from the top edge and fade; the transcript clip's
    // banner leaves by fading only.
    const auto showBanner = [this](QWidget* banner, bool shown, bool fadeOnly = false) {
        if (shown) bannerArea_->show();
        if (shown == ui::isShownAnimated(banner)) return;
        ui::setVisibleAnimated(banner, shown,
                               fadeOnly ? ui::Transition::fade() : ui::Transition::moveFromTop());
    };
    showBanner(progressCard_, model_->isGeneratingMore());
    if (model_->isGeneratingMore()) {
        const double progress = std::clamp(model_->generateMoreProgress(), 0.0, 1.0);
        progressPercent_->setText(QString::number(std::lround(progress * 100.0)) +
                                  QLatin1Char('%'));
        // The bar moves to each new value.
        const int target = int(std::lround(progress * 1000.0));
        if (target != progressTarget_) {
            progressTarget_ = target;
            ui::animateValue(progressBar_, "progress", progressBar_->value(), target,
                             ui::MotionCurve::easeInOutFor(0.2),
                             [bar = progressBar_](const QVariant& v) { bar->setValue(v.toInt()); });
        }
        progressStatus_->setText(model_->generateMoreStatus().isEmpty()
                                     ? QStringLiteral("Working…")
                                     : model_->generateMoreStatus());
        showBanner(banner_, false, bannerIsNotice_);
        return;
    }
    progressTarget_ = -1;
    QString text;
    bool positive = false;
    QColor tint = DS::textSecondary();
    if (noticeBanner_) {
        text = *noticeBanner_;
        positive = true;
        bannerDismiss_ = [this] {
            noticeBanner_.reset();
            transcriptUndoClipId_.reset();
            syncBanner();
        };
    } else if (analysisBanner_) {
        text = *analysisBanner_;
        bannerDismiss_ = [this] {
            analysisBanner_.reset();
            syncBanner();
        };
    } else if (longFormBanner_) {
        text = *longFormBanner_;
        tint = DS::accent();
        bannerDismiss_ = [this] {
            longFormBanner_.reset();
            syncBanner();
        };
    } else if (const auto& outcome = model_->generateMoreBanner()) {
        text = *outcome;
        positive = text.startsWith(QLatin1String("Added"));
        bannerDismiss_ = [this] { model_->clearGenerateMoreBanner(); };
    } else {
        bannerDismiss_ = {};
    }
    bannerUndo_->setVisible(noticeBanner_.has_value() && transcriptUndoClipId_.has_value());
    if (text.isEmpty()) {
        showBanner(banner_, false, bannerIsNotice_);
        return;
    }
    bannerIsNotice_ = noticeBanner_.has_value();
    showBanner(banner_, true);
    bannerText_->setText(text);
    bannerIcon_->setPixmap(
        positive ? ui::Icons::pixmap(QStringLiteral("checkmark.circle.fill"), DS::success(), 18)
                 : infoGlyph(tint, 18));
}

void ClipGridView::announceTranscriptClip(const QUuid& clipId) {
    model_->reloadClips();
    transcriptUndoClipId_ = clipId;
    pendingTranscriptClipId_ = clipId;
    // A beat after the sheet has gone, so the banner is seen arriving.
    QTimer::singleShot(kTranscriptBannerDelayMs, this, [this] {
        pendingTranscriptClipId_.reset();
        const QString text = QStringLiteral("Clip created successfully");
        noticeBanner_ = text;
        syncBanner();
        QTimer::singleShot(kTranscriptBannerMs, this, [this, text] {
            if (noticeBanner_ != text) return;
            noticeBanner_.reset();
            transcriptUndoClipId_.reset();
            syncBanner();
        });
    });
}

void ClipGridView::undoTranscriptClip() {
    if (transcriptUndoClipId_) {
        for (const core::Clip& clip : model_->clips())
            if (clip.id == *transcriptUndoClipId_) {
                const core::Clip victim = clip;
                model_->deleteClip(victim);
                break;
            }
    }
    noticeBanner_.reset();
    transcriptUndoClipId_.reset();
    syncBanner();
}

QString ClipGridView::visibleBannerText() const {
    // A banner on its way out counts as gone.
    if (ui::isShownAnimated(progressCard_)) return progressStatus_->text();
    return ui::isShownAnimated(banner_) ? bannerText_->text() : QString();
}

bool ClipGridView::isShowingHeatmap() const {
    return heatmapBand_->isVisibleTo(this);
}

}  // namespace vantorel::clips
