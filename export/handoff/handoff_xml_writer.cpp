/*
 * Produces XML in a fixed layout by writing line feeds and spaces as text between elements.
 * HandoffXmlWriter is the lower layer, which filters values and collects the bytes;
 * IndentingXmlWriter sits on it and keeps a stack of open elements from which it works out each
 * indent. finish comes last and decodes the collected UTF-8. The free functions prepare text,
 * numbers and file URLs.
 */
#include "export/handoff/handoff_xml_writer.h"

#include <QDir>
#include <QFileInfo>
#include <QTextBoundaryFinder>
#include <QUrl>

#include <cmath>
#include <limits>

namespace vantorel::exporting {

// bytes_ is declared before writer_ and so already exists when the writer takes its address.
// Automatic formatting is off because it would add whitespace to that written by line().
HandoffXmlWriter::HandoffXmlWriter(const QString& doctype) : writer_(&bytes_) {
    writer_.setAutoFormatting(false);
    writer_.writeStartDocument(QStringLiteral("1.0"));
    writer_.writeCharacters(QStringLiteral("\n"));
    writer_.writeDTD(QStringLiteral("<!DOCTYPE ") + doctype + QLatin1Char('>'));
}

void HandoffXmlWriter::line(int indent) {
    writer_.writeCharacters(QLatin1Char('\n') + QString(indent, QLatin1Char(' ')));
}

void HandoffXmlWriter::writeAttributes(Attributes attributes) {
    for (const auto& [name, value] : attributes)
        writer_.writeAttribute(QLatin1String(name), xmlSafeText(value));
}

void HandoffXmlWriter::start(const char* name, Attributes attributes) {
    writer_.writeStartElement(QLatin1String(name));
    writeAttributes(attributes);
}

// The tag stays unfinished until the next write, so attributes can still follow, and no end()
// belongs to it.
void HandoffXmlWriter::empty(const char* name, Attributes attributes) {
    writer_.writeEmptyElement(QLatin1String(name));
    writeAttributes(attributes);
}

void HandoffXmlWriter::textElement(const char* name, const QString& value) {
    writer_.writeStartElement(QLatin1String(name));
    writer_.writeCharacters(xmlSafeText(value));
    writer_.writeEndElement();
}

void HandoffXmlWriter::characters(const QString& text) {
    writer_.writeCharacters(xmlSafeText(text));
}

void HandoffXmlWriter::end() {
    // Writing no characters still closes the start tag, so an element without
    // content gets its own closing tag rather than "/>".
    writer_.writeCharacters(QString());
    writer_.writeEndElement();
}

QString HandoffXmlWriter::finish() {
    // Completes a tag still left unfinished, such as an empty element written last.
    writer_.writeCharacters(QString());
    return QString::fromUtf8(bytes_);
}

IndentingXmlWriter::IndentingXmlWriter(const QString& doctype) : xml_(doctype) {}

int IndentingXmlWriter::childIndent() const {
    return open_.empty() ? 0 : open_.back().children;
}

// Both stored indents are absolute. Where siblings stand at 4, the default shape puts this tag at
// 4, its children at 8 and its closing tag at 4.
void IndentingXmlWriter::open(const char* name, Attributes attributes, Shape shape) {
    const int at = childIndent() + shape.at;
    xml_.line(at);
    xml_.start(name, attributes);
    open_.push_back({at + shape.children, at + shape.close});
}

void IndentingXmlWriter::close() {
    if (open_.empty()) return;
    xml_.line(open_.back().close);
    xml_.end();
    open_.pop_back();
}

void IndentingXmlWriter::text(const char* name, const QString& value) {
    xml_.line(childIndent());
    xml_.textElement(name, value);
}

void IndentingXmlWriter::empty(const char* name, Attributes attributes, int at) {
    xml_.line(childIndent() + at);
    xml_.empty(name, attributes);
}

void IndentingXmlWriter::blankLine() {
    xml_.line(0);
}

QString IndentingXmlWriter::finish() {
    while (!open_.empty()) close();
    return xml_.finish();
}

QString xmlSafeText(const QString& text) {
    QString safe;
    safe.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        if (c.isHighSurrogate()) {
            if (i + 1 < n && text.at(i + 1).isLowSurrogate()) {
                // Both halves are copied and the index moves past the low one, which the next
                // round would otherwise drop as unpaired.
                safe += c;
                safe += text.at(++i);
            }
            continue;
        }
        if (c.isLowSurrogate()) continue;
        if (u < 0x20 && u != 0x09 && u != 0x0A && u != 0x0D) continue;
        if (u == 0xFFFE || u == 0xFFFF) continue;
        safe += c;
    }
    return safe;
}

qint64 frameCount(double seconds, int fps) {
    // A rate below 1 counts as 1. For example, 1.5 seconds at 25 gives 37.5 and rounds to 38.
    const double frames = std::round(seconds * std::max(fps, 1));
    if (!std::isfinite(frames)) return 0;
    // Lies below the largest qint64, about 9.22e18, so the conversions stay defined.
    constexpr double limit = 9.0e18;
    if (frames >= limit) return static_cast<qint64>(limit);
    if (frames <= -limit) return -static_cast<qint64>(limit);
    return static_cast<qint64>(frames);
}

QString fixedDecimal(double value, int decimals) {
    if (!std::isfinite(value)) value = 0.0;
    QString text = QString::number(value, 'f', decimals);
    // True when only zeros and the point follow the sign: "-0.0000" has 7 characters and 5 zeros,
    // so the sign goes, while "-0.0100" has 4 zeros and keeps it.
    if (text.startsWith(QLatin1Char('-')) && text.mid(1).count(QLatin1Char('0')) == text.size() - 2)
        text.remove(0, 1);
    return text;
}

QString leadingCharacters(const QString& text, int count) {
    if (count <= 0) return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int taken = 0;
    // The finder starts at 0, so the first boundary it reaches ends the first character. A text
    // with fewer than count is returned whole.
    while (finder.toNextBoundary() >= 0) {
        if (++taken == count) return text.left(finder.position());
    }
    return text;
}

QString fileUrlText(const QString& path) {
    // A relative path is resolved against the current working directory.
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    return QString::fromUtf8(QUrl::fromLocalFile(absolute).toEncoded());
}

}  // namespace vantorel::exporting
