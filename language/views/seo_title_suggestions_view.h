#pragma once

#include "language/title_records.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractAnimation;
class QAbstractButton;
class QButtonGroup;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVariantAnimation;
class QVBoxLayout;

namespace vantorel::ui {
class TurningIndicator;
}

namespace vantorel::language {

// The title suggestions picker: style choice, a generate button, the editable
// title with a live hook score, a placeholder while options are generated, and
// the top suggestions with scores, tags and a selection mark. It generates
// nothing itself: the owner feeds it titles and listens to its signals.
class SEOTitleSuggestionsView : public QWidget {
    Q_OBJECT
public:
    // Colours and fonts; the owner sets them from the application's design tokens.
    struct Look {
        QColor windowBackground{0x1c, 0x1c, 0x1e};
        QColor controlBackground{0x2c, 0x2c, 0x2e};
        QColor separator{0x3a, 0x3a, 0x3c};
        QColor textPrimary{Qt::white};
        QColor textSecondary{0x98, 0x98, 0x9d};
        QColor accent{0x0a, 0x84, 0xff};
        QColor orange{0xff, 0x9f, 0x0a};
        QColor green{0x30, 0xd1, 0x58};
        int labelPixelSize = 12;
        int bodyPixelSize = 14;
        int captionPixelSize = 12;
    };

    struct Inputs {
        QString headerTitle;
        QString generateButtonLabel;
        QString loadingButtonLabel;
        bool multiline = false;
        QString placeholder;
    };

    explicit SEOTitleSuggestionsView(const Inputs& inputs, QWidget* parent = nullptr);

    void setLook(const Look& look);
    void setGeneratedTitles(const QList<GeneratedTitle>& titles);
    void setOptions(const QStringList& options);
    void setSelectedIndex(int index);
    void setCustomTitle(const QString& title);
    void setSelectedStyle(TitleGenerationStyle style);
    void setLoading(bool loading);
    // Scores a typed title; when absent no live score is computed.
    void setRescore(std::function<GeneratedTitle(const QString&)> rescore);

    int selectedIndex() const { return selectedIndex_; }
    QString customTitle() const { return customTitle_; }
    TitleGenerationStyle selectedStyle() const { return style_; }
    std::optional<GeneratedTitle> editedScore() const { return editedScore_; }
    bool showsAllSuggestions() const { return showAll_; }
    bool suggestionsVisible() const { return suggestionsVisible_; }

    // Motion. While loading, a highlight sweeps across the placeholder bars:
    // its offset runs from 0 to 200 pixels in 1.2 s, linearly, again and again.
    double shimmerPhase() const { return shimmerPhase_; }
    QAbstractAnimation* shimmerAnimation() const;
    // The rows of the first list to come on screen rise 12 pixels into place
    // and fade in, each on a spring (response 0.45 s, damping 0.75) that
    // starts 0.08 s after the one above; later lists show at once.
    QAbstractAnimation* entranceAnimation() const;
    // Rows past the third fade in (and out) on a spring (response 0.35 s,
    // damping 0.8) when "Show all" (or "Show less") is pressed.
    QAbstractAnimation* showAllAnimation() const;
    // The opacity (0 to 1) and downward offset in pixels the row at position
    // `index` is painted with now.
    double rowOpacity(int index) const;
    double rowOffset(int index) const;

    // generatedTitles, or the plain options as unscored entries.
    QList<GeneratedTitle> displayTitles() const;
    // Secondary text below 45, orange to 69, green from 70.
    QColor scoreColor(int hookScore) const;

    // For tests and accessibility: the rows and buttons as shown.
    QList<QAbstractButton*> suggestionRows() const;
    // The generate button's label row: the sparkles symbol, or a turning
    // indicator while loading, then the label.
    QPushButton* generateButton() const { return generateButton_; }
    QLabel* generateSymbol() const { return generateSymbol_; }
    ui::TurningIndicator* generateIndicator() const { return generateIndicator_; }
    QLabel* generateLabel() const { return generateLabel_; }
    // The title field: one line growing downwards to four as the title
    // wraps, or the multi-line editor.
    QPlainTextEdit* titleField() const { return titleField_; }
    QPushButton* showAllButton() const { return showAllButton_; }
    QLabel* editedScoreLabel() const { return editedScoreLabel_; }
    QWidget* loadingBlock() const { return loadingBlock_; }
    QWidget* suggestionList() const { return listBlock_; }
    QWidget* suggestionRowsHost() const { return rowsHost_; }
    QLabel* craftingSymbol() const { return craftingSymbol_; }

signals:
    void regenerateRequested();
    void selectedIndexChanged(int index);
    void customTitleChanged(const QString& title);
    void selectedStyleChanged(vantorel::language::TitleGenerationStyle style);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void rebuildRows();
    void refreshState();
    void refreshEditedScore();
    void styleGenerateLabel();
    void choose(int index);
    void onTitleEdited(const QString& text);
    void startEntrance();
    void toggleShowAll();
    void updateShimmer();
    void repaintRows();
    // How far the row at `index` has entered (0 to about 1, a spring may
    // overshoot) and how far the show-all spring has revealed it.
    double rowEntrance(int index) const;
    double rowReveal(int index) const;

    Inputs inputs_;
    Look look_;
    QList<GeneratedTitle> generated_;
    QStringList options_;
    int selectedIndex_ = -1;
    QString customTitle_;
    TitleGenerationStyle style_ = TitleGenerationStyle::viral;
    bool loading_ = false;
    std::function<GeneratedTitle(const QString&)> rescore_;
    std::optional<GeneratedTitle> editedScore_;
    bool showAll_ = false;
    bool suggestionsVisible_ = false;
    double shimmerPhase_ = 0.0;
    bool entranceFinished_ = false;
    double entranceElapsedMs_ = 0.0;
    double showAllElapsedMs_ = 0.0;
    bool revealing_ = false;  // the show-all spring shows rows (else hides them)

    QLabel* header_ = nullptr;
    QButtonGroup* styleGroup_ = nullptr;
    QPushButton* generateButton_ = nullptr;
    QLabel* generateSymbol_ = nullptr;
    ui::TurningIndicator* generateIndicator_ = nullptr;
    QLabel* generateLabel_ = nullptr;
    QPlainTextEdit* titleField_ = nullptr;
    QLabel* editedScoreLabel_ = nullptr;
    QWidget* loadingBlock_ = nullptr;
    QWidget* listBlock_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    QWidget* rowsHost_ = nullptr;  // holds the rows; its height follows Show all
    QLabel* craftingSymbol_ = nullptr;
    QPushButton* showAllButton_ = nullptr;
    QList<QAbstractButton*> rows_;
    // Rows past the third that fade out after "Show less".
    QList<QAbstractButton*> leavingRows_;
    QVariantAnimation* shimmer_ = nullptr;
    QVariantAnimation* entrance_ = nullptr;
    QVariantAnimation* showAllSpring_ = nullptr;
};

}  // namespace vantorel::language
