/*
 * Lets the user place and style a logo in a modal dialog, with a 9:16 preview beside the controls.
 * The dialog and the canvas share one view model: controls and drags call its setters, and its
 * changed signal leads to sync(), which copies the state back into the widgets, and to a repaint
 * of the canvas. The canvas holds only passing state of its own, namely the drag in progress and
 * the centre shown during a quick position move. Done saves the model and closes the dialog.
 */
#include "brandkit/views/brand_template_view.h"

#include "brandkit/brand_kit_store.h"
#include "brandkit/brand_kit_view_model.h"
#include "brandkit/views/brand_symbols.h"
#include "ui/design_tokens.h"
#include "ui/icons.h"
#include "ui/motion.h"
#include "ui/theme_binding.h"
#include "ui/toggle_switch.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace vantorel::brandkit::views {

namespace {

constexpr double kFrameAspect = 0.5625;  // 9:16
// The slider works in whole steps, so position 0 stands for 0.1 and position 900 for 1.0.
constexpr int kSliderSteps = 900;        // 0.1 … 1.0 in thousandths

// Values outside 0.1 to 1.0 go to the nearer end. For example, 0.35 becomes 250, and
// sliderFraction(250) gives 0.35 again. Rounding is needed because the subtraction can land just
// below a whole step, which a plain cast would cut off.
int sliderPosition(double value) {
    return static_cast<int>(std::lround((std::clamp(value, 0.1, 1.0) - 0.1) * 1000.0));
}
double sliderFraction(int position) {
    return 0.1 + position / 1000.0;
}

// A hairline in a token colour.
class Rule : public QWidget {
public:
    // Takes a function rather than a colour and calls it on every paint, so the line follows a
    // change of appearance. Only the thickness is fixed; the layout sets the length.
    Rule(Qt::Orientation orientation, std::function<QColor()> color, QWidget* parent)
        : QWidget(parent), color_(std::move(color)) {
        if (orientation == Qt::Horizontal) {
            setFixedHeight(1);
        } else {
            setFixedWidth(1);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), color_()); }

private:
    std::function<QColor()> color_;
};

// The upload row: arrow, title, and a check mark once a logo is set.
class UploadRow : public QAbstractButton {
public:
    explicit UploadRow(QWidget* parent) : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(44);
    }
    // The flag controls both the check mark and the room left for the title, so the row has to be
    // repainted.
    void setHasLogo(bool hasLogo) {
        hasLogo_ = hasLogo;
        update();
    }
    QSize sizeHint() const override { return {280, 44}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset centres the 1-wide outline on the pixels, so its outer half is not
        // cut off at the widget's edge.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(ui::DS::separator(), 1));
        p.setBrush(isDown()
                       ? ui::DS::controlPressed()
                       : (underMouse() ? ui::DS::controlHover() : ui::DS::controlBackground()));
        p.drawRoundedRect(r, 6, 6);
        // An arrow up in an accent circle.
        const QRectF circle(12, (height() - 18) / 2.0, 18, 18);
        p.setPen(Qt::NoPen);
        p.setBrush(ui::DS::accent());
        p.drawEllipse(circle);
        QPen arrow(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(arrow);
        const QPointF c = circle.center();
        p.drawLine(QPointF(c.x(), c.y() + 4.5), QPointF(c.x(), c.y() - 4.5));
        p.drawPolyline(QPolygonF({QPointF(c.x() - 4, c.y() - 0.5), QPointF(c.x(), c.y() - 4.5),
                                  QPointF(c.x() + 4, c.y() - 0.5)}));
        QFont font = ui::DS::fontBody();
        font.setWeight(QFont::Medium);
        p.setFont(font);
        p.setPen(ui::DS::textPrimary());
        // The left margin of 40 clears the arrow circle, which ends at 30. On the right, 36 clears
        // the check mark, which starts 30 from the edge. A row 280 wide thus leaves 204 for the
        // title with a logo and 228 without; a longer title ends in an ellipsis.
        const QRect textRect = rect().adjusted(40, 0, hasLogo_ ? -36 : -12, 0);
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                   p.fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width()));
        if (hasLogo_) {
            p.drawPixmap(
                QRect(width() - 30, (height() - 18) / 2, 18, 18),
                ui::Icons::pixmap(QStringLiteral("checkmark.circle.fill"), ui::DS::success(), 18));
        }
    }

private:
    bool hasLogo_ = false;
};

// A quick position button: a small card with a centred caption.
QPushButton* quickButton(const QString& title, QWidget* parent) {
    auto* button = new QPushButton(title, parent);
    button->setProperty("dsSize", QStringLiteral("small"));
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // An explicit minimum overrides the button's own, which follows its caption. A long caption
    // therefore cannot push its grid column wider than the others.
    button->setMinimumWidth(10);
    return button;
}

// A symbol at the caption's size in the secondary text colour, drawn anew on
// every paint so it follows the appearance.
class SectionSymbol : public QWidget {
public:
    SectionSymbol(QString name, QWidget* parent) : QWidget(parent), name_(std::move(name)) {
        // The side equals one caption line, so the symbol matches text of that size. It is
        // measured once, in the constructor.
        const int size = QFontMetrics(ui::DS::fontCaption()).height();
        setFixedSize(size, size);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        brandSymbol(name_, ui::DS::textSecondary(), width()).paint(&p, rect());
    }

private:
    QString name_;
};

// A section's title after its symbol, 8 points apart.
QWidget* sectionLabel(const QString& title, const QString& symbol, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    h->addWidget(new SectionSymbol(symbol, row), 0, Qt::AlignVCenter);
    h->addWidget(ui::makeLabel(title, ui::DS::fontLabel(), ui::DS::textSecondary, row), 0,
                 Qt::AlignVCenter);
    h->addStretch(1);
    return row;
}

}  // namespace

// --- canvas ----------------------------------------------------------------------

LogoPreviewCanvas::LogoPreviewCanvas(BrandKitViewModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("logoPreviewCanvas"));
    setMinimumSize(120, 200);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Chooses the update() overload without arguments. It only schedules a paint, so several
    // changes in a row can end in one repaint.
    connect(&model_, &BrandKitViewModel::changed, this, qOverload<>(&QWidget::update));
}

// Finds the largest 9:16 frame that fits and centres it. A canvas of 180 by 400 gives a frame of
// 180 by 320 with 40 free above and below. At 300 by 320 the full width would need a height of
// 533, so the height decides instead: 180 by 320 with 60 free on each side.
QRectF LogoPreviewCanvas::frameRect() const {
    double w = width();
    double h = w / kFrameAspect;
    if (h > height()) {
        h = height();
        w = h * kFrameAspect;
    }
    return {(width() - w) / 2.0, (height() - h) / 2.0, w, h};
}

// Gives the logo's place in widget coordinates, for painting as well as for hit testing, or an
// empty rectangle without an image. At scale 1.0 the logo takes 40% of the frame's width: a frame
// 200 wide at scale 0.5 gives 40, and a 400 by 100 image is then 10 high.
QRectF LogoPreviewCanvas::logoRect() const {
    const QImage& image = model_.logoImage();
    if (image.isNull()) return {};
    const QRectF frame = frameRect();
    const double w = frame.width() * model_.logoScale() * 0.4;
    const double h = w * image.height() / std::max(1, image.width());
    // While a quick position move runs, the animated centre takes precedence over the model, which
    // already holds the destination.
    const QPointF at =
        shownCentre_.value_or(QPointF(model_.logoXFraction(), model_.logoYFraction()));
    const QPointF centre(frame.left() + frame.width() * at.x(),
                         frame.top() + frame.height() * at.y());
    return {centre.x() - w / 2.0, centre.y() - h / 2.0, w, h};
}

// Call this after the model has received the new position: the destination is read from the model,
// and from is where the logo stood before. Both points are fractions of the frame, so a resize
// during the move does not disturb it.
void LogoPreviewCanvas::moveLogoFrom(QPointF from) {
    const QPointF to(model_.logoXFraction(), model_.logoYFraction());
    if (shownCentre_) from = *shownCentre_;  // a move under way turns from where it is
    // Set before the animation starts, so a paint that comes before its first step shows the old
    // place rather than a jump to the destination.
    shownCentre_ = from;
    ui::animateValue(
        this, "quickPosition", from, to, ui::defaultCurve(),
        [this](const QVariant& value) {
            shownCentre_ = value.toPointF();
            update();
        },
        [this] {
            // With the animated centre cleared, logoRect() reads the model again, and later drags
            // show up directly.
            shownCentre_.reset();
            update();
        });
}

void LogoPreviewCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF frame = frameRect();
    p.setPen(QPen(ui::DS::separator(), 1));
    p.setBrush(ui::DS::controlBackground());
    p.drawRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    // The mock caption bar, near the bottom.
    p.setPen(Qt::NoPen);
    p.setBrush(ui::DS::controlBackground());
    p.drawRoundedRect(QRectF(frame.left() + 16, frame.bottom() - 24 - 24, frame.width() - 32, 24),
                      4, 4);
    const QImage& image = model_.logoImage();
    if (!image.isNull()) {
        // The clip cuts off whatever part of the logo reaches beyond the frame. Save and restore
        // confine the clip and the opacity to this one image.
        p.save();
        p.setClipRect(frame);
        p.setOpacity(model_.logoOpacity());
        p.drawImage(logoRect(), image);
        p.restore();
        return;
    }
    // The symbol at the title's size over the caption, 8 points apart, centred.
    const int symbol = QFontMetrics(ui::DS::fontTitle()).height();
    p.setFont(ui::DS::fontCaption());
    const int caption = p.fontMetrics().height();
    const QPointF c = frame.center();
    // The symbol, the gap of 8 and the caption are centred as one block: with heights of 20 and 14
    // the block is 42 high and starts 21 above the centre.
    const double top = c.y() - (symbol + 8 + caption) / 2.0;
    brandSymbol(QStringLiteral("photo.badge.plus"), ui::DS::textSecondary(), symbol)
        .paint(&p, QRectF(c.x() - symbol / 2.0, top, symbol, symbol).toRect());
    p.setPen(ui::DS::textSecondary());
    p.drawText(QRectF(frame.left(), top + symbol + 8, frame.width(), caption),
               Qt::AlignHCenter | Qt::AlignTop, tr("Upload Logo"));
}

void LogoPreviewCanvas::mousePressEvent(QMouseEvent* event) {
    // Tested before the animated centre is cleared, so a press during a move counts against the
    // place where the logo is drawn. Without an image the rectangle is empty and no drag can
    // begin.
    pressedOnLogo_ = logoRect().contains(event->position());
    if (pressedOnLogo_) {  // the logo stops where the pointer took it
        ui::stopMotion(this, "quickPosition");
        shownCentre_.reset();
    }
    dragging_ = false;
    pressAt_ = event->position();
}

void LogoPreviewCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (!pressedOnLogo_) return;
    // The drag starts 10 points away from the press.
    if (!dragging_ && QLineF(pressAt_, event->position()).length() < 10) return;
    dragging_ = true;
    const QRectF frame = frameRect();
    // The model receives the pointer as fractions of the frame. With the frame's left edge at 10
    // and a width of 200, a pointer at 110 gives 0.5; a pointer outside the frame gives a value
    // below 0 or above 1.
    model_.dragTo((event->position().x() - frame.left()) / frame.width(),
                  (event->position().y() - frame.top()) / frame.height());
}

void LogoPreviewCanvas::mouseReleaseEvent(QMouseEvent*) {
    pressedOnLogo_ = false;
    dragging_ = false;
}

// --- sheet -------------------------------------------------------------------------

BrandTemplateView::BrandTemplateView(QWidget* parent)
    : BrandTemplateView(BrandKitStore::shared(), parent) {}

BrandTemplateView::BrandTemplateView(BrandKitStore& store, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("brandTemplateView"));
    setWindowTitle(tr("Brand Template"));
    setFixedSize(660, 520);
    setModal(true);
    // The dialog is the model's parent, so the model goes away with it, and the chooser below can
    // capture this. It must exist before build(), which connects to it and hands it to the canvas.
    model_ = new BrandKitViewModel(store, this);
    model_->setFileChooser([this](const BrandFileRequest& request) -> std::optional<QString> {
        const QString path = QFileDialog::getOpenFileName(
            this, request.prompt, QString(), request.nameFilters.join(QStringLiteral(";;")));
        // A cancelled file dialog returns an empty path, which is passed on as no choice rather
        // than as a file without a name.
        if (path.isEmpty()) return std::nullopt;
        return path;
    });
    build();
    // sync() uses the widgets that build() creates, so build() comes first. The direct call
    // afterwards fills them for the first time, without waiting for a change.
    connect(model_, &BrandKitViewModel::changed, this, [this] { sync(); });
    sync();
}

BrandTemplateView::~BrandTemplateView() = default;

void BrandTemplateView::build() {
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    auto* hh = new QHBoxLayout(header);
    hh->setContentsMargins(24, 24, 24, 24);
    auto* titles = new QVBoxLayout();
    titles->setSpacing(2);
    QFont titleFont = ui::DS::fontTitle();
    titleFont.setBold(true);
    titles->addWidget(ui::makeLabel(tr("Brand Template"), titleFont, ui::DS::textPrimary, header));
    titles->addWidget(ui::makeLabel(tr("Your logo appears on every exported clip"),
                                    ui::DS::fontCaption(), ui::DS::textSecondary, header));
    hh->addLayout(titles);
    hh->addStretch(1);
    auto* done = new QPushButton(tr("Done"), header);
    done->setObjectName(QStringLiteral("done"));
    done->setProperty("dsStyle", QStringLiteral("prominent"));
    done->setProperty("dsSize", QStringLiteral("small"));
    // As the dialog's default button, Done also answers Return.
    done->setDefault(true);
    done_ = done;
    hh->addWidget(done, 0, Qt::AlignVCenter);
    connect(done, &QPushButton::clicked, this, [this] {
        // Saves before the dialog closes. Done is the one control built here that calls save();
        // the others only change the model.
        model_->save();
        accept();
    });
    column->addWidget(header);
    column->addWidget(new Rule(Qt::Horizontal, ui::DS::separator, this));

    auto* body = new QHBoxLayout();
    body->setSpacing(0);
    column->addLayout(body, 1);

    auto* previewColumn = new QWidget(this);
    previewColumn->setFixedWidth(260);
    auto* pv = new QVBoxLayout(previewColumn);
    pv->setContentsMargins(24, 24, 24, 24);
    pv->setSpacing(12);
    auto* previewTitle = ui::makeLabel(tr("PREVIEW"), ui::DS::fontCaptionStrong(),
                                       ui::DS::textSecondary, previewColumn);
    QFont tracked = previewTitle->font();
    tracked.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    previewTitle->setFont(tracked);
    pv->addWidget(previewTitle, 0, Qt::AlignHCenter);
    canvas_ = new LogoPreviewCanvas(*model_, previewColumn);
    pv->addWidget(canvas_, 1);
    pv->addWidget(ui::makeLabel(tr("Drag logo to reposition"), ui::DS::fontCaption(),
                                ui::DS::textSecondary, previewColumn),
                  0, Qt::AlignHCenter);
    body->addWidget(previewColumn);
    body->addWidget(new Rule(Qt::Vertical, ui::DS::separator, this));

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The controls take the width of the viewport, so with the horizontal bar switched off they
    // scroll vertically only.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* controls = new QWidget();
    auto* cv = new QVBoxLayout(controls);
    cv->setContentsMargins(24, 24, 24, 24);
    cv->setSpacing(24);

    cv->addWidget(sectionLabel(tr("Logo"), QStringLiteral("photo.fill"), controls));
    auto* upload = new UploadRow(controls);
    upload->setObjectName(QStringLiteral("uploadLogo"));
    upload_ = upload;
    connect(upload, &QAbstractButton::clicked, model_, &BrandKitViewModel::uploadLogo);
    cv->addWidget(upload);
    fileName_ = ui::makeLabel({}, ui::DS::fontCaption(), ui::DS::textSecondary, controls);
    fileName_->setObjectName(QStringLiteral("logoFileName"));
    cv->addWidget(fileName_);
    uploadError_ = ui::makeLabel({}, ui::DS::fontCaption(), ui::DS::danger, controls, true);
    uploadError_->setObjectName(QStringLiteral("logoUploadError"));
    cv->addWidget(uploadError_);
    auto* enabledRow = new QHBoxLayout();
    enabledRow->addWidget(ui::makeLabel(tr("Show logo on preview & export"), ui::DS::fontBody(),
                                        ui::DS::textPrimary, controls),
                          1);
    enabled_ = new ui::ToggleSwitch(controls);
    enabled_->setObjectName(QStringLiteral("logoEnabled"));
    enabledRow->addWidget(enabled_);
    cv->addLayout(enabledRow);
    // The user's toggles go straight to the model. sync() sets the same switch with its signals
    // blocked, so that path does not come back here.
    connect(enabled_, &QCheckBox::toggled, model_, &BrandKitViewModel::setEnabled);

    // Builds one titled slider with its value text and hands both back through the reference
    // parameters, which are the members sync() later fills. The value label's object name is the
    // slider's with "Value" added, such as "logoScaleValue".
    auto sliderBlock = [&](const QString& section, const QString& symbol, const QString& caption,
                           QSlider*& slider, QLabel*& value, const QString& name) {
        cv->addWidget(sectionLabel(section, symbol, controls));
        auto* block = new QVBoxLayout();
        block->setSpacing(4);
        auto* top = new QHBoxLayout();
        top->addWidget(
            ui::makeLabel(caption, ui::DS::fontCaption(), ui::DS::textSecondary, controls));
        top->addStretch(1);
        QFont valueFont = ui::DS::fontCaption();
        valueFont.setWeight(QFont::Medium);
        value = ui::makeLabel({}, valueFont, ui::DS::accent, controls);
        value->setObjectName(name + QStringLiteral("Value"));
        top->addWidget(value);
        block->addLayout(top);
        slider = new QSlider(Qt::Horizontal, controls);
        slider->setObjectName(name);
        slider->setRange(0, kSliderSteps);
        block->addWidget(slider);
        cv->addLayout(block);
    };
    sliderBlock(tr("Size"), QStringLiteral("arrow.up.left.and.arrow.down.right"), tr("Scale"),
                scale_, scaleValue_, QStringLiteral("logoScale"));
    sliderBlock(tr("Opacity"), QStringLiteral("circle.lefthalf.filled"), tr("Opacity"), opacity_,
                opacityValue_, QStringLiteral("logoOpacity"));
    // Connected after the range has been set, so building the sliders sends nothing to the model.
    connect(scale_, &QSlider::valueChanged, this,
            [this](int v) { model_->setLogoScale(sliderFraction(v)); });
    connect(opacity_, &QSlider::valueChanged, this,
            [this](int v) { model_->setLogoOpacity(sliderFraction(v)); });

    cv->addWidget(sectionLabel(tr("Quick Position"),
                               QStringLiteral("arrow.up.and.down.and.arrow.left.and.right"),
                               controls));
    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    const auto& positions = LogoTemplate::quickPositions();
    for (int i = 0; i < static_cast<int>(positions.size()); ++i) {
        // The label is turned into UTF-8 because tr() takes a C string. The temporary bytes last
        // until the end of the full expression, which covers the call.
        auto* button = quickButton(
            tr(positions.at(static_cast<size_t>(i)).label.toUtf8().constData()), controls);
        button->setObjectName(QStringLiteral("quick.") +
                              positions.at(static_cast<size_t>(i)).label);
        // Fills the grid row by row, three to a row: index 4 goes to row 1, column 1.
        grid->addWidget(button, i / 3, i % 3);
        quick_ << button;
        connect(button, &QPushButton::clicked, this, [this, i] {
            // The old position has to be read before applyQuickPosition() replaces it, or the move
            // would start at its own destination. The canvas repaints later from the event loop,
            // so the new place does not flash up between the two calls.
            const QPointF from(model_->logoXFraction(), model_->logoYFraction());
            model_->applyQuickPosition(i);
            canvas_->moveLogoFrom(from);
        });
    }
    // Equal stretch keeps the three columns the same width whatever their captions.
    for (int c = 0; c < 3; ++c) grid->setColumnStretch(c, 1);
    cv->addLayout(grid);
    cv->addStretch(1);
    // The scroll area becomes the owner of controls, which was created without a parent. This
    // comes last, once its layout is complete.
    scroll->setWidget(controls);
    body->addWidget(scroll, 1);
}

void BrandTemplateView::sync() {
    // Without the blockers, setting the widgets would call the model's setters again from inside
    // its own change signal. It would also write back slider values rounded to thousandths in
    // place of the exact ones.
    const QSignalBlocker b1(scale_), b2(opacity_), b3(enabled_);
    upload_->setText(model_->uploadButtonTitle());
    // The cast holds because build() stores an UploadRow in upload_.
    static_cast<UploadRow*>(upload_)->setHasLogo(model_->logoPath().has_value());
    fileName_->setText(model_->logoFileName());
    // The file name and the error line are hidden when there is nothing to show, so they leave no
    // gap in the column.
    fileName_->setVisible(model_->logoPath().has_value());
    uploadError_->setText(model_->uploadError().value_or(QString()));
    uploadError_->setVisible(model_->uploadError().has_value());
    enabled_->setChecked(model_->isEnabled());
    scale_->setValue(sliderPosition(model_->logoScale()));
    opacity_->setValue(sliderPosition(model_->logoOpacity()));
    scaleValue_->setText(BrandKitViewModel::percentText(model_->logoScale()));
    opacityValue_->setText(BrandKitViewModel::percentText(model_->logoOpacity()));
    canvas_->update();
}

}  // namespace vantorel::brandkit::views
