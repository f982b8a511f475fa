/*
 * Runs the price table report from the command line, to a PDF, a preview window or a printer.
 * Options are checked in full before the database is opened, so a usage error touches no data. The
 * command then attaches the connection under a fixed alias, picks the company, and checks the
 * warehouse and the price tables with small queries through that alias. The resulting filter set
 * prepares the report, and the device option decides how it is produced. Refused checks and
 * failures travel as exceptions to the handlers at the end, which turn them into a message and an
 * exit code.
 */
#include "relatorio_precos_command.h"

#include "host_commands.h"
#include "host_options.h"
#include "library_loader.h"

#include "forms/U_Preview.h"
#include "reports/RelatorioTabelaPreco.h"

#include <corvanta/db/database.h>
#include <corvanta/db/error.h>
#include <corvanta/db/query.h>
#include <corvanta/db/sqlite.h>
#include <corvanta/report/datasource.h>
#include <corvanta/report/device.h>
#include <corvanta/report/report.h>
#include <corvanta/ui/application.h>
#include <corvanta/ui/printdialog.h>

#include <QFileInfo>
#include <QGuiApplication>
#include <QPrinter>
#include <QPrinterInfo>

#include <optional>

namespace corvanta::host {

const char* const kRelatorioPrecosUsage =
    "  corvanta-host relatorio-precos --db ARQUIVO --tabelas N[,N...] --device pdf|preview|printer\n"
    "                        [--out ARQUIVO] [--printer FILA] [--company N] [--almoxarifado N]\n"
    "                        [--quebra linha|familia] [--ordem codigo|alfabetica] [--com-estoque]\n"
    "                        [--user NOME]\n"
    "      o relatório de múltiplas tabelas de preço (VEN119) sem a janela de filtros: até 7 tabelas\n"
    "      (uma vaga vazia, como em 1,,3, fica sem tabela); sem --company, a primeira empresa permitida\n"
    "      ao usuário em ordem de nome; sem --almoxarifado, o almoxarifado padrão da empresa (0: todos).\n"
    "      pdf grava --out; printer imprime pelo gerenciador de impressão (--printer: a impressora);\n"
    "      preview mostra a visualização.\n";

namespace {

// The alias that ties the helper queries to the connection. They work only while the Database
// object created under this name in the command is alive and attached.
const QString kBase = QStringLiteral("Data_Base");

// The default warehouse stays a variant so that a company without one (null) can be told apart;
// the command turns that null into 0, all warehouses.
struct EmpresaPermitida {
    double codigo = 0;
    core::Variant almoxarifadoPadrao;
};

// The companies the user may see, as the form lists them.
std::vector<EmpresaPermitida> empresasPermitidas() {
    db::Query q(kBase);
    q.setSql(reports::sqlEmpresas());
    q.open();
    std::vector<EmpresaPermitida> lista;
    // Query order is kept, and it matters: without --company the command takes the first entry.
    for (; !q.eof(); q.next())
        lista.push_back({q.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat(),
                         q.fieldByName(QStringLiteral("ALMOXARIFADO_PADRAO")).value()});
    return lista;
}

// The first column of the first row where chave equals valor (bound) and the form's condition holds.
core::Variant descricao(const QString& tabela, const QString& campo, const QString& chave,
                        const core::Variant& valor, const QString& filtro) {
    db::Query q(kBase);
    // Table, column and key names are put into the text, so they must come from the code; only the
    // value is bound. The parentheses around filtro keep an OR inside it from bypassing the key
    // test.
    q.setSql(QStringList{QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :valor").arg(campo, tabela, chave),
                         QStringLiteral("AND (%1)").arg(filtro)});
    q.paramByName(QStringLiteral("valor")).setAsString(valor.toString());
    q.open();
    // No row and a row whose column is null both give a null variant, and the callers treat either
    // as not found.
    return q.isEmpty() ? core::Variant() : q.field(0).value();
}

// Gives a null pointer when the company has no row, its logo is null, or the bytes do not load as
// a BMP, so a bad logo does not raise an error here.
std::unique_ptr<QImage> logotipo(double empresa) {
    db::Query q(kBase);
    q.setSql(QStringLiteral("SELECT LOGOTIPO FROM QUENO_FIS.EMPRESA WHERE CODIGO_EMPRESA = :empresa"));
    q.paramByName(QStringLiteral("empresa")).setAsFloat(empresa);
    q.open();
    if (q.isEmpty() || q.field(0).isNull())
        return nullptr;
    auto imagem = std::make_unique<QImage>();
    if (!imagem->loadFromData(q.field(0).asBytes(), "BMP"))
        return nullptr;
    return imagem;
}

// A check of the form that failed: its message, exit code 1.
class Recusa : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Accepts surrounding spaces but needs the whole text to be a number: " 12 " gives 12, while
// "12a", an empty text or a number beyond 64 bits gives nullopt.
std::optional<qint64> inteiro(const QString& texto) {
    bool ok = false;
    const qint64 v = texto.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

} // namespace

// Returns 0 when the report was produced or the user cancelled the print dialog, 1 when a check
// refused the request or the work failed, and 2 when the command line is wrong.
int relatorioPrecosCommand(const QStringList& argumentos, QTextStream& out, QTextStream& err) {
    QStringList args = argumentos;
    // The flag carries no value and is not among the options passed to parse, so it is taken out
    // first. The number removed is kept to refuse a repeated flag below.
    const qsizetype vezesComEstoque = args.removeAll(QStringLiteral("--com-estoque"));
    const bool comEstoque = vezesComEstoque > 0;
    const Options o =
        parse(args, {QStringLiteral("db"), QStringLiteral("company"), QStringLiteral("almoxarifado"),
                     QStringLiteral("tabelas"), QStringLiteral("quebra"), QStringLiteral("ordem"),
                     QStringLiteral("device"), QStringLiteral("out"), QStringLiteral("printer"),
                     QStringLiteral("user")});
    // Shared ending for command line errors: the problem, then the usage text, then exit code 2.
    // Callers return its result at once.
    auto uso = [&](const QString& problema) {
        err << problema << "\nUso:\n" << kRelatorioPrecosUsage;
        return 2;
    };
    if (!o.error.isEmpty())
        return uso(o.error);
    if (vezesComEstoque > 1)
        return uso(QStringLiteral("A opção --com-estoque foi informada mais de uma vez"));
    if (!o.positional.isEmpty())
        return uso(QStringLiteral("Argumento inesperado: %1").arg(o.positional.first()));
    for (const char* obrigatoria : {"db", "tabelas", "device"})
        if (!o.has(QString::fromLatin1(obrigatoria)))
            return uso(QStringLiteral("relatorio-precos exige --%1").arg(QString::fromLatin1(obrigatoria)));

    reports::FiltrosTabelaPreco filtros;
    filtros.somenteComEstoque = comEstoque;
    const QStringList tabelas = o.value(QStringLiteral("tabelas")).split(QLatin1Char(','));
    // Checked before the loop, so the index below stays under kNumeroTabelas.
    if (tabelas.size() > reports::kNumeroTabelas)
        return uso(QStringLiteral("No máximo %1 tabelas em --tabelas").arg(reports::kNumeroTabelas));
    // Position is kept: "1,,3" fills slots 0 and 2 and leaves slot 1 empty, and the existence
    // check later skips empty slots.
    for (int i = 0; i < tabelas.size(); ++i)
        filtros.tabelas[size_t(i)] = tabelas[i].trimmed();

    const QString quebra = o.value(QStringLiteral("quebra"), QStringLiteral("linha"));
    if (quebra != QLatin1String("linha") && quebra != QLatin1String("familia"))
        return uso(QStringLiteral("Quebra desconhecida: %1 (linha ou familia)").arg(quebra));
    filtros.quebra = quebra == QLatin1String("familia") ? 1 : 0;
    const QString ordem = o.value(QStringLiteral("ordem"), QStringLiteral("codigo"));
    if (ordem != QLatin1String("codigo") && ordem != QLatin1String("alfabetica"))
        return uso(QStringLiteral("Ordem desconhecida: %1 (codigo ou alfabetica)").arg(ordem));
    filtros.ordem = ordem == QLatin1String("alfabetica") ? 1 : 0;

    std::optional<qint64> empresaPedida;
    if (o.has(QStringLiteral("company"))) {
        empresaPedida = inteiro(o.value(QStringLiteral("company")));
        if (!empresaPedida)
            return uso(
                QStringLiteral("Código de empresa inválido: %1").arg(o.value(QStringLiteral("company"))));
    }
    // Absent and 0 mean different things here: absent takes the company's default warehouse, 0
    // asks for all of them. The optional keeps the two apart.
    std::optional<qint64> almoxarifadoPedido;
    if (o.has(QStringLiteral("almoxarifado"))) {
        almoxarifadoPedido = inteiro(o.value(QStringLiteral("almoxarifado")));
        if (!almoxarifadoPedido)
            return uso(QStringLiteral("Código de almoxarifado inválido: %1")
                           .arg(o.value(QStringLiteral("almoxarifado"))));
    }

    const QString device = o.value(QStringLiteral("device"));
    if (device != QLatin1String("pdf") && device != QLatin1String("preview") &&
        device != QLatin1String("printer"))
        return uso(QStringLiteral("Destino desconhecido: %1").arg(device));
    const QString saida = o.value(QStringLiteral("out"));
    if (device == QLatin1String("pdf") && saida.isEmpty())
        return uso(QStringLiteral("--device pdf exige --out ARQUIVO"));
    // Qt's offscreen platform has no visible windows. This rules out the preview here and, further
    // down, makes the printer branch skip the dialog.
    const bool semTela = QGuiApplication::platformName() == QLatin1String("offscreen");
    if (device == QLatin1String("preview") && semTela) {
        err << QStringLiteral("--device preview precisa de uma tela (DISPLAY); sem ela, use --device pdf\n");
        return 2;
    }
    const QString impressora = o.value(QStringLiteral("printer"));

    try {
        auto conn = openDemo(QFileInfo(o.value(QStringLiteral("db"))).absoluteFilePath());
        // Set before empresasPermitidas runs, because that list holds the companies this user may
        // see.
        db::sqlite::setUserName(o.value(QStringLiteral("user"), QStringLiteral("QUENO")));
        // Declared after conn, so it is destroyed before the connection it is attached to, also
        // when an exception leaves the block.
        db::Database base(kBase);
        base.attach(conn.get());

        const std::vector<EmpresaPermitida> empresas = empresasPermitidas();
        const EmpresaPermitida* empresa = nullptr;
        // Without --company the first entry wins; with it, the first entry with that code. The
        // pointer refers into the vector, which therefore must stay unchanged while empresa is in
        // use.
        for (const EmpresaPermitida& e : empresas)
            if (!empresaPedida ? true : e.codigo == double(*empresaPedida)) {
                empresa = &e;
                break;
            }
        if (!empresa)
            throw Recusa(empresaPedida
                             ? QStringLiteral("Empresa %1 não localizada ou não permitida ao usuário!")
                                   .arg(*empresaPedida)
                                   .toStdString()
                             : std::string("Nenhuma empresa permitida ao usuário!"));
        filtros.codigoEmpresa = empresa->codigo;
        setHostCompany(conn.get(), filtros.codigoEmpresa);

        // The warehouse as the form checks it; the company's default that does not exist becomes 0, as
        // the form opens with it.
        filtros.codigoAlmoxarifado =
            almoxarifadoPedido
                ? double(*almoxarifadoPedido)
                : (empresa->almoxarifadoPadrao.isNull() ? 0.0 : empresa->almoxarifadoPadrao.toDouble());
        // Code 0 stands for all warehouses, so it is not looked up.
        if (filtros.codigoAlmoxarifado != 0 &&
            descricao(QStringLiteral("queno_mat.v_almoxarifado"), QStringLiteral("nome"),
                      QStringLiteral("codigo_almoxarifado"), core::Variant(filtros.codigoAlmoxarifado),
                      reports::filtroAlmoxarifado(filtros.codigoEmpresa))
                .isNull()) {
            // A warehouse asked for by the user and not found stops the command with exit code 1.
            // A missing company default only warns and the report goes on with 0.
            if (almoxarifadoPedido)
                throw Recusa(reports::mensagemAlmoxarifadoNaoLocalizado().toStdString());
            // Written before the code is reset, so the warning can still show the default that was
            // not found.
            err << QStringLiteral("Aviso: %1 (almoxarifado padrão %2; usado %3)\n")
                       .arg(reports::mensagemAlmoxarifadoNaoLocalizado(),
                            reports::codigoComoTexto(filtros.codigoAlmoxarifado),
                            reports::textoTodosAlmoxarifados());
            filtros.codigoAlmoxarifado = 0;
        }
        // A number that no table number can be (60 digits) is a table that does not exist, not a raw
        // conversion error of the database.
        const auto existe = [&](const QString& tabela) {
            try {
                return !descricao(QStringLiteral("queno_ven.tabela_preco"), QStringLiteral("descricao"),
                                  QStringLiteral("numero_tabela"), core::Variant(tabela),
                                  reports::filtroTabela(filtros.codigoEmpresa))
                            .isNull();
            } catch (const db::DatabaseError& e) {
                // Oracle's codes for an invalid number and a numeric overflow. Other database
                // errors are rethrown, so that a real failure is not reported as a missing table.
                if (e.message().contains(QLatin1String("ORA-01722")) ||
                    e.message().contains(QLatin1String("ORA-01426")))
                    return false;
                throw;
            }
        };
        // The format test comes first, so a text that does not look like a table number never
        // reaches the database. The first bad table ends the command.
        for (const QString& tabela : filtros.tabelas)
            if (!tabela.isEmpty() && (!reports::pareceNumeroTabela(tabela) || !existe(tabela)))
                throw Recusa(reports::mensagemTabelaNaoLocalizada(tabela).toStdString());

        reports::RelatorioTabelaPreco relatorio;
        report::Report& r = relatorio.relatorio();
        const double codigoEmpresa = filtros.codigoEmpresa;
        // The callback reads the logo through the kBase alias, so the database object must still
        // be attached when it runs. The company code is captured by value; relatorio is captured
        // by reference and outlives each use of r below.
        r.beforePrint = [&relatorio, codigoEmpresa] {
            relatorio.carregarLogotipo([codigoEmpresa] { return logotipo(codigoEmpresa); });
        };
        relatorio.preparar(filtros);

        if (device == QLatin1String("pdf")) {
            r.setDeviceType(QStringLiteral("PDFFile"));
            r.setTextFileName(saida);
            r.print();
        } else if (device == QLatin1String("preview")) {
            ui::Application& app = ui::Application::instance();
            TF_Preview* preview = app.createForm(F_Preview);
            struct Libera {
                TF_Preview* form;
                ~Libera() {
                    // Runs at the end of the preview branch, also when Execute throws. The global
                    // is cleared only if it still points to this form, so it is not left pointing
                    // to a deleted one and another form's pointer is not lost.
                    if (F_Preview == form)
                        F_Preview = nullptr;
                    delete form;
                }
            } libera{preview};
            r.setDeviceType(QStringLiteral("Screen"));
            preview->Execute(r);
        } else if (!impressora.isEmpty() || semTela) {
            // The command line chose the printer, or nobody is there to answer the dialog.
            const QStringList impressoras = QPrinterInfo::availablePrinterNames();
            // Without --printer a system default must exist; with it, the name must match an
            // installed printer exactly. The message adds the installed names, for example
            // "Impressora não encontrada: X (impressoras: A, B)". It is not a Recusa, so the last
            // handler reports it as a report failure.
            if (impressora.isEmpty() ? QPrinterInfo::defaultPrinterName().isEmpty()
                                     : !impressoras.contains(impressora))
                throw std::runtime_error(
                    ((impressora.isEmpty()
                          ? QStringLiteral("Nenhuma impressora padrão; informe --printer")
                          : QStringLiteral("Impressora não encontrada: %1").arg(impressora)) +
                     (impressoras.isEmpty()
                          ? QStringLiteral(" (nenhuma impressora instalada)")
                          : QStringLiteral(" (impressoras: %1)").arg(impressoras.join(QStringLiteral(", ")))))
                        .toStdString());
            QPrinter printer(QPrinter::HighResolution);
            printer.setDocName(r.name());
            // Left unset, QPrinter uses the system default, which the test above has found to
            // exist.
            if (!impressora.isEmpty())
                printer.setPrinterName(impressora);
            report::PrinterDevice destino(printer);
            // The report is generated straight into the chosen printer's device, instead of
            // through print(), whose false result is handled as a cancelled dialog in the next
            // branch.
            r.generate(destino);
        } else {
            r.setDeviceType(QStringLiteral("Printer"));
            if (!r.print()) {
                // Cancelling is the user's choice, not an error: exit code 0, and the page count
                // line is not written.
                out << QStringLiteral("Impressão cancelada.\n");
                return 0;
            }
        }
        out << QStringLiteral("Relatório VEN119: %1 página(s)%2.\n")
                   .arg(r.pageNumber())
                   .arg(device == QLatin1String("pdf") ? QStringLiteral(" em ") + saida : QString());
        return 0;
    } catch (const Recusa& e) {
        // Recusa derives from std::runtime_error, so its handler must stay ahead of the
        // std::exception one, which would add the failure prefix to a plain refusal.
        err << QString::fromUtf8(e.what()) << "\n";
        return 1;
    } catch (const BadOption& e) {
        // Same exit code as uso, but without the usage text.
        err << QString::fromUtf8(e.what()) << "\n";
        return 2;
    } catch (const std::exception& e) {
        err << QStringLiteral("O relatório falhou: %1\n").arg(QString::fromUtf8(e.what()));
        return 1;
    }
}

} // namespace corvanta::host
