#pragma once

#include "captions/caption_style.h"
#include "core/transcript_segment.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QSize>
#include <QString>

#include <optional>
#include <set>
#include <vector>

class QPainter;

// The caption at the playhead laid out exactly as the burn-in script places
// it: the same font file and size, colours, outline, shadow and position as
// the ASS script of the export, computed at the export's play resolution and
// drawn scaled to the preview. Lengths are pixels of that play resolution.
namespace vantorel::editor {

struct BurnWordPaint {
    QString text;
    QColor fill;
    QColor outlineColor;
    double outline = 0;  // outline width
    QColor shadowColor;
    double shadowX = 0;
    double shadowY = 0;
    double scale = 1.0;  // emphasised words are drawn larger
    bool boxed = false;  // the spoken word on its box
    QColor boxColor;
    double boxBorder = 0;
    bool spaceBefore = true;
    int blur = 0;          // edge blur passes over the whole word
    double opacity = 1.0;  // the word with its outline and shadow
};

// A row's movement away from where the script rests it: entrances and the
// glitch's jolt. Applied about the row's centre.
struct BurnRowMotion {
    double opacity = 1.0;
    double scaleX = 1.0;
    double scaleY = 1.0;
    double rotation = 0;  // degrees, clockwise on screen
    double dx = 0;
    double dy = 0;
    bool isIdentity() const {
        return opacity >= 1.0 && scaleX == 1.0 && scaleY == 1.0 && rotation == 0 && dx == 0 &&
               dy == 0;
    }
};

struct BurnRowPaint {
    std::vector<BurnWordPaint> words;
    double centerX = 0;
    double baseline = 0;
    int rowIndex = 0;  // 0 the first row, 1 the second of a stacked caption; copies keep it
    BurnRowMotion motion;
};

struct BurnCaptionPaint {
    QSize playRes;
    QFont font;         // the caption font at the script's size
    double ascent = 0;  // line metrics the script's renderer uses
    double descent = 0;
    std::vector<BurnRowPaint> rows;
    // Copies of the rows drawn beneath them by the text effect (glow halo,
    // neon tube, echo trail).
    std::vector<BurnRowPaint> underlays;
    std::optional<QRectF> backdrop;
    double backdropRadius = 0;
    QColor backdropColor;
    bool isEmpty() const { return rows.empty(); }
};

// What the caption shows at one moment.
struct BurnCaptionInput {
    std::vector<core::WordTiming> words;  // the chunk's words as transcribed
    QString text;                         // the chunk's text (static captions)
    int activeWord = -1;                  // spoken word, −1 when none
    double activeElapsed = -1;            // seconds since the spoken word began
    std::optional<qint64> firstLineWordCount;
    std::set<int> emphasised;  // positions of emphasised words
};

// The export's play resolution for a preview of `aspect` (width / height):
// 1080 pixels on the shorter side.
QSize burnPlayResolution(double aspect);

// The font the script's renderer draws `family` with at script size `size`:
// its em is scaled so the font's Windows ascent plus descent fill `size`.
QFont burnFont(const QString& family, bool bold, bool italic, int size, double* ascent,
               double* descent);

BurnCaptionPaint layoutBurnCaption(const captions::CaptionStyle& style,
                                   const BurnCaptionInput& input, QSize playRes);

// Draws the caption into `target` (the preview frame), scaling the play
// resolution to it.
void paintBurnCaption(QPainter& painter, const BurnCaptionPaint& caption, const QRectF& target);

// The caption's area on the preview (union of the rows' glyph boxes), for
// placing what sits beside it.
QRectF burnCaptionBounds(const BurnCaptionPaint& caption, const QRectF& target);

}  // namespace vantorel::editor
