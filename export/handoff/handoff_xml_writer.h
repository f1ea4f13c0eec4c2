#pragma once

#include <QByteArray>
#include <QString>
#include <QXmlStreamWriter>

#include <initializer_list>
#include <utility>
#include <vector>

namespace vantorel::exporting {

// Writes an editor document in its hand-laid layout (fixed indents, single
// line feeds, no trailing line feed). Every name and value goes through
// QXmlStreamWriter, which escapes markup characters; characters that XML 1.0
// cannot carry at all are dropped first (xmlSafeText).
class HandoffXmlWriter {
public:
    using Attributes = std::initializer_list<std::pair<const char*, QString>>;

    // Writes the XML declaration and "<!DOCTYPE doctype>".
    explicit HandoffXmlWriter(const QString& doctype);

    // A line feed and `indent` spaces before the next element.
    void line(int indent);
    void start(const char* name, Attributes attributes = {});
    void empty(const char* name, Attributes attributes);
    // <name>value</name> on one line; an empty value still writes both tags.
    void textElement(const char* name, const QString& value);
    // Text content of the innermost element.
    void characters(const QString& text);
    // Ends the innermost element, always with a closing tag.
    void end();

    QString finish();

private:
    void writeAttributes(Attributes attributes);

    QByteArray bytes_;
    QXmlStreamWriter writer_;
};

// Where an element of an IndentingXmlWriter stands off the regular grid.
struct IndentShape {
    int at = 0;        // the element's line, from where its siblings stand
    int children = 4;  // its children's lines, from the element's own
    int close = 0;     // its closing tag's line, from the element's own
};

// Lays a document out from its nesting: every element on a line of its own,
// its children four spaces further in, its closing tag back at its own indent
// (an element with text only stays on one line). A Shape moves an element,
// its children or its closing tag off that grid by a number of spaces, for
// documents whose fixed layout is not regular. Names and values are escaped
// by the HandoffXmlWriter underneath.
class IndentingXmlWriter {
public:
    using Attributes = HandoffXmlWriter::Attributes;
    using Shape = IndentShape;

    // Writes the XML declaration and "<!DOCTYPE doctype>".
    explicit IndentingXmlWriter(const QString& doctype);

    void open(const char* name, Attributes attributes = {}, Shape shape = {});
    // Ends the innermost open element on a line of its own.
    void close();
    // <name>value</name> on one line.
    void text(const char* name, const QString& value);
    // <name .../> on one line, `at` spaces off where its siblings stand.
    void empty(const char* name, Attributes attributes, int at = 0);
    // An empty line before whatever comes next.
    void blankLine();

    // Closes what is still open and gives the document.
    QString finish();

private:
    struct Open {
        int children = 0;
        int close = 0;
    };
    int childIndent() const;

    HandoffXmlWriter xml_;
    std::vector<Open> open_;
};

// The text without the characters XML 1.0 does not allow (C0 controls other
// than tab, line feed and carriage return, U+FFFE, U+FFFF, unpaired surrogates).
QString xmlSafeText(const QString& text);

// seconds × fps rounded half away from zero; 0 for a value that is not finite,
// held inside the range of a signed 64-bit count.
qint64 frameCount(double seconds, int fps);

// printf "%.6f" / "%.4f" with a full stop, a negative zero shown without its sign.
QString fixedDecimal(double value, int decimals);

// The first `count` user-perceived characters of the text.
QString leadingCharacters(const QString& text, int count);

// "file://" and the percent-encoded absolute path.
QString fileUrlText(const QString& path);

}  // namespace vantorel::exporting
