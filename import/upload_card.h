#pragma once

#include <QWidget>

namespace vantorel::importer {

// The dashed upload zone; files reach it through the screen-wide drop target
// only: it reacts to no click (Browse opens the file chooser).
class UploadCard : public QWidget {
public:
    explicit UploadCard(QWidget* parent);
    void setDragOver(bool over);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool over_ = false;
};

}  // namespace vantorel::importer
