#pragma once

#include <QWidget>

#include <optional>

namespace vantorel::ui {

// The application logo with rounded corners, a hairline border, a shadow and
// an optional glow. Its layout frame is size x 1.18; the glow reaches
// size x 1.28 and is not clipped to the frame.
class BrandLogoMark : public QWidget {
    Q_OBJECT
public:
    BrandLogoMark(int size, std::optional<double> cornerRadius = std::nullopt, bool showGlow = true,
                  double glowIntensity = 1.0, QWidget* parent = nullptr);

    double radius() const;
    double borderWidth() const;
    int frameSize() const;
    int glowSize() const;
    int logoSize() const { return size_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int size_;
    std::optional<double> cornerRadius_;
    bool showGlow_;
    double glowIntensity_;
};

}  // namespace vantorel::ui
