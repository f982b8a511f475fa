/*
 * Prints the espelho of issued invoices through an export of the loaded library. espelhoCommand
 * turns the arguments into an EspelhoPedido and two callbacks, one that sets up the form's printer
 * and one that reads the result. imprimeEspelho opens the database, turns invoice numbers into
 * keys, settles the company and session, and loads the library. imprimeSelecionadas then writes
 * the keys to QUENO.CLAUSULA_IN, calls the layout's export with the form and clears the table
 * again. Failures are held in an exception_ptr until the clean-up is done, then thrown on.
 */
#include "espelho_command.h"

#include "espelho_form.h"
#include "host_commands.h"
#include "host_options.h"
#include "library_loader.h"

#include <corvanta/core/format.h>
#include <corvanta/db/database.h>
#include <corvanta/db/query.h>
#include <corvanta/db/sqlite.h>
#include <corvanta/textprint/escp.h>
#include <corvanta/ui/printdialog.h>

#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>
#include <exception>
#include <map>
#include <optional>
#include <stdexcept>

namespace corvanta::host {

const char* const kEspelhoUsage =
    "  corvanta-host espelho --db ARQUIVO --layout morvine|perusa|calvendo|tivoro|selbrano --notas N[,N...]\n"
    "                        --device preview|printer|pdf|text|escp [--out ARQUIVO] [--printer FILA]\n"
    "                        [--company N] [--user NOME] [--language N] [--library ARQUIVO]\n"
    "      imprime o espelho das notas de saída de números N (como o faturamento as conhece):\n"
    "      preview mostra a visualização; printer imprime pelo gerenciador de impressão (--printer: a\n"
    "      impressora); pdf grava --out; text grava as páginas como texto em --out (ou na saída padrão);\n"
    "      escp grava os bytes ESC/P em --out ou os envia crus à fila --printer (ou à fila padrão).\n"
    "      A empresa atual é --company ou a da primeira nota.\n";

namespace {

// The name imprimeEspelho attaches its connection under; resolveNotas queries by it, so it works
// only while that db::Database is attached.
const char* const kAlias = "Corvanta_Host";

// Layout name to exported symbol. The names are listed, not composed, because they do not share
// one pattern: tivoro's has no underscores after the prefix. Keys are lower case, so callers lower
// the name before the lookup. The map is built on the first call and shared afterwards.
const std::map<QString, const char*>& exportacoes() {
    static const std::map<QString, const char*> m = {
        {QStringLiteral("morvine"), "ex_impressao_nota_espelho_morvine"},
        {QStringLiteral("perusa"), "ex_impressao_nota_espelho_perusa"},
        {QStringLiteral("calvendo"), "ex_impressao_nota_espelho_calvendo"},
        {QStringLiteral("tivoro"), "ex_impressaonotaespelhotivoro"},
        {QStringLiteral("selbrano"), "ex_impressao_nota_espelho_selbrano"},
    };
    return m;
}

// sequencial is the key written to the selection; empresa becomes the current company when the
// user named none.
struct NotaEscolhida {
    qint64 sequencial = 0;
    qint64 empresa = 0;
};

// The clerk's invoice numbers become the keys the library reads; a number that several companies
// share needs --company.
std::vector<NotaEscolhida> resolveNotas(const QStringList& numeros, std::optional<qint64> company,
                                        QString* problema) {
    // The result keeps the order of numeros and repeats a number given twice. The first problem
    // stops the search and returns an empty list, so the caller must look at problema: an empty
    // numeros also gives an empty list, but with no problem set.
    std::vector<NotaEscolhida> notas;
    db::Query q(QString::fromLatin1(kAlias));
    // A null :empresa switches the company filter off, so one statement serves with and without
    // --company.
    q.setSql(QStringLiteral("SELECT SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA FROM QUENO_VEN.NOTA_SAIDA\n"
                            " WHERE NOTA_SAIDA = :nota AND (:empresa IS NULL OR CODIGO_EMPRESA = :empresa)"));
    for (const QString& texto : numeros) {
        const auto numero = core::strToInt(texto.trimmed());
        if (!numero) {
            *problema = QStringLiteral("Número de nota inválido: %1").arg(texto);
            return {};
        }
        q.paramByName(QStringLiteral("nota")).setAsInteger(*numero);
        if (!company)
            q.paramByName(QStringLiteral("empresa")).clear();
        else
            q.paramByName(QStringLiteral("empresa")).setAsFloat(double(*company));
        q.open();
        // All the matches are gathered before judging: none means the invoice is unknown, one is
        // taken, and more than one is refused instead of picking a company for the user.
        std::vector<NotaEscolhida> achadas;
        for (; !q.eof(); q.next())
            achadas.push_back({q.field(0).asInteger(), q.field(1).asInteger()});
        q.close();
        if (achadas.empty()) {
            *problema = QStringLiteral("Nota de saída %1 não encontrada").arg(*numero);
            return {};
        }
        if (achadas.size() > 1) {
            *problema =
                QStringLiteral("A nota %1 existe em mais de uma empresa; informe --company").arg(*numero);
            return {};
        }
        notas.push_back(achadas.front());
    }
    return notas;
}

// Text pages for a pipe: QSaveFile cannot replace the standard output.
class SaidaPadrao : public textprint::Device {
public:
    void output(const textprint::Document& doc) override {
        const QByteArray dados = textprint::TextDevice::render(doc).toUtf8();
        // The flush is part of the check: fwrite may only fill the buffer, and without it a full
        // disk or closed pipe would show up after success had been reported.
        if (std::fwrite(dados.constData(), 1, size_t(dados.size()), stdout) != size_t(dados.size()) ||
            std::fflush(stdout) != 0)
            throw textprint::TextPrintError(QStringLiteral("Não foi possível escrever na saída padrão"));
    }
};

// Replaces the rows with CHAVE 1 by the given keys and leaves those with other CHAVE values alone.
// Keys 40 and 41 become the rows (40, 1) and (41, 1).
void gravaSelecao(const QString& alias, const std::vector<qint64>& sequenciais) {
    db::Query q(alias);
    // A selection an earlier run could not clear goes here, before this run's.
    q.setSql(QStringLiteral("DELETE FROM QUENO.CLAUSULA_IN WHERE CHAVE = 1"));
    q.execSql();
    q.setSql(QStringLiteral("INSERT INTO QUENO.CLAUSULA_IN (NUMERO, CHAVE) VALUES (:numero, 1)"));
    for (const qint64 sequencial : sequenciais) {
        q.paramByName(QStringLiteral("numero")).setAsInteger(sequencial);
        q.execSql();
    }
}

} // namespace

// The names come out in alphabetical order, calvendo first and tivoro last, because the map is
// sorted by key.
QStringList layoutsEspelho() {
    QStringList nomes;
    for (const auto& [nome, exportacao] : exportacoes())
        nomes << nome;
    return nomes;
}

// Needs a loaded lib and a database attached as hostAlias. prepara sees the form before the export
// runs; confere sees it afterwards, and only if nothing threw. Both callbacks and avisos may be
// empty or null.
void imprimeSelecionadas(PatchLibrary& lib, const QString& hostAlias, const QString& layout,
                         const std::vector<qint64>& sequenciais, double empresa,
                         const std::function<void(FormaEspelhoNotaSaida&)>& prepara,
                         const std::function<void(FormaEspelhoNotaSaida&)>& confere, QStringList* avisos) {
    // Looked up before the selection is written, so an unknown layout throws with the table
    // untouched.
    const auto exportacao = exportacoes().find(layout.toLower());
    if (exportacao == exportacoes().end())
        throw std::invalid_argument(QStringLiteral("Layout desconhecido: %1").arg(layout).toStdString());
    // The cast is unchecked: each export in the map must have exactly the signature of
    // ExImpressaoNotaEspelhoProc, or the call below is undefined.
    auto imprime = reinterpret_cast<ExImpressaoNotaEspelhoProc>(lib.symbol(exportacao->second));
    gravaSelecao(hostAlias, sequenciais);
    std::exception_ptr falha;
    try {
        // Created inside the try, so the form is already destroyed when the selection is cleared,
        // whether the print succeeded or threw. confere is therefore the last chance to read
        // anything from it.
        auto forma = std::make_unique<FormaEspelhoNotaSaida>(hostAlias, empresa);
        if (prepara)
            prepara(*forma);
        // The export takes the address of a form pointer. It gets this plain local, so a change
        // made to the pointer does not reach forma, which keeps the ownership.
        TF_Espelho_Nota_Saida* variavel = forma.get();
        imprime(&variavel);
        if (confere)
            confere(*forma);
    } catch (...) {
        falha = std::current_exception();
    }
    // The selection is the host's to clear, whatever happened to the run. The print's result is what
    // counts: a clear-up that fails is a warning, and the next run clears the selection before its own.
    try {
        db::Query limpa(hostAlias);
        limpa.setSql(QStringLiteral("DELETE FROM QUENO.CLAUSULA_IN WHERE CHAVE = 1"));
        limpa.execSql();
    } catch (const std::exception& e) {
        // With a null avisos the clear-up failure is dropped silently; it does not turn a finished
        // print into an error.
        if (avisos)
            *avisos << QStringLiteral("A seleção de notas não pôde ser apagada (será apagada na próxima "
                                      "impressão): %1")
                           .arg(QString::fromUtf8(e.what()));
    }
    if (falha)
        std::rethrow_exception(falha);
}

// Returns how many invoices were selected, repeats included, and reports problems by throwing. The
// layout is checked here as well as in imprimeSelecionadas, so a wrong name fails before the
// database is opened or the library loaded.
int imprimeEspelho(const EspelhoPedido& pedido, const std::function<void(FormaEspelhoNotaSaida&)>& prepara,
                   const std::function<void(FormaEspelhoNotaSaida&)>& confere, QStringList* avisos) {
    const auto exportacao = exportacoes().find(pedido.layout.toLower());
    if (exportacao == exportacoes().end())
        throw std::invalid_argument(
            QStringLiteral("Layout desconhecido: %1").arg(pedido.layout).toStdString());
    const QString path = QFileInfo(pedido.dbPath).absoluteFilePath();
    // Declared first of the objects that use the connection, so it is destroyed after
    // hostDatabase, sessao and lib.
    auto conn = openDemo(path);
    db::sqlite::setUserName(pedido.user);
    db::Database hostDatabase(QString::fromLatin1(kAlias));
    hostDatabase.attach(conn.get());

    // Left empty when no company was given; resolveNotas then searches all companies, and the
    // first invoice decides further down.
    std::optional<qint64> empresaEscolhida;
    if (!pedido.company.isEmpty())
        empresaEscolhida = companyCode(conn.get(), pedido.company);
    QString problema;
    const std::vector<NotaEscolhida> notas = resolveNotas(pedido.notas, empresaEscolhida, &problema);
    if (!problema.isEmpty())
        throw std::runtime_error(problema.toStdString());
    // front() needs at least one invoice, which espelhoCommand ensures by refusing an empty list.
    // Without a chosen company, invoices of companies 2 and 3, in that order, are all printed with
    // 2 as the current one.
    const double empresa = double(empresaEscolhida.value_or(notas.front().empresa));
    // Access can only be checked once the company is settled, since it may come from the first
    // invoice; it is done before that company is made current.
    checkUserAccess(conn.get(), pedido.user, qint64(empresa));
    setHostCompany(conn.get(), empresa);
    // Kept in a local for the rest of the function, so the parameters are still there while the
    // library prints and is unloaded. The company is the same value given to setHostCompany.
    const SessionParameters sessao(conn.get(),
                                   {{QStringLiteral("SERVER NAME"), QStringLiteral("sqlite:") + path},
                                    {QStringLiteral("USER NAME"), pedido.user},
                                    {QStringLiteral("LANGUAGE"), pedido.language},
                                    {QStringLiteral("DEFAULT COMPANY"), core::floatToStr(empresa)}});
    PatchLibrary lib;
    lib.load(libraryPath(pedido.library));
    std::exception_ptr falha;
    try {
        // The library is bound to the connection before the export is called, inside the try so
        // that a failure here also reaches the unload below.
        lib.dbSync(conn.get());
        std::vector<qint64> chaves;
        for (const NotaEscolhida& n : notas)
            chaves.push_back(n.sequencial);
        imprimeSelecionadas(lib, QString::fromLatin1(kAlias), pedido.layout, chaves, empresa, prepara,
                            confere, avisos);
    } catch (...) {
        falha = std::current_exception();
    }
    // Runs after success and failure alike, while the connection is still open; only then is a
    // held exception thrown on.
    lib.unload();
    if (falha)
        std::rethrow_exception(falha);
    return int(notas.size());
}

// Returns 0 when printed, 1 when the print failed and 2 for bad arguments. The option checks all
// come before imprimeEspelho, so a call refused by them opens no database.
int espelhoCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    const Options o = parse(args, {QStringLiteral("db"), QStringLiteral("layout"), QStringLiteral("notas"),
                                   QStringLiteral("device"), QStringLiteral("out"), QStringLiteral("printer"),
                                   QStringLiteral("company"), QStringLiteral("user"),
                                   QStringLiteral("language"), QStringLiteral("library")});
    // Returns the exit code as well as writing the message, so each check can end with a single
    // return.
    auto uso = [&](const QString& problema) {
        err << problema << "\nUso:\n" << kEspelhoUsage;
        return 2;
    };
    if (!o.error.isEmpty())
        return uso(o.error);
    if (!o.positional.isEmpty())
        return uso(QStringLiteral("Argumento inesperado: %1").arg(o.positional.first()));
    for (const char* obrigatoria : {"db", "layout", "notas", "device"})
        if (!o.has(QString::fromLatin1(obrigatoria)))
            return uso(QStringLiteral("espelho exige --%1").arg(QString::fromLatin1(obrigatoria)));
    EspelhoPedido pedido;
    pedido.dbPath = o.value(QStringLiteral("db"));
    pedido.layout = o.value(QStringLiteral("layout")).toLower();
    if (exportacoes().find(pedido.layout) == exportacoes().end())
        return uso(QStringLiteral("Layout desconhecido: %1").arg(pedido.layout));
    const QString device = o.value(QStringLiteral("device"));
    static const QStringList devices = {QStringLiteral("preview"), QStringLiteral("printer"),
                                        QStringLiteral("pdf"), QStringLiteral("text"),
                                        QStringLiteral("escp")};
    if (!devices.contains(device))
        return uso(QStringLiteral("Destino desconhecido: %1").arg(device));
    // Only preview is refused without a screen; the other devices do not need a person to look at
    // a window.
    if (device == QLatin1String("preview") && QGuiApplication::platformName() == QLatin1String("offscreen")) {
        err << QStringLiteral("--device preview precisa de uma tela (DISPLAY); sem ela, use --device pdf, "
                              "text ou escp\n");
        return 2;
    }
    const QString saida = o.value(QStringLiteral("out"));
    if (device == QLatin1String("pdf") && saida.isEmpty())
        return uso(QStringLiteral("--device pdf exige --out ARQUIVO"));
    // Empty parts are skipped: "12,,15," gives 12 and 15, while "," gives nothing and is refused
    // next.
    pedido.notas = o.value(QStringLiteral("notas")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (pedido.notas.isEmpty())
        return uso(QStringLiteral("Informe ao menos uma nota em --notas"));
    pedido.company = o.value(QStringLiteral("company"));
    pedido.user = o.value(QStringLiteral("user"), QStringLiteral("QUENO"));
    pedido.language = o.value(QStringLiteral("language"), QStringLiteral("1"));
    pedido.library = o.value(QStringLiteral("library"));

    const QString impressora = o.value(QStringLiteral("printer"));
    // Called by imprimeSelecionadas on the new form, before the export runs. It captures by
    // reference, which holds because imprimeEspelho finishes before these locals go away.
    auto prepara = [&](FormaEspelhoNotaSaida& forma) {
        if (device == QLatin1String("preview")) {
            forma.RDprint.OpcoesPreview.Preview = true;
        } else if (device == QLatin1String("pdf")) {
            forma.RDprint.setPrintDevice(std::make_shared<textprint::PdfDevice>(saida));
        } else if (device == QLatin1String("text")) {
            if (saida.isEmpty())
                forma.RDprint.setPrintDevice(std::make_shared<SaidaPadrao>());
            else
                forma.RDprint.setPrintDevice(std::make_shared<textprint::TextDevice>(saida));
        } else if (device == QLatin1String("escp")) {
            // --out wins over --printer: the queue is used only when no file was named.
            forma.RDprint.setPrintDevice(std::make_shared<textprint::EscpDevice>(
                saida.isEmpty() ? textprint::EscpDevice::toQueue(impressora)
                                : textprint::EscpDevice::toFile(saida)));
        } else {
            forma.RDprint.setPrinterName(impressora);
        }
    };
    // Filled by confere while the form still exists; once imprimeEspelho returns, the document is
    // gone and the page count could not be read.
    int paginas = 0;
    auto confere = [&](FormaEspelhoNotaSaida& forma) {
        paginas = int(forma.RDprint.document().pages.size());
    };
    // The command line already chose where the pages go; the print dialog asks only when a person can
    // answer it and nothing was chosen.
    const bool perguntar = device == QLatin1String("printer") && impressora.isEmpty() &&
                           QGuiApplication::platformName() != QLatin1String("offscreen");
    // The responder is shared by the whole process, so the previous one is kept here and put back
    // at the end. Until then each print dialog request is answered with true, without asking.
    ui::PrintDialogResponder anterior;
    if (!perguntar)
        anterior = ui::setPrintDialogResponder([](const ui::PrintDialogRequest&) { return true; });
    int rc = 0;
    QStringList avisos;
    try {
        // The summary below goes to err when the text pages went to standard output, so a pipe
        // receives the pages alone; in the other cases it goes to out.
        const int quantas = imprimeEspelho(pedido, prepara, confere, &avisos);
        (saida.isEmpty() && device == QLatin1String("text") ? err : out)
            << QStringLiteral("Espelho %1: %2 nota(s), %3 página(s).\n")
                   .arg(pedido.layout)
                   .arg(quantas)
                   .arg(paginas);
    } catch (const BadOption& e) {
        // Caught ahead of the general handler so that a bad option value found during the run
        // still returns 2, like the checks above, and not 1.
        err << QString::fromUtf8(e.what()) << "\n";
        rc = 2;
    } catch (const std::exception& e) {
        err << QStringLiteral("A impressão do espelho falhou: %1\n").arg(QString::fromUtf8(e.what()));
        rc = 1;
    }
    // Written after a failed print too, and without changing rc: a selection left behind is only a
    // warning.
    for (const QString& aviso : avisos)
        err << QStringLiteral("Aviso: %1\n").arg(aviso);
    // Reached on success and after both handlers, since neither returns early. The condition must
    // match the one that replaced the responder, or an empty one would be installed.
    if (!perguntar)
        ui::setPrintDialogResponder(anterior);
    return rc;
}

} // namespace corvanta::host
