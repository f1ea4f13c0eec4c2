#pragma once

#include <QColor>
#include <QWidget>

namespace vantorel::importer {

// The URL field's card: its border is red while an error shows, cyan while
// the field has text, the separator otherwise.
class UrlFieldCard : public QWidget {
public:
    enum class State { plain, hasText, error };
    explicit UrlFieldCard(QWidget* parent);
    void setState(State state);
    QColor borderColor() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    State state_ = State::plain;
};

}  // namespace vantorel::importer
