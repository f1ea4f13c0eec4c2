/*
 * Keeps two texts: the one on screen and bound_, the value its owner sees. Typing goes through
 * setBound(), which signals a change. An update from the owner sets bound_ without a signal and
 * reaches the screen at once or, while the field has focus, in focusOutEvent().
 */
#include "ui/marker_timecode_field.h"

#include "ui/design_tokens.h"

#include <QFontDatabase>
#include <QKeyEvent>

namespace vantorel::ui {

MarkerTimecodeField::MarkerTimecodeField(const QString& text, const QColor& textColor,
                                         std::function<void()> onSubmit, QWidget* parent)
    : QLineEdit(text, parent), bound_(text), onSubmit_(std::move(onSubmit)) {
    setFrame(false);
    setAlignment(Qt::AlignCenter);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    // Digits of equal width: Qt 6.4 has no tabular-figures switch, so a fixed-pitch face.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(12);
    font.setWeight(QFont::Medium);
    setFont(font);
    setPlaceholderText(QStringLiteral("0:00.0"));
    setStyleSheet(
        QStringLiteral("QLineEdit { border: none; background: transparent; padding: 0; }"));
    setTextColor(textColor.isValid() ? textColor : DS::textPrimary());
    // textEdited fires for the user's edits only, so a setText() from the owner's side does not
    // come back as a change.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& t) { setBound(t); });
}

void MarkerTimecodeField::setBound(const QString& text) {
    if (bound_ == text) return;
    bound_ = text;
    emit boundTextChanged(bound_);
}

void MarkerTimecodeField::setBoundText(const QString& text) {
    bound_ = text;
    if (!isEditing() && this->text() != text) setText(text);
}

void MarkerTimecodeField::setTextColor(const QColor& color) {
    QPalette pal = palette();
    pal.setColor(QPalette::Text, color);
    setPalette(pal);
}

void MarkerTimecodeField::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // An owner update held back during typing may have left bound_ different from the screen.
        // It is brought in line first, so that the callback and submitted() find the text the user
        // sees.
        setBound(text());
        if (onSubmit_) onSubmit_();
        emit submitted();
        event->accept();  // no line break, no end-of-editing handling
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void MarkerTimecodeField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // An update that arrived while typing shows now.
    if (text() != bound_) setText(bound_);
}

}  // namespace vantorel::ui
