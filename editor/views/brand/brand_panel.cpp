#include "editor/views/brand/brand_panel.h"

#include "brandkit/brand_kit_store.h"
#include "brandkit/views/brand_template_view.h"
#include "core/notification_center.h"
#include "editor/clip_editor_view_model.h"
#include "editor/views/brand/brand_title_icons.h"
#include "editor/views/editor_section.h"
#include "ui/appearance.h"
#include "ui/design_tokens.h"
#include "ui/theme_binding.h"
#include "ui/toggle_switch.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace vantorel::editor {

namespace DS = ui::DS;

namespace {

// A button whose label is shortened in the middle when the side column is too
// narrow for it; the whole label stays its tool tip.
class FittingButton : public QPushButton {
public:
    explicit FittingButton(QWidget* parent) : QPushButton(parent) {
        // May be narrower than its whole label: the column decides its width.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    void setFullText(const QString& text) {
        full_ = text;
        setToolTip(text);
        setAccessibleName(text);
        fit();
    }
    QSize minimumSizeHint() const override {
        QSize size = QPushButton::minimumSizeHint();
        size.setWidth(std::min(size.width(), fontMetrics().horizontalAdvance(full_.left(12)) + 48));
        return size;
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QPushButton::resizeEvent(event);
        fit();
    }

private:
    void fit() {
        // Room for the label: the button less its symbol and padding.
        const int room = width() - iconSize().width() - 48;
        const QString shown = fontMetrics().elidedText(full_, Qt::ElideMiddle, std::max(room, 24));
        if (text() != shown) setText(shown);
    }

    QString full_;
};

QLabel* plainLabel(QWidget* parent, const QFont& font, bool secondary, const QString& name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    // Kit and client names are the user's own text: never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setWordWrap(true);
    ui::bindStyleSheet(label, [secondary] {
        return QStringLiteral("color: %1;")
            .arg((secondary ? DS::textSecondary() : DS::textPrimary()).name());
    });
    return label;
}

QPixmap dot(const QColor& colour) {
    QPixmap pixmap(16, 16);
    pixmap.setDevicePixelRatio(2.0);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QRectF(0, 0, 8, 8));
    return pixmap;
}

}  // namespace

QString BrandPanel::kitName(const brandkit::BrandKit& kit) {
    return kit.displayName();
}

QString BrandPanel::pickerLabel(const brandkit::BrandKit& kit) {
    return kit.label();
}

QString BrandPanel::applyLabel(const brandkit::BrandKit& kit) {
    return QStringLiteral("Apply “") + kitName(kit) + QStringLiteral("”");
}

std::pair<bool, QString> BrandPanel::introOutroStatus(const brandkit::BrandKit& kit) {
    const bool intro = kit.introVideoPath.has_value();
    const bool outro = kit.outroVideoPath.has_value();
    if (intro && outro) return {true, QStringLiteral("Intro + outro ready")};
    if (intro) return {true, QStringLiteral("Intro ready")};
    if (outro) return {true, QStringLiteral("Outro ready")};
    return {false, QStringLiteral("No intro/outro")};
}

bool BrandPanel::isReadableImage(const std::optional<QString>& path) {
    // Only a regular file is read: opening a FIFO would hold the window.
    if (!path || path->isEmpty() || !QFileInfo(*path).isFile()) return false;
    QImageReader reader(*path);
    const QSize size = reader.size();
    return reader.canRead() && size.width() > 0 && size.height() > 0;
}

BrandPanel::BrandPanel(ClipEditorViewModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("brandPanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);

    QWidget* header =
        sectionHeader(QStringLiteral("paintbrush.pointed.fill"), QStringLiteral("Brand Kit"));
    // The shared header draws the editor's set; this symbol is the tab's own.
    if (auto* mark = header->findChild<QLabel*>())
        mark->setPixmap(
            brandicons::pixmap(QStringLiteral("paintbrush.pointed.fill"), DS::textSecondary(), 13));
    column->addWidget(header);

    auto* pickerRow = new QHBoxLayout;
    auto* pickerTitle = new QLabel(tr("Template"), this);
    pickerTitle->setFont(DS::fontCaption());
    picker_ = new QComboBox(this);
    picker_->setObjectName(QStringLiteral("brandTemplate"));
    // A long kit or client name is cut short in the menu, not the side column.
    picker_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    picker_->setMinimumContentsLength(8);
    pickerRow->addWidget(pickerTitle);
    pickerRow->addWidget(picker_, 1);
    column->addLayout(pickerRow);
    connect(picker_, &QComboBox::activated, this,
            [this](int index) { selectBrandKit(picker_->itemData(index).toUuid()); });

    // The logo card.
    QWidget* logoCard = cardFrame(this);
    logoCard->setObjectName(QStringLiteral("editorCard"));
    auto* logoRow = new QHBoxLayout(logoCard);
    logoRow->setContentsMargins(14, 14, 14, 14);
    logoRow->setSpacing(14);
    thumbnail_ = new QLabel(logoCard);
    thumbnail_->setObjectName(QStringLiteral("brandLogoThumbnail"));
    thumbnail_->setFixedSize(56, 56);
    thumbnail_->setAlignment(Qt::AlignCenter);
    logoRow->addWidget(thumbnail_);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    name_ = plainLabel(logoCard, DS::fontCaptionStrong(), false, QStringLiteral("brandKitName"));
    client_ = plainLabel(logoCard, DS::fontCaption(), true, QStringLiteral("brandClientName"));
    logoState_ = plainLabel(logoCard, DS::fontCaption(), true, QStringLiteral("brandLogoState"));
    texts->addWidget(name_);
    texts->addWidget(client_);
    texts->addWidget(logoState_);
    logoRow->addLayout(texts, 1);
    column->addWidget(logoCard);

    apply_ = new FittingButton(this);
    ui::bindIcon(apply_,
                 [] { return brandicons::icon(QStringLiteral("paintbrush"), DS::textPrimary()); });
    apply_->setObjectName(QStringLiteral("applyBrandKit"));
    connect(apply_, &QPushButton::clicked, this, &BrandPanel::applyActiveBrandKit);
    column->addWidget(apply_);

    edit_ = new QPushButton(brandicons::icon(QStringLiteral("pencil"), Qt::white),
                            tr("Edit Brand Kit"), this);
    edit_->setObjectName(QStringLiteral("editBrandKit"));
    ui::bindStyleSheet(edit_, [] {
        return QStringLiteral(
                   "QPushButton { background: %1; color: white; border: none; border-radius: 6px;"
                   " padding: 6px 12px; font-weight: 600; }")
            .arg(DS::accent().name());
    });
    connect(edit_, &QPushButton::clicked, this, &BrandPanel::openBrandEditor);
    column->addWidget(edit_);

    reset_ = new QPushButton(brandicons::icon(QStringLiteral("xmark.circle"), DS::danger()),
                             tr("Reset Clip Branding"), this);
    reset_->setObjectName(QStringLiteral("resetClipBranding"));
    reset_->setToolTip(
        tr("Resets this clip’s captions, border, and headline. Other templates are unchanged."));
    ui::bindStyleSheet(reset_, [] {
        return QStringLiteral("QPushButton { color: %1; }").arg(DS::danger().name());
    });
    connect(reset_, &QPushButton::clicked, this, &BrandPanel::resetClipBranding);
    column->addWidget(reset_);

    // The status card.
    QWidget* statusCard = cardFrame(this);
    auto* status = new QVBoxLayout(statusCard);
    status->setContentsMargins(14, 14, 14, 14);
    status->setSpacing(8);
    auto* switchRow = new QHBoxLayout;
    auto* switchLabel = new QLabel(tr("Show logo on preview & export"), statusCard);
    switchLabel->setFont(DS::fontCaption());
    logoSwitch_ = new ui::ToggleSwitch(statusCard);
    logoSwitch_->setObjectName(QStringLiteral("brandLogoEnabled"));
    switchRow->addWidget(switchLabel, 1);
    switchRow->addWidget(logoSwitch_);
    status->addLayout(switchRow);
    connect(logoSwitch_, &QCheckBox::toggled, this, &BrandPanel::setBrandLogoEnabled);
    status->addWidget(statusRow(&logoStatus_, QStringLiteral("brandLogoStatus")));
    status->addWidget(statusRow(&ctaStatus_, QStringLiteral("brandCtaStatus")));
    status->addWidget(statusRow(&introOutro_, QStringLiteral("brandIntroOutroStatus")));
    auto* fontRow = new QHBoxLayout;
    fontRow->setSpacing(8);
    auto* fontIcon = new QLabel(statusCard);
    fontIcon->setPixmap(brandicons::pixmap(QStringLiteral("textformat"), DS::textSecondary(), 12));
    font_ = plainLabel(statusCard, DS::fontCaption(), true, QStringLiteral("brandFont"));
    fontRow->addWidget(fontIcon);
    fontRow->addWidget(font_, 1);
    status->addLayout(fontRow);
    column->addWidget(statusCard);
    column->addSpacing(20);
    column->addStretch(1);

    core::NotificationCenter::shared().observe(
        core::Notice::brandKitDidChange, this,
        [this](const QVariantMap&, const QVariant&) { reloadBrandSnapshots(); });
    // The placeholder logo and the status dots are drawn in the look's colours.
    connect(&ui::Theme::shared(), &ui::Theme::changed, this, &BrandPanel::sync);
    reloadBrandSnapshots();
}

QWidget* BrandPanel::statusRow(QLabel** text, const QString& name) {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* mark = new QLabel(row);
    mark->setObjectName(name + QStringLiteral("Dot"));
    mark->setFixedSize(8, 8);
    *text = plainLabel(row, DS::fontCaption(), true, name);
    layout->addWidget(mark);
    layout->addWidget(*text, 1);
    return row;
}

void BrandPanel::setStatus(QLabel* text, bool ready, const QString& line) {
    text->setText(line);
    text->setProperty("ready", ready);
    if (auto* mark = text->parentWidget()->findChild<QLabel*>(text->objectName() + "Dot")) {
        QColor colour = ready ? DS::success() : DS::textSecondary();
        if (!ready) colour.setAlphaF(0.45f);
        mark->setPixmap(dot(colour));
    }
}

void BrandPanel::sync() {
    {
        const QSignalBlocker blocker(picker_);
        picker_->clear();
        for (const auto& kit : library_.kits) picker_->addItem(pickerLabel(kit), kit.id);
        picker_->setCurrentIndex(picker_->findData(kit_.id));
    }
    const bool logoReadable = isReadableImage(kit_.logoPath);
    if (logoReadable) {
        QImageReader reader(*kit_.logoPath);
        reader.setAutoTransform(true);
        const QImage image = reader.read();
        QPixmap pixmap = QPixmap::fromImage(
            image.scaled(112, 112, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        pixmap.setDevicePixelRatio(2.0);
        thumbnail_->setPixmap(pixmap);
        thumbnail_->setStyleSheet(QString());
    } else {
        thumbnail_->setPixmap(
            brandicons::pixmap(QStringLiteral("photo.badge.plus"), DS::textSecondary(), 22));
        thumbnail_->setStyleSheet(
            QStringLiteral("background: %1; border: 1px solid %2; border-radius: 6px;")
                .arg(DS::controlBackground().name(), DS::separator().name()));
    }
    name_->setText(kitName(kit_));
    const QString client = kit_.clientName.trimmed();
    client_->setText(client.isEmpty() ? QStringLiteral("Personal") : client);
    // The lines say what will show: a path whose file is no readable image is
    // not a logo.
    logoState_->setText(logoReadable    ? QStringLiteral("Logo loaded")
                        : kit_.logoPath ? QStringLiteral("Logo file can’t be read")
                                        : QStringLiteral("No logo set"));
    static_cast<FittingButton*>(apply_)->setFullText(applyLabel(kit_));
    {
        const QSignalBlocker blocker(logoSwitch_);
        logoSwitch_->setChecked(kit_.isEnabled);
    }
    setStatus(logoStatus_, logoReadable,
              logoReadable ? QStringLiteral("Logo: ready") : QStringLiteral("Logo: not set"));
    const bool ctaReadable = isReadableImage(kit_.ctaPath);
    setStatus(ctaStatus_, ctaReadable,
              ctaReadable ? QStringLiteral("CTA: ready") : QStringLiteral("CTA: not set"));
    const auto [ready, text] = introOutroStatus(kit_);
    setStatus(introOutro_, ready, text);
    font_->setText(QStringLiteral("Font: ") + kit_.defaultCustomFontDisplayName());
}

void BrandPanel::reloadBrandSnapshots() {
    library_ = brandkit::BrandKitStore::shared().load();
    kit_ = library_.activeKit();
    sync();
}

void BrandPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    reloadBrandSnapshots();
}

void BrandPanel::selectBrandKit(const QUuid& id) {
    brandkit::BrandKitStore::shared().setActiveKit(id);
    reloadBrandSnapshots();
}

void BrandPanel::applyActiveBrandKit() {
    // The kit the button names, as stored now; the shown copy when the
    // library no longer has it.
    brandkit::BrandKit kit = kit_;
    const auto library = brandkit::BrandKitStore::shared().load();
    for (const auto& stored : library.kits)
        if (stored.id == kit_.id) kit = stored;
    model_.brand().applyBrandKit(kit);
}

void BrandPanel::resetClipBranding() {
    model_.brand().resetClipBranding();
}

void BrandPanel::setBrandLogoEnabled(bool enabled) {
    auto& store = brandkit::BrandKitStore::shared();
    brandkit::BrandKit kit = store.load().activeKit();
    kit.isEnabled = enabled;
    store.saveKit(kit);
    reloadBrandSnapshots();
}

void BrandPanel::openBrandEditor() {
    auto* sheet = new brandkit::views::BrandTemplateView(window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &QDialog::finished, this, &BrandPanel::reloadBrandSnapshots);
    sheet->open();
}

}  // namespace vantorel::editor
