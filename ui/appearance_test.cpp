#include "ui/appearance.h"

#include "testing/stock_icon_style.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>

namespace vantorel::ui {
namespace {

struct ButtonLook {
    QString text;
    bool hasIcon = false;
};

std::vector<ButtonLook> looks(const QList<QAbstractButton*>& buttons) {
    std::vector<ButtonLook> found;
    for (const QAbstractButton* button : buttons)
        found.push_back({button->text(), !button->icon().isNull()});
    return found;
}

// Under a desktop theme that puts stock pictures on standard buttons, a
// question drawn with the application's style sheet shows the buttons' words
// only, in message boxes and button rows alike; without the sheet the same
// theme's pictures are there (what the first case checks is the theme's).
TEST(Appearance, QuestionButtonsCarryNoStockPictures) {
    const testing::ScopedStockIconStyle desktop;
    for (const bool themed : {false, true}) {
        SCOPED_TRACE(themed ? "with the application's sheet" : "the desktop's own");
        qApp->setStyleSheet(themed ? Theme::styleSheet() : QString());
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Delete"),
                        QStringLiteral("Delete this project and its clips?"),
                        QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::Ok);
        QDialogButtonBox row(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                             QDialogButtonBox::Close);
        std::vector<ButtonLook> all = looks(box.buttons());
        for (const ButtonLook& look : looks(row.buttons())) all.push_back(look);
        ASSERT_EQ(all.size(), 6u);
        for (const ButtonLook& look : all) {
            SCOPED_TRACE(look.text.toStdString());
            EXPECT_FALSE(look.text.isEmpty());
            EXPECT_EQ(look.hasIcon, !themed);
        }
    }
}

}  // namespace
}  // namespace vantorel::ui
