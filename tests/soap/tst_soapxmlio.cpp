// The SOAP runtime's own XML reader and writer: the reader against QXmlStreamReader on the same bytes, its
// refusals of malformed documents with their place, and the writer's escaping read back by QXmlStreamReader.

#include "soap_xml_events.h"
#include "xmlwriter_p.h"

#include <corvanta/soap/registry.h>
#include <corvanta/soap/remotable.h>
#include <corvanta/soap/xml.h>

#include <QTest>
#include <QXmlStreamWriter>

using namespace corvanta::soap;
using corvanta::soap::wire::XmlSyntaxError;

namespace {

const QString unit = QStringLiteral("tst_soapxmlio");
const QString ns = QStringLiteral("urn:x");

// A note with one text, to carry texts through the serializer.
struct Model {
    RemotableClass* note = RemotableClass::define(QStringLiteral("Nota"), nullptr, unit);
    Model() {
        // The only field, so tests set and read it by index 0. It is not nillable: an empty text
        // is written as an empty element.
        note->addField(QStringLiteral("Texto"), ScalarType::builtIn(ScalarKind::Text), FlagOptional);
        remotableTypeRegistry().registerXSClass(note, ns, note->name(), QString());
    }
};

// Defines and registers the class on the first call only; data functions and tests then share the
// same pointer.
Model& model() {
    static Model m;
    return m;
}

// Each level has its own name so that a wrong pairing of end tags would show: nested(2) gives
// <e0><e1>fundo</e1></e0>.
QByteArray nested(int depth) {
    QByteArray xml;
    for (int i = 0; i < depth; ++i)
        xml += "<e" + QByteArray::number(i) + ">";
    xml += "fundo";
    // The condition compares first and decrements after, so the body sees depth - 1 down to 0 and
    // closes the innermost element first.
    for (int i = depth; i-- > 0;)
        xml += "</e" + QByteArray::number(i) + ">";
    return xml;
}

// The same calls on either writer.
template <typename W> void writeScript(W& w, bool indent) {
    w.setAutoFormatting(indent);
    w.writeStartDocument();
    // Called before any element is open, so the declaration has to wait and be written on A, the
    // next element started.
    w.writeNamespace("http://www.w3.org/2001/XMLSchema-instance", "i");
    // No prefix was declared for urn:a, so the writer has to invent one, and the invented names
    // must match too.
    w.writeStartElement("urn:a", "A");
    // Comes after A's start but before its tag is closed, so it still lands on A. It lets D,
    // further down, go without a prefix.
    w.writeDefaultNamespace("urn:d");
    w.writeStartElement("urn:b", "B");
    w.writeAttribute("http://www.w3.org/2001/XMLSchema-instance", "nil", "true");
    w.writeEndElement();
    // The declaration made for urn:b on the first B ended with that element, so B2 needs a new
    // one, and so does B3 later.
    w.writeStartElement("urn:b", "B2");
    w.writeNamespace("urn:c");
    w.writeStartElement("urn:c", "C");
    w.writeCharacters("t <&> \"q\" 'a'");
    w.writeEndElement();
    w.writeStartElement("urn:d", "D");
    // Attributes without a prefix have no namespace, so urn:e needs a prefix here, which E below
    // can share. The tab and line break must be written as character references, because a reader
    // turns raw ones into spaces.
    w.writeAttribute("urn:e", "x", "v\t\n<\"&");
    w.writeStartElement("urn:e", "E");
    w.writeEndElement();
    // The two bytes are é in UTF-8. Text after a child element gives D mixed content, which tests
    // how indentation behaves next to text.
    w.writeCharacters("\xC3\xA9");
    w.writeEndElement();
    w.writeEndElement();
    w.writeStartElement("urn:b", "B3");
    w.writeEndElement();
    // A is still open at this point; ending the document closes it.
    w.writeEndDocument();
}

} // namespace

class TestSoapXmlIo : public QObject {
    Q_OBJECT

private slots:
    // Registers the class before any data function runs, since one of them already serializes a
    // note.
    void initTestCase() { model(); }
    void sameEventsAsQt_data();
    void sameEventsAsQt();
    void malformedIsRefused_data();
    void malformedIsRefused();
    void textsReadBackAsWritten_data();
    void textsReadBackAsWritten();
    void unsafeCharactersAreRefused_data();
    void unsafeCharactersAreRefused();
    void writerDeclaresAsQt();
};

// Every row is a well-formed document that both readers must accept and report as the same list of
// events.
void TestSoapXmlIo::sameEventsAsQt_data() {
    QTest::addColumn<QByteArray>("xml");
    QTest::newRow("envelope with WCF prefixes")
        << QByteArray("<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
                      "<R xmlns=\"urn:s/\"><RResult xmlns:a=\"urn:t\" "
                      "xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\"><a:N i:nil=\"true\"/>"
                      "<a:T>x &amp; y</a:T><a:V i:type=\"b:int\" xmlns:b=\"urn:b\">5</a:V></RResult></R>"
                      "</s:Body></s:Envelope>");
    // An empty xmlns removes the default namespace, so b and c have none, while d, after b has
    // closed, is in urn:1 again.
    QTest::newRow("default namespace undeclared")
        << QByteArray("<a xmlns=\"urn:1\"><b xmlns=\"\"><c/></b><d/></a>");
    // Inside p:b the prefix means urn:2, for the element itself and for its attribute; p:c must go
    // back to urn:1.
    QTest::newRow("prefix declared again inside")
        << QByteArray("<p:a xmlns:p=\"urn:1\"><p:b xmlns:p=\"urn:2\" p:x=\"1\"/><p:c p:y='2'/></p:a>");
    // The prefix xml is bound by the XML standard and needs no declaration.
    QTest::newRow("xml prefix") << QByteArray("<a xml:lang=\"pt\">t</a>");
    // In an attribute a raw tab or line break becomes a space, and CR LF becomes a single one. The
    // same characters given as references in y stay as they are.
    QTest::newRow("attribute white space")
        << QByteArray("<a x='a\tb\nc\r\nd' y='&#9;&#10;&#13;' z=\"'&quot;&apos;&lt;\"/>");
    // The last two references lie above U+FFFF and take a surrogate pair in UTF-16.
    QTest::newRow("references") << QByteArray(
        "<a>&lt;&gt;&amp;&apos;&quot;&#65;&#x42;&#xe9;&#x1F600;&#123456;</a>");
    // Markup and &amp; are plain text in the section, and only the full "]]>" ends it; "]] ]>"
    // with its space does not.
    QTest::newRow("CDATA") << QByteArray("<a>x<![CDATA[<b>&amp; ]] ]>]]>y</a>");
    // CR LF and a lone CR are each read as one LF, inside CDATA as well.
    QTest::newRow("line ends") << QByteArray("<a>1\r\n2\r3\n4<![CDATA[5\r\n6\r]]>\r</a>");
    QTest::newRow("comments and instructions")
        << QByteArray("<?xml version=\"1.0\"?>\n<!-- c --><?pi data?>\n<a><!--x--><?p?>t<!---->u<?q a b?></a>"
                      "<!-- fim -->\n<?fim?>\n");
    QTest::newRow("BOM and declaration")
        << QByteArray("\xEF\xBB\xBF<?xml version='1.0' encoding='utf-8' standalone='yes'?><a>\xC3\xA9</a>");
    // The bytes E9, E7 and E3 are é, ç and ã in Latin-1 but not valid UTF-8 here, so the reader
    // has to follow the declared encoding.
    QTest::newRow("Latin-1 declared")
        << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<a x=\"\xE9\">\xE7\xE3o</a>");
    QTest::newRow("names past ASCII")
        << QByteArray("<a\xC3\xA7\xC3\xA3o xmlns:\xC3\xA9=\"urn:\xC3\xA9\"><\xC3\xA9:n\xC3\xB3 "
                      "\xC3\xA9:x=\"1\"/></a\xC3\xA7\xC3\xA3o>");
    QTest::newRow("white space between elements")
        << QByteArray("\n<a>\n  <b> </b>\n\t<c\n x = '1' />\n</a >\n");
    QTest::newRow("empty elements") << QByteArray("<a><b/><c></c><d x=\"\"/></a>");
    QByteArray many = "<a";
    for (int i = 0; i < 40; ++i)
        many += " a" + QByteArray::number(i) + "=\"" + QByteArray::number(i * 7) + "\"";
    QTest::newRow("forty attributes") << many + "/>";
    QTest::newRow("200 levels") << nested(200);
    // The CR in this text must be written as a reference, or reading would turn CR LF into LF.
    auto note = model().note->createInstance();
    note->setText(0, QStringLiteral("ação <&> \"aspas\" \r\n\t😀"));
    QTest::newRow("written by the serializer") << objectToXml(note.get(), ns, QStringLiteral("Nota"));
}

// Takes Qt's events as the expected result, after making sure that Qt accepted the document and
// reported something. Otherwise two empty lists could match and prove nothing.
void TestSoapXmlIo::sameEventsAsQt() {
    QFETCH(QByteArray, xml);
    QString qtError;
    const QStringList expected = soaptest::qtEvents(xml, &qtError);
    QVERIFY2(qtError.isEmpty(), qPrintable(qtError));
    QVERIFY(!expected.isEmpty());
    try {
        QCOMPARE(soaptest::ourEvents(xml), expected);
    } catch (const XmlSyntaxError& e) {
        QFAIL(qPrintable(e.reason));
    }
}

void TestSoapXmlIo::malformedIsRefused_data() {
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<int>("maxDepth");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    // Whether Qt's reader refuses it too; where it does not, ours is stricter by design (no DTD, a depth cap,
    // UTF-8 only) or Qt is lenient.
    QTest::addColumn<bool>("qtRefuses");
    // Line and column count from 1, and the reason only has to be contained in the reader's
    // message.
    const auto row = [](const char* name, const QByteArray& xml, int maxDepth, const char* reason, int line,
                        int column, bool qt) {
        QTest::newRow(name) << xml << maxDepth << QString::fromUtf8(reason) << line << column << qt;
    };
    // The place is that of the end tag that does not fit: <a> takes columns 1 to 3 and <b> 4 to 6,
    // so </a> starts at 7.
    row("unclosed tag", "<a><b></a>", 64, "</a> não fecha <b>", 1, 7, true);
    row("mismatched end", "<a>\n  <b></c></a>", 64, "</c> não fecha <b>", 2, 6, true);
    // For input that stops early the place is one past the last character: 11 characters give
    // column 12.
    row("cut short", "<a><b>texto", 64, "Documento XML incompleto", 1, 12, true);
    row("cut short in a tag", "<a><b x=\"1", 64, "Documento XML incompleto", 1, 11, true);
    row("empty document", "", 64, "Documento XML incompleto", 1, 1, true);
    row("undeclared element prefix", "<a><p:b/></a>", 64, "prefixo p não declarado", 1, 4, true);
    // Errors about an attribute's prefix, or a repeated attribute, are placed at the start of the
    // tag, because they can be judged only once all its declarations are known. Errors inside a
    // value point into the value, as in the row for a reference past Unicode.
    row("undeclared attribute prefix", "<a q:x='1'/>", 64, "prefixo q não declarado", 1, 1, true);
    row("undeclared entity", "<a>&x;</a>", 64, "entidade &x; não declarada", 1, 4, true);
    row("unterminated reference", "<a>&amp</a>", 64, "referência mal formada", 1, 4, true);
    row("reference to NUL", "<a>&#0;</a>", 64, "&#0; não é de um caractere", 1, 4, true);
    row("reference to a surrogate", "<a>&#xD800;</a>", 64, "&#xD800; não é de um caractere", 1, 4, true);
    row("reference past Unicode", "<a x='&#x110000;'/>", 64, "&#x110000; não é de um caractere", 1, 7, true);
    row("reference without digits", "<a>&#;</a>", 64, "referência de caractere mal formada", 1, 4, true);
    row("DOCTYPE", "<!DOCTYPE a><a/>", 64, "DTD e entidades não são aceitos", 1, 1, false);
    row("DTD with entities", "<?xml version=\"1.0\"?>\n<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>", 64,
        "DTD e entidades não são aceitos", 2, 1, false);
    // With a limit of 3, a, b and c fit, and d at column 10 would be the fourth level.
    row("depth cap", "<a><b><c><d/></c></b></a>", 3, "Aninhamento além de 3 níveis", 1, 10, false);
    // Columns count characters and not bytes: é takes two bytes but one column, so FF is at column
    // 5.
    row("invalid UTF-8 after a multi-byte character", "<a>\xC3\xA9\xFF</a>", 64, "UTF-8 inválido", 1, 5,
        true);
    // C0 AF spells a slash, 2F, in two bytes where one is enough; UTF-8 allows only the shortest
    // form.
    row("overlong UTF-8", "<a>\xC0\xAF</a>", 64, "UTF-8 inválido", 1, 4, true);
    // These three bytes would decode to U+D800, half of a surrogate pair, which UTF-8 does not
    // allow.
    row("surrogate in UTF-8", "<a>\xED\xA0\x80</a>", 64, "UTF-8 inválido", 1, 4, true);
    row("UTF-8 cut inside a character", "<a>\xE2\x82", 64, "UTF-8 inválido", 1, 4, true);
    row("control character", "<a>x\x01</a>", 64, "caractere que o XML não aceita", 1, 5, true);
    row("duplicate attribute", "<a x='1' x='2'/>", 64, "atributo x repetido", 1, 1, true);
    // The prefixes differ but both stand for u, so the attributes are the same once resolved. That
    // is why the message gives the name as {u}x.
    row("one attribute under two prefixes", "<a xmlns:p='u' xmlns:q='u' p:x='1' q:x='2'/>", 64,
        "atributo {u}x repetido", 1, 1, false);
    row("duplicate declaration", "<a xmlns:p='u' xmlns:p='v'/>", 64, "atributo xmlns:p repetido", 1, 1,
        false);
    row("]]> in text", "<a>]]></a>", 64, "\"]]>\" fora de uma seção CDATA", 1, 4, true);
    row("< in an attribute", "<a x='<'/>", 64, "\"<\" no valor do atributo x", 1, 7, true);
    row("two roots", "<a/><b/>", 64, "mais de um elemento raiz", 1, 5, true);
    row("text outside the root", "<a/>x", 64, "texto fora do elemento raiz", 1, 5, true);
    row("declaration not at the start", " <?xml version='1.0'?><a/>", 64, "declaração XML fora do início", 1,
        2, true);
    // The declaration is 39 characters long, and the refusal is placed right after it, at column
    // 40.
    row("UTF-16 declared", "<?xml version='1.0' encoding='UTF-16'?><a/>", 64,
        "codificação \"UTF-16\" não aceita", 1, 40, false);
    row("-- in a comment", "<a><!-- a -- b --></a>", 64, "\"--\" dentro de um comentário", 1, 11, true);
    row("name starting with a digit", "<1a/>", 64, "nome esperado", 1, 2, true);
    row("prefix bound to nothing", "<a xmlns:p=''/>", 64, "o prefixo p declarado vazio", 1, 4, false);
    row("line ends counted", "<a>\r\n<b>\r\n\r\n&bad;</b></a>", 64, "entidade &bad; não declarada", 4, 1,
        true);
}

void TestSoapXmlIo::malformedIsRefused() {
    QFETCH(QByteArray, xml);
    QFETCH(int, maxDepth);
    QFETCH(QString, reason);
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(bool, qtRefuses);
    if (qtRefuses) {
        QString qtError;
        soaptest::qtEvents(xml, &qtError);
        QVERIFY2(!qtError.isEmpty(), "Qt's reader takes it as well-formed");
    }
    // The reader works on a view of the bytes, so xml has to outlive it. It is created outside the
    // try block because the catch block needs it to turn an offset into a line and column.
    wire::XmlPullReader reader(std::string_view(xml.constData(), size_t(xml.size())), maxDepth);
    try {
        // Errors come out of next(), so the loop has nothing to do but pull tokens until one
        // throws.
        while (reader.next() != wire::XmlPullReader::Token::EndDocument) {
        }
        QFAIL("read to the end");
    } catch (const XmlSyntaxError& e) {
        QVERIFY2(e.reason.contains(reason), qPrintable(e.reason));
        qint64 l = 0, c = 0;
        reader.position(e.offset, l, c);
        QCOMPARE(l, qint64(line));
        QCOMPARE(c, qint64(column));
    }
}

void TestSoapXmlIo::textsReadBackAsWritten_data() {
    QTest::addColumn<QString>("text");
    // The text includes "]]>", which is not allowed in plain content, and a literal &amp;, which
    // must be escaped again to come back as typed.
    QTest::newRow("markup") << QStringLiteral("a&b<c>d\"e'f ]]> &amp;");
    QTest::newRow("line ends") << QStringLiteral("linha 1\r\nlinha 2\rfim\n");
    QTest::newRow("tab and spaces") << QStringLiteral("\t  x  ");
    QTest::newRow("past ASCII") << QStringLiteral("ação 😀 \u00A0 \uFFFD");
    QTest::newRow("empty") << QString();
    // The character is also the byte order mark, but in the middle of a document it is ordinary
    // text and must not be dropped.
    QTest::newRow("starting with U+FEFF") << QStringLiteral("\uFEFFtexto");
    // Long texts are escaped in pieces of 8,192 characters: a pair split by a piece's end stays whole.
    QTest::newRow("long, a pair across pieces") << QString(8191, QLatin1Char('&')) + QStringLiteral("😀") +
                                                       QString(20000, QChar(0xE9)) + QStringLiteral("😀");
}

// What the serializer writes, Qt's reader reads back as it was; and so does our decoder.
void TestSoapXmlIo::textsReadBackAsWritten() {
    QFETCH(QString, text);
    auto note = model().note->createInstance();
    note->setText(0, text);
    const QByteArray xml = objectToXml(note.get(), ns, QStringLiteral("Nota"));
    QXmlStreamReader qt(xml);
    // Two steps lead to the field: the first enters Nota, the second its child Texto.
    QVERIFY(qt.readNextStartElement());
    QVERIFY(qt.readNextStartElement());
    QCOMPARE(qt.name(), QStringLiteral("Texto"));
    QCOMPARE(qt.readElementText(), text);
    auto again = objectFromXml(xml, model().note);
    QCOMPARE(again->text(0), text);
}

void TestSoapXmlIo::unsafeCharactersAreRefused_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("code");
    QTest::newRow("control") << QStringLiteral("a\x01") << "U+0001";
    QTest::newRow("vertical tab") << QStringLiteral("a\x0B") << "U+000B";
    // Built from a QChar so that the string really holds one zero character.
    QTest::newRow("NUL") << QString(QChar(0)) << "U+0000";
    QTest::newRow("not a character") << QString(QChar(0xFFFE)) << "U+FFFE";
    // A high surrogate must be followed by a low one; here an x follows, so the code reported is
    // that of the lone half.
    QTest::newRow("lone high surrogate") << QString(QChar(0xD83D)) + QLatin1Char('x') << "U+D83D";
    QTest::newRow("lone low surrogate") << QString(QChar(0xDE00)) << "U+DE00";
}

// Qt's writer left a broken document for these; they are refused, naming the element.
void TestSoapXmlIo::unsafeCharactersAreRefused() {
    QFETCH(QString, text);
    QFETCH(QString, code);
    auto note = model().note->createInstance();
    note->setText(0, text);
    try {
        // Has to throw; returning any document fails the test.
        objectToXml(note.get(), ns, QStringLiteral("Nota"));
        QFAIL("written");
    } catch (const SoapError& e) {
        const QString message = QString::fromUtf8(e.what());
        QVERIFY2(message.contains(code) && message.contains(QStringLiteral("Texto")), qPrintable(message));
    }
}

// The same calls give the same bytes as Qt's writer: the same prefixes and declarations, the same escapes.
void TestSoapXmlIo::writerDeclaresAsQt() {
    // Indented output is compared as well, since line breaks and indentation depend on which
    // elements contain text.
    for (const bool indent : {false, true}) {
        QByteArray ours;
        // Writes into the caller's array by reference, so ours holds the finished document once
        // the script has ended it.
        wire::XmlWriter writer(ours);
        writeScript(writer, indent);
        QByteArray qt;
        QXmlStreamWriter reference(&qt);
        writeScript(reference, indent);
        QCOMPARE(ours, qt);
    }
}

// Needs no display, as only a core application is created; the moc file follows because the test
// class is declared in this source file.
QTEST_GUILESS_MAIN(TestSoapXmlIo)
#include "tst_soapxmlio.moc"
