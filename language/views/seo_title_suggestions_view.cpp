#include "language/views/seo_title_suggestions_view.h"

#include "ui/icons.h"
#include "ui/motion.h"
#include "ui/turning_indicator.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextDocument>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace vantorel::language {
namespace {

QFont pixelFont(int size, int weight = QFont::Normal) {
    QFont f;
    f.setPixelSize(size);
    f.setWeight(QFont::Weight(weight));
    return f;
}

// A damped spring released from 0 towards 1, given as its response (the
// period of its undamped swing, in seconds) and its damping fraction (below 1:
// it overshoots a little and settles).
struct Spring {
    double response;
    double damping;

    double angularFrequency() const { return 2.0 * std::numbers::pi / response; }
    // Where the spring stands `seconds` after its release.
    double value(double seconds) const {
        if (seconds <= 0.0) return 0.0;
        const double w0 = angularFrequency();
        const double decay = damping * w0;
        const double wd = w0 * std::sqrt(1.0 - damping * damping);
        return 1.0 - std::exp(-decay * seconds) *
                         (std::cos(wd * seconds) + decay / wd * std::sin(wd * seconds));
    }
    // From then on it stays within 0.1 % of its target.
    int settleMs() const {
        return int(std::ceil(1000.0 * std::log(1000.0) / (damping * angularFrequency())));
    }
};

constexpr Spring kEntranceSpring{0.45, 0.75};
constexpr Spring kShowAllSpring{0.35, 0.8};
constexpr int kEntranceStaggerMs = 80;
constexpr double kEntranceRise = 12.0;
constexpr int kShimmerMs = 1200;
constexpr double kShimmerTravel = 200.0;
constexpr int kCollapsedRows = 3;
constexpr int kGlow = 4;  // the chosen row's glow, in pixels around it
constexpr int kTitleFieldMinHeight = 44;
constexpr int kTitleFieldMaxLines = 4;
constexpr int kTitleFieldMargin = 12;

// The one-line title field: a single paragraph that wraps and grows
// downwards with its text up to four lines, then scrolls. Return adds no
// line break, and pasted line breaks become spaces: a title is one line.
class GrowingTitleField : public QPlainTextEdit {
public:
    explicit GrowingTitleField(QWidget* parent) : QPlainTextEdit(parent) {
        setTabChangesFocus(true);
        setLineWrapMode(QPlainTextEdit::WidgetWidth);
        setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        document()->setDocumentMargin(0);
        // The document's own signal: it also tells of text set with the
        // field's signals blocked.
        connect(document(), &QTextDocument::contentsChanged, this, &GrowingTitleField::fitHeight);
        fitHeight();
    }

    // Lines the title takes at the field's width (at least one).
    int lineCount() const { return measure(0).first; }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            event->ignore();
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }
    void insertFromMimeData(const QMimeData* source) override {
        if (!source || !source->hasText()) return;
        QString text = source->text();
        text.replace(QLatin1String("\r\n"), QLatin1String(" "));
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        text.replace(QLatin1Char('\r'), QLatin1Char(' '));
        insertPlainText(text);
    }
    void resizeEvent(QResizeEvent* event) override {
        QPlainTextEdit::resizeEvent(event);
        fitHeight();
    }
    void changeEvent(QEvent* event) override {
        QPlainTextEdit::changeEvent(event);
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            fitHeight();
    }

private:
    // The title laid out as the field's document lays it out (leading
    // included): its lines, and the height of its first `lines` lines.
    std::pair<int, qreal> measure(int lines) const {
        const QString text = toPlainText();
        QTextLayout layout(text.isEmpty() ? QStringLiteral(" ") : text, font());
        QTextOption option = document()->defaultTextOption();
        option.setWrapMode(wordWrapMode());
        layout.setTextOption(option);
        const qreal width = std::max(1, viewport()->width());
        int count = 0;
        qreal height = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(width);
            if (count < lines) height += line.height();
            ++count;
        }
        layout.endLayout();
        return {std::max(count, 1), height};
    }

    void fitHeight() {
        // Around the text: the border and the inner margin, as laid out.
        const int chrome = viewport()->height() > 0 && height() > viewport()->height()
                               ? height() - viewport()->height()
                               : 2 * kTitleFieldMargin + 2;
        const int lines = lineCount();
        const int shown = std::clamp(lines, 1, kTitleFieldMaxLines);
        // The shown lines as the document measures them, and one pixel more:
        // a text view counts a line as in view only when it ends above its
        // last pixel, so the fourth line then shows whole and the scroll
        // stops with four whole lines in view.
        const int height = int(std::ceil(measure(shown).second)) + 1 + chrome;
        // Only a title longer than four lines scrolls.
        const auto bar =
            lines > kTitleFieldMaxLines ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
        if (verticalScrollBarPolicy() != bar) setVerticalScrollBarPolicy(bar);
        const int fitted = std::max(kTitleFieldMinHeight, height);
        if (this->height() != fitted || minimumHeight() != fitted) setFixedHeight(fitted);
    }
};

// "wand.and.stars", filled left to right from green-cyan to violet.
QPixmap wandPixmap(int size) {
    const QPixmap shape = ui::Icons::fromBody(
        QStringLiteral(
            R"(<path d="M4 20L15 9" stroke="C" stroke-width="2.2"/><path d="M15 9l2-2" stroke="C" stroke-width="3"/><path d="M17 2.5l.9 2.1 2.1.9-2.1.9-.9 2.1-.9-2.1-2.1-.9 2.1-.9z" fill="C"/><path d="M8 3l.6 1.4L10 5l-1.4.6L8 7l-.6-1.4L6 5l1.4-.6z" fill="C"/><path d="M20 11l.6 1.4 1.4.6-1.4.6-.6 1.4-.6-1.4-1.4-.6 1.4-.6z" fill="C"/>)"),
        Qt::white, size);
    QPixmap filled(shape.size());
    filled.setDevicePixelRatio(shape.devicePixelRatio());
    filled.fill(Qt::transparent);
    QPainter p(&filled);
    p.drawPixmap(0, 0, shape);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    QLinearGradient gradient(0, 0, size, 0);
    gradient.setColorAt(0, QColor::fromRgbF(0.0F, 1.0F, 0.8F));
    gradient.setColorAt(1, QColor::fromRgbF(0.5F, 0.2F, 1.0F));
    p.fillRect(QRectF(0, 0, size, size), gradient);
    p.end();
    return filled;
}

// How a row is painted now: its opacity and its downward offset in pixels.
using RowMotion = std::function<std::pair<double, double>()>;

// One suggestion: selection bar and mark, the title, score, tags and badge,
// and the angle explanation.
class SuggestionRow : public QAbstractButton {
public:
    SuggestionRow(const GeneratedTitle& title, bool selected,
                  const SEOTitleSuggestionsView::Look& look, QColor scoreColor, RowMotion motion,
                  QWidget* parent)
        : QAbstractButton(parent),
          title_(title),
          selected_(selected),
          look_(look),
          scoreColor_(scoreColor),
          motion_(std::move(motion)) {
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(title.text);
        setCheckable(false);
        setMinimumHeight(heightForWidth(320));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    }

    // Where and how the row is painted now, for its glow under it.
    std::pair<double, double> motion() const { return motion_ ? motion_() : std::pair{1.0, 0.0}; }

    bool isSelectedRow() const { return selected_; }
    const GeneratedTitle& entry() const { return title_; }

    QSize sizeHint() const override { return {320, heightForWidth(320)}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        const QFontMetrics fm(titleFont());
        const int textWidth = std::max(60, width - 40);
        const QRect r =
            fm.boundingRect(QRect(0, 0, textWidth, 1000), Qt::TextWordWrap, title_.text);
        const int lines = std::min(2, std::max(1, r.height() / std::max(1, fm.lineSpacing())));
        int h = 7 + lines * fm.lineSpacing() + 4 + 18;
        if (!title_.angleExplanation.isEmpty()) h += 4 + QFontMetrics(captionFont()).height();
        return std::max(56, h + 7);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QAbstractButton::resizeEvent(event);
        const int h = heightForWidth(width());
        if (minimumHeight() != h) setMinimumHeight(h);
    }

    void paintEvent(QPaintEvent*) override {
        const auto [opacity, offset] = motion_ ? motion_() : std::pair{1.0, 0.0};
        if (opacity <= 0.0) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(opacity);
        p.translate(0, offset);
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        QPainterPath shape;
        shape.addRoundedRect(box, 6, 6);
        p.fillPath(shape, selected_ ? look_.controlBackground : look_.windowBackground);
        p.setClipPath(shape);
        if (selected_) p.fillRect(QRectF(box.left(), box.top(), 3, box.height()), look_.accent);
        p.setClipping(false);
        p.setPen(QPen(selected_ ? look_.accent : look_.separator, selected_ ? 1.5 : 1.0));
        p.drawPath(shape);

        // Selection mark.
        const QRectF mark(11, 9, 12, 12);
        if (selected_) {
            p.setPen(Qt::NoPen);
            p.setBrush(look_.accent);
            p.drawEllipse(mark);
            p.setPen(QPen(Qt::white, 1.6));
            p.drawPolyline(
                QPolygonF({mark.topLeft() + QPointF(3, 6.3), mark.topLeft() + QPointF(5.3, 8.6),
                           mark.topLeft() + QPointF(9.2, 3.8)}));
        } else {
            QColor ring = look_.textSecondary;
            ring.setAlphaF(0.6);
            p.setPen(QPen(ring, 1.2));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(mark);
        }

        const int left = 31;
        const int width = this->width() - left - 6;
        int y = 7;
        p.setPen(look_.textPrimary);
        p.setFont(titleFont());
        const QFontMetrics fm(titleFont());
        const QRect textRect(left, y, width, fm.lineSpacing() * 2);
        const QRect used = fm.boundingRect(textRect, Qt::TextWordWrap, title_.text);
        p.drawText(textRect, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, title_.text);
        y += std::min(used.height(), fm.lineSpacing() * 2) + 4;

        // Score, tags, badge.
        int x = left;
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        mono.setPixelSize(look_.captionPixelSize);
        p.setFont(mono);
        p.setPen(scoreColor_);
        const QString score = QString::number(title_.hookScore);
        p.drawText(QPoint(x, y + 13), score);
        x += QFontMetrics(mono).horizontalAdvance(score) + 6;
        const QFont chip = pixelFont(look_.captionPixelSize, QFont::Medium);
        p.setFont(chip);
        for (const QString& tag : title_.styleTags.mid(0, 3)) {
            const int w = QFontMetrics(chip).horizontalAdvance(tag) + 10;
            const QRectF capsule(x, y, w, 18);
            p.setPen(Qt::NoPen);
            p.setBrush(look_.controlBackground);
            p.drawRoundedRect(capsule, 9, 9);
            p.setPen(look_.textSecondary);
            p.drawText(capsule, Qt::AlignCenter, tag);
            x += w + 6;
        }
        QString badge;
        QColor badgeColor;
        if (title_.aggressiveness == QLatin1String("aggressiveHook")) {
            badge = QStringLiteral("Hook");
            badgeColor = look_.orange;
        } else if (title_.aggressiveness == QLatin1String("safeSEO")) {
            badge = QStringLiteral("Safe SEO");
            badgeColor = look_.green;
        }
        if (!badge.isEmpty()) {
            p.setFont(pixelFont(look_.captionPixelSize, QFont::DemiBold));
            p.setPen(badgeColor);
            p.drawText(QPoint(x, y + 13), badge);
        }
        y += 18;
        if (!title_.angleExplanation.isEmpty()) {
            y += 4;
            p.setFont(captionFont());
            p.setPen(look_.textSecondary);
            const QFontMetrics cm(captionFont());
            p.drawText(QPoint(left, y + cm.ascent()),
                       cm.elidedText(title_.angleExplanation, Qt::ElideRight, width));
        }
    }

private:
    QFont titleFont() const {
        return pixelFont(look_.captionPixelSize, selected_ ? QFont::DemiBold : QFont::Normal);
    }
    QFont captionFont() const { return pixelFont(look_.captionPixelSize); }

    GeneratedTitle title_;
    bool selected_;
    SEOTitleSuggestionsView::Look look_;
    QColor scoreColor_;
    RowMotion motion_;
};

// A placeholder bar of the loading block: a faint rounded bar with a
// highlight (clear, faint, clear) shifted across it by the shimmer phase.
class ShimmerBar : public QWidget {
public:
    ShimmerBar(int number, const SEOTitleSuggestionsView* view, QWidget* parent)
        : QWidget(parent), number_(number), view_(view) {
        setObjectName(QStringLiteral("loadingBar"));
        setFixedHeight(38);
    }
    void setColor(const QColor& color) {
        color_ = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(1.0 - 0.15 * number_);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 8, 8);
        QColor fill = color_;
        fill.setAlphaF(0.11);
        p.fillPath(shape, fill);
        p.setClipPath(shape);
        const double x = view_->shimmerPhase();
        QLinearGradient sweep(QPointF(x, 0), QPointF(x + width(), 0));
        QColor clear = color_;
        clear.setAlphaF(0.0);
        QColor shine = color_;
        shine.setAlphaF(0.08);
        sweep.setColorAt(0.0, clear);
        sweep.setColorAt(0.5, shine);
        sweep.setColorAt(1.0, clear);
        p.fillRect(QRectF(x, 0, width(), height()), sweep);
    }

private:
    int number_;
    const SEOTitleSuggestionsView* view_;
    QColor color_{Qt::white};
};

// A small chevron drawn in the given colour, pointing down or up.
QIcon chevronIcon(const QColor& color, bool down) {
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (down)
        p.drawPolyline(QPolygonF({QPointF(2.5, 4.5), QPointF(6, 8), QPointF(9.5, 4.5)}));
    else
        p.drawPolyline(QPolygonF({QPointF(2.5, 7.5), QPointF(6, 4), QPointF(9.5, 7.5)}));
    return QIcon(pixmap);
}

QString labelStyle(const QColor& color, int pixelSize, int weight = 400) {
    return QStringLiteral("color: %1; font-size: %2px; font-weight: %3;")
        .arg(color.name(QColor::HexArgb))
        .arg(pixelSize)
        .arg(weight);
}

}  // namespace

SEOTitleSuggestionsView::SEOTitleSuggestionsView(const Inputs& inputs, QWidget* parent)
    : QWidget(parent), inputs_(inputs) {
    build();
    refreshState();
}

void SEOTitleSuggestionsView::build() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    header_ = new QLabel(inputs_.headerTitle, this);
    column->addWidget(header_);

    auto* styles = new QWidget(this);
    auto* stylesRow = new QHBoxLayout(styles);
    stylesRow->setContentsMargins(0, 0, 0, 0);
    stylesRow->setSpacing(0);
    styleGroup_ = new QButtonGroup(this);
    const TitleGenerationStyle all[] = {TitleGenerationStyle::viral,
                                        TitleGenerationStyle::professional,
                                        TitleGenerationStyle::descriptive};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QPushButton(rawValue(all[i]), styles);
        b->setCheckable(true);
        b->setChecked(all[i] == style_);
        styleGroup_->addButton(b, i);
        stylesRow->addWidget(b);
    }
    styles->setAccessibleName(QStringLiteral("Title Style"));
    connect(styleGroup_, &QButtonGroup::idClicked, this, [this, all](int id) {
        if (style_ == all[id]) return;
        style_ = all[id];
        emit selectedStyleChanged(style_);
    });
    column->addWidget(styles);

    generateButton_ = new QPushButton(this);
    generateButton_->setMinimumHeight(36);
    {
        // The label is a row, 8 apart: the sparkles symbol, or a small turning
        // indicator while loading, then the text.
        auto* label = new QHBoxLayout(generateButton_);
        label->setContentsMargins(12, 0, 12, 0);
        label->setSpacing(8);
        generateSymbol_ = new QLabel(generateButton_);
        generateSymbol_->setObjectName(QStringLiteral("generateSymbol"));
        generateIndicator_ =
            new ui::TurningIndicator(ui::TurningIndicator::Size::small, generateButton_);
        generateIndicator_->setObjectName(QStringLiteral("generateIndicator"));
        generateIndicator_->hide();
        generateLabel_ = new QLabel(generateButton_);
        generateLabel_->setObjectName(QStringLiteral("generateLabel"));
        for (QWidget* part :
             {static_cast<QWidget*>(generateSymbol_), static_cast<QWidget*>(generateIndicator_),
              static_cast<QWidget*>(generateLabel_)})
            part->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->addStretch(1);
        label->addWidget(generateSymbol_, 0, Qt::AlignVCenter);
        label->addWidget(generateIndicator_, 0, Qt::AlignVCenter);
        label->addWidget(generateLabel_, 0, Qt::AlignVCenter);
        label->addStretch(1);
    }
    connect(generateButton_, &QPushButton::clicked, this, [this] {
        if (!loading_) emit regenerateRequested();
    });
    column->addWidget(generateButton_);

    if (inputs_.multiline) {
        titleField_ = new QPlainTextEdit(this);
        titleField_->setMinimumHeight(72);
    } else {
        titleField_ = new GrowingTitleField(this);
    }
    titleField_->setObjectName(QStringLiteral("titleField"));
    titleField_->setPlaceholderText(inputs_.placeholder);
    titleField_->setAccessibleName(inputs_.headerTitle);
    // Text set from outside comes in with the field's signals blocked: only
    // the user's typing reports here.
    connect(titleField_, &QPlainTextEdit::textChanged, this,
            [this] { onTitleEdited(titleField_->toPlainText()); });
    column->addWidget(titleField_);

    editedScoreLabel_ = new QLabel(this);
    editedScoreLabel_->setTextFormat(Qt::RichText);
    column->addWidget(editedScoreLabel_);

    loadingBlock_ = new QWidget(this);
    auto* loadingColumn = new QVBoxLayout(loadingBlock_);
    loadingColumn->setContentsMargins(0, 0, 0, 0);
    loadingColumn->setSpacing(8);
    auto* craftingRow = new QHBoxLayout;
    craftingRow->setContentsMargins(0, 0, 0, 0);
    craftingRow->setSpacing(8);
    craftingSymbol_ = new QLabel(loadingBlock_);
    craftingSymbol_->setObjectName(QStringLiteral("craftingSymbol"));
    auto* crafting = new QLabel(QStringLiteral("AI is crafting title options…"), loadingBlock_);
    crafting->setObjectName(QStringLiteral("craftingLabel"));
    craftingRow->addWidget(craftingSymbol_);
    craftingRow->addWidget(crafting, 1);
    loadingColumn->addLayout(craftingRow);
    for (int n = 0; n < 3; ++n) loadingColumn->addWidget(new ShimmerBar(n, this, loadingBlock_));
    shimmer_ = new QVariantAnimation(this);
    shimmer_->setStartValue(0.0);
    shimmer_->setEndValue(kShimmerTravel);
    shimmer_->setDuration(kShimmerMs);
    shimmer_->setLoopCount(-1);
    connect(shimmer_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        shimmerPhase_ = value.toDouble();
        for (auto* bar : loadingBlock_->findChildren<QWidget*>(QStringLiteral("loadingBar")))
            bar->update();
    });
    loadingBlock_->hide();
    column->addWidget(loadingBlock_);

    listBlock_ = new QWidget(this);
    auto* listColumn = new QVBoxLayout(listBlock_);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(8);
    auto* heading = new QLabel(QStringLiteral("TOP SUGGESTIONS"), listBlock_);
    heading->setObjectName(QStringLiteral("suggestionsHeading"));
    listColumn->addWidget(heading);
    auto* rows = new QWidget(listBlock_);
    rowsHost_ = rows;
    rows->installEventFilter(this);
    rowsLayout_ = new QVBoxLayout(rows);
    // Room around the rows for the chosen row's glow.
    rowsLayout_->setContentsMargins(kGlow, kGlow, kGlow, kGlow);
    rowsLayout_->setSpacing(6);
    listColumn->addWidget(rows);
    showAllButton_ = new QPushButton(listBlock_);
    showAllButton_->setFlat(true);
    showAllButton_->setLayoutDirection(Qt::RightToLeft);  // the chevron follows the text
    connect(showAllButton_, &QPushButton::clicked, this, &SEOTitleSuggestionsView::toggleShowAll);
    listColumn->addWidget(showAllButton_);
    listBlock_->hide();
    column->addWidget(listBlock_);
    column->addStretch(1);

    entrance_ = new QVariantAnimation(this);
    entrance_->setStartValue(0.0);
    connect(entrance_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        entranceElapsedMs_ = value.toDouble();
        repaintRows();
    });
    connect(entrance_, &QAbstractAnimation::finished, this, [this] {
        entranceFinished_ = true;
        repaintRows();
    });
    showAllSpring_ = new QVariantAnimation(this);
    showAllSpring_->setStartValue(0.0);
    showAllSpring_->setEndValue(double(kShowAllSpring.settleMs()));
    showAllSpring_->setDuration(kShowAllSpring.settleMs());
    connect(showAllSpring_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        showAllElapsedMs_ = value.toDouble();
        repaintRows();
    });
    connect(showAllSpring_, &QAbstractAnimation::finished, this, [this] {
        for (auto* row : std::as_const(leavingRows_)) {
            rowsLayout_->removeWidget(row);
            row->hide();
            row->deleteLater();
        }
        leavingRows_.clear();
        repaintRows();
    });
    setLook(look_);
}

QAbstractAnimation* SEOTitleSuggestionsView::shimmerAnimation() const {
    return shimmer_;
}
QAbstractAnimation* SEOTitleSuggestionsView::entranceAnimation() const {
    return entrance_;
}
QAbstractAnimation* SEOTitleSuggestionsView::showAllAnimation() const {
    return showAllSpring_;
}

double SEOTitleSuggestionsView::rowEntrance(int index) const {
    if (!suggestionsVisible_) return 0.0;
    const double sinceStart = entranceElapsedMs_ - kEntranceStaggerMs * index;
    if (entranceFinished_ || sinceStart >= kEntranceSpring.settleMs()) return 1.0;
    return kEntranceSpring.value(sinceStart / 1000.0);
}

double SEOTitleSuggestionsView::rowReveal(int index) const {
    if (index < kCollapsedRows) return 1.0;
    if (showAllSpring_->state() == QAbstractAnimation::Stopped) return showAll_ ? 1.0 : 0.0;
    const double shown = kShowAllSpring.value(showAllElapsedMs_ / 1000.0);
    return revealing_ ? shown : 1.0 - shown;
}

double SEOTitleSuggestionsView::rowOpacity(int index) const {
    return std::clamp(rowEntrance(index), 0.0, 1.0) * std::clamp(rowReveal(index), 0.0, 1.0);
}

double SEOTitleSuggestionsView::rowOffset(int index) const {
    return kEntranceRise * (1.0 - rowEntrance(index));
}

void SEOTitleSuggestionsView::repaintRows() {
    for (auto* row : std::as_const(rows_)) row->update();
    for (auto* row : std::as_const(leavingRows_)) row->update();
    rowsHost_->update();
}

bool SEOTitleSuggestionsView::eventFilter(QObject* watched, QEvent* event) {
    // The chosen row's glow: the accent at 20 % fading out over 4 pixels
    // around it, drawn under the rows (a row drawn through an effect of its
    // own would vanish inside the list's fade).
    if (watched == rowsHost_ && event->type() == QEvent::Paint) {
        for (auto* widget : std::as_const(rows_)) {
            auto* row = static_cast<SuggestionRow*>(widget);
            if (!row->isSelectedRow() || !row->isVisible()) continue;
            const auto [opacity, offset] = row->motion();
            if (opacity <= 0.0) continue;
            QPainter p(rowsHost_);
            p.setRenderHint(QPainter::Antialiasing);
            p.setOpacity(opacity);
            const QRectF box = QRectF(row->geometry()).translated(0, offset).adjusted(1, 1, -1, -1);
            for (int ring = 1; ring <= kGlow; ++ring) {
                QColor tint = look_.accent;
                tint.setAlphaF(float(0.2 * (kGlow + 1 - ring) / kGlow));
                p.setPen(QPen(tint, 1.0));
                p.setBrush(Qt::NoBrush);
                const double grow = ring - 0.5;
                p.drawRoundedRect(box.adjusted(-grow, -grow, grow, grow), 6 + grow, 6 + grow);
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SEOTitleSuggestionsView::startEntrance() {
    const int rows = std::max<int>(1, int(displayTitles().size()));
    const int total = kEntranceStaggerMs * (rows - 1) + kEntranceSpring.settleMs();
    entranceElapsedMs_ = 0.0;
    entrance_->setEndValue(double(total));
    entrance_->setDuration(total);
    entrance_->start();
}

void SEOTitleSuggestionsView::toggleShowAll() {
    showAll_ = !showAll_;
    revealing_ = showAll_;
    showAllSpring_->stop();
    showAllElapsedMs_ = 0.0;
    const int fromHeight = rowsHost_->height();
    if (showAll_) {
        rebuildRows();
    } else {
        // The rows past the third fade out before they go.
        while (rows_.size() > kCollapsedRows) leavingRows_ << rows_.takeLast();
        const int count = int(displayTitles().size());
        showAllButton_->setText(QStringLiteral("Show all %1").arg(count));
        showAllButton_->setIcon(chevronIcon(look_.textSecondary, true));
    }
    showAllSpring_->start();
    // The list's height follows the same spring to what the kept rows need.
    int toHeight = 0;
    for (auto* row : std::as_const(rows_))
        toHeight += row->heightForWidth(std::max(rowsHost_->width() - 2 * kGlow, 1));
    toHeight += rowsLayout_->spacing() * std::max(0, int(rows_.size()) - 1) + 2 * kGlow;
    rowsHost_->setMaximumHeight(std::max(fromHeight, 0));
    ui::animateValue(
        rowsHost_, "height", double(fromHeight), double(toHeight),
        ui::MotionCurve::spring(kShowAllSpring.response, kShowAllSpring.damping),
        [host = rowsHost_](const QVariant& v) {
            host->setMaximumHeight(std::max(0, int(std::lround(v.toDouble()))));
        },
        [host = rowsHost_] { host->setMaximumHeight(QWIDGETSIZE_MAX); });
}

void SEOTitleSuggestionsView::setLook(const Look& look) {
    look_ = look;
    header_->setStyleSheet(labelStyle(look_.textSecondary, look_.labelPixelSize, 600));
    // Only the field itself: its scroll bar, a child, keeps its own look
    // (this frame and padding left it no room for its handle).
    const QString field =
        QStringLiteral(
            "QPlainTextEdit#titleField { background: %1; border: 1px solid %2;"
            " border-radius: 8px; padding: %5; color: %3; font-size: %4px; font-weight: 500; }")
            .arg(look_.controlBackground.name(), look_.separator.name(), look_.textPrimary.name())
            .arg(look_.bodyPixelSize)
            .arg(inputs_.multiline ? QStringLiteral("0 12px")
                                   : QStringLiteral("%1px").arg(kTitleFieldMargin));
    titleField_->setStyleSheet(field);
    const QString segment =
        QStringLiteral(
            "QPushButton { background: %1; color: %2; border: 1px solid %3; padding: 5px;"
            " font-size: %5px; } QPushButton:checked { background: %4; color: white; }")
            .arg(look_.controlBackground.name(), look_.textPrimary.name(), look_.separator.name(),
                 look_.accent.name())
            .arg(look_.captionPixelSize);
    for (auto* b : styleGroup_->buttons()) b->setStyleSheet(segment);
    generateButton_->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %2;"
                       " border-radius: 8px; font-size: %3px; font-weight: 600; }"
                       " QPushButton:disabled { color: %4; border-color: %4; }")
            .arg(look_.controlBackground.name(), look_.accent.name())
            .arg(look_.bodyPixelSize)
            .arg(look_.textSecondary.name()));
    styleGenerateLabel();
    if (auto* l = loadingBlock_->findChild<QLabel*>(QStringLiteral("craftingLabel")))
        l->setStyleSheet(labelStyle(look_.textSecondary, look_.captionPixelSize, 500));
    craftingSymbol_->setPixmap(
        wandPixmap(QFontMetrics(pixelFont(look_.captionPixelSize, QFont::Normal)).height()));
    // Placeholder bars in the text colour, fainter down the list, on either appearance.
    for (auto* bar : loadingBlock_->findChildren<QWidget*>(QStringLiteral("loadingBar")))
        static_cast<ShimmerBar*>(bar)->setColor(look_.textPrimary);
    if (auto* l = listBlock_->findChild<QLabel*>(QStringLiteral("suggestionsHeading")))
        l->setStyleSheet(labelStyle(look_.textSecondary, look_.labelPixelSize, 600));
    showAllButton_->setStyleSheet(labelStyle(look_.textSecondary, look_.captionPixelSize, 500) +
                                  QStringLiteral(" border: none; text-align: center;"));
    rebuildRows();
    refreshEditedScore();
}

void SEOTitleSuggestionsView::styleGenerateLabel() {
    // The button's own colours, which its label row does not inherit: the
    // accent, or the secondary text while the button is off.
    const QColor color = loading_ ? look_.textSecondary : look_.accent;
    generateLabel_->setStyleSheet(labelStyle(color, look_.bodyPixelSize, 600) +
                                  QStringLiteral(" background: transparent;"));
    const int side = QFontMetrics(pixelFont(look_.bodyPixelSize, QFont::DemiBold)).height();
    generateSymbol_->setPixmap(ui::Icons::pixmap(QStringLiteral("sparkles"), color, side));
    generateSymbol_->setStyleSheet(QStringLiteral("background: transparent;"));
    generateIndicator_->setColor(color);
}

QList<GeneratedTitle> SEOTitleSuggestionsView::displayTitles() const {
    if (!generated_.isEmpty()) return generated_;
    QList<GeneratedTitle> out;
    for (const QString& option : options_)
        out << GeneratedTitle{option,
                              0,
                              {},
                              QStringLiteral("Standard"),
                              QString(),
                              QStringLiteral("legacy"),
                              QStringLiteral("safeSEO")};
    return out;
}

QColor SEOTitleSuggestionsView::scoreColor(int hookScore) const {
    if (hookScore < 45) return look_.textSecondary;
    if (hookScore < 70) return look_.orange;
    return look_.green;
}

QList<QAbstractButton*> SEOTitleSuggestionsView::suggestionRows() const {
    return rows_;
}

void SEOTitleSuggestionsView::setGeneratedTitles(const QList<GeneratedTitle>& titles) {
    generated_ = titles;
    refreshState();
}

void SEOTitleSuggestionsView::setOptions(const QStringList& options) {
    options_ = options;
    refreshState();
}

void SEOTitleSuggestionsView::setSelectedIndex(int index) {
    selectedIndex_ = index;
    rebuildRows();
}

void SEOTitleSuggestionsView::setCustomTitle(const QString& title) {
    if (title == customTitle_) return;
    customTitle_ = title;
    if (titleField_->toPlainText() != title) {
        const QSignalBlocker block(titleField_);
        titleField_->setPlainText(title);
        // A title set from outside reads from its start.
        if (!titleField_->hasFocus()) titleField_->moveCursor(QTextCursor::Start);
    }
    if (rescore_) editedScore_ = rescore_(title);
    refreshEditedScore();
}

void SEOTitleSuggestionsView::setSelectedStyle(TitleGenerationStyle style) {
    style_ = style;
    const int id = style == TitleGenerationStyle::viral          ? 0
                   : style == TitleGenerationStyle::professional ? 1
                                                                 : 2;
    styleGroup_->button(id)->setChecked(true);
}

void SEOTitleSuggestionsView::setLoading(bool loading) {
    loading_ = loading;
    refreshState();
}

void SEOTitleSuggestionsView::setRescore(std::function<GeneratedTitle(const QString&)> rescore) {
    rescore_ = std::move(rescore);
}

void SEOTitleSuggestionsView::onTitleEdited(const QString& text) {
    if (text == customTitle_) return;
    customTitle_ = text;
    if (rescore_) editedScore_ = rescore_(text);
    refreshEditedScore();
    emit customTitleChanged(text);
}

void SEOTitleSuggestionsView::choose(int index) {
    const auto titles = displayTitles();
    if (index < 0 || index >= titles.size()) return;
    selectedIndex_ = index;
    editedScore_ = titles[index];
    emit selectedIndexChanged(index);
    const QString text = titles[index].text;
    if (text != customTitle_) {
        customTitle_ = text;
        {
            const QSignalBlocker block(titleField_);
            titleField_->setPlainText(text);
        }
        if (rescore_) editedScore_ = rescore_(text);
        emit customTitleChanged(text);
    }
    refreshEditedScore();
    rebuildRows();
}

void SEOTitleSuggestionsView::refreshEditedScore() {
    const bool show = editedScore_.has_value() && !customTitle_.isEmpty();
    editedScoreLabel_->setVisible(show);
    if (!show) return;
    editedScoreLabel_->setText(
        QStringLiteral(
            "<span style=\"color:%1; font-weight:600; font-size:%2px\">Hook %3</span>"
            "&nbsp;&nbsp;<span style=\"color:%4; font-weight:500; font-size:%2px\">%5</span>")
            .arg(scoreColor(editedScore_->hookScore).name())
            .arg(look_.captionPixelSize)
            .arg(editedScore_->hookScore)
            .arg(look_.textSecondary.name(), editedScore_->lengthClass.toHtmlEscaped()));
}

void SEOTitleSuggestionsView::refreshState() {
    generateButton_->setEnabled(!loading_);
    generateLabel_->setText(loading_ ? inputs_.loadingButtonLabel : inputs_.generateButtonLabel);
    generateButton_->setAccessibleName(generateLabel_->text());
    generateSymbol_->setVisible(!loading_);
    generateIndicator_->setVisible(loading_);
    generateIndicator_->setRunning(loading_);
    styleGenerateLabel();
    const bool hasTitles = !displayTitles().isEmpty();
    // The loading block comes and goes from the top edge with a fade; the
    // list rises from the bottom edge as it fades in, and only fades out.
    const bool listShown = !loading_ && hasTitles;
    if (ui::isShownAnimated(loadingBlock_) != loading_)
        ui::setVisibleAnimated(loadingBlock_, loading_, ui::Transition::moveFromTop());
    if (ui::isShownAnimated(listBlock_) != listShown) {
        ui::Transition fromBottom = ui::Transition::moveFromTop();
        fromBottom.offset = -fromBottom.offset;
        ui::setVisibleAnimated(listBlock_, listShown,
                               listShown ? fromBottom : ui::Transition::fade());
    }
    // The crafting symbol pulses while the options are made.
    if (loading_ && !ui::isMoving(craftingSymbol_, "pulse")) {
        if (ui::canTakePose(craftingSymbol_))
            ui::repeatValue(
                craftingSymbol_, "pulse", 1.0, 0.35, ui::MotionCurve::easeInOutFor(0.6),
                [this](const QVariant& v) { ui::setMotionOpacity(craftingSymbol_, v.toDouble()); });
    } else if (!loading_ && ui::isMoving(craftingSymbol_, "pulse")) {
        ui::stopMotion(craftingSymbol_, "pulse");
        ui::setMotionPose(craftingSymbol_, {});
    }
    // The shimmer sweeps from the moment the placeholders come on screen.
    if (loading_ && shimmer_->state() != QAbstractAnimation::Running) {
        shimmerPhase_ = 0.0;
        shimmer_->start();
    } else if (!loading_ && shimmer_->state() != QAbstractAnimation::Stopped) {
        shimmer_->stop();
        shimmerPhase_ = 0.0;
    }
    // The first list to come on screen plays the rows' entrance, once.
    if (!loading_ && hasTitles && !suggestionsVisible_) {
        suggestionsVisible_ = true;
        startEntrance();
    }
    rebuildRows();
}

void SEOTitleSuggestionsView::rebuildRows() {
    // A row may be the sender of the click that got us here: hide it now, free it later.
    for (auto* row : rows_ + leavingRows_) {
        rowsLayout_->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    rows_.clear();
    leavingRows_.clear();
    const auto titles = displayTitles();
    const int shown = showAll_ ? int(titles.size()) : std::min<int>(3, titles.size());
    for (int i = 0; i < shown; ++i) {
        auto* row = new SuggestionRow(
            titles[i], selectedIndex_ == i, look_, scoreColor(titles[i].hookScore),
            [this, i] {
                return std::pair{rowOpacity(i), rowOffset(i)};
            },
            this);
        connect(row, &QAbstractButton::clicked, this, [this, i] { choose(i); });
        rowsLayout_->addWidget(row);
        rows_ << row;
    }
    showAllButton_->setVisible(titles.size() >= 4);
    showAllButton_->setText(showAll_ ? QStringLiteral("Show less")
                                     : QStringLiteral("Show all %1").arg(titles.size()));
    showAllButton_->setIcon(chevronIcon(look_.textSecondary, !showAll_));
}

}  // namespace vantorel::language
