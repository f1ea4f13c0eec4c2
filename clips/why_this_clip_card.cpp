/*
 * Builds a card that explains one clip, from a score header down to small metric chips, and paints
 * its rounded background. Data enters through setClip(), which stores the clip, decodes the
 * rationale, settles the reason text and then calls rebuild(). That runs the add methods in the
 * order their sections appear from top to bottom. They take no arguments and read clip_,
 * rationale_ and reasonText_, so these must be set first. signalPercent() puts signal and metric
 * scores on one scale of 0 to 100, which the sort, the bars and the chips share.
 */
#include "clips/why_this_clip_card.h"

#include "clips/card_format.h"
#include "clips/clip_card_glyphs.h"
#include "clips/score_ring.h"
#include "ui/category_pill.h"
#include "ui/design_tokens.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vantorel::clips {

namespace DS = ui::DS;

namespace {

// The most rows drawn; the list is sorted first, so a longer one loses its weakest signals.
constexpr int kMaxSignals = 8;

// Makes a label owned by `parent`. QLabel draws its text with the WindowText role, so only that
// role is changed, in a copy of the label's own palette, and the other roles stay as they were.
QLabel* label(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setFont(font);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    l->setPalette(pal);
    return l;
}

// A thin horizontal bar filled to a percentage.
class StrengthBar : public QWidget {
public:
    // `percent` is used as given, so the caller keeps it within 0 to 100; addSignals() passes a
    // signalPercent() result. The corner radius of 3 used below is half the fixed height of 6,
    // which rounds the ends fully.
    StrengthBar(int percent, QWidget* parent) : QWidget(parent), percent_(percent) {
        setFixedHeight(6);
        setMinimumWidth(60);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        QPainterPath track;
        track.addRoundedRect(r, 3, 3);
        p.fillPath(track, DS::separator());
        QPainterPath fill;
        fill.addRoundedRect(QRectF(r.left(), r.top(), r.width() * percent_ / 100.0, r.height()), 3,
                            3);
        p.fillPath(fill, scoreColor(percent_));
    }

private:
    int percent_;
};

class CloseButton : public QAbstractButton {
public:
    explicit CloseButton(QWidget* parent) : QAbstractButton(parent) {
        setFixedSize(22, 22);
        setCursor(Qt::PointingHandCursor);
        setToolTip(QObject::tr("Close"));
        // Makes Qt repaint the button when the pointer enters or leaves, which the underMouse()
        // test in paintEvent() needs for the fill to change.
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(underMouse() ? DS::controlHover() : DS::windowBackground());
        p.drawEllipse(QRectF(rect()));
        p.setPen(QPen(DS::textSecondary(), 1.6, Qt::SolidLine, Qt::RoundCap));
        const QRectF b = QRectF(rect()).adjusted(7, 7, -7, -7);
        p.drawLine(b.topLeft(), b.bottomRight());
        p.drawLine(b.topRight(), b.bottomLeft());
    }
};

class SparkleMark : public QWidget {
public:
    explicit SparkleMark(QWidget* parent) : QWidget(parent) { setFixedSize(18, 18); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        glyphs::draw(p, glyphs::Glyph::sparkles, rect(), DS::purple());
    }
};

}  // namespace

// onClose_ is set before the body runs because setClip() builds the header at once, and the header
// gets a close button only when a callback is there.
WhyThisClipCard::WhyThisClipCard(const core::Clip& clip, std::function<void()> onClose,
                                 QWidget* parent)
    : QFrame(parent), onClose_(std::move(onClose)), layout_(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("whyThisClipCard"));
    setMinimumWidth(340);
    layout_->setContentsMargins(DS::Spacing::l, DS::Spacing::l, DS::Spacing::l, DS::Spacing::l);
    layout_->setSpacing(DS::Spacing::m);
    setClip(clip);
}

int WhyThisClipCard::signalPercent(double score) {
    // NaN and both infinities count as no strength, so lround() and the sort in addSignals() meet
    // finite numbers only.
    if (!std::isfinite(score)) return 0;
    // Exactly 1 is still a fraction and gives 100, while 1.5 is taken as a percentage and rounds
    // to 2. Negative scores are scaled too, then clamped: -0.2 becomes -20 and ends as 0.
    const double percent = score <= 1.0 ? score * 100.0 : score;
    return static_cast<int>(std::lround(std::clamp(percent, 0.0, 100.0)));
}

QString WhyThisClipCard::contentTypeTitle(core::ClipRationale::ContentType type) {
    using T = core::ClipRationale::ContentType;
    switch (type) {
        case T::speech:
            return tr("Speech");
        case T::asmr:
            return tr("ASMR");
        case T::action:
            return tr("Action");
        case T::tutorial:
            return tr("Tutorial");
        case T::faceless:
            return tr("Faceless");
        case T::music:
            return tr("Music");
        case T::mixed:
            return tr("Mixed");
    }
    return {};
}

void WhyThisClipCard::setClip(const core::Clip& clip) {
    clip_ = clip;
    // A missing or malformed rationale decodes to nothing; never throws.
    rationale_ = core::ClipRationale::fromJSON(clip_.rationaleJSON);
    // The text comes from the first source that has any: the clip's own reason, the rationale's
    // phrases, then a fixed sentence. A reason made of blanks is trimmed to nothing and so moves
    // on to the next source.
    reasonText_ = clip_.aiReason.trimmed();
    if (reasonText_.isEmpty() && rationale_) reasonText_ = rationale_->highlightPhrases();
    if (reasonText_.isEmpty()) reasonText_ = tr("No explanation was saved for this clip.");
    rebuild();
}

void WhyThisClipCard::rebuild() {
    while (QLayoutItem* item = layout_->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        if (QLayout* l = item->layout()) {
            while (QLayoutItem* inner = l->takeAt(0)) {
                if (inner->widget()) inner->widget()->deleteLater();
                delete inner;
            }
        }
        delete item;
    }
    // addSignals() returns early when there is nothing to list, so the count from the previous
    // clip has to be cleared here.
    signalRows_ = 0;
    addHeader();
    addReason();
    addSignals();
    addMetrics();
    layout_->addStretch(1);
}

void WhyThisClipCard::addHeader() {
    auto* row = new QHBoxLayout();
    row->setSpacing(DS::Spacing::m);
    row->addWidget(new ScoreRing(clip_.viralityScore, 48, this));

    auto* column = new QVBoxLayout();
    column->setSpacing(DS::Spacing::xxs);
    auto* heading = new QHBoxLayout();
    heading->setSpacing(DS::Spacing::xs + 2);
    heading->addWidget(new SparkleMark(this));
    heading->addWidget(label(tr("Why this clip?"), DS::fontTitle(), DS::textPrimary(), this));
    heading->addStretch(1);
    column->addLayout(heading);
    auto* title = label(clip_.title, DS::fontBody(), DS::textSecondary(), this);
    title->setWordWrap(true);
    column->addWidget(title);
    auto* tags = new QHBoxLayout();
    tags->setSpacing(DS::Spacing::xs);
    tags->addWidget(new ui::CategoryPill(core::rawValue(clip_.category), this));
    // The three values go through one arg() call, which fills all places in a single pass, so a
    // percent sign in one value cannot be taken for a later place.
    QString facts = tr("%1 long · %2 – %3")
                        .arg(formatCardDuration(clip_.effectiveDuration()),
                             formatTimecode(clip_.startTime), formatTimecode(clip_.endTime));
    if (rationale_) {
        facts += QStringLiteral(" · ") + contentTypeTitle(rationale_->contentType);
        if (rationale_->activityLabel && !rationale_->activityLabel->isEmpty())
            facts += QStringLiteral(" · ") + *rationale_->activityLabel;
    }
    tags->addWidget(label(facts, DS::fontCaption(), DS::textSecondary(), this));
    tags->addStretch(1);
    column->addLayout(tags);
    row->addLayout(column, 1);

    // Calling an empty std::function throws, so without a callback there is no button to press.
    if (onClose_) {
        auto* close = new CloseButton(this);
        close->setObjectName(QStringLiteral("whyThisClip.close"));
        connect(close, &QAbstractButton::clicked, this, [this] { onClose_(); });
        row->addWidget(close, 0, Qt::AlignTop);
    }
    layout_->addLayout(row);
}

void WhyThisClipCard::addReason() {
    auto* reason = label(reasonText_, DS::fontBody(), DS::textPrimary(), this);
    reason->setObjectName(QStringLiteral("whyThisClip.reason"));
    reason->setWordWrap(true);
    reason->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout_->addWidget(reason);
    if (!clip_.hookText.trimmed().isEmpty()) {
        auto* hook = label(tr("Hook: “%1”").arg(clip_.hookText.trimmed()), DS::fontCaption(),
                           DS::textSecondary(), this);
        hook->setWordWrap(true);
        layout_->addWidget(hook);
    }
}

void WhyThisClipCard::addSignals() {
    if (!rationale_ || rationale_->signalList.empty()) return;
    layout_->addWidget(label(tr("SIGNALS"), DS::fontLabel(), DS::textSecondary(), this));
    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(DS::Spacing::s);
    grid->setVerticalSpacing(DS::Spacing::s);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    // A copy is sorted so that rationale_ keeps its stored order for callers of rationale().
    std::vector<core::ClipRationale::Signal> list = rationale_->signalList;
    // Comparing whole percentages lets fractions and percentages mix: 0.9 counts as 90 and goes
    // before 73. Signals that round alike, such as 0.801 and 0.804, keep their stored order, and a
    // NaN score sorts as 0 instead of breaking the strict ordering std::stable_sort requires.
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
        return signalPercent(a.score) > signalPercent(b.score);
    });
    int row = 0;
    for (const auto& signal : list) {
        if (row >= kMaxSignals) break;
        const int percent = signalPercent(signal.score);
        auto* name = label(
            (signal.emoji.isEmpty() ? QString() : signal.emoji + QLatin1Char(' ')) + signal.name,
            DS::fontCaptionStrong(), DS::textPrimary(), this);
        name->setToolTip(signal.description);
        auto* bar = new StrengthBar(percent, this);
        bar->setToolTip(signal.description);
        auto* value =
            label(QStringLiteral("%1%").arg(percent), DS::fontMono(), DS::textSecondary(), this);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setMinimumWidth(36);
        grid->addWidget(name, row, 0);
        grid->addWidget(bar, row, 1, 1, 2, Qt::AlignVCenter);
        grid->addWidget(value, row, 3);
        ++row;
    }
    signalRows_ = row;
    layout_->addLayout(grid);
    if (const auto strongest = rationale_->strongestSignal();
        strongest && !strongest->description.isEmpty()) {
        auto* note = label(tr("Strongest: %1 — %2").arg(strongest->name, strongest->description),
                           DS::fontCaption(), DS::textSecondary(), this);
        note->setWordWrap(true);
        layout_->addWidget(note);
    }
}

void WhyThisClipCard::addMetrics() {
    if (!rationale_) return;
    struct Metric {
        QString name;
        std::optional<double> value;
    };
    // The array order is the order of the chips. A value that was not stored gets no chip, but a
    // stored 0.0 does and reads 0%.
    const Metric metrics[] = {
        {tr("Prompt match"), rationale_->promptMatchScore},
        {tr("Completeness"), rationale_->completenessScore},
        {tr("Transformation"), rationale_->transformationScore},
        {tr("Motion"), rationale_->motionScore},
        {tr("Audio texture"), rationale_->audioTextureScore},
    };
    auto* row = new QHBoxLayout();
    row->setSpacing(DS::Spacing::s);
    int shown = 0;
    for (const auto& m : metrics) {
        if (!m.value) continue;
        auto* chip = label(QStringLiteral("%1 %2%").arg(m.name).arg(signalPercent(*m.value)),
                           DS::fontCaption(), DS::textPrimary(), this);
        chip->setContentsMargins(8, 3, 8, 3);
        chip->setAutoFillBackground(true);
        // The palette is read back after label() has set the text colour, so that colour survives;
        // auto fill makes the label paint its Window colour.
        QPalette pal = chip->palette();
        pal.setColor(QPalette::Window, DS::windowBackground());
        chip->setPalette(pal);
        row->addWidget(chip);
        ++shown;
    }
    if (rationale_->internalShotCount) {
        row->addWidget(
            label(tr("%n shot(s)", nullptr, static_cast<int>(*rationale_->internalShotCount)),
                  DS::fontCaption(), DS::textSecondary(), this));
        ++shown;
    }
    row->addStretch(1);
    // The row has no parent until addLayout(), so an unused one is freed by hand.
    if (shown == 0) {
        delete row;
    } else {
        layout_->addLayout(row);
    }
    if (rationale_->promptMatchReason && !rationale_->promptMatchReason->isEmpty()) {
        auto* reason =
            label(*rationale_->promptMatchReason, DS::fontCaption(), DS::textSecondary(), this);
        reason->setWordWrap(true);
        layout_->addWidget(reason);
    }
}

void WhyThisClipCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // A 1 pixel pen is centred on its path, so the half pixel inset keeps the stroke on whole
    // pixels and inside the widget: at 340 wide the path runs from 0.5 to 339.5.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), DS::Radius::card,
                        DS::Radius::card);
    p.fillPath(path, DS::controlBackground());
    p.setPen(QPen(DS::separator(), 1));
    p.drawPath(path);
}

}  // namespace vantorel::clips
