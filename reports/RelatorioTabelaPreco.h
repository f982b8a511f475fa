#pragma once

#include <corvanta/core/variant.h>

#include <QImage>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

namespace corvanta::db {
class Query;
}
namespace corvanta::report {
class QueryDataSource;
class Report;
} // namespace corvanta::report

namespace corvanta::reports {

//! How many price tables the report shows side by side.
constexpr int kNumeroTabelas = 7;

//! The choices of one run of the price tables report.
struct FiltrosTabelaPreco {
    double codigoEmpresa = 0;
    //! 0: every warehouse.
    double codigoAlmoxarifado = 0;
    //! The table numbers as typed; blanks are trimmed when bound, an empty one leaves its slot unused.
    std::array<QString, kNumeroTabelas> tabelas;
    //! 0: product line; 1: family and group.
    int quebra = 0;
    //! 0: product code; 1: description.
    int ordem = 0;
    bool somenteComEstoque = false;
};

//! The query and the banded layout of the multiple price tables report, on the database "Data_Base":
//! the one run that the report form and the host's batch command share.
class RelatorioTabelaPreco {
public:
    //! Loads the layout and binds it to the query; the query stays closed.
    RelatorioTabelaPreco();
    ~RelatorioTabelaPreco();
    RelatorioTabelaPreco(const RelatorioTabelaPreco&) = delete;
    RelatorioTabelaPreco& operator=(const RelatorioTabelaPreco&) = delete;

    db::Query& consulta() { return *consulta_; }
    report::QueryDataSource& pipeline() { return *pipeline_; }
    report::Report& relatorio() { return *relatorio_; }

    //! Closes the query, binds the filters, shows the bands of the chosen break and opens the query.
    //! Database errors pass through.
    void preparar(const FiltrosTabelaPreco& filtros);

    //! Puts the logo into the header image the first time it is asked for while the image is visible;
    //! later runs keep it. A failure of fonte, or no picture, leaves the image as it was.
    void carregarLogotipo(const std::function<std::unique_ptr<QImage>()>& fonte);

private:
    std::unique_ptr<db::Query> consulta_;
    std::unique_ptr<report::QueryDataSource> pipeline_;
    std::unique_ptr<report::Report> relatorio_;
};

//! The statements of the report's resources.
QStringList sqlRelatorio();
QStringList sqlEmpresas();

//! The warehouse search's statement for a company.
QString sqlPesquisaAlmoxarifado(double codigoEmpresa);
//! The price table search's statement for a company.
QString sqlPesquisaTabela(double codigoEmpresa);
//! The condition that a price table must meet to be used, for a company.
QString filtroTabela(double codigoEmpresa);
//! The condition of a company's warehouses.
QString filtroAlmoxarifado(double codigoEmpresa);

//! The messages of the checks.
QString mensagemAlmoxarifadoNaoLocalizado();
QString mensagemTabelaNaoLocalizada(const QString& textoDigitado);

//! True when a typed table number can be read as a number at all; anything else (letters, quotes)
//! cannot name a table and is refused as not found without asking the database.
bool pareceNumeroTabela(const QString& texto);

//! Label of warehouse 0.
QString textoTodosAlmoxarifados();

//! A company code as the statements write it.
QString codigoComoTexto(double codigo);

} // namespace corvanta::reports
