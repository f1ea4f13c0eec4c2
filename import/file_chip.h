#pragma once

#include <QString>
#include <QWidget>

namespace vantorel::importer {

// A chip of the selected-file card: a symbol and a one-line title that keeps
// its full width; drawn in the tokens in effect.
class FileChip : public QWidget {
public:
    explicit FileChip(QWidget* parent);
    void set(const QString& symbol, const QString& title);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    static constexpr int kSymbol = 12;
    static constexpr int kGap = 4;
    QString symbol_;
    QString title_;
};

}  // namespace vantorel::importer
