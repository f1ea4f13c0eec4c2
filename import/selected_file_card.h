#pragma once

#include "import/import_view_model.h"
#include "ui/solid_card.h"

#include <array>

class QLabel;
class QPushButton;

namespace vantorel::importer {

class FileChip;

// The chosen file: thumbnail, name, duration and format chips, "Change".
class SelectedFileCard : public ui::SolidCard {
public:
    SelectedFileCard(ImportViewModel& model, QWidget* parent);

    void setMetadata(const ImportViewModel::VideoMetadata& m);

private:
    ImportViewModel& model_;
    QLabel* thumb_;
    QLabel* name_;
    std::array<FileChip*, 3> chips_{};  // duration, picture size or codec, file size
    QLabel* podcast_;
    QPushButton* change_;
};

}  // namespace vantorel::importer
