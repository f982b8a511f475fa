// Mirror invoices at volume: 1,000 invoices of 10 items through the Morvine export to text, ESC/P and PDF,
// and through each of the five layouts to text, against the same queries run and read without any layout
// or output. Arguments choose what runs: none, text, ESC/P, PDF, layouts (default: all).
//
// Prints pages per second and bytes per ESC/P page for each device, and the ratio of the export's time
// to the time of its queries alone, by the clock and by processor time, each with its goal.

#include <demo_database.h>
#include <espelho_command.h>
#include <espelho_form.h>
#include <host_commands.h>
#include <library_loader.h>

#include <corvanta/db/database.h>
#include <corvanta/db/query.h>
#include <corvanta/db/sqlite.h>
#include <corvanta/textprint/escp.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <sys/resource.h>

#include <cstdio>
#include <functional>

using namespace corvanta;

namespace {

constexpr int kNotas = 1000;
constexpr int kPrimeiraNota = 900001;

// Processor seconds of this process: unlike the wall clock, not stretched when other work shares the machine.
double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void exec(sqlite3* db, const QString& sql) {
    char* erro = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &erro) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n%s\n", erro, qPrintable(sql));
        std::exit(1);
    }
}

QStringList colunas(sqlite3* db, const char* tabela) {
    QStringList out;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, (QByteArray("SELECT name FROM pragma_table_info('") + tabela + "')").constData(),
                       -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return out;
}

// Copies of invoice 10 with its first ten items, its observations and its ICMS summary.
void criaNotas(const QString& path) {
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    exec(db, QStringLiteral("BEGIN"));
    const QString k =
        QStringLiteral("WITH RECURSIVE K(N) AS (SELECT 1 UNION ALL SELECT N + 1 FROM K WHERE N < %1) ")
            .arg(kNotas);
    auto copia = [&](const char* tabela, const QString& chave, const QString& filtro,
                     const QMap<QString, QString>& troca) {
        QStringList sel;
        for (const QString& c : colunas(db, tabela))
            sel << troca.value(c, QStringLiteral("T.") + c);
        exec(db, QStringLiteral("INSERT INTO %1 %2 SELECT %3 FROM %1 T, K WHERE T.%4 = 10 %5")
                     .arg(QString::fromLatin1(tabela), k, sel.join(QStringLiteral(", ")), chave, filtro));
    };
    const QString seq = QStringLiteral("100000 + K.N");
    copia("QUENO_VEN__NOTA_SAIDA", QStringLiteral("SEQUENCIAL_NOTA_SAIDA"), {},
          {{QStringLiteral("SEQUENCIAL_NOTA_SAIDA"), seq},
           {QStringLiteral("NOTA_SAIDA"), QStringLiteral("%1 + K.N - 1").arg(kPrimeiraNota)}});
    copia("QUENO_VEN__ITEM_SAIDA_PRODUTO", QStringLiteral("SEQUENCIAL_NOTA_SAIDA"),
          QStringLiteral("AND T.SEQUENCIA <= 10"),
          {{QStringLiteral("SEQUENCIAL_ITEM_SAIDA"), QStringLiteral("NULL")},
           {QStringLiteral("SEQUENCIAL_NOTA_SAIDA"), seq}});
    copia("QUENO_FIS__OBSERVACAO_NOTA_SAIDA", QStringLiteral("SEQUENCIAL_NOTA_SAIDA"), {},
          {{QStringLiteral("SEQUENCIAL_OBSERVACAO"), QStringLiteral("NULL")},
           {QStringLiteral("SEQUENCIAL_NOTA_SAIDA"), seq}});
    copia("QUENO_FIS__RESUMO_ICMS_NOTA_SAIDA", QStringLiteral("SEQUENCIAL_NOTA_SAIDA"), {},
          {{QStringLiteral("SEQUENCIAL_RESUMO"), QStringLiteral("NULL")},
           {QStringLiteral("SEQUENCIAL_NOTA_SAIDA"), seq}});
    exec(db, QStringLiteral("COMMIT"));
    sqlite3_close(db);
}

// Takes the job and keeps it: what the export costs before any output.
class Descarta : public textprint::Device {
public:
    void output(const textprint::Document& doc) override { ultimo = doc; }
    static inline textprint::Document ultimo;
};

void leLinha(db::Query& q) {
    for (int i = 0; i < q.fieldCount(); ++i)
        (void)q.field(i).asString();
}

void abre(db::Query& q, const QString& nome, const core::Variant& valor) {
    q.close();
    q.paramByName(nome).setValue(valor);
    q.open();
}

// The statements of a Morvine run, their rows read column by column, and nothing printed.
double soConsultas(const QString& path, double* cpu) {
    auto conn = host::openDemo(path);
    db::Database alias(QStringLiteral("Bench"));
    alias.attach(conn.get());
    host::setHostCompany(conn.get(), 1);
    db::Query sel(QStringLiteral("Bench"));
    sel.setSql(QStringLiteral("INSERT INTO QUENO.CLAUSULA_IN (NUMERO, CHAVE) SELECT SEQUENCIAL_NOTA_SAIDA, 1 "
                              "FROM QUENO_VEN.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA > 100000"));
    sel.execSql();
    host::FormaEspelhoNotaSaida F(QStringLiteral("Bench"), 1);
    db::Query ajuda(QStringLiteral("Bench"));
    QElapsedTimer t;
    t.start();
    const double cpu0 = cpuSeconds();
    ajuda.setSql(QStringLiteral("SELECT calculo_faturamento FROM QUENO.CONFIG_QUENO"));
    ajuda.open();
    F.Q_Imprime_Nota.setSql(F.SQL_Imprime_Nota);
    F.Q_Imprime_Nota.addSql(QStringLiteral(
        " AND NOTA_SAIDA.SEQUENCIAL_NOTA_SAIDA IN (SELECT NUMERO FROM QUENO.CLAUSULA_IN WHERE CHAVE = 1)"));
    F.Q_Imprime_Nota.addSql(QStringLiteral(" ORDER BY NOTA_SAIDA.NOTA_SAIDA"));
    F.Q_Imprime_Nota.open();
    F.Q_Item_Nota.setSql(F.Q_Item_Nota_MetodoC.sql());
    F.Q_Observacao.setSql(F.Q_Observacao_MetodoC.sql());
    for (; !F.Q_Imprime_Nota.eof(); F.Q_Imprime_Nota.next()) {
        leLinha(F.Q_Imprime_Nota);
        const core::Variant chave =
            F.Q_Imprime_Nota.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA")).value();
        const core::Variant empresa = F.Q_Imprime_Nota.fieldByName(QStringLiteral("CODIGO_EMPRESA")).value();
        for (abre(F.Q_Item_Nota, QStringLiteral("sequencial_nota_saida"), chave); !F.Q_Item_Nota.eof();
             F.Q_Item_Nota.next())
            leLinha(F.Q_Item_Nota);
        for (abre(F.Q_Observacao, QStringLiteral("sequencial_nota_saida"), chave); !F.Q_Observacao.eof();
             F.Q_Observacao.next())
            leLinha(F.Q_Observacao);
        ajuda.setSql(QStringLiteral("select QUENO.PKG_QUENO.Get_Empresa EMPRESA from dual"));
        ajuda.open();
        abre(F.Q_Parametros, QStringLiteral("CODIGO_EMPRESA"), core::Variant(ajuda.field(0).asFloat()));
        leLinha(F.Q_Parametros);
        F.Q_Frete.close();
        F.Q_Frete.paramByName(QStringLiteral("TIPO_FRETE")).setAsString(QStringLiteral("1"));
        abre(F.Q_Frete, QStringLiteral("sequencial_nota_saida"), chave);
        leLinha(F.Q_Frete);
        abre(F.Q_PesoNota, QStringLiteral("sequencial_nota_saida"), chave);
        leLinha(F.Q_PesoNota);
        F.Q_PesquisaEmpresa.paramByName(QStringLiteral("codigo_empresa")).setValue(empresa);
        abre(F.Q_PesquisaEmpresa, QStringLiteral("sequencial_nota_saida"), chave);
        leLinha(F.Q_PesquisaEmpresa);
        ajuda.setSql(QStringList{QStringLiteral("SELECT RAMO_ATIVIDADE FROM QUENO_FIS.EMPRESA "),
                                 QStringLiteral("WHERE CODIGO_EMPRESA = :codigo")});
        ajuda.paramByName(QStringLiteral("codigo")).setValue(empresa);
        ajuda.open();
        for (abre(F.Q_Resumo, QStringLiteral("Sequencial_nota_saida"), chave); !F.Q_Resumo.eof();
             F.Q_Resumo.next())
            leLinha(F.Q_Resumo);
    }
    const double s = t.nsecsElapsed() / 1e9;
    *cpu = cpuSeconds() - cpu0;
    sel.setSql(QStringLiteral("DELETE FROM QUENO.CLAUSULA_IN"));
    sel.execSql();
    return s;
}

struct Medida {
    double segundos = 0;
    double cpu = 0;
    int paginas = 0;
};

Medida exporta(const QString& path, const std::function<std::shared_ptr<textprint::Device>()>& dispositivo,
               const QString& layout = QStringLiteral("morvine")) {
    host::EspelhoPedido pedido;
    pedido.dbPath = path;
    pedido.layout = layout;
    pedido.company = QStringLiteral("1");
    pedido.notas = QStringList{QStringLiteral("%1").arg(kPrimeiraNota)};
    for (int i = 1; i < kNotas; ++i)
        pedido.notas << QString::number(kPrimeiraNota + i);
    Medida m;
    QElapsedTimer t;
    double cpu0 = 0;
    host::imprimeEspelho(
        pedido,
        [&](host::FormaEspelhoNotaSaida& forma) {
            forma.RDprint.setPrintDevice(dispositivo());
            t.start();
            cpu0 = cpuSeconds();
        },
        [&](host::FormaEspelhoNotaSaida& forma) {
            m.segundos = t.nsecsElapsed() / 1e9;
            m.cpu = cpuSeconds() - cpu0;
            m.paginas = int(forma.RDprint.document().pages.size());
        });
    return m;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.db"));
    host::demo::DemoOptions opcoes;
    opcoes.rolePassword = QStringLiteral("bench");
    host::demo::createDemoDatabase(path, opcoes);
    host::demo::installServerRoutines();
    criaNotas(path);
    ui::setPrintDialogResponder([](const ui::PrintDialogRequest&) { return true; });
    if (qEnvironmentVariableIsEmpty("CORVANTA_PATCH_LIBRARY"))
        qputenv("CORVANTA_PATCH_LIBRARY",
                (QCoreApplication::applicationDirPath() + QStringLiteral("/../lib/libcorvanta_patch.so"))
                    .toLocal8Bit());

    double consultas = 1e9;
    double consultasCpu = 1e9;
    for (int i = 0; i < 3; ++i) {
        double cpu = 0;
        consultas = std::min(consultas, soConsultas(path, &cpu));
        consultasCpu = std::min(consultasCpu, cpu);
    }
    std::printf("mirror invoices: %d invoices of 10 items, Morvine layout\n", kNotas);
    std::printf("  queries alone               %8.3f s (processor %.3f s)\n", consultas, consultasCpu);

    const QString texto = dir.filePath(QStringLiteral("espelho.txt"));
    const QString escp = dir.filePath(QStringLiteral("espelho.prn"));
    const QString pdf = dir.filePath(QStringLiteral("espelho.pdf"));
    struct Caso {
        const char* nome;
        QString arquivo;
        std::function<std::shared_ptr<textprint::Device>()> dispositivo;
    };
    const Caso casos[] = {
        {"none", QString(), [] { return std::make_shared<Descarta>(); }},
        {"text", texto, [&] { return std::make_shared<textprint::TextDevice>(texto); }},
        {"ESC/P", escp,
         [&] { return std::make_shared<textprint::EscpDevice>(textprint::EscpDevice::toFile(escp)); }},
        {"PDF", pdf, [&] { return std::make_shared<textprint::PdfDevice>(pdf); }},
    };
    // Devices named on the command line, or all of them.
    const QStringList escolhidos = QCoreApplication::arguments().mid(1);
    for (const Caso& c : casos) {
        if (!escolhidos.isEmpty() && !escolhidos.contains(QString::fromLatin1(c.nome)))
            continue;
        Medida melhor;
        melhor.segundos = 1e9;
        for (int i = 0; i < 3; ++i) {
            const Medida m = exporta(path, c.dispositivo);
            if (m.segundos < melhor.segundos)
                melhor = m;
        }
        const qint64 bytes = c.arquivo.isEmpty() ? 0 : QFileInfo(c.arquivo).size();
        const char* meta = QByteArray(c.nome) == "PDF" ? "2" : QByteArray(c.nome) == "ESC/P" ? "1.5" : "1.25";
        std::printf(
            "  export to %-6s %5d pages %8.3f s  %7.1f pages/s  ratio to queries %5.2f  %8.0f bytes/page; "
            "processor %.3f s, ratio %5.2f (goal: at most %s)\n",
            c.nome, melhor.paginas, melhor.segundos, melhor.paginas / melhor.segundos,
            melhor.segundos / consultas, double(bytes) / std::max(melhor.paginas, 1), melhor.cpu,
            melhor.cpu / consultasCpu, meta);
    }
    // Every layout through the text device; the queries alone are Morvine's, a close measure for all.
    if (escolhidos.isEmpty() || escolhidos.contains(QStringLiteral("layouts"))) {
        for (const char* layout : {"morvine", "perusa", "calvendo", "tivoro", "selbrano"}) {
            Medida melhor;
            melhor.segundos = 1e9;
            for (int i = 0; i < 3; ++i) {
                const Medida m = exporta(
                    path, [&] { return std::make_shared<textprint::TextDevice>(texto); },
                    QString::fromLatin1(layout));
                if (m.segundos < melhor.segundos)
                    melhor = m;
            }
            std::printf(
                "  %-8s to text   %5d pages %8.3f s  %7.1f pages/s  ratio to queries %5.2f; processor "
                "%.3f s, ratio %5.2f (goal: at most 1.25)\n",
                layout, melhor.paginas, melhor.segundos, melhor.paginas / melhor.segundos,
                melhor.segundos / consultas, melhor.cpu, melhor.cpu / consultasCpu);
        }
    }
    // The devices' own work on the job the export placed, without the database or the file.
    if (!Descarta::ultimo.pages.isEmpty()) {
        const textprint::Document& doc = Descarta::ultimo;
        QElapsedTimer t;
        t.start();
        const qsizetype texto = textprint::TextDevice::render(doc).size();
        const double segTexto = t.nsecsElapsed() / 1e9;
        t.restart();
        const qsizetype bytes = textprint::EscpDevice::encode(doc).size();
        const double segEscp = t.nsecsElapsed() / 1e9;
        std::printf(
            "  text render alone %8.3f s (%lld characters); ESC/P encode alone %8.3f s (%lld bytes)\n",
            segTexto, (long long)texto, segEscp, (long long)bytes);
    }
    return 0;
}
