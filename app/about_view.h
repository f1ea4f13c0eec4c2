#pragma once

#include <QDialog>
#include <QString>

#include <vector>

class QTextBrowser;

namespace vantorel::app {

// One piece of third-party software Vantorel links or runs, with its licence
// as the distributions ship it.
struct ThirdPartyComponent {
    QString name;
    QString use;
    QString licence;
    QString homepage;
};

// The About window: version, what the application is, and the third-party
// software it links or runs with their licences, as distributions expect.
class AboutView : public QDialog {
    Q_OBJECT
public:
    explicit AboutView(QWidget* parent = nullptr);

    // Everything Vantorel links (libraries) or runs (programs, playback).
    static const std::vector<ThirdPartyComponent>& thirdPartyComponents();

    QTextBrowser* creditsText() const { return credits_; }

private:
    QTextBrowser* credits_ = nullptr;
};

}  // namespace vantorel::app
