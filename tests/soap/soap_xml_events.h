#pragma once

// A document's events as lines, read by our pull reader or by QXmlStreamReader, so that the two can be
// compared: each element's start with its namespace and attributes (sorted; namespace declarations are not
// attributes) and its end; the text inside the root element, the adjacent pieces joined. Comments,
// processing instructions and the prolog give no event.

#include "xmlreader_p.h"

#include <QStringDecoder>
#include <QStringList>
#include <QXmlStreamReader>

namespace soaptest {

// Keeps a U+FEFF at the start, as a reader must (QString::fromUtf8 drops it).
inline QString fromView(std::string_view s) {
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder(QByteArrayView(s.data(), qsizetype(s.size())));
}

// Qt's events; error is set when it refuses the document.
inline QStringList qtEvents(const QByteArray& xml, QString* error) {
    QXmlStreamReader r(xml);
    QStringList out;
    QString text;
    int depth = 0;
    const auto flush = [&] {
        if (!text.isEmpty())
            out << QStringLiteral("T") + text;
        text.clear();
    };
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartElement: {
            flush();
            ++depth;
            QStringList attributes;
            for (const QXmlStreamAttribute& a : r.attributes())
                attributes << QStringLiteral("{%1}%2=%3").arg(a.namespaceUri(), a.name(), a.value());
            attributes.sort();
            out << QStringLiteral("S{%1}%2 %3").arg(r.namespaceUri(), r.name(), attributes.join(u' '));
            break;
        }
        case QXmlStreamReader::EndElement:
            flush();
            --depth;
            out << QStringLiteral("E{%1}%2").arg(r.namespaceUri(), r.name());
            break;
        case QXmlStreamReader::Characters:
            if (depth > 0)
                text += r.text();
            break;
        default:
            break;
        }
    }
    if (r.hasError() && error)
        *error = r.errorString();
    return out;
}

// Ours; throws XmlSyntaxError when it refuses the document.
inline QStringList ourEvents(const QByteArray& xml, int maxDepth = 256) {
    using corvanta::soap::wire::XmlPullReader;
    XmlPullReader r(std::string_view(xml.constData(), size_t(xml.size())), maxDepth);
    QStringList out;
    QString text;
    const auto flush = [&] {
        if (!text.isEmpty())
            out << QStringLiteral("T") + text;
        text.clear();
    };
    for (;;) {
        switch (r.next()) {
        case XmlPullReader::Token::StartElement: {
            flush();
            QStringList attributes;
            for (const XmlPullReader::Attribute& a : r.attributes())
                attributes << QStringLiteral("{%1}%2=%3")
                                  .arg(fromView(a.ns), fromView(a.local), fromView(r.value(a)));
            attributes.sort();
            out << QStringLiteral("S{%1}%2 %3")
                       .arg(fromView(r.namespaceUri()), fromView(r.name()), attributes.join(u' '));
            break;
        }
        case XmlPullReader::Token::EndElement:
            flush();
            out << QStringLiteral("E{%1}%2").arg(fromView(r.namespaceUri()), fromView(r.name()));
            break;
        case XmlPullReader::Token::Characters:
            text += fromView(r.text());
            break;
        case XmlPullReader::Token::EndDocument:
            return out;
        default:
            break;
        }
    }
}

} // namespace soaptest
