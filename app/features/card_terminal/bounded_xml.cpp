#include "features/card_terminal/bounded_xml.h"

#include <QXmlStreamReader>

namespace tabrune::card_terminal {

const XmlElement* XmlElement::child(const QString& childName) const
{
    for (const XmlElement& c : children)
        if (c.name == childName)
            return &c;
    return nullptr;
}

std::optional<QString> XmlElement::childText(const QString& childName) const
{
    const XmlElement* c = child(childName);
    if (!c)
        return std::nullopt;
    return c->text;
}

namespace {
XmlReadError failure(XmlReadError::Kind kind, QString message) { return XmlReadError{kind, std::move(message)}; }
}  // namespace

XmlReadResult readBoundedXml(const QByteArray& text)
{
    if (text.size() > XmlLimits::maxBytes)
        return failure(XmlReadError::Kind::tooLarge,
                       QStringLiteral("XML answer of %1 bytes is over the limit of %2").arg(text.size()).arg(XmlLimits::maxBytes));
    if (text.trimmed().isEmpty())
        return failure(XmlReadError::Kind::empty, QStringLiteral("Empty answer"));

    QXmlStreamReader reader(text);
    reader.setNamespaceProcessing(false);
    std::vector<XmlElement> stack;
    std::optional<XmlElement> root;
    int elements = 0;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        switch (token) {
        case QXmlStreamReader::DTD:
            return failure(XmlReadError::Kind::forbidden, QStringLiteral("Document type declarations are not accepted"));
        case QXmlStreamReader::EntityReference:
            return failure(XmlReadError::Kind::forbidden, QStringLiteral("Entity references are not accepted"));
        case QXmlStreamReader::StartElement: {
            if (root)
                return failure(XmlReadError::Kind::malformed, QStringLiteral("Content after the root element"));
            if (static_cast<int>(stack.size()) >= XmlLimits::maxDepth)
                return failure(XmlReadError::Kind::tooDeep, QStringLiteral("XML nested deeper than %1").arg(XmlLimits::maxDepth));
            if (++elements > XmlLimits::maxElements)
                return failure(XmlReadError::Kind::tooMany, QStringLiteral("More than %1 XML elements").arg(XmlLimits::maxElements));
            XmlElement e;
            e.name = reader.name().toString();
            for (const auto& a : reader.attributes())
                e.attributes.insert(a.name().toString(), a.value().toString());
            stack.push_back(std::move(e));
            break;
        }
        case QXmlStreamReader::Characters:
            if (!stack.empty())
                stack.back().text += reader.text();
            break;
        case QXmlStreamReader::EndElement: {
            XmlElement done = std::move(stack.back());
            stack.pop_back();
            if (stack.empty())
                root = std::move(done);
            else
                stack.back().children.push_back(std::move(done));
            break;
        }
        default:
            break;
        }
    }
    if (reader.hasError())
        return failure(XmlReadError::Kind::malformed,
                       QStringLiteral("Unreadable XML at line %1: %2").arg(reader.lineNumber()).arg(reader.errorString()));
    if (!root)
        return failure(XmlReadError::Kind::malformed, QStringLiteral("No root element"));
    return std::move(*root);
}

}  // namespace tabrune::card_terminal
