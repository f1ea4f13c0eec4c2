#pragma once

#include "core/clip.h"
#include "core/clip_rationale.h"

#include <QFrame>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace vantorel::clips {

// Explains why a clip was chosen: its score, the reason text, the kind of
// content, and the signals behind the score with their strength. Reads the
// stored rationale; when it is missing or unreadable the card falls back to
// the clip's reason text alone.
class WhyThisClipCard : public QFrame {
    Q_OBJECT
public:
    explicit WhyThisClipCard(const core::Clip& clip, std::function<void()> onClose = {},
                             QWidget* parent = nullptr);

    void setClip(const core::Clip& clip);
    // The rationale read from the clip, or nothing.
    const std::optional<core::ClipRationale>& rationale() const { return rationale_; }
    // The explanation paragraph the card shows.
    QString reasonText() const { return reasonText_; }
    // How many signal rows the card shows.
    int signalRowCount() const { return signalRows_; }

    // A signal's strength as a whole percentage: scores up to 1 are fractions,
    // larger ones are already percentages; clamped to 0…100.
    static int signalPercent(double score);
    static QString contentTypeTitle(core::ClipRationale::ContentType type);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void addHeader();
    void addReason();
    void addSignals();
    void addMetrics();

    core::Clip clip_;
    std::function<void()> onClose_;
    std::optional<core::ClipRationale> rationale_;
    QString reasonText_;
    int signalRows_ = 0;
    QVBoxLayout* layout_;
};

}  // namespace vantorel::clips
