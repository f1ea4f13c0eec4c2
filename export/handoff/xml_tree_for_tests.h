#pragma once

// A small element tree read back with QXmlStreamReader, for the hand-off
// tests: the documents must parse, and their structure is checked on the tree.

#include <QString>
#include <QXmlStreamReader>

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

// Readable failure output for texts.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace vantorel::exporting::testing {

struct XmlNode {
    QString name;
    QXmlStreamAttributes attributes;
    QString text;  // text directly inside, white space between elements included
    std::vector<std::unique_ptr<XmlNode>> children;

    QString attr(const char* key) const { return attributes.value(QLatin1String(key)).toString(); }
    QString trimmedText() const { return text.trimmed(); }

    // Direct children of that name.
    std::vector<const XmlNode*> all(const QString& childName) const {
        std::vector<const XmlNode*> found;
        for (const auto& child : children)
            if (child->name == childName) found.push_back(child.get());
        return found;
    }
    const XmlNode* first(const QString& childName) const {
        for (const auto& child : children)
            if (child->name == childName) return child.get();
        return nullptr;
    }
    // Every element of that name below this one, in document order.
    std::vector<const XmlNode*> descendants(const QString& elementName) const {
        std::vector<const XmlNode*> found;
        std::function<void(const XmlNode&)> walk = [&](const XmlNode& node) {
            for (const auto& child : node.children) {
                if (child->name == elementName) found.push_back(child.get());
                walk(*child);
            }
        };
        walk(*this);
        return found;
    }
    // The text of the first child element of that name.
    QString childText(const QString& childName) const {
        const XmlNode* child = first(childName);
        return child ? child->text : QString();
    }
};

struct ParsedXml {
    std::unique_ptr<XmlNode> root;
    QString error;  // empty when the document is well-formed
    QString doctype;
};

inline ParsedXml parseXml(const QString& text) {
    ParsedXml parsed;
    QXmlStreamReader reader(text);
    std::vector<XmlNode*> stack;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isDTD()) {
            parsed.doctype = reader.dtdName().toString();
        } else if (reader.isStartElement()) {
            auto node = std::make_unique<XmlNode>();
            node->name = reader.name().toString();
            node->attributes = reader.attributes();
            XmlNode* raw = node.get();
            if (stack.empty()) {
                parsed.root = std::move(node);
            } else {
                stack.back()->children.push_back(std::move(node));
            }
            stack.push_back(raw);
        } else if (reader.isEndElement()) {
            stack.pop_back();
        } else if (reader.isCharacters() && !stack.empty()) {
            stack.back()->text += reader.text();
        }
    }
    if (reader.hasError())
        parsed.error =
            reader.errorString() + QStringLiteral(" at line %1").arg(reader.lineNumber());
    return parsed;
}

}  // namespace vantorel::exporting::testing
