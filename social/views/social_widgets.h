#pragma once

#include <QAbstractButton>
#include <QImage>
#include <QLayout>
#include <QList>
#include <QMessageBox>
#include <QStringList>
#include <QWidget>

class QButtonGroup;

// Small controls of the posting screens.
namespace vantorel::social::views {

// An alert of the social screens, deleted once closed: `text` over
// `informativeText` (when not empty), both shown as plain text, since they
// carry titles, account names and servers' words. No buttons yet.
QMessageBox* makeAlert(QMessageBox::Icon icon, const QString& windowTitle, const QString& text,
                       const QString& informativeText, QWidget* parent);

// The confirmation of a sign-in ("Connected to YouTube" over its sentence),
// with one OK button.
QMessageBox* makeConnectedAlert(const QString& title, const QString& message, QWidget* parent);

// A 1-pixel rule across the column in the separator colour.
QWidget* makeSeparator(QWidget* parent);
// A section heading: symbol and title in the secondary text colour.
QWidget* sectionHeading(const QString& symbol, const QString& title, QWidget* parent);

// Exclusive choice among a few labelled segments.
class SegmentedControl : public QWidget {
    Q_OBJECT
public:
    SegmentedControl(const QStringList& labels, QWidget* parent = nullptr);
    QAbstractButton* button(int index) const;
    int count() const { return static_cast<int>(buttons_.size()); }

signals:
    void chosen(int index);

private:
    QList<QAbstractButton*> buttons_;
};

// Where a custom thumbnail is dropped: shows the chosen image, or the hint.
class ThumbnailDropZone : public QWidget {
    Q_OBJECT
public:
    explicit ThumbnailDropZone(QWidget* parent = nullptr);
    void setImage(const QImage& image);
    void setRecommendedText(const QString& text);
    bool isDropTargeted() const { return targeted_; }
    QSize sizeHint() const override { return {300, 176}; }

signals:
    // The first dropped file (the others are ignored).
    void fileDropped(const QString& path);

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QImage image_;
    QString recommended_;
    bool targeted_ = false;
};

// One suggested frame: the picture filling its frame and its label.
class CandidateTile : public QAbstractButton {
    Q_OBJECT
public:
    CandidateTile(const QImage& image, const QString& label, QSize frame, bool selected,
                  QWidget* parent = nullptr);
    bool isSelectedTile() const { return selected_; }
    QSize sizeHint() const override { return {frame_.width(), frame_.height() + 20}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
    QSize frame_;
    bool selected_;
};

}  // namespace vantorel::social::views
