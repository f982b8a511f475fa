/*
 * Checks what registerBindings() puts into two process-wide registries: the type registry, holding
 * classes, enumerations and arrays with their XML names, and the invokable registry, holding the
 * service interfaces with their methods and parameters. initTestCase() fills both once, and the
 * later tests read that shared state, so they depend on it having run. Most tests come in pairs: a
 * _data slot lists the expected rows and the slot of the same name fetches one row at a time and
 * compares it with the registries. The helpers at the top find registrations by unit, namespace
 * and XML name and turn a class's fields into comparable text. The last tests go further and
 * create, fill and destroy instances to check which fields count as stored and who frees shared
 * array items.
 */
#include "webservices/registrations.h"

#include <corvanta/soap/registry.h>
#include <corvanta/soap/remotable.h>

#include <QSet>
#include <QTest>

using namespace corvanta::soap;

namespace {

// Ends in a slash, because ns() appends the contract path directly. The two namespaces that follow
// are complete as they stand and must not go through ns().
const QString dataContract = QStringLiteral("http://schemas.datacontract.org/2004/07/");
const QString arraysNs = QStringLiteral("http://schemas.microsoft.com/2003/10/Serialization/Arrays");
const QString messageNs = QStringLiteral("http://schemas.microsoft.com/Message");
// The unit names under which the bindings' types are registered. distinctAcrossBindings() uses the
// list to leave out other types, such as the built-in ones of corvanta::soap, and contracts() uses
// it to look for copies of a contract. A new binding has to be added here and in unitOf() to take
// part in these checks.
const QStringList units = {"WSCTe", "WSMDFe", "WSNFe", "WSCargas"};

// Adds no separator, so a path must not start with a slash. Rows that hold a bare path, such as
// "RUV.WebService", pass through here in the test body, while the rows of lookups_data() already
// hold the full namespace and must not be prefixed again.
QString ns(const QString& path) {
    return dataContract + path;
}

// Turns one letter of EnumRow::letters into a unit name. 'C' has no case of its own and is covered
// by the default, so a mistyped letter would be taken for WSCargas instead of being reported. The
// caller passes just the four letters of "TMNC".
QString unitOf(QChar letter) {
    switch (letter.toLatin1()) {
    case 'T':
        return QStringLiteral("WSCTe");
    case 'M':
        return QStringLiteral("WSMDFe");
    case 'N':
        return QStringLiteral("WSNFe");
    default:
        // Reached for 'C', and for any other character as well.
        return QStringLiteral("WSCargas");
    }
}

// The XML name under which a field's or parameter's type is known.
QString xmlNameOf(const TypeInfo* type) {
    // Scalars such as int, boolean and string carry their XML name as their type name, so the
    // registry isn't consulted. Types such as the decimal class do need the lookup: its class is
    // named XSDecimal but is registered as "decimal", which is the name the expected rows use.
    if (type->kind() == TypeKind::Scalar)
        return type->name();
    const TypeEntry* e = remotableTypeRegistry().entryOf(type);
    // An unregistered type yields "?", which matches no expected name. A missing registration
    // therefore shows up as a failed comparison with readable text and not as a null dereference.
    return e ? e->xmlName() : QStringLiteral("?");
}

// The registrations of one unit that match.
std::vector<const TypeEntry*> entriesOf(const QString& unit, const QString& nameSpace,
                                        const QString& xmlName) {
    // Holds pointers to the registry's own entries, in registration order. Callers rely on that
    // order: for a contract, the complex-type class comes first and its element class second, so
    // classNumbering() can compare the whole sequence and other tests can take entries[1] as the
    // element class. No match gives an empty vector.
    std::vector<const TypeEntry*> found;
    for (const TypeEntry& e : remotableTypeRegistry().entries()) {
        // The unit has to be part of the match because several bindings register the same contract
        // under the same namespace and XML name, each with a class of its own. Without it, a
        // contract carried by all four bindings would return eight entries instead of two.
        if (e.type->unitName() == unit && e.nameSpace == nameSpace && e.xmlName() == xmlName)
            found.push_back(&e);
    }
    return found;
}

// The complex-type class of a contract in one unit (the class that has no parent).
const RemotableClass* complexClass(const QString& unit, const QString& nameSpace, const QString& xmlName) {
    // A contract matches twice, once as complex type and once as element. Both entries share
    // namespace and XML name, so the missing parent is what tells them apart.
    for (const TypeEntry* e : entriesOf(unit, nameSpace, xmlName)) {
        // The kind is tested first since the cast to RemotableClass is valid just for classes; an
        // enumeration or array with the same XML name has to be skipped before parentClass() is
        // called.
        if (e->type->kind() == TypeKind::Class && !static_cast<const RemotableClass*>(e->type)->parentClass())
            return static_cast<const RemotableClass*>(e->type);
    }
    // Null means that this unit doesn't carry the contract. contracts() uses that to pass over
    // bindings without a copy.
    return nullptr;
}

// "Name:Type:flags" for each field, in element order.
QStringList describe(const RemotableClass* cls) {
    // Position i in the list is field i of the class, so a caller can use a field index to address
    // the text. XML type names are used instead of class names so that copies from different
    // bindings compare equal even where their classes are numbered differently.
    QStringList out;
    for (int i = 0; i < cls->fieldCount(); ++i) {
        const FieldInfo& f = cls->field(i);
        // The two-argument arg() fills %1 and %2 in one pass and leaves %3 for the number. A
        // boolean field Status with flags 1 becomes "Status:boolean:1".
        out << QStringLiteral("%1:%2:%3").arg(f.name(), xmlNameOf(f.type())).arg(f.flags());
    }
    return out;
}

// Gives the tests a reference they can use without a null check. The failure is an exception
// because the QVERIFY macro contains a plain return and can't be used in a function that returns a
// value.
const InterfaceEntry& iface(const QString& name) {
    const InterfaceEntry* e = invokableRegistry().findInterface(name);
    if (!e)
        throw std::runtime_error("interface not registered");
    return *e;
}

// One expected enumeration together with the bindings that must carry it. Plain C strings keep the
// table below free of run-time construction; enumerations_data() converts them to QString when it
// builds the rows.
struct EnumRow {
    // The path that follows the common data contract prefix; enumerations() passes it through
    // ns().
    const char* nameSpace;
    const char* name;
    // One letter per binding, read by unitOf(). It states absence as well as presence: "TNC"
    // demands one registration in each of WSCTe, WSNFe and WSCargas and none in WSMDFe. The order
    // of the letters doesn't matter, as they are tested with contains().
    const char* letters;
    // The number of members. Along with the first and last names it catches a member that was
    // added or dropped, but two members swapped in the middle would go unnoticed.
    int count;
    const char* first;
    const char* last;
};

// The table has 105 rows, the number of distinct enumerations that distinctAcrossBindings()
// expects, and 32 of them carry the letter M, the enumeration count of WSMDFe in
// countsPerBinding_data(). A row added or removed, or a changed letter, therefore has to be
// matched by the numbers there. Unusual spellings such as "EmAntamento" or "SemSitaucao" are
// compared literally and have to stay as they are registered.
const EnumRow enumerationRows[] = {
    {"Dominio.Enumeradores", "FormaAverbacaoCTE", "TNC", 2, "Definitiva", "Provisoria"},
    {"Dominio.Enumeradores", "IntegradoraAverbacao", "T", 6, "NaoDefinido", "Senig"},
    {"Dominio.Enumeradores", "OpcaoSimNao", "TC", 3, "Nao", "Todos"},
    {"Dominio.Enumeradores", "StatusAverbacaoCTe", "TC", 8, "Pendente", "Todos"},
    {"Dominio.Enumeradores", "StatusCCe", "T", 5, "EmDigitacao", "Rejeicao"},
    {"Dominio.Enumeradores", "StatusMDFe", "TMC", 13, "Todos", "EventoInclusaoMotoristaEnviado"},
    {"Dominio.Enumeradores", "TipoAmbiente", "TC", 3, "Nenhum", "Homologacao"},
    {"Dominio.Enumeradores", "TipoAverbacaoCTe", "TC", 2, "Autorizacao", "Cancelamento"},
    {"Dominio.Enumeradores", "TipoCTE", "TC", 5, "Todos", "Substituto"},
    {"Dominio.Enumeradores", "TipoCampoCCe", "T", 5, "Texto", "Data"},
    {"Dominio.Enumeradores", "TipoCompraValePedagio", "MN", 4, "Nenhum", "Cupom"},
    {"Dominio.Enumeradores", "TipoDocumentoAnulacao", "TC", 3, "NFe", "CTouNF"},
    {"Dominio.Enumeradores", "TipoDocumentoAverbacao", "NC", 2, "Conhecimento", "OrdemServico"},
    {"Dominio.Enumeradores", "TipoDocumentoCTe", "TC", 3, "NFe", "Outros"},
    {"Dominio.Enumeradores", "TipoImpressao", "TC", 2, "Retrato", "Paisagem"},
    {"Dominio.Enumeradores", "TipoPagamento", "TNC", 3, "Pago", "Outros"},
    {"Dominio.Enumeradores", "TipoPessoa", "TMNC", 2, "Fisica", "Juridica"},
    {"Dominio.Enumeradores", "TipoPropostaFeeder", "TNC", 4, "Mercosul", "Outros"},
    {"Dominio.Enumeradores", "TipoProprietarioVeiculo", "TMNC", 3, "TACAgregado", "Outros"},
    {"Dominio.Enumeradores", "TipoRateioProdutos", "C", 3, "Nenhum", "Valor"},
    {"Dominio.Enumeradores", "TipoSeguro", "TC", 6, "Remetente", "Tomador_Servico"},
    {"Dominio.Enumeradores", "TipoServico", "TC", 8, "Normal", "ExcessoDeBagagem"},
    {"Dominio.Enumeradores", "TipoTomador", "TNC", 7, "NaoInformado", "Outros"},
    {"Dominio.Enumeradores", "UnidadeMedida", "TMNC", 7, "M3", "M3_ST"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "AcondicionamentoCarga", "C", 6, "NaoDefinido",
     "Outros"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "ClassificacaoNFe", "NC", 9, "Todos", "VM"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "DiaSemana", "C", 7, "Domingo", "Sabado"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "DirecaoViagemMultimodal", "TMNC", 5, "Todos",
     "Oeste"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "Escolaridade", "TMNC", 7, "SemInstrucaoFormal",
     "Doutorado"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "EstadoCivil", "TMNC", 6, "Outros", "Viuvo"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "FerroviaResponsavel", "TC", 2, "FerroviaOrigem",
     "FerroviaDestino"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "FretePrepaid", "C", 3, "Collect", "PrepaidAbroad"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "IndicadorIE", "TMNC", 3, "ContribuinteICMS",
     "NaoContribuinte"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "IndicativoColetaEntrega", "C", 3, "NaoInformado",
     "Entrega"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "InformacaoManuseio", "TC", 16, "Im01", "Im99"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "ModalPropostaMultimodal", "TMNC", 5, "Nenhum",
     "PortoPorto"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "ModalidadePagamentoFrete", "NC", 4, "Pago",
     "NaoDefinido"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "ModeloNotaFiscal", "TC", 2, "NFModelo01Avulsa",
     "Produtor"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "ModoCompraValePedagioTarget", "TMNC", 4,
     "CartaoTarget", "PedagioTagMoveMais"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "PagamentoMaritimo", "C", 4, "NaoDefinido",
     "PrepaidAbroad"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "ParametroRateioFormula", "TMNC", 12, "todos",
     "Volume"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "RegimeTributario", "TMNC", 4, "NaoInformado",
     "LucroPresumido"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "ResponsavelSeguro", "T", 2, "Transportador",
     "Embarcador"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "RetornoSolicitacaoCancelamento", "NC", 4, "Cancelada",
     "AguardandoAprovacao"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "SeguradoraAverbacao", "T", 6, "NaoDefinido", "Senig"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "SituacaoAlteracaoPedido", "C", 4,
     "AguardandoAprovacao", "Reprovada"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "SituacaoAverbacaoFechamento", "T", 4, "Todas",
     "Finalizada"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "SituacaoCTeSefaz", "TC", 18, "Autorizada",
     "AnuladoGerencialmente"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "SituacaoCancelamentoCarga", "C", 14, "AgConfirmacao",
     "SolicitacaoReprovada"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "SituacaoCanhoto", "NC", 9, "Todas", "Cancelado"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "SituacaoCarga", "C", 17, "NaLogistica",
     "PermiteCTeManual"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "SituacaoDigitalizacaoCanhoto", "NC", 6, "Todas",
     "Cancelada"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "SituacaoDocumento", "T", 4, "NaoLocalizado",
     "Inconsistente"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "SituacaoFatura", "T", 9, "EmAntamento",
     "AprovacaoRejeitada"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "SituacaoFilial", "NC", 9, "SemSitaucao",
     "DesativadoCriadoComErro"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "SituacaoNFeSefaz", "NC", 3, "Autorizada", "Denegada"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "SituacaoRetornoFreteRota", "C", 6, "Todos",
     "MaisQueUmaTabelaParaRota"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "SituacaoTrackingDocumentacao", "C", 3, "Todos",
     "TodosRegistros"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "StatusEXP", "C", 8, "NaoDefinido", "PVGerado"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "StatusNfe", "N", 2, "Autorizado", "Cancelado"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "StatusPedidoEmbarcador", "C", 8, "Todos",
     "Encerrado"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "StatusTitulo", "T", 7, "Todos", "Bloqueado"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoArea", "C", 3, "Raio", "Ponto"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoCalculoCargaFracionada", "C", 3, "Nenhum",
     "MetroCubito"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoCancelamentoCarga", "C", 2, "Cancelamento",
     "Anulacao"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoCanhoto", "NC", 5, "Todos", "CTe"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoCarroceria", "TMNC", 8, "NaoAplicavel", "Todos"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoCobrancaMultimodal", "TMNC", 6, "Nenhum",
     "CTEAquaviario"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoComercial", "C", 9, "NaoComercial",
     "SupervisorDanone"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoComponenteFrete", "TNC", 13, "TODOS",
     "INCONSISTENTE"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoContaBanco", "TMNC", 4, "Nenhum", "Salario"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoDocumentoRetorno", "TM", 4, "Nenhum", "Todos"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoEmbarcacao", "TMNC", 56, "Nenhum", "Psv"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoEmissaoCTeDocumentos", "TMNC", 6, "NaoInformado",
     "EmitePorNotaFiscalAgrupadaEntrePedidos"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoFavorecidoCIOT", "TMNC", 2, "Transportador",
     "Motorista"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoFilial", "NC", 3, "Filial", "Agencia"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoIMO", "C", 3, "Todos", "TodosDocumentos"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoInclusaoPedagioBaseCalculoICMS", "MNC", 3,
     "UsarPadrao", "NuncaIncluir"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoIntegracao", "C", 117, "NaoInformada", "Deca"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoModal", "TC", 7, "Todos", "Multimodal"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoModalMDFe", "M", 3, "Todos", "Aquaviario"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoModeloVeicularCarga", "TMNC", 5,
     "SemModeloVeicular", "Tracao"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoMotorista", "TMNC", 3, "Todos", "Terceiro"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoNotaFiscalIntegrada", "N", 2, "Faturamento",
     "RemessaPallet"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoOperacaoNotaFiscal", "NC", 2, "Entrada", "Saida"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoOutroDocumento", "TC", 3, "Declaracao", "Outros"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoPagamentoCIOT", "TMNC", 4, "SemPgto",
     "Transferencia"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoParentesco", "TMNC", 18, "Nenhum", "Esposo"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoPedido", "C", 3, "Entrega", "Reentrega"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoProbe", "C", 3, "NaoDefinido", "Termografo"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoPropostaMultimodal", "TMNC", 9, "Nenhum",
     "FaturamentoContabilidade"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoPropriedadeContainer", "TNC", 3, "Nenhum", "Soc"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoPropriedadeVeiculo", "TMNC", 2, "Proprio",
     "Terceiros"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoRodado", "TMNC", 7, "NaoAplicavel", "Outros"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoServicoCarga", "NC", 9, "Normal", "NaoInformado"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoServicoMultimodal", "TMNC", 7, "Nenhum",
     "Redespacho"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoTipoSubareaCliente", "C", 6, "Portaria",
     "Descarregamento"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoTrackingDocumentacao", "C", 3, "Todos", "Feeder"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoTrafego", "TC", 4, "Proprio", "Rodoviario"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoUltimoPontoRoteirizacao", "C", 4, "Todos",
     "PontoMaisDistante"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoVeiculo", "TMNC", 2, "Tracao", "Reboque"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "UnidadeDeMedidaCTeAereo", "TC", 5, "Quilograma",
     "Unidades"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "UsoMaterial", "NC", 4, "Revenda", "Imobilizado"},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "Vazio", "C", 3, "Todos", "Volta"},
    {"Dominio.ObjetosDeValor.Enumerador", "OrgaoEmissorRG", "TMNC", 17, "Nenhum", "SEJUSP"},
};

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order they are
// declared, with initTestCase() ahead of the others. A slot ending in _data isn't run as a test;
// it supplies the rows for the slot whose name precedes the suffix, so the two names have to be
// kept in step.
class TestBindings : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // Stands first among the tests, but the later ones don't need it: it leaves both registries as
    // they were.
    void secondCallRegistersNothing();
    void interfaces_data();
    void interfaces();
    void everyReturnName();
    void parameters_data();
    void parameters();
    void registrationsPerOperation_data();
    void registrationsPerOperation();
    void resultTypes_data();
    void resultTypes();
    void countsPerBinding_data();
    void countsPerBinding();
    void distinctAcrossBindings();
    void contracts_data();
    void contracts();
    void arrayItemNames_data();
    void arrayItemNames();
    void enumerations_data();
    void enumerations();
    void classNumbering_data();
    void classNumbering();
    void lookups_data();
    void lookups();
    // This test and the two after it have no _data partner, so each runs once. They work on
    // instances and not just on registry entries.
    void storedPredicatesOnContracts();
    void bookingFamilyAlwaysStored();
    void destroyingContractsWithSharedArrays();
};

// Qt Test calls this once before the first test. Nothing clears the registries afterwards, so
// every test sees the same entries and none of them may register types of its own without
// upsetting the counts.
void TestBindings::initTestCase() {
    corvanta::webservices::registerBindings();
}

// Calling registerBindings() again must be harmless, so that separate parts of a program can each
// ask for the bindings. Sizes are taken before and after the second call; duplicate entries would
// also break the lookups that expect exactly two entries per contract.
void TestBindings::secondCallRegistersNothing() {
    const size_t types = remotableTypeRegistry().entries().size();
    const size_t interfaces = invokableRegistry().interfaces().size();
    corvanta::webservices::registerBindings();
    QCOMPARE(remotableTypeRegistry().entries().size(), types);
    QCOMPARE(invokableRegistry().interfaces().size(), interfaces);
    // The other comparisons would also hold if nothing had been registered at all. The fixed
    // number rules that out and shows that the four bindings supply all the interfaces in the
    // registry. The size_t cast gives both sides of QCOMPARE the same type.
    QCOMPARE(interfaces, size_t(4));
}

// The position column fixes the registration order of the interfaces, which also decides which
// binding's class a lookup finds first when several share a contract. The operation counts come
// back as the sum in everyReturnName(), so a new operation means changing both places.
void TestBindings::interfaces_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("guid");
    QTest::addColumn<int>("operations");
    QTest::newRow("ICTe") << 0 << "ICTe"
                          << "WSCTe"
                          << "{34419398-8DEB-8BCA-3692-08ABF2F5E622}" << 42;
    QTest::newRow("IMDFe") << 1 << "IMDFe"
                           << "WSMDFe"
                           << "{5C66A51F-2581-396D-29FE-2EF0CA825275}" << 11;
    QTest::newRow("INFe") << 2 << "INFe"
                          << "WSNFe"
                          << "{962A44B6-80C1-3A54-84D7-09A893F36BCC}" << 34;
    QTest::newRow("ICargas") << 3 << "ICargas"
                             << "WSCargas"
                             << "{84AE44A1-D31A-3469-0250-07F89224BC94}" << 101;
}

// Takes the entry by position instead of by name, so a changed registration order fails here even
// though each interface is present.
void TestBindings::interfaces() {
    QFETCH(int, position);
    QFETCH(QString, name);
    QFETCH(QString, unit);
    QFETCH(QString, guid);
    QFETCH(int, operations);
    const InterfaceEntry* e = invokableRegistry().interfaces().at(size_t(position));
    QCOMPARE(e->type->name(), name);
    QCOMPARE(e->type->unitName(), unit);
    QCOMPARE(e->type->guid(), QUuid::fromString(guid));
    // Finding the interface by GUID has to lead to the very same entry, so pointers are compared
    // and not contents.
    QCOMPARE(invokableRegistry().findInterface(QUuid::fromString(guid)), e);
    // The type lists the methods as declared and the entry lists them as registered. Both have to
    // reach the expected count, since everyReturnName() walks the two lists with one index.
    QCOMPARE(int(e->type->methods().size()), operations);
    QCOMPARE(int(e->methods.size()), operations);
    QCOMPARE(e->nameSpace, QStringLiteral("http://tempuri.org/"));
    QCOMPARE(e->wsdlEncoding, QStringLiteral("utf-8"));
    QVERIFY(e->documentation.isEmpty());
    QVERIFY(e->externalName.isEmpty());
    // What is stored is a pattern with a placeholder for the operation, not a finished action. For
    // the row ICTe it ends in "ICTe/%operationName%".
    QCOMPARE(e->soapAction,
             QStringLiteral("http://tempuri.org/") + name + QStringLiteral("/%operationName%"));
    QCOMPARE(e->options, InvokeOptions(InvokeOption::Document));
    // Any operation would do to show the substitution; the first one is simply at hand without
    // naming it in the data rows.
    const QString first = e->type->methods().front().name;
    // Asking the registry for the action of one operation must return the pattern with its
    // placeholder replaced by the operation name, so the expected text ends in interface name,
    // slash, method name.
    QCOMPARE(invokableRegistry().soapAction(e->type, first),
             QStringLiteral("http://tempuri.org/") + name + '/' + first);
}

// Applies one set of rules to each operation of the registered interfaces instead of listing them:
// how the result element is named, where its type lives, and that it closes the list of parameter
// entries. An operation that needs different treatment would have to be exempted here.
void TestBindings::everyReturnName() {
    int checked = 0;
    for (const InterfaceEntry* e : invokableRegistry().interfaces()) {
        // One index serves e->methods and the methods of e->type. That works because interfaces()
        // requires equal lengths, and the name comparison that follows requires the same order.
        for (size_t i = 0; i < e->methods.size(); ++i) {
            const MethodEntry& m = e->methods[i];
            QCOMPARE(m.name, e->type->methods()[i].name);
            // Passing the method name as message matters here: the loop has no data row, so
            // without it a failure wouldn't say which operation is concerned.
            QVERIFY2(m.registered, qPrintable(m.name));
            QVERIFY(m.externalName.isEmpty());
            // Compares the stored text as a whole, while the next comparison reads the single
            // value back through infoValue(). For BuscarCTes the two expect
            // [ReturnName="BuscarCTesResult"] and BuscarCTesResult.
            QCOMPARE(m.info, QStringLiteral("[ReturnName=\"%1Result\"]").arg(m.name));
            QCOMPARE(infoValue(m.info, u"ReturnName"), m.name + QStringLiteral("Result"));
            QCOMPARE(m.flags, 5);
            // The result element is registered last, after the parameters.
            const ParamEntry& result = m.params.back();
            // The result shares the list with the parameters and is recognised by its name, the
            // operation name plus "Result". An operation without parameters therefore still has
            // one entry, which is what makes back() usable on its list.
            QCOMPARE(result.name, m.name + QStringLiteral("Result"));
            QVERIFY(result.externalName.isEmpty());
            QCOMPARE(result.info, QStringLiteral("[Namespace=\"%1\"]").arg(ns("RUV.WebService")));
            QCOMPARE(result.flags, 4);
            // The type comes from the declared method, because the parameter entry just inspected
            // supplies the name, annotation and flags but isn't asked for a type.
            const TypeInfo* resultType = e->type->methods()[i].resultType;
            QCOMPARE(remotableTypeRegistry().entryOf(resultType)->nameSpace, ns("RUV.WebService"));
            // The envelope types share this prefix. A result type without a registration would
            // have yielded "?" and failed here as well.
            QVERIFY(xmlNameOf(resultType).startsWith(QStringLiteral("RetornoOf")));
            ++checked;
        }
    }
    // Guards against a loop that passes because it visited nothing. The terms are the operation
    // counts of interfaces_data(), 188 in all.
    QCOMPARE(checked, 42 + 11 + 34 + 101);
}

// Each row names one declared parameter and says whether it has an entry of its own. Parameters of
// plain int, decimal, dateTime or boolean type appear as not registered, while their nullable
// forms, strings, enumerations, contracts, arrays and streams appear as registered. Info and flags
// are compared just for registered parameters, so the empty text and 0 in the other rows are
// fillers.
void TestBindings::parameters_data() {
    QTest::addColumn<QString>("interfaceName");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("param");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("registered");
    QTest::addColumn<QString>("info");
    QTest::addColumn<int>("flags");
    // The annotation text expected for types from this namespace. Rows that share it differ in the
    // XML type name, such as Protocolos, NotaFiscal and Booking.
    const QString carga =
        QStringLiteral("[Namespace=\"%1\"]").arg(ns("Dominio.ObjetosDeValor.WebService.Carga"));
    const QString tipoDoc =
        QStringLiteral("[Namespace=\"%1\"]").arg(ns("Dominio.ObjetosDeValor.Embarcador.Enumeradores"));
    const QString message = QStringLiteral("[Namespace=\"%1\"]").arg(messageNs);
    // Builds the annotation of an array parameter, which names the item element besides the
    // namespace. The order of the two keys and the comma with its space count, since parameters()
    // compares the complete text.
    auto array = [](const QString& nameSpace, const char* item) {
        return QStringLiteral("[Namespace=\"%1\", ArrayItemName=\"%2\"]").arg(nameSpace, QLatin1String(item));
    };
    // CT-e
    QTest::newRow("ICTe protocol as contract") << "ICTe"
                                               << "BuscarCTes"
                                               << "protocolo"
                                               << "Protocolos" << true << carga << 4;
    QTest::newRow("ICTe protocol of the Tk variant") << "ICTe"
                                                     << "BuscarCTesTk"
                                                     << "protocolo"
                                                     << "Protocolos" << true << carga << 4;
    // A registered string has empty annotation text: its flags are the whole of what its entry
    // adds. The same goes for the nullable values further down.
    QTest::newRow("ICTe token") << "ICTe"
                                << "BuscarCTesTk"
                                << "token"
                                << "string" << true << "" << 4;
    // Compare with the protocol rows above: here the protocol is a plain number and gets no entry
    // at all.
    QTest::newRow("ICTe protocol as plain int") << "ICTe"
                                                << "BuscarCTesPorCarga"
                                                << "protocoloIntegracaoCarga"
                                                << "int" << false << "" << 0;
    QTest::newRow("ICTe occurrence protocol") << "ICTe"
                                              << "BuscarCTesPorOcorrencia"
                                              << "protocoloIntegracaoOcorrencia"
                                              << "int" << false << "" << 0;
    // An enumeration is registered because its namespace has to be recorded, yet its flags are 0,
    // unlike the contracts and strings in this table with 4.
    QTest::newRow("ICTe enumeration") << "ICTe"
                                      << "BuscarCTesPorCarga"
                                      << "tipoDocumentoRetorno"
                                      << "TipoDocumentoRetorno" << true << tipoDoc << 0;
    QTest::newRow("ICTe paging start") << "ICTe"
                                       << "BuscarAverbacaoCTes"
                                       << "inicio"
                                       << "int" << false << "" << 0;
    QTest::newRow("ICTe fatura protocol") << "ICTe"
                                          << "BuscarFaturaCTes"
                                          << "protocolo"
                                          << "Protocolos" << true << carga << 4;
    // Although a decimal is represented by a class, a parameter that can't be null gets no entry.
    // The row for AtualizarFaixaTemperatura further down shows the nullable counterpart.
    QTest::newRow("ICTe decimal not registered") << "ICTe"
                                                 << "QuitarTituloCTe"
                                                 << "valorAcrescimo"
                                                 << "decimal" << false << "" << 0;
    QTest::newRow("ICTe second decimal") << "ICTe"
                                         << "QuitarTituloCTe"
                                         << "valorDesconto"
                                         << "decimal" << false << "" << 0;
    QTest::newRow("ICTe observation") << "ICTe"
                                      << "QuitarTituloCTe"
                                      << "observacao"
                                      << "string" << true << "" << 4;
    QTest::newRow("ICTe decimal of AnularCTe") << "ICTe"
                                               << "AnularCTe"
                                               << "valorCTeSustituicao"
                                               << "decimal" << false << "" << 0;
    // The spelling is the name the service publishes and is matched character by character.
    // Putting it right on one side would break the link to the operation's element.
    QTest::newRow("ICTe spelling kept") << "ICTe"
                                        << "AnularCTe"
                                        << "observacaoCTeSustituicao"
                                        << "string" << true << "" << 4;
    QTest::newRow("ICTe stream") << "ICTe"
                                 << "EnviarArquivoXMLCTe"
                                 << "arquivo"
                                 << "StreamBody" << true << message << 0;
    // The capital letter is part of the name. Parameter lookup compares exactly, so "ctes"
    // wouldn't be found.
    QTest::newRow("ICTe capital Ctes")
        << "ICTe"
        << "IntegrarDadosCTesAnteriores"
        << "Ctes"
        << "ArrayOfCTe" << true << array(ns("Dominio.ObjetosDeValor.Embarcador.CTe"), "CTe") << 4;
    QTest::newRow("ICTe tokens") << "ICTe"
                                 << "IntegrarCTesAnteriores"
                                 << "TokensXMLCtes"
                                 << "ArrayOfTokenCte" << true
                                 << array(ns("Dominio.ObjetosDeValor.Embarcador.CTe"), "TokenCte") << 4;
    // Arrays of built-in types live in the serialization arrays namespace and not under the data
    // contract prefix, so arraysNs is passed without ns().
    QTest::newRow("ICTe string array") << "ICTe"
                                       << "VerificarSituacaoCTe"
                                       << "chavesCTe"
                                       << "ArrayOfstring" << true << array(arraysNs, "string") << 4;
    QTest::newRow("ICTe CCe fields")
        << "ICTe"
        << "GerarCCe"
        << "camposCCe"
        << "CamposCCe" << true
        << QStringLiteral("[Namespace=\"%1\"]").arg(ns("Dominio.ObjetosDeValor.WebService.CTe")) << 4;
    QTest::newRow("ICTe embarcador CTe")
        << "ICTe"
        << "EnviarCTe"
        << "cte"
        << "CTe" << true
        << QStringLiteral("[Namespace=\"%1\"]").arg(ns("Dominio.ObjetosDeValor.Embarcador.CTe")) << 4;
    QTest::newRow("ICTe payment return")
        << "ICTe"
        << "RetornarIntegracaoPagamento"
        << "retornoIntegracaoPagamento"
        << "RetornoIntegracaoPagamento" << true
        << QStringLiteral("[Namespace=\"%1\"]").arg(ns("Dominio.ObjetosDeValor.Embarcador.Escrituracao"))
        << 4;
    // MDF-e
    QTest::newRow("IMDFe status enumeration")
        << "IMDFe"
        << "AtualizarSituacaoMDFeAquaviario"
        << "statusMDFe"
        << "StatusMDFe" << true << QStringLiteral("[Namespace=\"%1\"]").arg(ns("Dominio.Enumeradores")) << 0;
    QTest::newRow("IMDFe protocol as text") << "IMDFe"
                                            << "AtualizarSituacaoMDFeAquaviario"
                                            << "protocolo"
                                            << "string" << true << "" << 4;
    // A plain dateTime has no entry. The NF-e rows that follow contain a nullable one, which is
    // registered with flags 4.
    QTest::newRow("IMDFe dateTime not registered") << "IMDFe"
                                                   << "AtualizarSituacaoMDFeAquaviario"
                                                   << "dataEvento"
                                                   << "dateTime" << false << "" << 0;
    QTest::newRow("IMDFe manual")
        << "IMDFe"
        << "SolicitarEmissaoMDFe"
        << "mdfeManual"
        << "MDFeManual" << true
        << QStringLiteral("[Namespace=\"%1\"]").arg(ns("Dominio.ObjetosDeValor.WebService.MDFe")) << 4;
    QTest::newRow("IMDFe stream") << "IMDFe"
                                  << "EnviarArquivoXMLMDFe"
                                  << "arquivo"
                                  << "StreamBody" << true << message << 0;
    QTest::newRow("IMDFe int protocol") << "IMDFe"
                                        << "BuscarMDFePorProtocolo"
                                        << "protocoloMDFe"
                                        << "int" << false << "" << 0;
    // NF-e
    QTest::newRow("INFe nullable dateTime") << "INFe"
                                            << "EnviarImagemCanhoto"
                                            << "dataEntregaNotaCliente"
                                            << "dateTime" << true << "" << 4;
    QTest::newRow("INFe int user") << "INFe"
                                   << "EnviarImagemCanhoto"
                                   << "usuario"
                                   << "int" << false << "" << 0;
    // The name "protocolo" stands for a number here and for the contract Protocolos in
    // ExcluirNotaFiscal below. The type belongs to the operation, so it can't be derived from the
    // parameter name.
    QTest::newRow("INFe int protocolo") << "INFe"
                                        << "ConfirmarIntegracaoDigitalizacaoCanhotoNotasFiscais"
                                        << "protocolo"
                                        << "int" << false << "" << 0;
    QTest::newRow("INFe int protocolo of BuscarCanhoto") << "INFe"
                                                         << "BuscarCanhoto"
                                                         << "protocolo"
                                                         << "int" << false << "" << 0;
    QTest::newRow("INFe contract protocolo") << "INFe"
                                             << "ExcluirNotaFiscal"
                                             << "protocolo"
                                             << "Protocolos" << true << carga << 4;
    QTest::newRow("INFe capital Averbacao")
        << "INFe"
        << "IntegrarNotasFiscaisComAverbacaoeValePedagio"
        << "Averbacao"
        << "Averbacao" << true
        << QStringLiteral("[Namespace=\"%1\"]").arg(ns("Dominio.ObjetosDeValor.Embarcador.Carga")) << 4;
    // The type's namespace has MDFe in it even though the operation belongs to the NF-e interface.
    // Expected namespaces have to be taken from the type and not from the interface.
    QTest::newRow("INFe MDF-e toll voucher")
        << "INFe"
        << "IntegrarNotasFiscaisComAverbacaoeValePedagio"
        << "ValePedagio"
        << "ValePedagio" << true
        << QStringLiteral("[Namespace=\"%1\"]").arg(ns("Dominio.ObjetosDeValor.MDFe")) << 4;
    QTest::newRow("INFe token array")
        << "INFe"
        << "IntegrarNotasFiscais"
        << "TokensXMLNotasFiscais"
        << "ArrayOfTokenNF" << true << array(ns("Dominio.ObjetosDeValor.Embarcador.NFe"), "TokenNF") << 4;
    QTest::newRow("INFe invoices array")
        << "INFe"
        << "InformarNotasFiscaisPorNumeroControle"
        << "notasFiscais"
        << "ArrayOfNotaFiscal" << true << array(ns("Dominio.ObjetosDeValor.Embarcador.NFe"), "NotaFiscal")
        << 4;
    QTest::newRow("INFe capital NumeroControle") << "INFe"
                                                 << "InformarNotasFiscaisPorNumeroControle"
                                                 << "NumeroControle"
                                                 << "string" << true << "" << 4;
    // Same XML name as the items of the invoices array above but a different contract: that one
    // comes from the Embarcador.NFe namespace, this one from the service layer. Only the
    // annotation separates them in this comparison.
    QTest::newRow("INFe service invoice") << "INFe"
                                          << "RemoverNotaFiscal"
                                          << "notaFiscal"
                                          << "NotaFiscal" << true << carga << 4;
    QTest::newRow("INFe decimal tare") << "INFe"
                                       << "EnvioNFeColeta"
                                       << "taraContainer"
                                       << "decimal" << false << "" << 0;
    QTest::newRow("INFe seals") << "INFe"
                                << "EnvioNFeColeta"
                                << "listaLacres"
                                << "ArrayOfstring" << true << array(arraysNs, "string") << 4;
    QTest::newRow("INFe keys") << "INFe"
                               << "VincularNotaFiscal"
                               << "listaNotasFiscaisChaves"
                               << "ArrayOfNotaFiscalChave" << true
                               << array(ns("Dominio.ObjetosDeValor.Embarcador.NFe"), "NotaFiscalChave") << 4;
    QTest::newRow("INFe image stream") << "INFe"
                                       << "EnviarStreamImagemOcorrencia"
                                       << "imagem"
                                       << "StreamBody" << true << message << 0;
    // Cargo
    QTest::newRow("ICargas fixed bounds") << "ICargas"
                                          << "CriarFaixaTemperatura"
                                          << "faixaInicial"
                                          << "decimal" << false << "" << 0;
    // The update operation accepts missing bounds, so its decimals have entries with flags 4,
    // while the same two names in CriarFaixaTemperatura have none.
    QTest::newRow("ICargas nullable bounds") << "ICargas"
                                             << "AtualizarFaixaTemperatura"
                                             << "faixaInicial"
                                             << "decimal" << true << "" << 4;
    QTest::newRow("ICargas nullable upper bound") << "ICargas"
                                                  << "AtualizarFaixaTemperatura"
                                                  << "faixaFinal"
                                                  << "decimal" << true << "" << 4;
    QTest::newRow("ICargas nullable boolean") << "ICargas"
                                              << "BuscarCargasPorTransportadorV2"
                                              << "naoRetornarCargasComplementares"
                                              << "boolean" << true << "" << 4;
    // Counterpart of the nullable boolean just above: same type name, but not nullable and so
    // without an entry.
    QTest::newRow("ICargas plain boolean") << "ICargas"
                                           << "InformarSeparacaoMercadoria"
                                           << "separacaoMercadoriaConfirmada"
                                           << "boolean" << false << "" << 0;
    QTest::newRow("ICargas int protocolo") << "ICargas"
                                           << "InformarSeparacaoMercadoria"
                                           << "protocolo"
                                           << "int" << false << "" << 0;
    // This Protocolos comes from the Embarcador.Documentos namespace. The next row shows another
    // contract of that name from the service layer, so the type name alone would not prove that
    // the right one is bound.
    QTest::newRow("ICargas documents protocolo")
        << "ICargas"
        << "BuscarDocumentacao"
        << "protocolo"
        << "Protocolos" << true
        << QStringLiteral("[Namespace=\"%1\"]").arg(ns("Dominio.ObjetosDeValor.Embarcador.Documentos")) << 4;
    QTest::newRow("ICargas cargo protocolo") << "ICargas"
                                             << "AtualizarModeloVeicularCarga"
                                             << "protocolo"
                                             << "Protocolos" << true << carga << 4;
    QTest::newRow("ICargas enumeration forma")
        << "ICargas"
        << "AverbarCarga"
        << "forma"
        << "FormaAverbacaoCTE" << true << QStringLiteral("[Namespace=\"%1\"]").arg(ns("Dominio.Enumeradores"))
        << 0;
    QTest::newRow("ICargas decimal value") << "ICargas"
                                           << "AverbarCarga"
                                           << "novoValorMercadoria"
                                           << "decimal" << false << "" << 0;
    QTest::newRow("ICargas spelling kept") << "ICargas"
                                           << "AverbarCarga"
                                           << "numeroOrgemServico"
                                           << "string" << true << "" << 4;
    QTest::newRow("ICargas int array") << "ICargas"
                                       << "AgruparCargas"
                                       << "ProtocoloCargas"
                                       << "ArrayOfint" << true << array(arraysNs, "int") << 4;
    QTest::newRow("ICargas capital list") << "ICargas"
                                          << "ConfirmarIntegracaoCargasAgrupadas"
                                          << "ListaProtocoloCarga"
                                          << "ArrayOfint" << true << array(arraysNs, "int") << 4;
    QTest::newRow("ICargas stages") << "ICargas"
                                    << "AtualizarStatusPreCarga"
                                    << "etapas"
                                    << "ArrayOfAtualizacaoStatusEtapa" << true
                                    << array(ns("Dominio.ObjetosDeValor.WebService.GestaoPatio"),
                                             "AtualizacaoStatusEtapa")
                                    << 4;
    QTest::newRow("ICargas protocol array")
        << "ICargas"
        << "VincularCargas"
        << "protocolos"
        << "ArrayOfProtocolos" << true << array(ns("Dominio.ObjetosDeValor.WebService.Carga"), "Protocolos")
        << 4;
    QTest::newRow("ICargas orders array")
        << "ICargas"
        << "DisponibilizarCargaPedidosDestinadoParaSeparacao"
        << "pedidos"
        << "ArrayOfPedido" << true << array(ns("Dominio.ObjetosDeValor.WebService.Carga"), "Pedido") << 4;
    // Two contracts named Carregamento are in use, and this row and the next pin each operation to
    // its own namespace.
    QTest::newRow("ICargas fit-in load")
        << "ICargas"
        << "GerarEncaixeRetira"
        << "carregamentoIntegracao"
        << "Carregamento" << true
        << QStringLiteral("[Namespace=\"%1\"]")
               .arg(ns("Dominio.ObjetosDeValor.WebService.Carregamento.EncaixeRetira"))
        << 4;
    QTest::newRow("ICargas loading plan")
        << "ICargas"
        << "GerarCarregamento"
        << "carregamento"
        << "Carregamento" << true
        << QStringLiteral("[Namespace=\"%1\"]").arg(ns("Dominio.ObjetosDeValor.Embarcador.Carga")) << 4;
    QTest::newRow("ICargas capital Agrupador")
        << "ICargas"
        << "AdicionarAgrupamentoDeCargas"
        << "Agrupador"
        << "Agrupador" << true
        << QStringLiteral("[Namespace=\"%1\"]").arg(ns("Dominio.ObjetosDeValor.WebService.Carga.Agrupamento"))
        << 4;
    QTest::newRow("ICargas booking") << "ICargas"
                                     << "RecebimentoBooking"
                                     << "booking"
                                     << "Booking" << true << carga << 4;
    QTest::newRow("ICargas REST document")
        << "ICargas"
        << "SalvarDocumentoTransporte"
        << "documentoTransporte"
        << "DocumentoTransporte" << true
        << QStringLiteral("[Namespace=\"%1\"]").arg(ns("Dominio.ObjetosDeValor.WebService.Rest")) << 4;
    QTest::newRow("ICargas capital observation") << "ICargas"
                                                 << "EncerrarCarga"
                                                 << "ObservacaoEncerramento"
                                                 << "string" << true << "" << 4;
}

// Checks a parameter in two places. The declared method must list it with the expected type in
// either case, and the registration entry must exist or be absent as the row says.
void TestBindings::parameters() {
    QFETCH(QString, interfaceName);
    QFETCH(QString, operation);
    QFETCH(QString, param);
    QFETCH(QString, type);
    QFETCH(bool, registered);
    QFETCH(QString, info);
    QFETCH(int, flags);
    const InterfaceEntry& e = iface(interfaceName);
    const MethodType* method = e.type->method(operation);
    // Ends the test for this row before the pointer is used, so a misspelled operation is reported
    // as a failure and not as a crash.
    QVERIFY(method);
    // The declared list contains the unregistered parameters too, so a row with registered set to
    // false still proves that the parameter exists. Otherwise a typing error in the row would look
    // like a correctly missing entry.
    const auto declared = std::find_if(method->parameters.begin(), method->parameters.end(),
                                       [&](const ParameterType& p) { return p.name == param; });
    QVERIFY(declared != method->parameters.end());
    QCOMPARE(xmlNameOf(declared->type), type);
    const ParamEntry* p = e.method(operation)->param(param);
    // Covers both mistakes: an entry that is missing and an entry that should not be there.
    QCOMPARE(p != nullptr, registered);
    // The expected outcome for plain value parameters. There is no annotation or flag to look at,
    // so the row is finished.
    if (!p)
        return;
    QVERIFY(p->externalName.isEmpty());
    QCOMPARE(p->info, info);
    QCOMPARE(p->flags, flags);
}

// Sets the number of declared parameters against the full list of entries, result included. For
// BuscarCTesPorPeriodoTk eight parameters are declared and six of them have entries; with the
// result element that makes seven names, and the two left over are values without an entry.
void TestBindings::registrationsPerOperation_data() {
    QTest::addColumn<QString>("interfaceName");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("declared");
    QTest::addColumn<QStringList>("registered");
    QTest::newRow("BuscarCTesPorPeriodoTk")
        << "ICTe"
        << "BuscarCTesPorPeriodoTk" << 8
        << QStringList{"dataInicial", "dataFinal", "tipoDocumentoRetorno",        "codigoTipoOperacao",
                       "situacao",    "token",     "BuscarCTesPorPeriodoTkResult"};
    // Six declared, four registered plus the result. The decimal valorCTeSustituicao, listed as
    // not registered in parameters_data(), is one of the two that are missing here.
    QTest::newRow("AnularCTe") << "ICTe"
                               << "AnularCTe" << 6
                               << QStringList{"dataEventoDesacordo", "cnpjTomador", "observacaoCTeAnulacao",
                                              "observacaoCTeSustituicao", "AnularCTeResult"};
    QTest::newRow("ConfirmarIntegracaoCTeComplementar")
        << "ICTe"
        << "ConfirmarIntegracaoCTeComplementar" << 1
        << QStringList{"ConfirmarIntegracaoCTeComplementarResult"};
    QTest::newRow("AtualizarSituacaoMDFeAquaviario")
        << "IMDFe"
        << "AtualizarSituacaoMDFeAquaviario" << 6
        << QStringList{"chaveMDFe", "statusMDFe",
                       "protocolo", "mensagemRetornoSefaz",
                       "motivo",    "AtualizarSituacaoMDFeAquaviarioResult"};
    QTest::newRow("EnviarImagemCanhoto") << "INFe"
                                         << "EnviarImagemCanhoto" << 10
                                         << QStringList{"latitude",
                                                        "longitude",
                                                        "tokenImagem",
                                                        "dataEntregaNotaCliente",
                                                        "chaveNFe",
                                                        "cnpjCpfEmissor",
                                                        "EnviarImagemCanhotoResult"};
    QTest::newRow("BuscarNotasPorNumeroCarga")
        << "INFe"
        << "BuscarNotasPorNumeroCarga" << 6 << QStringList{"numerosCarga",
                                                           "dataCriacaoCargaInicial",
                                                           "dataCriacaoCargaFinal",
                                                           "codigoIntegracaoFilial",
                                                           "destinatario",
                                                           "codigoTipoOperacao",
                                                           "BuscarNotasPorNumeroCargaResult"};
    // With no parameters declared, the result element is the only entry. This row and the three
    // after it cover that lower limit.
    QTest::newRow("BuscarCargasPorTransportador")
        << "ICargas"
        << "BuscarCargasPorTransportador" << 0 << QStringList{"BuscarCargasPorTransportadorResult"};
    QTest::newRow("BuscarCargasAgrupadasAguardandoIntegracao")
        << "ICargas"
        << "BuscarCargasAgrupadasAguardandoIntegracao" << 0
        << QStringList{"BuscarCargasAgrupadasAguardandoIntegracaoResult"};
    QTest::newRow("BuscarCargasCanceladasPorTransportador")
        << "ICargas"
        << "BuscarCargasCanceladasPorTransportador" << 0
        << QStringList{"BuscarCargasCanceladasPorTransportadorResult"};
    QTest::newRow("BuscarCargaPedidoDestinado")
        << "ICargas"
        << "BuscarCargaPedidoDestinado" << 0 << QStringList{"BuscarCargaPedidoDestinadoResult"};
    // Both bounds are plain decimals, so four declared parameters leave two entries and the
    // result. The next row has the same four names with nullable bounds, and there all four are
    // registered.
    QTest::newRow("CriarFaixaTemperatura")
        << "ICargas"
        << "CriarFaixaTemperatura" << 4
        << QStringList{"codigoIntegracao", "descricao", "CriarFaixaTemperaturaResult"};
    QTest::newRow("AtualizarFaixaTemperatura")
        << "ICargas"
        << "AtualizarFaixaTemperatura" << 4
        << QStringList{"codigoIntegracao", "descricao", "faixaInicial", "faixaFinal",
                       "AtualizarFaixaTemperaturaResult"};
    QTest::newRow("AverbarCarga") << "ICargas"
                                  << "AverbarCarga" << 7
                                  << QStringList{"numeroBooking", "numeroOrgemServico", "forma",
                                                 "AverbarCargaResult"};
    QTest::newRow("TransferirPedidoEntreCargas")
        << "ICargas"
        << "TransferirPedidoEntreCargas" << 2
        << QStringList{"protocoloOriginal", "protocoloFinal", "TransferirPedidoEntreCargasResult"};
}

// Complements parameters(), which looks at one name at a time: comparing the complete list also
// uncovers an extra entry or a changed order.
void TestBindings::registrationsPerOperation() {
    QFETCH(QString, interfaceName);
    QFETCH(QString, operation);
    QFETCH(int, declared);
    QFETCH(QStringList, registered);
    const InterfaceEntry& e = iface(interfaceName);
    QCOMPARE(int(e.type->method(operation)->parameters.size()), declared);
    QStringList names;
    for (const ParamEntry& p : e.method(operation)->params)
        names << p.name;
    // The order counts. Entries follow the declared parameters and the result comes last.
    QCOMPARE(names, registered);
}

// The letters and digits at the end of some names belong to the XML name and are compared
// literally. They keep apart envelopes that would otherwise be called the same: BuscarCTePorChave
// and BuscarCTePorProtocolo both return a CTe, but from different namespaces, and differ just in
// that ending.
void TestBindings::resultTypes_data() {
    QTest::addColumn<QString>("interfaceName");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("result");
    QTest::newRow("BuscarCTes") << "ICTe"
                                << "BuscarCTes"
                                << "RetornoOfPaginacaoOfCTepIzbOyUQ51p1vPsU";
    QTest::newRow("BuscarCTePorChave") << "ICTe"
                                       << "BuscarCTePorChave"
                                       << "RetornoOfCTe_S2VakUsz";
    QTest::newRow("BuscarCTePorProtocolo") << "ICTe"
                                           << "BuscarCTePorProtocolo"
                                           << "RetornoOfCTepIzbOyUQ";
    QTest::newRow("EnviarArquivoXMLCTe") << "ICTe"
                                         << "EnviarArquivoXMLCTe"
                                         << "RetornoOfstring";
    QTest::newRow("BuscarProtocoloCTesCancelados")
        << "ICTe"
        << "BuscarProtocoloCTesCanceladosAguardandoConfirmacaoConsulta"
        << "RetornoOfPaginacaoOfint51p1vPsU";
    // The payload can be an enumeration as well as a contract, a page, an array or a plain value;
    // each gets an envelope type of its own.
    QTest::newRow("ConsultaStatusMDFePorChaveCTe") << "IMDFe"
                                                   << "ConsultaStatusMDFePorChaveCTe"
                                                   << "RetornoOfStatusMDFeCgwIm_SdB";
    QTest::newRow("EnviarArquivoXMLMDFe") << "IMDFe"
                                          << "EnviarArquivoXMLMDFe"
                                          << "RetornoOfstring";
    QTest::newRow("IntegrarNotaFiscal") << "INFe"
                                        << "IntegrarNotaFiscal"
                                        << "RetornoOfint";
    QTest::newRow("SolicitarCancelamentoDoPedido N") << "INFe"
                                                     << "SolicitarCancelamentoDoPedido"
                                                     << "RetornoOfRetornoSolicitacaoCancelamentoTRAZTvlX";
    QTest::newRow("BuscarResumoCargaPorCodigosIntegracao") << "ICargas"
                                                           << "BuscarResumoCargaPorCodigosIntegracao"
                                                           << "RetornoOfCargapqvO6z3K";
    QTest::newRow("BuscarListaReciboValePedagio") << "ICargas"
                                                  << "BuscarListaReciboValePedagio"
                                                  << "RetornoOfArrayOfstringuHEDJ7Dj";
    QTest::newRow("AtualizarPrevisaoEntrega") << "ICargas"
                                              << "AtualizarPrevisaoEntrega"
                                              << "RetornoOfboolean";
}

void TestBindings::resultTypes() {
    QFETCH(QString, interfaceName);
    QFETCH(QString, operation);
    QFETCH(QString, result);
    // Goes through the registry by way of xmlNameOf(), so the row also proves that the declared
    // result type has an entry.
    QCOMPARE(xmlNameOf(iface(interfaceName).type->method(operation)->resultType), result);
}

// The complexTypes column is used twice by the test, for complex-type classes and for element
// classes. Item names outnumber arrays because several properties can refer to one array type:
// WSCTe has 53 such properties for 49 arrays.
void TestBindings::countsPerBinding_data() {
    QTest::addColumn<QString>("unit");
    QTest::addColumn<int>("complexTypes");
    QTest::addColumn<int>("enumerations");
    QTest::addColumn<int>("arrays");
    QTest::addColumn<int>("itemNames");
    QTest::newRow("WSCTe") << "WSCTe" << 119 << 62 << 49 << 53;
    QTest::newRow("WSMDFe") << "WSMDFe" << 47 << 32 << 17 << 21;
    QTest::newRow("WSNFe") << "WSNFe" << 87 << 50 << 30 << 32;
    QTest::newRow("WSCargas") << "WSCargas" << 234 << 91 << 89 << 117;
}

// Sorts all entries of one unit by kind and counts them, so that a type lost or added anywhere in
// the binding is noticed even if no row elsewhere mentions it.
void TestBindings::countsPerBinding() {
    QFETCH(QString, unit);
    QFETCH(int, complexTypes);
    QFETCH(int, enumerations);
    QFETCH(int, arrays);
    QFETCH(int, itemNames);
    int complexCount = 0, elementCount = 0, enumCount = 0, arrayCount = 0, itemNameCount = 0;
    for (const TypeEntry& e : remotableTypeRegistry().entries()) {
        // The registry holds the other bindings and the built-in types as well, and those must not
        // enter the counts.
        if (e.type->unitName() != unit)
            continue;
        switch (e.type->kind()) {
        case TypeKind::Class: {
            const auto* cls = static_cast<const RemotableClass*>(e.type);
            // A class with a parent is the element form of a contract. Its parent has to belong to
            // the same unit: with four classes for one shared contract, an element tied to another
            // binding's class would otherwise go unseen, because both have the same XML name.
            if (cls->parentClass()) {
                ++elementCount;
                QVERIFY(cls->parentClass()->unitName() == unit);
            } else {
                ++complexCount;
                // Item names are counted on the parentless class alone. arrayItemNames() shows
                // that the element class answers for the same properties, so counting both would
                // double the figure.
                for (const auto& [prop, ext] : remotableTypeRegistry().externalPropNames(cls)) {
                    ++itemNameCount;
                    // An item name makes sense just for an array property. This check is also what
                    // justifies the cast to ArrayType in arrayItemNames().
                    QCOMPARE(cls->field(cls->fieldIndex(prop)).valueKind(), ValueKind::Array);
                    QVERIFY(!infoValue(ext, u"ArrayItemName").isEmpty());
                }
            }
            break;
        }
        case TypeKind::Enumeration:
            ++enumCount;
            break;
        case TypeKind::Array:
            ++arrayCount;
            break;
        default:
            // Nothing but classes, enumerations and arrays is expected under a binding's unit.
            // Another kind ends the test here instead of silently dropping out of the counts.
            QFAIL("unexpected registration");
        }
    }
    QCOMPARE(complexCount, complexTypes);
    // The same figure as for the complex types: each contract has exactly one element class beside
    // it in number.
    QCOMPARE(elementCount, complexTypes);
    QCOMPARE(enumCount, enumerations);
    QCOMPARE(arrayCount, arrays);
    QCOMPARE(itemNameCount, itemNames);
}

// Counts what remains when the copies of a type in several bindings are taken as one. The
// per-binding figures add up to 487 contracts, 235 enumerations and 185 arrays; by namespace and
// name they shrink to 295, 105 and 109, which shows how much the bindings share.
void TestBindings::distinctAcrossBindings() {
    QSet<QString> contracts, enumerations, arrays;
    for (const TypeEntry& e : remotableTypeRegistry().entries()) {
        if (!units.contains(e.type->unitName()))
            continue;
        // The separator keeps namespace and name from running into each other. Complex type and
        // element of a contract give the same key, so they collapse into one set member, as do the
        // copies in other bindings.
        const QString key = e.nameSpace + QLatin1Char('|') + e.xmlName();
        if (e.type->kind() == TypeKind::Class)
            contracts.insert(key);
        else if (e.type->kind() == TypeKind::Enumeration)
            enumerations.insert(key);
        else if (e.type->kind() == TypeKind::Array)
            arrays.insert(key);
    }
    QCOMPARE(contracts.size(), 295);
    QCOMPARE(enumerations.size(), 105);
    QCOMPARE(arrays.size(), 109);
}

// fieldCount covers the whole contract, whereas the sample picks out a few fields by index.
// Because the index is part of the sample, a field inserted ahead of a listed one shifts it and
// fails the row, even though most fields aren't spelled out.
void TestBindings::contracts_data() {
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("nameSpace");
    QTest::addColumn<QString>("xmlName");
    QTest::addColumn<int>("fieldCount");
    QTest::addColumn<QStringList>("sample"); // "index|Name:Type:flags"
    // Envelopes and pages
    QTest::newRow("envelope of a page")
        << "WSCTe"
        << "RUV.WebService"
        << "RetornoOfPaginacaoOfint51p1vPsU" << 5
        << QStringList{"0|CodigoMensagem:int:1", "1|DataRetorno:string:5", "2|Mensagem:string:5",
                       "3|Objeto:PaginacaoOfint:5", "4|Status:boolean:1"};
    // In the envelopes the payload field Objeto varies: boolean, int and enumeration payloads have
    // flags 1, pages, arrays and contracts have 5.
    QTest::newRow("envelope of boolean") << "WSCargas"
                                         << "RUV.WebService"
                                         << "RetornoOfboolean" << 5 << QStringList{"3|Objeto:boolean:1"};
    QTest::newRow("envelope of int") << "WSNFe"
                                     << "RUV.WebService"
                                     << "RetornoOfint" << 5 << QStringList{"3|Objeto:int:1"};
    QTest::newRow("envelope of an enumeration")
        << "WSMDFe"
        << "RUV.WebService"
        << "RetornoOfStatusMDFeCgwIm_SdB" << 5 << QStringList{"3|Objeto:StatusMDFe:1"};
    QTest::newRow("envelope of strings")
        << "WSCargas"
        << "RUV.WebService"
        << "RetornoOfArrayOfstringuHEDJ7Dj" << 5 << QStringList{"3|Objeto:ArrayOfstring:5"};
    // Together with its ending, the name selects the envelope whose payload comes from
    // Embarcador.CTe. The text in the sample says just "CTe", since describe() prints no
    // namespace.
    QTest::newRow("envelope of embarcador CTe")
        << "WSCTe"
        << "RUV.WebService"
        << "RetornoOfCTe_S2VakUsz" << 5 << QStringList{"3|Objeto:CTe:5"};
    QTest::newRow("page of int") << "WSCargas"
                                 << "RUV.WebService"
                                 << "PaginacaoOfint" << 2
                                 << QStringList{"0|Itens:ArrayOfint:5", "1|NumeroTotalDeRegistro:int:1"};
    QTest::newRow("page of loads") << "WSCargas"
                                   << "RUV.WebService"
                                   << "PaginacaoOfCarregamentoYCIsJlsP" << 2
                                   << QStringList{"0|Itens:ArrayOfCarregamento:5",
                                                  "1|NumeroTotalDeRegistro:int:1"};
    // Service-layer contracts
    QTest::newRow("CCe") << "WSCTe"
                         << "Dominio.ObjetosDeValor.WebService.CTe"
                         << "CCe" << 11
                         << QStringList{"0|CampoCCe:ArrayOfCampoCCe:5", "1|ChaveCTe:string:5",
                                        "2|CodigoErroSefaz:int:1",      "4|DataEmissao:dateTime:5",
                                        "9|Protocolo:string:5",         "10|Status:StatusCCe:1"};
    QTest::newRow("CamposCCe") << "WSCTe"
                               << "Dominio.ObjetosDeValor.WebService.CTe"
                               << "CamposCCe" << 1 << QStringList{"0|CampoCCe:ArrayOfCampoCCe:5"};
    QTest::newRow("ProtocoloMDFeManual")
        << "WSMDFe"
        << "Dominio.ObjetosDeValor.WebService.MDFe"
        << "ProtocoloMDFeManual" << 1 << QStringList{"0|protocoloMDFeManual:int:1"};
    QTest::newRow("MDFe") << "WSMDFe"
                          << "Dominio.ObjetosDeValor.WebService.MDFe"
                          << "MDFe" << 16
                          << QStringList{"1|ChavesDeCTe:ArrayOfstring:5", "2|DataAutorizacao:dateTime:1",
                                         "8|ProtocolosDeCTe:ArrayOfint:5",
                                         "11|TransportadoraEmitente:Empresa:5"};
    QTest::newRow("service CTe") << "WSCargas"
                                 << "Dominio.ObjetosDeValor.WebService.CTe"
                                 << "CTe" << 127
                                 << QStringList{"0|Afretamento:boolean:1", "1|AliquotaCofins:decimal:1",
                                                "9|CentroResultado:CentroResultado:5",
                                                "126|XMLCancelamento:string:5"};
    // Here the enumeration field has flags 5, while the enumeration fields in CCe and Cliente have
    // 1. The same type can thus appear in both forms, so the flags belong to the field and can't
    // be inferred from its type.
    QTest::newRow("CTeFatura") << "WSCTe"
                               << "Dominio.ObjetosDeValor.WebService.CTe"
                               << "CTeFatura" << 25
                               << QStringList{"3|DataEmissaoFatura:dateTime:5",
                                              "20|SituacaoFatura:SituacaoFatura:5", "24|Viagem:Viagem:5"};
    QTest::newRow("Ocorrencia") << "WSCTe"
                                << "Dominio.ObjetosDeValor.WebService.Ocorrencia"
                                << "Ocorrencia" << 9 << QStringList{"6|Pedidos:ArrayOfPedido:5"};
    // Domain contracts
    QTest::newRow("Cliente doubles") << "WSCargas"
                                     << "Dominio.ObjetosDeValor"
                                     << "Cliente" << 46
                                     << QStringList{"5|Cidades:ArrayOfanyType:5",
                                                    "7|Codigo:double:1",
                                                    "23|Latitude:double:1",
                                                    "25|Longitude:double:1",
                                                    "40|Subareas:ArrayOfSubareaCliente:5",
                                                    "44|TipoArea:TipoArea:1"};
    QTest::newRow("Empresa nullable boolean")
        << "WSMDFe"
        << "Dominio.ObjetosDeValor"
        << "Empresa" << 37
        << QStringList{"23|OptanteSimplesNacional:boolean:5",
                       "36|TipoInclusaoPedagioBaseCalculoICMS:TipoInclusaoPedagioBaseCalculoICMS:1"};
    // Capital letters sort before small ones, so tipoMotorista follows all names with a capital,
    // at index 29 of 30. Sorting without regard to case would move it and change the element
    // order.
    QTest::newRow("Motorista small letter last")
        << "WSNFe"
        << "Dominio.ObjetosDeValor.Embarcador.Carga"
        << "Motorista" << 30
        << QStringList{"0|Ativo:boolean:5", "16|Escolaridade:Escolaridade:5",
                       "29|tipoMotorista:TipoMotorista:1"};
    QTest::newRow("FreteRota anyType")
        << "WSCargas"
        << "Dominio.ObjetosDeValor.Embarcador.Frete"
        << "FreteRota" << 16
        << QStringList{"13|rotaSemFrete:anyType:5", "14|situacao:SituacaoRetornoFreteRota:1",
                       "15|tabelas:anyType:5"};
    QTest::newRow("ModalAereo long") << "WSCTe"
                                     << "Dominio.ObjetosDeValor.Embarcador.CTe"
                                     << "ModalAereo" << 8
                                     << QStringList{"2|DataPrevistaEntrega:dateTime:1",
                                                    "4|Manuseios:ArrayOfModalAereoManuseio:5",
                                                    "5|NumeroMinuta:long:5", "7|ValorTarifa:decimal:5"};
    QTest::newRow("Documentacao long")
        << "WSCargas"
        << "Dominio.ObjetosDeValor.Embarcador.Documentos"
        << "Documentacao" << 13 << QStringList{"8|Protocolo:long:1", "12|Viagem:Viagem:5"};
    // Both fields print the type name UnidadeMedida, a name the binding uses for an enumeration
    // and for a contract. As namespaces aren't printed, the flags are all that separates the two
    // lines in this sample.
    QTest::newRow("QuantidadeCarga two UnidadeMedida")
        << "WSCTe"
        << "Dominio.ObjetosDeValor.Embarcador.CTe"
        << "QuantidadeCarga" << 4
        << QStringList{"2|Unidade:UnidadeMedida:1", "3|UnidadeMedida:UnidadeMedida:5"};
    QTest::newRow("DadosAverbacao") << "WSCTe"
                                    << "Dominio.ObjetosDeValor.Embarcador.CTe"
                                    << "DadosAverbacao" << 23
                                    << QStringList{"1|ApoliceSeguroAverbacao:ApoliceSeguro:5",
                                                   "16|Percentual:decimal:5",
                                                   "18|SeguradoraAverbacao:IntegradoraAverbacao:1",
                                                   "22|tentativasIntegracao:int:1"};
    // Reboques is an array of vehicles inside a vehicle, so the type refers to itself.
    // Registration has to cope with a class whose field needs the class that is still being
    // described.
    QTest::newRow("Veiculo reboques")
        << "WSNFe"
        << "Dominio.ObjetosDeValor.Embarcador.Frota"
        << "Veiculo" << 54
        << QStringList{"0|Anexos:ArrayOfAnexo:5", "37|Reboques:ArrayOfVeiculo:5",
                       "47|TipoTagValePedagio:ModoCompraValePedagioTarget:5", "53|XTexto:string:5"};
    QTest::newRow("embarcador CTeComplementar")
        << "WSCTe"
        << "Dominio.ObjetosDeValor.Embarcador.CTe"
        << "CTeComplementar" << 1 << QStringList{"0|ChaveCTeComplementado:string:5"};
    // Cargo service-layer contracts
    QTest::newRow("Booking") << "WSCargas"
                             << "Dominio.ObjetosDeValor.WebService.Carga"
                             << "Booking" << 8
                             << QStringList{"0|ProtocolReferenceIntegration:string:4",
                                            "1|ClientReference:string:4",
                                            "2|Reference:string:4",
                                            "3|ModeOfTransport:int:0",
                                            "4|TypeOfTransport:int:0",
                                            "5|Status:BookingStatus:4",
                                            "6|Portage:BookingPortage:4",
                                            "7|Container:BookingContainer:4"};
    // The odd spellings are the element names in use and have to match exactly. The field
    // PortOfLoading really is a dateTime here, whatever its name suggests.
    QTest::newRow("BookingPortageRoutingInformation")
        << "WSCargas"
        << "Dominio.ObjetosDeValor.WebService.Carga"
        << "BookingPortageRoutingInformation" << 7
        << QStringList{"0|RoutingCode:int:0", "3|PortOfoadingLocation:string:4", "4|PortOfLoading:dateTime:0",
                       "5|PortOfDischargLocation:string:4"};
    // The booking contracts use flags 0 and 4 where the other contracts in this list use 1 and 5.
    // bookingFamilyAlwaysStored() covers the difference. Their fields also don't follow
    // alphabetical order, so element order can't be derived by sorting names.
    QTest::newRow("BookingStatus") << "WSCargas"
                                   << "Dominio.ObjetosDeValor.WebService.Carga"
                                   << "BookingStatus" << 3
                                   << QStringList{"0|ShipmentStatus:int:0",
                                                  "1|StatusMaritme:BookingStatusMaritme:4",
                                                  "2|StatusAir:BookingStatusAir:4"};
    // Another case of small letters after capitals: Remetente stands at 3 and
    // protocoloIntegracaoCarga at 4, although P comes before R.
    QTest::newRow("Protocolos small letters last")
        << "WSNFe"
        << "Dominio.ObjetosDeValor.WebService.Carga"
        << "Protocolos" << 6
        << QStringList{"0|Destinatario:Pessoa:5", "3|Remetente:Pessoa:5", "4|protocoloIntegracaoCarga:int:1",
                       "5|protocoloIntegracaoPedido:int:1"};
    QTest::newRow("RetornoBooking is a contract")
        << "WSCargas"
        << "Dominio.ObjetosDeValor.WebService.Carga"
        << "RetornoBooking" << 4
        << QStringList{"0|CodigoMensagem:int:1", "1|Mensagem:string:5", "2|ProtocoloReferencia:string:5",
                       "3|Status:boolean:1"};
    QTest::newRow("CargaCancelamento of the cancellation namespace")
        << "WSCargas"
        << "Dominio.ObjetosDeValor.WebService.CargaCancelamento"
        << "CargaCancelamento" << 5
        << QStringList{"0|DataCancelamento:dateTime:5", "2|PossuiDocumentoCancelado:boolean:1"};
    QTest::newRow("JustificativaCancelamento spelling")
        << "WSCargas"
        << "Dominio.ObjetosDeValor.WebService.CargaCancelamento"
        << "JustificativaCancelamento" << 3 << QStringList{"1|CodigoIntegradao:string:5"};
    QTest::newRow("Stage") << "WSCargas"
                           << "Dominio.ObjetosDeValor.WebService.Rest.Unilever"
                           << "Stage" << 14
                           << QStringList{"4|Expedidor:Cliente:5", "12|TipoModal:TipoModal:1",
                                          "13|TipoPercurso:Vazio:1"};
    // Shares its XML name with the 54-field Veiculo from the Frota namespace but has just two
    // fields. Looking up the wrong namespace would fail on the field count at once.
    QTest::newRow("REST Veiculo") << "WSCargas"
                                  << "Dominio.ObjetosDeValor.WebService.Rest"
                                  << "Veiculo" << 2
                                  << QStringList{"0|Placa:string:5", "1|Reboques:ArrayOfVeiculo:5"};
    // With 269 fields this is the largest contract in the list. The sample touches a few early
    // indexes, so later fields are guarded by the count and by the comparison between bindings,
    // not by name.
    QTest::newRow("CargaIntegracao") << "WSCargas"
                                     << "Dominio.ObjetosDeValor.WebService.Carga"
                                     << "CargaIntegracao" << 269
                                     << QStringList{"0|AcondicionamentoCarga:AcondicionamentoCarga:5",
                                                    "9|Averbacao:Averbacao:5",
                                                    "10|BlocosCarregamento:ArrayOfBlocoCarregamento:5"};
}

// First compares the contract in the named unit with the row, then uses that result as the
// yardstick for the other bindings. One row thus covers all copies of a contract.
void TestBindings::contracts() {
    QFETCH(QString, unit);
    QFETCH(QString, nameSpace);
    QFETCH(QString, xmlName);
    QFETCH(int, fieldCount);
    QFETCH(QStringList, sample);
    const RemotableClass* cls = complexClass(unit, ns(nameSpace), xmlName);
    QVERIFY(cls);
    // Compared before the samples so that a missing or additional field is reported as a count and
    // not as a confusing mismatch further on.
    QCOMPARE(cls->fieldCount(), fieldCount);
    const QStringList fields = describe(cls);
    for (const QString& s : sample) {
        // A sample such as "3|Objeto:int:1" splits into index 3 and the text "Objeto:int:1".
        // toInt() gives 0 for text that isn't a number, so a sample without its index would be
        // compared with the first field.
        const int index = s.section(QLatin1Char('|'), 0, 0).toInt();
        // Keeps at() within range; an index past the end is reported together with the sample that
        // asked for it.
        QVERIFY2(index < fields.size(), qPrintable(s));
        QCOMPARE(fields.at(index), s.section(QLatin1Char('|'), 1));
    }
    // The same contract in every other binding that carries it has the same fields.
    for (const QString& other : units) {
        // Units without the contract return null and are skipped, so the row doesn't need to say
        // which bindings share it.
        if (const RemotableClass* copy = complexClass(other, ns(nameSpace), xmlName)) {
            QCOMPARE(describe(copy), fields);
            // When the loop reaches the row's own unit, it finds cls again, which is fine. In any
            // other unit the class has to be a separate object: bindings may agree on fields but
            // don't share classes.
            QVERIFY(other == unit || copy != cls);
        }
    }
}

// Picks one property for each sort of array item: contracts, an array directly in an envelope, a
// page, strings, an enumeration and anyType. The first three columns identify the class, the
// fourth the array property in it.
void TestBindings::arrayItemNames_data() {
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("nameSpace");
    QTest::addColumn<QString>("xmlName");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("itemName");
    QTest::newRow("CampoCCe") << "WSCTe"
                              << "Dominio.ObjetosDeValor.WebService.CTe"
                              << "CamposCCe"
                              << "CampoCCe"
                              << "CampoCCe";
    // The array hangs on the envelope's payload field itself, so the item name has to be
    // registered for Objeto even though in other envelopes that field isn't an array.
    QTest::newRow("envelope of an array") << "WSCTe"
                                          << "RUV.WebService"
                                          << "RetornoOfArrayOfSituacaoCTepIzbOyUQ"
                                          << "Objeto"
                                          << "SituacaoCTe";
    QTest::newRow("page items") << "WSNFe"
                                << "RUV.WebService"
                                << "PaginacaoOfCanhoto6G1AQy_Sx"
                                << "Itens"
                                << "Canhoto";
    QTest::newRow("strings") << "WSCargas"
                             << "Dominio.ObjetosDeValor.Embarcador.Carga"
                             << "TipoOperacao"
                             << "CNPJsDaOperacao"
                             << "string";
    QTest::newRow("enumeration items") << "WSCargas"
                                       << "Dominio.ObjetosDeValor.WebService.Carga"
                                       << "CargaIntegracao"
                                       << "DiasRestricaoEntrega"
                                       << "DiaSemana";
    QTest::newRow("anyType items") << "WSCargas"
                                   << "Dominio.ObjetosDeValor"
                                   << "Cliente"
                                   << "Cidades"
                                   << "anyType";
}

void TestBindings::arrayItemNames() {
    QFETCH(QString, unit);
    QFETCH(QString, nameSpace);
    QFETCH(QString, xmlName);
    QFETCH(QString, property);
    QFETCH(QString, itemName);
    const RemotableClass* cls = complexClass(unit, ns(nameSpace), xmlName);
    QVERIFY(cls);
    // The item name isn't part of the field description but is stored in the registry by class and
    // property name, so it has to be asked for separately.
    const QString ext = remotableTypeRegistry().externalPropName(cls, property);
    QCOMPARE(ext, QStringLiteral("[ArrayItemName=\"%1\"]").arg(itemName));
    // The cast relies on the property being an array, which countsPerBinding() verifies for each
    // property that has an item name.
    const auto* array = static_cast<const ArrayType*>(cls->field(cls->fieldIndex(property)).type());
    // Item name and array type have to agree: the property CampoCCe with items named CampoCCe must
    // be of type ArrayOfCampoCCe.
    QCOMPARE(xmlNameOf(array), QStringLiteral("ArrayOf") + itemName);
    // The element class shares the property through its parent.
    const auto entries = entriesOf(unit, ns(nameSpace), xmlName);
    // Exactly two, the complex type at 0 and the element at 1. The index used next depends on both
    // the number and the order.
    QCOMPARE(entries.size(), size_t(2));
    QCOMPARE(remotableTypeRegistry().externalPropName(static_cast<const RemotableClass*>(entries[1]->type),
                                                      property),
             ext);
}

// Turns the static table into data rows. The enumeration's name doubles as row name, which works
// because no name occurs twice in the table.
void TestBindings::enumerations_data() {
    QTest::addColumn<QString>("nameSpace");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("letters");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    for (const EnumRow& r : enumerationRows) {
        QTest::newRow(r.name) << QString::fromUtf8(r.nameSpace) << QString::fromUtf8(r.name)
                              << QString::fromUtf8(r.letters) << r.count << QString::fromUtf8(r.first)
                              << QString::fromUtf8(r.last);
    }
}

// Tests each enumeration against all four units, so a row also proves where the type is missing.
// For StatusNfe with the letter N, three units must have no entry, and WSNFe must have one with
// two members from Autorizado to Cancelado.
void TestBindings::enumerations() {
    QFETCH(QString, nameSpace);
    QFETCH(QString, name);
    QFETCH(QString, letters);
    QFETCH(int, count);
    QFETCH(QString, first);
    QFETCH(QString, last);
    for (const QChar letter : QStringLiteral("TMNC")) {
        const auto entries = entriesOf(unitOf(letter), ns(nameSpace), name);
        // One entry and not two: unlike a contract, an enumeration has no separate element class.
        QCOMPARE(entries.size(), size_t(letters.contains(letter) ? 1 : 0));
        // Absence was already confirmed by the size check, and there is no type to look into.
        if (entries.empty())
            continue;
        // Has to come before the cast, since a contract might carry the same XML name, as
        // UnidadeMedida shows.
        QCOMPARE(entries[0]->type->kind(), TypeKind::Enumeration);
        const auto* type = static_cast<const EnumType*>(entries[0]->type);
        QCOMPARE(type->memberCount(), count);
        QCOMPARE(type->members().front(), first);
        QCOMPARE(type->members().back(), last);
    }
}

// Within one unit class names must differ even where XML names coincide, so later classes get a
// number and record the real XML name as external name. A class whose name already equals the XML
// name leaves that part empty: "CamposCCe2/CamposCCe" is the complex type, "CamposCCe/" its
// element. Numbering starts afresh in each unit.
void TestBindings::classNumbering_data() {
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("nameSpace");
    QTest::addColumn<QString>("xmlName");
    QTest::addColumn<QStringList>("registered"); // name/externalName, in registration order
    QTest::newRow("CamposCCe") << "WSCTe"
                               << "Dominio.ObjetosDeValor.WebService.CTe"
                               << "CamposCCe" << QStringList{"CamposCCe2/CamposCCe", "CamposCCe/"};
    // With two CTe contracts in the unit, four classes compete for the name. The elements hold CTe
    // and CTe2, the complex types CTe3 and CTe4, as this row and the next show together.
    QTest::newRow("embarcador CTe") << "WSCTe"
                                    << "Dominio.ObjetosDeValor.Embarcador.CTe"
                                    << "CTe" << QStringList{"CTe3/CTe", "CTe/"};
    QTest::newRow("service CTe") << "WSCTe"
                                 << "Dominio.ObjetosDeValor.WebService.CTe"
                                 << "CTe" << QStringList{"CTe4/CTe", "CTe2/CTe"};
    QTest::newRow("service CTe in WSCargas") << "WSCargas"
                                             << "Dominio.ObjetosDeValor.WebService.CTe"
                                             << "CTe" << QStringList{"CTe4/CTe", "CTe2/CTe"};
    // The enumeration takes number 2 because the contract of the same name in the next row holds
    // the plain name for its element and 3 for its complex type.
    QTest::newRow("enumeration beside a contract")
        << "WSCTe"
        << "Dominio.Enumeradores"
        << "UnidadeMedida" << QStringList{"UnidadeMedida2/UnidadeMedida"};
    QTest::newRow("the contract it stands beside")
        << "WSCTe"
        << "Dominio.ObjetosDeValor.Embarcador.CTe"
        << "UnidadeMedida" << QStringList{"UnidadeMedida3/UnidadeMedida", "UnidadeMedida/"};
    QTest::newRow("enumeration in WSCargas")
        << "WSCargas"
        << "Dominio.Enumeradores"
        << "UnidadeMedida" << QStringList{"UnidadeMedida2/UnidadeMedida"};
    // Nothing else in this unit uses the name, so the class needs no number and no external name,
    // although the very same enumeration is UnidadeMedida2 in WSCTe.
    QTest::newRow("enumeration alone in WSMDFe") << "WSMDFe"
                                                 << "Dominio.Enumeradores"
                                                 << "UnidadeMedida" << QStringList{"UnidadeMedida/"};
    QTest::newRow("enumeration alone in WSNFe") << "WSNFe"
                                                << "Dominio.Enumeradores"
                                                << "UnidadeMedida" << QStringList{"UnidadeMedida/"};
    QTest::newRow("three Motorista classes")
        << "WSCargas"
        << "Dominio.ObjetosDeValor.WebService.Rest"
        << "Motorista" << QStringList{"Motorista6/Motorista", "Motorista3/Motorista"};
    // Arrays compete for names among themselves in the same way. As there is no element class for
    // an array, one entry is expected.
    QTest::newRow("arrays sharing a name")
        << "WSCargas"
        << "Dominio.ObjetosDeValor.WebService.Carga"
        << "ArrayOfNotaFiscal" << QStringList{"ArrayOfNotaFiscal3/ArrayOfNotaFiscal"};
    QTest::newRow("only array of its name") << "WSNFe"
                                            << "Dominio.ObjetosDeValor.Embarcador.NFe"
                                            << "ArrayOfTokenNF" << QStringList{"ArrayOfTokenNF/"};
    QTest::newRow("envelope") << "WSMDFe"
                              << "RUV.WebService"
                              << "RetornoOfboolean"
                              << QStringList{"RetornoOfboolean2/RetornoOfboolean", "RetornoOfboolean/"};
}

// Compares names, external names and registration order in one go. A change to the numbering rule
// shows up here, while most other tests go by XML name and would not notice it.
void TestBindings::classNumbering() {
    QFETCH(QString, unit);
    QFETCH(QString, nameSpace);
    QFETCH(QString, xmlName);
    QFETCH(QStringList, registered);
    QStringList found;
    for (const TypeEntry* e : entriesOf(unit, ns(nameSpace), xmlName)) {
        found << e->name + QLatin1Char('/') + e->externalName;
        // The entry's name and the type's own name are held separately and have to agree, since
        // the rows describe classes by the entry's name.
        QCOMPARE(e->name, e->type->name());
        QVERIFY(!e->isScalar);
        QCOMPARE(e->multiRef, MultiRefOption::Default);
    }
    QCOMPARE(found, registered);
}

// Here no unit is given to the lookup; the unit column says whose class is expected to answer. An
// empty unit marks a lookup that must find nothing.
void TestBindings::lookups_data() {
    QTest::addColumn<QString>("nameSpace");
    QTest::addColumn<QString>("xmlName");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("className");
    QTest::newRow("complex type before its element")
        << ns("Dominio.ObjetosDeValor.WebService.CTe") << "CamposCCe"
        << "WSCTe"
        << "CamposCCe2";
    // When several bindings register a contract, the one registered first wins. WSCTe is
    // registered ahead of the other three, so its class is returned.
    QTest::newRow("shared by four: the first binding's")
        << ns("Dominio.ObjetosDeValor.Embarcador.Pessoas") << "Empresa"
        << "WSCTe"
        << "Empresa2";
    // Answered by WSMDFe because the units are searched in registration order and this is the
    // first one that carries the contract. The answer would change if the interfaces were
    // registered in another order.
    QTest::newRow("MDF-e first") << ns("Dominio.ObjetosDeValor") << "Empresa"
                                 << "WSMDFe"
                                 << "Empresa3";
    QTest::newRow("NF-e first") << ns("Dominio.ObjetosDeValor.WebService.Carga") << "NotaFiscal"
                                << "WSNFe"
                                << "NotaFiscal4";
    QTest::newRow("cargo only") << ns("Dominio.ObjetosDeValor.WebService.Carga") << "Carga"
                                << "WSCargas"
                                << "Carga3";
    QTest::newRow("envelope") << ns("RUV.WebService") << "RetornoOfboolean"
                              << "WSCTe"
                              << "RetornoOfboolean2";
    QTest::newRow("enumeration") << ns("Dominio.Enumeradores") << "UnidadeMedida"
                                 << "WSCTe"
                                 << "UnidadeMedida2";
    QTest::newRow("array of strings") << arraysNs << "ArrayOfstring"
                                      << "WSCTe"
                                      << "ArrayOfstring";
    QTest::newRow("byte stream") << messageNs << "StreamBody"
                                 << "WSCTe"
                                 << "StreamBody";
    // Built-in types can be found in the same registry under the XML Schema namespace. The class
    // name differs from the XML name here too.
    QTest::newRow("built-in") << QString::fromUtf16(xmlSchemaNamespace) << "decimal"
                              << "corvanta::soap"
                              << "XSDecimal";
    // The XML name exists but in another namespace, so both parts of the key have to match.
    QTest::newRow("wrong namespace") << ns("Dominio.ObjetosDeValor.WebService.Carga") << "CamposCCe"
                                     << ""
                                     << "";
    // CamposCCe2 is the class behind CamposCCe, but the lookup goes by XML name and must not
    // accept the numbered class name.
    QTest::newRow("class name is not an XML name")
        << ns("Dominio.ObjetosDeValor.WebService.CTe") << "CamposCCe2"
        << ""
        << "";
}

void TestBindings::lookups() {
    QFETCH(QString, nameSpace);
    QFETCH(QString, xmlName);
    QFETCH(QString, unit);
    QFETCH(QString, className);
    const TypeEntry* e = remotableTypeRegistry().find(nameSpace, xmlName);
    // One comparison covers both kinds of row: a type found where none was expected fails as well
    // as a missing one.
    QCOMPARE(e != nullptr, !unit.isEmpty());
    if (!e)
        return;
    QCOMPARE(e->type->unitName(), unit);
    QCOMPARE(e->type->name(), className);
    // findClass() must lead to the same class as the general lookup. It is asked just when the
    // entry is a class, since it deals in classes while rows also cover enumerations and arrays.
    if (e->type->kind() == TypeKind::Class)
        QCOMPARE(remotableTypeRegistry().findClass(nameSpace, xmlName), e->type);
}

// A field counts as stored once it has been assigned, whatever the value. That keeps an explicit
// zero or false apart from a field that was left alone.
void TestBindings::storedPredicatesOnContracts() {
    const RemotableClass* cls =
        remotableTypeRegistry().findClass(ns("Dominio.ObjetosDeValor.WebService.CTe"), u"CampoCCe");
    QVERIFY(cls);
    auto campo = cls->createInstance();
    // A new instance has had no assignments, so no field may be reported as stored.
    for (int i = 0; i < campo->fieldCount(); ++i)
        QVERIFY(!campo->isStored(i));
    // The four assignments use the very values an untouched field might be taken to hold: a null
    // string, false, 0 and the first enumeration member. A check based on the value instead of the
    // assignment would wrongly leave them out.
    campo->setText(campo->field(u"Descricao"), QString());
    campo->setBoolean(campo->field(u"IndicadorRepeticao"), false);
    campo->setInteger(campo->field(u"QuantidadeCaracteres"), 0);
    campo->setEnumeration(campo->field(u"TipoCampo"), 0);
    // Ordinal 0 is the first member, the same "Texto" that the enumeration table lists as first
    // for TipoCampoCCe.
    QCOMPARE(campo->enumerationName(campo->field(u"TipoCampo")), QStringLiteral("Texto"));
    QStringList stored;
    // Walks all fields so that those not assigned, such as ValorAlterado, are also proved to be
    // unstored.
    for (int i = 0; i < campo->fieldCount(); ++i) {
        if (campo->isStored(i))
            stored << cls->field(i).name();
    }
    // The list is in field order, not in the order of the assignments. The parentheses are needed
    // because the preprocessor would otherwise split the braces at their commas and see too many
    // macro arguments.
    QCOMPARE(stored, (QStringList{"Descricao", "IndicadorRepeticao", "QuantidadeCaracteres", "TipoCampo"}));
    // The element class behaves as its complex-type class.
    const auto entries = entriesOf(QStringLiteral("WSCTe"), ns("Dominio.ObjetosDeValor.WebService.CTe"),
                                   QStringLiteral("CampoCCe"));
    // Entry 1 is the element class; findClass() would return the complex type, so the element has
    // to be fetched through entriesOf().
    auto element = static_cast<const RemotableClass*>(entries[1]->type)->createInstance();
    // Asking before and after the assignment shows that the change comes from setText() and that
    // the predicate also works for a field the class has from its parent.
    QVERIFY(!element->isStored(element->field(u"ValorAlterado")));
    element->setText(element->field(u"ValorAlterado"), QStringLiteral("x"));
    QVERIFY(element->isStored(element->field(u"ValorAlterado")));
}

// These contracts follow the opposite rule to the one tested above: a field is reported as stored
// without having been assigned. The names are listed by hand, so a contract that joins the family
// has to be added here.
void TestBindings::bookingFamilyAlwaysStored() {
    const QStringList family = {"Booking",
                                "BookingStatus",
                                "BookingStatusMaritme",
                                "BookingStatusAir",
                                "BookingPortage",
                                "BookingPortageFreight",
                                "BookingPortageRoutingInformation",
                                "BookingPortageCargoDetails",
                                "BookingContainer",
                                "BookingContainerDetails"};
    for (const QString& name : family) {
        const RemotableClass* cls =
            remotableTypeRegistry().findClass(ns("Dominio.ObjetosDeValor.WebService.Carga"), name);
        QVERIFY2(cls, qPrintable(name));
        QCOMPARE(cls->storedPolicy(), RemotableClass::StoredPolicy::AlwaysStored);
        auto object = cls->createInstance();
        for (int i = 0; i < object->fieldCount(); ++i) {
            // Both are asked on an untouched object. Stored without being specified is what sets
            // this policy apart, since for other contracts a new object has neither.
            QVERIFY(object->isStored(i));
            QVERIFY(!object->isSpecified(i));
            const FieldInfo& f = cls->field(i);
            // Works out the expected flags from the kind of field: text and nested contracts give
            // 4, the rest 0. Date and decimal are objects too but count among the plain values,
            // hence the two exceptions. In BookingPortageRoutingInformation the string
            // PortOfoadingLocation gives 4, while the int RoutingCode and the dateTime
            // PortOfLoading give 0.
            const bool four = f.valueKind() == ValueKind::Text ||
                              (f.valueKind() == ValueKind::Object && f.type() != XSDateTime::staticClass() &&
                               f.type() != XSDecimal::staticClass());
            QCOMPARE(f.flags(), four ? 4 : 0);
        }
    }
    // Its neighbours keep specified flags.
    const RemotableClass* other =
        remotableTypeRegistry().findClass(ns("Dominio.ObjetosDeValor.WebService.Carga"), u"RetornoBooking");
    // RetornoBooking lives in the same namespace and has a similar name, which shows that the
    // policy is set class by class and not for the namespace.
    QCOMPARE(other->storedPolicy(), RemotableClass::StoredPolicy::SpecifiedFlags);
    QVERIFY(!other->createInstance()->isStored(0));
}

// Two contracts may refer to one array whose items have to be released once. The first part tries
// this with two owners of the same array, the second with a nested tree in which objects, a
// decimal and two arrays hang below one envelope.
void TestBindings::destroyingContractsWithSharedArrays() {
    // Run under the sanitizers, this frees every object exactly once.
    const QString cteNs = ns("Dominio.ObjetosDeValor.WebService.CTe");
    const RemotableClass* campos = remotableTypeRegistry().findClass(cteNs, u"CamposCCe");
    const RemotableClass* campo = remotableTypeRegistry().findClass(cteNs, u"CampoCCe");
    // Field 0 is the single field of CamposCCe, the array CampoCCe, as listed in contracts_data();
    // this makes the cast valid.
    const auto* arrayType = static_cast<const ArrayType*>(campos->field(0).type());
    // Both classes were looked up without naming a unit. Equality of the pointers confirms that
    // they come from the same binding and that the items created below suit the array.
    QCOMPARE(arrayType->itemType(), campo);
    auto first = campos->createInstance();
    auto second = campos->createInstance();
    auto items = RemotableArray::create(arrayType, 3);
    for (int i = 0; i < 3; ++i) {
        auto item = campo->createInstance();
        item->setText(item->field(u"NomeCampo"), QStringLiteral("campo %1").arg(i));
        // The item is moved in, so the local pointer is empty afterwards and no longer responsible
        // for it.
        items->setObject(i, std::move(item));
    }
    // Both instances get a reference to the same array, not a copy; with the local variable it now
    // has three holders.
    first->setArray(0, items);
    second->setArray(0, items);
    // Destroying the first contract releases the items even though the second one still refers to
    // the array.
    first.reset();
    // The slots read null after that. This is what keeps the second contract from releasing the
    // same items again, so the slots have to be cleared and not just the objects freed.
    QVERIFY(!items->object(0) && !items->object(2));
    second.reset();
    // Both contracts have given up their references and the local variable alone keeps the empty
    // array alive, so no reference was leaked.
    QCOMPARE(items.use_count(), 1);

    // A deep contract: an envelope holding a CT-e with people, decimals and arrays of documents.
    const RemotableClass* envelope =
        remotableTypeRegistry().findClass(ns("RUV.WebService"), u"RetornoOfCTepIzbOyUQ");
    const RemotableClass* cte = remotableTypeRegistry().findClass(cteNs, u"CTe");
    auto result = envelope->createInstance();
    auto bill = cte->createInstance();
    // The class is taken from the field instead of being looked up by name, which ensures that
    // it's the one this binding's CTe expects.
    const RemotableClass* pessoa =
        static_cast<const RemotableClass*>(cte->field(cte->fieldIndex(u"Destinatario")).type());
    auto person = pessoa->createInstance();
    person->setText(person->field(u"RazaoSocial"), QStringLiteral("Frigorífico"));
    // Ownership passes to the bill here, and further to the envelope when the bill itself is
    // moved. Everything that needs the local pointers must therefore come before.
    bill->setObject(bill->field(u"Destinatario"), std::move(person));
    bill->setObject(bill->field(u"Peso"), std::make_unique<XSDecimal>(QStringLiteral("1250.500")));
    const auto* docs = static_cast<const ArrayType*>(cte->field(cte->fieldIndex(u"Documentos")).type());
    // Two slots are created and just the second is filled, so destruction also has to cope with an
    // empty slot.
    auto documents = RemotableArray::create(docs, 2);
    documents->setObject(1, static_cast<const RemotableClass*>(docs->itemType())->createInstance());
    bill->setArray(bill->field(u"Documentos"), documents);
    // An array of plain integers has no objects to release. It is set beside the array of
    // documents to show that the two are treated differently when the bill is destroyed.
    auto keys = RemotableArray::create(
        static_cast<const ArrayType*>(cte->field(cte->fieldIndex(u"ProtocolosDePedidos")).type()), 2);
    keys->setInteger(1, 77);
    bill->setArray(bill->field(u"ProtocolosDePedidos"), keys);
    // The decimal was given as "1250.500" and reads back as "1250.5": trailing zeros are dropped.
    // The check stands here because bill is empty after the move that follows.
    QCOMPARE(static_cast<XSDecimal*>(bill->object(bill->field(u"Peso")))->text(), QStringLiteral("1250.5"));
    result->setObject(result->field(u"Objeto"), std::move(bill));
    // Assigning an object marks the field as stored just as a plain value does, while Status,
    // which nobody set, stays unstored.
    QVERIFY(result->isStored(result->field(u"Objeto")));
    QVERIFY(!result->isStored(result->field(u"Status")));
    // Destroying the envelope takes the bill, the person, the decimal and the document with it.
    // The arrays survive because the local variables still hold them, which allows the checks that
    // follow.
    result.reset();
    QCOMPARE(documents.use_count(), 1);
    // The document in slot 1 was released with the bill and its slot cleared, as with the shared
    // items above.
    QVERIFY(!documents->object(1));
    // Integers are values and not owned objects, so the array keeps 77 after the contract that
    // referred to it is gone.
    QCOMPARE(keys->integer(1), 77);
}

// Supplies a main() with a core application and no GUI, since the tests need no windows. The class
// with Q_OBJECT is defined in a source file and not in a header, so the generated moc code has to
// be included after it, as the next line does.
QTEST_GUILESS_MAIN(TestBindings)
#include "tst_bindings.moc"
