#include "reports/RelatorioTabelaPreco.h"

#include <corvanta/db/query.h>
#include <corvanta/report/datasource.h>
#include <corvanta/report/report.h>

#include <QFile>
#include <QRegularExpression>

// The layout and statements are resources of whatever links this code (the library, the host); a
// static link needs them named once.
static void iniciarRecursosTabelaPreco() {
    Q_INIT_RESOURCE(U_RTabelaPrecoMultiplas);
}

namespace corvanta::reports {

namespace {

const QString kRecursos = QStringLiteral(":/U_RTabelaPrecoMultiplas/");

QStringList linhasDoRecurso(const QString& nome) {
    iniciarRecursosTabelaPreco();
    QFile f(kRecursos + nome);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("Recurso ausente: %1").arg(f.fileName()).toStdString());
    QString texto = QString::fromUtf8(f.readAll());
    if (texto.endsWith(QLatin1Char('\n')))
        texto.chop(1);
    return texto.split(QLatin1Char('\n'));
}

} // namespace

QStringList sqlRelatorio() {
    static const QStringList linhas = linhasDoRecurso(QStringLiteral("Q_Relatorio.sql"));
    return linhas;
}

QStringList sqlEmpresas() {
    static const QStringList linhas = linhasDoRecurso(QStringLiteral("Q_Empresa.sql"));
    return linhas;
}

QString codigoComoTexto(double codigo) {
    // An SQL literal: the point as decimal separator, whatever the plant's number format.
    return QString::number(codigo, 'g', 15);
}

QString sqlPesquisaAlmoxarifado(double codigoEmpresa) {
    return QStringLiteral(
               "select tmp.* from ( select a.CODIGO_ALMOXARIFADO \"Código\", a.NOME \"Descrição\"\n"
               "                    from queno_mat.v_almoxarifado a\n"
               "                    where a.codigo_empresa = %1 ) tmp\n"
               "order by \"Código\"")
        .arg(codigoComoTexto(codigoEmpresa));
}

QString sqlPesquisaTabela(double codigoEmpresa) {
    return QStringLiteral("select numero_tabela \"Número Tabela\", descricao \"Descrição\"\n"
                          "from queno_ven.tabela_preco t\n"
                          "where t.codigo_empresa = %1\n"
                          "  and tipo_preco = 'UN'\n"
                          "  and t.cancelado = 0\n"
                          "  and t.situacao = 'F'")
        .arg(codigoComoTexto(codigoEmpresa));
}

QString filtroTabela(double codigoEmpresa) {
    return QStringLiteral("situacao = 'F' and cancelado = 0 and tipo_preco = 'UN' and codigo_empresa = ") +
           codigoComoTexto(codigoEmpresa);
}

QString filtroAlmoxarifado(double codigoEmpresa) {
    return QStringLiteral("codigo_empresa = ") + codigoComoTexto(codigoEmpresa);
}

QString mensagemAlmoxarifadoNaoLocalizado() {
    return QStringLiteral("Almoxarifado não localizado para essa empresa!");
}

QString mensagemTabelaNaoLocalizada(const QString& textoDigitado) {
    return QStringLiteral("Atenção! Tabela ") + textoDigitado +
           QStringLiteral(" não localizada. A Tabela precisa estar Ativa, com situação Fechada e ser do Tipo "
                          "Único!");
}

bool pareceNumeroTabela(const QString& texto) {
    static const QRegularExpression numero(
        QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?\\s*$"));
    return numero.match(texto).hasMatch();
}

QString textoTodosAlmoxarifados() {
    return QStringLiteral("<Todos>");
}

RelatorioTabelaPreco::RelatorioTabelaPreco()
    : consulta_(std::make_unique<db::Query>(QStringLiteral("Data_Base"))),
      pipeline_(std::make_unique<report::QueryDataSource>(*consulta_)),
      relatorio_(std::make_unique<report::Report>()) {
    iniciarRecursosTabelaPreco();
    consulta_->setSql(sqlRelatorio());
    // The layout reads each row once, in order: none is kept behind it, whatever the number of rows.
    consulta_->setUnidirectional(true);
    relatorio_->load(kRecursos + QStringLiteral("Relatorio.xml"));
    // The report's name is what the user sees of it outside the page: the PDF's title, the print job,
    // the file a print to PDF proposes.
    relatorio_->setName(QStringLiteral("Relatório Múltiplas Tabelas de Preço"));
    relatorio_->setDataSource(pipeline_.get());
    // Printing to a file is allowed; the file offered first is a PDF.
    relatorio_->setAllowPrintToFile(true);
}

RelatorioTabelaPreco::~RelatorioTabelaPreco() {
    // The layout reads the pipeline, which reads the query.
    relatorio_.reset();
    pipeline_.reset();
}

void RelatorioTabelaPreco::preparar(const FiltrosTabelaPreco& filtros) {
    db::Query& q = *consulta_;
    q.close();
    q.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(filtros.codigoEmpresa);
    for (int i = 0; i < kNumeroTabelas; ++i)
        q.paramByName(QStringLiteral("tabela%1").arg(i + 1))
            .setAsString(filtros.tabelas[size_t(i)].trimmed());
    q.paramByName(QStringLiteral("codigo_almoxarifado")).setAsFloat(filtros.codigoAlmoxarifado);
    q.paramByName(QStringLiteral("quebra")).setAsInteger(filtros.quebra);
    q.paramByName(QStringLiteral("ordem_produto")).setAsInteger(filtros.ordem);
    q.paramByName(QStringLiteral("listar_itens_com_estoque")).setAsInteger(filtros.somenteComEstoque ? 1 : 0);

    report::Report& r = *relatorio_;
    const bool familia = filtros.quebra == 1;
    r.band(QStringLiteral("ppGroupHeaderBanFamilia"))->setVisible(familia);
    r.band(QStringLiteral("ppGroupFooterBanFamilia"))->setVisible(familia);
    r.band(QStringLiteral("ppGroupHeaderBanLinha"))->setVisible(filtros.quebra == 0);
    r.band(QStringLiteral("ppGroupFooterBanLInha"))->setVisible(filtros.quebra == 0);

    q.open();
}

void RelatorioTabelaPreco::carregarLogotipo(const std::function<std::unique_ptr<QImage>()>& fonte) {
    report::Component* imagem = relatorio_->findComponent(QStringLiteral("ppImage1"));
    if (!imagem || !imagem->isVisible() || imagem->tag() != 0)
        return;
    imagem->setTag(1);
    try {
        if (std::unique_ptr<QImage> logo = fonte())
            imagem->setImage(*logo);
    } catch (...) {
        // A logo that cannot be read never stops the report.
    }
}

} // namespace corvanta::reports
