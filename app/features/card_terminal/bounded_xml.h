#pragma once
// The one reader of XML that comes from outside (card-terminal answers). The text is refused
// before it is read when it is larger than the cap; document type declarations (and so every
// entity of one) are refused; nesting and the number of elements are bounded. The result is
// a small element tree, or an error naming what was wrong; nothing throws.

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace tabrune::card_terminal {

struct XmlLimits {
    static constexpr qsizetype maxBytes = 256 * 1024;
    static constexpr int maxDepth = 16;
    static constexpr int maxElements = 4096;
};

struct XmlElement {
    QString name;
    QHash<QString, QString> attributes;
    QString text;  // the element's own character data, concatenated
    std::vector<XmlElement> children;

    // The first direct child of that name, or null.
    const XmlElement* child(const QString& childName) const;
    // The text of the first direct child of that name; none when there is no such child.
    std::optional<QString> childText(const QString& childName) const;
};

struct XmlReadError {
    enum class Kind { tooLarge, tooDeep, tooMany, forbidden, malformed, empty };
    Kind kind = Kind::malformed;
    QString message;
};

using XmlReadResult = std::variant<XmlElement, XmlReadError>;

// The document's root element.
XmlReadResult readBoundedXml(const QByteArray& text);

}  // namespace tabrune::card_terminal
