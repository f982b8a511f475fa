/*
 * Runs corvanta::host::soapCommand inside the test process, with argument lists as a command line
 * would give them and two string-backed streams for its output, then checks the exit code and the
 * texts. The bindings are registered once, before the first case, and shared by what follows. The
 * cases are rows of a table that one function walks; a case that needs a file on disk stands by
 * itself. In the rows, exit code 0 goes with text on out and nothing on err, 2 with arguments that
 * are refused, and 1 with a call that could not be carried out.
 */
#include "soap_command.h"
#include "webservices/registrations.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

class TestSoapCommand : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase once before the other test functions, so the interfaces and types
    // that the rows name are registered by then.
    void initTestCase() { corvanta::webservices::registerBindings(); }
    // Qt Test ties run_data to run by the suffix and calls run once for each row, so the two have
    // to be renamed together.
    void run_data();
    void run();
    void paramXml();
};

// All the fragments in outContains must appear, in whatever order. An empty errContains is a check
// of its own: nothing at all may be written to err.
void TestSoapCommand::run_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("outContains");
    QTest::addColumn<QString>("errContains");
    // A contract gives two classes, one for the complex type and one for the element, which is why
    // the totals are sums of equal halves: 119 contracts make 238 classes and 234 make 468. One
    // more contract in a binding raises its total by two.
    QTest::newRow("summary")
        << QStringList{} << 0
        << QStringList{"ICTe",
                       "42",
                       "IMDFe",
                       "11",
                       "INFe",
                       "34",
                       "ICargas",
                       "101",
                       "WSCTe: 238 classes (119 + 119), 62 enumerações, 49 arrays, 53 nomes de itens",
                       "WSCargas: 468 classes (234 + 234), 91 enumerações, 89 arrays, 117 nomes de itens"}
        << "";
    // An operation has flags 5 and a contract parameter flags 4. The plain int parameter inicio
    // has no registration values, and the listing has to say so instead of leaving it out.
    QTest::newRow("interface")
        << QStringList{"--interface", "ICTe"} << 0
        << QStringList{"http://tempuri.org/ICTe/%operationName%",
                       "BuscarCTes  [ReturnName=\"BuscarCTesResult\"]  flags 5",
                       "protocolo: Protocolos  "
                       "[Namespace=\"http://schemas.datacontract.org/2004/07/"
                       "Dominio.ObjetosDeValor.WebService.Carga\"]  flags 4",
                       "inicio: int  (sem registro)",
                       "BuscarCTesResult  "
                       "[Namespace=\"http://schemas.datacontract.org/2004/07/RUV.WebService\"]  flags 4"}
        << "";
    // The complex-type class is CamposCCe2 because the element class took the bare name first. The
    // field has flags 5, which is 1 plus 4 for a nillable array type.
    QTest::newRow("type by path")
        << QStringList{"--type", "Dominio.ObjetosDeValor.WebService.CTe", "CamposCCe"} << 0
        << QStringList{"CamposCCe2", "WSCTe",
                       "CampoCCe: ArrayOfCampoCCe  flags 5  [ArrayItemName=\"CampoCCe\"]"}
        << "";
    // These flags lack the 1 seen in the row above: in a contract declared as required a string
    // has 4 and an int 0.
    QTest::newRow("booking type") << QStringList{"--type", "Dominio.ObjetosDeValor.WebService.Carga",
                                                 "Booking"}
                                  << 0
                                  << QStringList{"WSCargas", "ProtocolReferenceIntegration: string  flags 4",
                                                 "ModeOfTransport: int  flags 0"}
                                  << "";
    // The namespace is given here as the full URI, while the rows above give just the part after
    // the common prefix. Both forms must find the type.
    QTest::newRow("enumeration by full namespace")
        << QStringList{"--type", "http://schemas.datacontract.org/2004/07/Dominio.Enumeradores",
                       "UnidadeMedida"}
        << 0 << QStringList{"UnidadeMedida2", "M3_ST"} << "";
    QTest::newRow("unknown interface")
        << QStringList{"--interface", "IXyz"} << 2 << QStringList{} << "Interface desconhecida";
    QTest::newRow("unknown type") << QStringList{"--type", "Dominio.Enumeradores", "Nada"} << 2
                                  << QStringList{} << "Tipo desconhecido";
    // An incomplete or unknown option brings the usage text, whereas a well-formed request for an
    // unknown name gets a message of its own.
    QTest::newRow("missing name") << QStringList{"--type", "Dominio.Enumeradores"} << 2 << QStringList{}
                                  << "Uso:";
    QTest::newRow("unknown option") << QStringList{"--tudo"} << 2 << QStringList{} << "Uso:";
    QTest::newRow("wsdl") << QStringList{"wsdl", "--interface", "IMDFe", "--url",
                                         "http://127.0.0.1:8080/MDFe.svc"}
                          << 0
                          << QStringList{"<soap:address location=\"http://127.0.0.1:8080/MDFe.svc\"/>",
                                         "soapAction=\"http://tempuri.org/IMDFe/BuscarMDFes\"",
                                         "name=\"BuscarMDFesResponse\""}
                          << "";
    QTest::newRow("wsdl without url")
        << QStringList{"wsdl", "--interface", "IMDFe"} << 2 << QStringList{} << "Uso:";
    // The elements follow the operation's parameter order, not the command line's: observacao is
    // given last but written second. Its empty value still produces an element. The decimal is
    // 2^96 - 1, with 29 digits, more than a double can hold, so a detour through floating point
    // would change it.
    QTest::newRow("dry run")
        << QStringList{"call",           "--interface",     "ICTe",
                       "--operation",    "QuitarTituloCTe", "--param",
                       "codigoTitulo=7", "--param",         "valorDesconto=79228162514264337593543950335",
                       "--param",        "observacao=",     "--dry-run"}
        << 0
        << QStringList{"SOAPAction: \"http://tempuri.org/ICTe/QuitarTituloCTe\"",
                       "<QuitarTituloCTe xmlns=\"http://tempuri.org/\"><codigoTitulo>7</codigoTitulo>"
                       "<observacao></observacao><valorDesconto>79228162514264337593543950335</valorDesconto>"
                       "</QuitarTituloCTe>"}
        << "";
    QTest::newRow("dry run with an enumeration")
        << QStringList{"call",
                       "--interface",
                       "ICTe",
                       "--operation",
                       "BuscarCTePorProtocolo",
                       "--param",
                       "tipoDocumentoRetorno=XML",
                       "--dry-run"}
        << 0 << QStringList{"<tipoDocumentoRetorno>XML</tipoDocumentoRetorno>"} << "";
    QTest::newRow("unknown operation")
        << QStringList{"call", "--interface", "ICTe", "--operation", "Nada", "--dry-run"} << 2
        << QStringList{} << "não tem a operação Nada";
    QTest::newRow("unknown parameter")
        << QStringList{"call",    "--interface", "ICTe",     "--operation", "BuscarNotaFiscal",
                       "--param", "x=1",         "--dry-run"}
        << 2 << QStringList{} << "não tem o parâmetro x";
    // 2147483648 is 2^31, one above the largest 32-bit signed integer, so this is the first
    // positive value that has to be refused.
    QTest::newRow("int out of range")
        << QStringList{"call",
                       "--interface",
                       "ICTe",
                       "--operation",
                       "ConfirmarIntegracaoCTeFaturado",
                       "--param",
                       "protocoloCTe=2147483648",
                       "--dry-run"}
        << 2 << QStringList{} << "Valor inválido para protocoloCTe (int): 2147483648";
    QTest::newRow("not an enumeration member")
        << QStringList{"call",
                       "--interface",
                       "ICTe",
                       "--operation",
                       "BuscarCTePorProtocolo",
                       "--param",
                       "tipoDocumentoRetorno=PDFX",
                       "--dry-run"}
        << 2 << QStringList{} << "Valor inválido para tipoDocumentoRetorno";
    // cce is a contract and has no single-text form, so the message must point to the option that
    // reads XML. The paramXml test covers that option.
    QTest::newRow("contract as a simple value")
        << QStringList{"call",      "--interface", "ICTe",  "--operation",
                       "EnviarCCe", "--param",     "cce=1", "--dry-run"}
        << 2 << QStringList{} << "use --param-xml";
    // Exit code 2 shows that the timeout is refused as an argument. Had the call been tried, this
    // address would give 1, as in the next row.
    QTest::newRow("bad timeout")
        << QStringList{"call",  "--interface",         "ICTe",      "--operation", "BuscarNotaFiscal",
                       "--url", "http://127.0.0.1:9/", "--timeout", "-1"}
        << 2 << QStringList{} << "Tempo limite inválido";
    // This row relies on nothing listening on port 9 of the local machine.
    QTest::newRow("refused")
        << QStringList{"call",
                       "--interface",
                       "ICTe",
                       "--operation",
                       "BuscarNotaFiscal",
                       "--url",
                       "http://127.0.0.1:9/CTe.svc",
                       "--timeout",
                       "5"}
        << 1 << QStringList{}
        << "falha de conexão ao chamar ICTe.BuscarNotaFiscal em http://127.0.0.1:9/CTe.svc";
    // The scheme counts as a failed call, with exit code 1, not as a bad argument.
    QTest::newRow("scheme other than http")
        << QStringList{"call",  "--interface",       "ICTe", "--operation", "BuscarNotaFiscal",
                       "--url", "file:///etc/passwd"}
        << 1 << QStringList{} << "ICTe.BuscarNotaFiscal em file:///etc/passwd";
}

void TestSoapCommand::run() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QStringList, outContains);
    QFETCH(QString, errContains);
    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    // QCOMPARE leaves the function on a mismatch, so the texts are looked at only when the exit
    // code is right.
    QCOMPARE(corvanta::host::soapCommand(args, out, err), exitCode);
    // QTextStream buffers what it is given; without the flush the strings could still lack some or
    // all of the output.
    out.flush();
    err.flush();
    for (const QString& s : outContains)
        QVERIFY2(outText.contains(s), qPrintable(s + QStringLiteral("\n---\n") + outText.left(3000)));
    if (errContains.isEmpty())
        QVERIFY(errText.isEmpty());
    else
        QVERIFY2(errText.contains(errContains), qPrintable(errText));
}

// A contract parameter from a file, in the shape the dry run shows, goes into the request as it was.
void TestSoapCommand::paramXml() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("protocolo.xml"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The unknown element sits between the two known ones, so reading has to go on past it to
    // reach the 34.
    const QByteArray protocol =
        "<protocolo xmlns=\"http://tempuri.org/\" "
        "xmlns:a=\"http://schemas.datacontract.org/2004/07/Dominio.ObjetosDeValor.WebService.Carga\" "
        "xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\"><a:protocoloIntegracaoCarga>12</"
        "a:protocoloIntegracaoCarga>"
        "<a:Desconhecido>x</a:Desconhecido><a:protocoloIntegracaoPedido>34</a:protocoloIntegracaoPedido></"
        "protocolo>";
    file.write(protocol);
    // The command opens the file by its path, so the buffered bytes must be on disk first.
    file.close();
    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    QCOMPARE(
        corvanta::host::soapCommand({"call", "--interface", "ICTe", "--operation", "BuscarCTes",
                                     "--param-xml", "protocolo=@" + path, "--param", "inicio=0", "--dry-run"},
                                    out, err),
        0);
    out.flush();
    err.flush();
    QVERIFY2(errText.isEmpty(), qPrintable(errText));
    // Read by element and namespace, written again in element order with the unknown element left out.
    const qsizetype carga = outText.indexOf(QStringLiteral(">12</"));
    // indexOf gives -1 for a missing text, so the comparison below fails both for a wrong order
    // and for a lost value.
    const qsizetype pedido = outText.indexOf(QStringLiteral(">34</"));
    QVERIFY2(carga > 0 && pedido > carga, qPrintable(outText));
    // The prefix is n1 although the file used a, which shows that the XML is written anew and not
    // copied.
    QVERIFY(outText.contains(
        QStringLiteral("<protocolo xmlns:n1=\"http://schemas.datacontract.org/2004/07/"
                       "Dominio.ObjetosDeValor.WebService.Carga\"><n1:protocoloIntegracaoCarga>")));
    QVERIFY(!outText.contains("Desconhecido"));
    QVERIFY(outText.contains("<inicio>0</inicio>"));
    // A file that is not the parameter's shape is refused with the element path, line and column.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(
        "<protocolo "
        "xmlns:a=\"http://schemas.datacontract.org/2004/07/Dominio.ObjetosDeValor.WebService.Carga\">\n"
        "<a:protocoloIntegracaoCarga>doze</a:protocoloIntegracaoCarga></protocolo>");
    file.close();
    // Only the error text is emptied, because the second half checks nothing in outText.
    errText.clear();
    QCOMPARE(corvanta::host::soapCommand({"call", "--interface", "ICTe", "--operation", "BuscarCTes",
                                          "--param-xml", "protocolo=@" + path, "--dry-run"},
                                         out, err),
             2);
    err.flush();
    QVERIFY2(errText.contains("elemento /protocolo/protocoloIntegracaoCarga, linha 2"), qPrintable(errText));
}

QTEST_GUILESS_MAIN(TestSoapCommand)
#include "tst_soapcommand.moc"
