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

// The sheet's two-segment switch: "Local" and "Social".
class ExportSlidingSwitch : public QWidget {
    Q_OBJECT
public:
    explicit ExportSlidingSwitch(QWidget* parent = nullptr);
    ExportSheetDestination selection() const { return selection_; }
    void setSelection(ExportSheetDestination destination);
    QAbstractButton* segment(ExportSheetDestination destination) const;

signals:
    void selectionChanged(ExportSheetDestination destination);

private:
    void sync();
    ExportSheetDestination selection_ = ExportSheetDestination::local;
    QAbstractButton* local_ = nullptr;
    QAbstractButton* social_ = nullptr;
};

// Two large tiles, YouTube and Instagram, each with its logo.
class ExportSocialPlatformChooser : public QWidget {
    Q_OBJECT
public:
    explicit ExportSocialPlatformChooser(QWidget* parent = nullptr);
    SocialPlatform selection() const { return selection_; }
    void setSelection(SocialPlatform platform);
    QAbstractButton* tile(SocialPlatform platform) const;

signals:
    void selectionChanged(SocialPlatform platform);

private:
    void sync();
    SocialPlatform selection_ = SocialPlatform::youtube;
    QAbstractButton* youtube_ = nullptr;
    QAbstractButton* instagram_ = nullptr;
};

}  // namespace vantorel::social::views
