#pragma once

#include "social/posting_texts.h"

#include <QAbstractButton>
#include <QWidget>

#include <optional>

namespace vantorel::social::views {

// Where the export sheet sends its clips.
enum class ExportSheetDestination { local, social };
QString rawValue(ExportSheetDestination destination);
std::optional<ExportSheetDestination> exportSheetDestinationFromRaw(const QString& raw);

// The platform's logo, drawn to fit a square with its shape kept.
class ExportBrandLogo : public QWidget {
    Q_OBJECT
public:
    explicit ExportBrandLogo(SocialPlatform platform, QWidget* parent = nullptr);
    SocialPlatform platform() const { return platform_; }
    QSize sizeHint() const override { return {44, 44}; }
    // The logo at `size` pixels (square).
    static QImage image(SocialPlatform platform, int size);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SocialPlatform platform_;
};

// A choice of the switch or the chooser, drawn by itself: `level` is 1 while
// it is the one chosen and 0 otherwise, and moves between them with a spring
// when the selection changes. A ring shows keyboard focus.
class ExportChoiceButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ExportChoiceButton(QWidget* parent = nullptr);
    double level() const { return level_; }
    // Moves the level to 1 (chosen) or 0 along `spring`, or at once.
    void setChosen(bool chosen, double response, double damping, bool animated);

protected:
    // The level within 0...1 (a spring passes its rest a little).
    double shownLevel() const;
    bool showsFocusRing() const { return hasFocus() && keyboardFocus_; }
    void focusInEvent(QFocusEvent* event) override;

private:
    double level_ = 0;
    double target_ = 0;
    bool keyboardFocus_ = false;
};

// One segment of the switch: its label, on a raised background while chosen.
class ExportSwitchSegment : public ExportChoiceButton {
    Q_OBJECT
public:
    ExportSwitchSegment(const QString& label, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The label's colour at the current level.
    QColor textColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// One tile of the chooser: the platform's logo and name, with an accent
// border while chosen.
class ExportPlatformTile : public ExportChoiceButton {
    Q_OBJECT
public:
    ExportPlatformTile(SocialPlatform platform, QWidget* parent = nullptr);
    // The border's colour and width at the current level.
    QColor borderColor() const;
    double borderWidth() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The sheet's two-segment switch: "Local" and "Social".
class ExportSlidingSwitch : public QWidget {
    Q_OBJECT
public:
    explicit ExportSlidingSwitch(QWidget* parent = nullptr);
    ExportSheetDestination selection() const { return selection_; }
    void setSelection(ExportSheetDestination destination);
    ExportSwitchSegment* segment(ExportSheetDestination destination) const;

signals:
    void selectionChanged(ExportSheetDestination destination);

private:
    void sync(bool animated);
    ExportSheetDestination selection_ = ExportSheetDestination::local;
    ExportSwitchSegment* local_ = nullptr;
    ExportSwitchSegment* social_ = nullptr;
};

// Two large tiles, YouTube and Instagram, each with its logo.
class ExportSocialPlatformChooser : public QWidget {
    Q_OBJECT
public:
    explicit ExportSocialPlatformChooser(QWidget* parent = nullptr);
    SocialPlatform selection() const { return selection_; }
    void setSelection(SocialPlatform platform);
    ExportPlatformTile* tile(SocialPlatform platform) const;

signals:
    void selectionChanged(SocialPlatform platform);

private:
    void sync(bool animated);
    SocialPlatform selection_ = SocialPlatform::youtube;
    ExportPlatformTile* youtube_ = nullptr;
    ExportPlatformTile* instagram_ = nullptr;
};

}  // namespace vantorel::social::views
