#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

namespace vantorel::ui {
class SolidCard;
}

namespace vantorel::app {

// A layer over the clip grid that presents one view (the clip editor, the
// montage player) in a card: the grid is dimmed behind it, black at 55 %, and
// the card (corner radius 12, a soft shadow below it) sits 28 points in from
// every edge. While the layer is up the grid under it takes no clicks or keys.
// It fades in when presented and fades out when dismissed, then deletes
// itself with its view.
class GridOverlay : public QWidget {
    Q_OBJECT
public:
    enum class Fit {
        fill,     // the view takes all the room inside the inset
        natural,  // the view keeps its own size (within that room), centred,
                  // and grows from 97 % as it fades in
    };

    static constexpr int kInset = 28;
    static constexpr double kDimOpacity = 0.55;
    static constexpr int kCornerRadius = 12;
    static constexpr int kFadeMs = 180;

    // Takes `content` into its card; covers `host` and follows its size.
    GridOverlay(QWidget* host, QWidget* content, Fit fit);
    ~GridOverlay() override;

    // What a click on the dimmed area (outside the card) does.
    std::function<void()> onDimClicked;

    QWidget* content() const { return content_; }
    QWidget* card() const;
    // Where the card sits now, in the layer's coordinates.
    QRect cardGeometry() const;
    // 0 while hidden .. 1 once fully presented.
    double shown() const { return shown_; }
    bool isDismissing() const { return dismissing_; }

    void present();
    // Fades out, then deletes the layer and its view. Repeatable.
    void dismiss();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fadeTo(double shown);
    void setShown(double shown);
    void placeCard();
    QRect fullCardRect() const;
    void blockHost(bool blocked);

    QWidget* host_;
    QWidget* content_;
    ui::SolidCard* card_;
    Fit fit_;
    double shown_ = 0.0;
    bool dismissing_ = false;
    bool pressedOutside_ = false;
    // The host's other parts this layer turned off, turned on again when it goes.
    std::vector<QPointer<QWidget>> blocked_;
    // Where the keyboard was in the host; it goes back there when the layer goes.
    QPointer<QWidget> previousFocus_;
};

}  // namespace vantorel::app
