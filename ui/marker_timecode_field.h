#pragma once

#include <QLineEdit>

#include <functional>

namespace vantorel::ui {

// A borderless, centred text field for typing a time such as "1:02.5". It
// edits plain text (no parsing); Return submits. Text set from outside while
// the user types is held back until editing ends.
class MarkerTimecodeField : public QLineEdit {
    Q_OBJECT
public:
    explicit MarkerTimecodeField(const QString& text = {}, const QColor& textColor = {},
                                 std::function<void()> onSubmit = {}, QWidget* parent = nullptr);

    // The bound text: what the field holds for its owner.
    QString boundText() const { return bound_; }
    // An update from the owner; shown at once unless the user is typing.
    void setBoundText(const QString& text);
    void setTextColor(const QColor& color);
    void setOnSubmit(std::function<void()> onSubmit) { onSubmit_ = std::move(onSubmit); }
    bool isEditing() const { return hasFocus(); }

signals:
    void boundTextChanged(const QString& text);
    void submitted();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void setBound(const QString& text);

    QString bound_;
    std::function<void()> onSubmit_;
};

}  // namespace vantorel::ui
