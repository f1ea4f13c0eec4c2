#pragma once

#include <QColor>
#include <QLabel>

namespace vantorel::ui {

// A clip's category as a small coloured label ("insight" shows "Insight").
class CategoryPill : public QLabel {
    Q_OBJECT
public:
    explicit CategoryPill(const QString& category, QWidget* parent = nullptr);

    void setCategory(const QString& category);
    static QString title(const QString& category);
    static QColor color(const QString& category);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString category_;
};

}  // namespace vantorel::ui
