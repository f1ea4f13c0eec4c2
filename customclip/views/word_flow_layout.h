#pragma once

#include <QLayout>
#include <QList>

namespace vantorel::customclip::views {

// Lays items out left to right at their size hints, starting a new row when
// the next item would pass the width; a row is as high as its tallest item.
class WordFlowLayout : public QLayout {
public:
    explicit WordFlowLayout(QWidget* parent = nullptr, int spacing = 5, int lineSpacing = -1);
    ~WordFlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> items_;
    int spacing_;
    int lineSpacing_;
};

}  // namespace vantorel::customclip::views
