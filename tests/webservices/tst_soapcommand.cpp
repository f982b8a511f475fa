#include "soap_command.h"
#include "webservices/registrations.h"

#include <QTest>
#include <QTextStream>

class TestSoapCommand : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { corvanta::webservices::registerBindings(); }
    void run_data();
    void run();
};

void TestSoapCommand::run_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("outContains");
    QTest::addColumn<QString>("errContains");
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
    QTest::newRow("type by path")
        << QStringList{"--type", "Dominio.ObjetosDeValor.WebService.CTe", "CamposCCe"} << 0
        << QStringList{"CamposCCe2", "WSCTe",
                       "CampoCCe: ArrayOfCampoCCe  flags 5  [ArrayItemName=\"CampoCCe\"]"}
        << "";
    QTest::newRow("booking type") << QStringList{"--type", "Dominio.ObjetosDeValor.WebService.Carga",
                                                 "Booking"}
                                  << 0
                                  << QStringList{"WSCargas", "ProtocolReferenceIntegration: string  flags 4",
                                                 "ModeOfTransport: int  flags 0"}
                                  << "";
    QTest::newRow("enumeration by full namespace")
        << QStringList{"--type", "http://schemas.datacontract.org/2004/07/Dominio.Enumeradores",
                       "UnidadeMedida"}
        << 0 << QStringList{"UnidadeMedida2", "M3_ST"} << "";
    QTest::newRow("unknown interface")
        << QStringList{"--interface", "IXyz"} << 2 << QStringList{} << "Interface desconhecida";
    QTest::newRow("unknown type") << QStringList{"--type", "Dominio.Enumeradores", "Nada"} << 2
                                  << QStringList{} << "Tipo desconhecido";
    QTest::newRow("missing name") << QStringList{"--type", "Dominio.Enumeradores"} << 2 << QStringList{}
                                  << "Uso:";
    QTest::newRow("unknown option") << QStringList{"--tudo"} << 2 << QStringList{} << "Uso:";
}

void TestSoapCommand::run() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QStringList, outContains);
    QFETCH(QString, errContains);
    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    QCOMPARE(corvanta::host::soapCommand(args, out, err), exitCode);
    out.flush();
    err.flush();
    for (const QString& s : outContains)
        QVERIFY2(outText.contains(s), qPrintable(s + QStringLiteral("\n---\n") + outText.left(3000)));
    if (errContains.isEmpty())
        QVERIFY(errText.isEmpty());
    else
        QVERIFY2(errText.contains(errContains), qPrintable(errText));
}

QTEST_GUILESS_MAIN(TestSoapCommand)
#include "tst_soapcommand.moc"
