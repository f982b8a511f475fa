// Mirror invoices at volume: 1,000 invoices of 10 items through each of the five layouts, placed only and
// to text, ESC/P and PDF, against the same layout's queries alone: the statements it ran, written down
// from its own run, run again in its order with its values and read row by row, with nothing placed.
//
// Prints pages per second and bytes per page for each device, and the ratio of the export's time to the
// time of its queries alone, by the clock and by processor time, each with its goal: the best of the
// rounds of each, and the middle of the rounds' own ratios (each round runs the queries alone, then each
// device, so that a round's two sides see the same machine).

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
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>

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

const char* const kAlias = "Corvanta_Host";

// One statement a layout ran: its text and its values.
struct Passo {
    QString sql;
    QVector<db::BoundParam> params;
    bool semColunas = false;
};

// What happened to a statement, in the order it happened: run, a row asked for (the first comes with the
// run), its cursor let go.
struct Evento {
    enum Tipo : quint8 { Abre, Busca, Fecha } tipo;
    int passo;
};

struct Gravacao {
    std::vector<Passo> passos;
    std::vector<Evento> eventos;
};

// The host's connection as the layout sees it, writing down every statement run through it, every row
// fetched and every cursor let go, while on.
class Gravador : public db::Connection {
public:
    explicit Gravador(db::Connection* real) : db::Connection(real->session()), real_(real) {}
    QString backendName() const override { return real_->backendName(); }
    std::unique_ptr<db::Cursor> execute(const QString& sql, const QVector<db::BoundParam>& params) override {
        std::unique_ptr<db::Cursor> c = real_->execute(sql, params);
        if (!ligado)
            return c;
        const int passo = int(g.passos.size());
        g.passos.push_back(Passo{sql, params, c->columnCount() == 0});
        g.eventos.push_back(Evento{Evento::Abre, passo});
        return std::make_unique<Contador>(std::move(c), this, passo);
    }
    void commit() override { real_->commit(); }
    void rollback() override { real_->rollback(); }

    bool ligado = false;
    Gravacao g;

private:
    class Contador : public db::Cursor {
    public:
        Contador(std::unique_ptr<db::Cursor> c, Gravador* g, int passo)
            : c_(std::move(c)), g_(g), passo_(passo) {}
        ~Contador() override {
            if (g_->ligado)
                g_->g.eventos.push_back(Evento{Evento::Fecha, passo_});
        }
        int columnCount() const override { return c_->columnCount(); }
        QString columnName(int i) const override { return c_->columnName(i); }
        bool fetch(QVector<core::Variant>& row) override {
            if (g_->ligado)
                g_->g.eventos.push_back(Evento{Evento::Busca, passo_});
            return c_->fetch(row);
        }

    private:
        std::unique_ptr<db::Cursor> c_;
        Gravador* g_;
        int passo_;
    };
    db::Connection* real_;
};

QStringList todasAsNotas() {
    QStringList notas;
    for (int i = 0; i < kNotas; ++i)
        notas << QString::number(kPrimeiraNota + i);
    return notas;
}

std::vector<qint64> sequenciais() {
    std::vector<qint64> s;
    for (int i = 1; i <= kNotas; ++i)
        s.push_back(100000 + i);
    return s;
}

// The statements a layout runs while it prints, with their values, and in what order their rows are
// fetched and their cursors let go: the host's run (see imprimeEspelho) on a connection that writes them
// down.
Gravacao gravaConsultas(const QString& path, const QString& layout) {
    auto conn = host::openDemo(path);
    db::sqlite::setUserName(QStringLiteral("QUENO"));
    Gravador gravador(conn.get());
    db::Database alias(QString::fromLatin1(kAlias));
    alias.attach(&gravador);
    host::setHostCompany(conn.get(), 1);
    const host::SessionParameters sessao(conn.get(),
                                         {{QStringLiteral("SERVER NAME"), QStringLiteral("sqlite:") + path},
                                          {QStringLiteral("USER NAME"), QStringLiteral("QUENO")},
                                          {QStringLiteral("LANGUAGE"), QStringLiteral("1")},
                                          {QStringLiteral("DEFAULT COMPANY"), QStringLiteral("1")}});
    host::PatchLibrary lib;
    lib.load(host::libraryPath({}));
    lib.dbSync(&gravador);
    host::imprimeSelecionadas(
        lib, QString::fromLatin1(kAlias), layout, sequenciais(), 1,
        [&](host::FormaEspelhoNotaSaida& forma) {
            forma.RDprint.setPrintDevice(std::make_shared<Descarta>());
            gravador.ligado = true;
        },
        [&](host::FormaEspelhoNotaSaida&) { gravador.ligado = false; });
    lib.unload();
    return std::move(gravador.g);
}

// The queries alone: the statements the layout ran, with its values, each row fetched and each cursor let
// go in the order the layout did (so an outer statement stays open while the inner ones run, as in the
// layout), every column of each row read; nothing is formatted or placed. Each statement is prepared once
// per query object, and the objects are made before the clock starts.
double soConsultas(const QString& path, const Gravacao& g, double* cpu) {
    auto conn = host::openDemo(path);
    db::sqlite::setUserName(QStringLiteral("QUENO"));
    db::Database alias(QStringLiteral("Bench"));
    alias.attach(conn.get());
    host::setHostCompany(conn.get(), 1);
    db::Query sel(QStringLiteral("Bench"));
    sel.setSql(QStringLiteral("INSERT INTO QUENO.CLAUSULA_IN (NUMERO, CHAVE) SELECT SEQUENCIAL_NOTA_SAIDA, 1 "
                              "FROM QUENO_VEN.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA > 100000"));
    sel.execSql();
    // As many query objects for each text as the layout had open at once.
    std::map<QString, std::vector<std::unique_ptr<db::Query>>> livres;
    {
        QHash<QString, int> abertas;
        QHash<QString, int> maximo;
        std::vector<bool> aberto(g.passos.size(), false);
        for (const Evento& e : g.eventos) {
            const QString& sql = g.passos[size_t(e.passo)].sql;
            if (e.tipo == Evento::Abre) {
                aberto[size_t(e.passo)] = true;
                maximo[sql] = std::max(maximo.value(sql), ++abertas[sql]);
            } else if (e.tipo == Evento::Fecha && aberto[size_t(e.passo)]) {
                aberto[size_t(e.passo)] = false;
                --abertas[sql];
            }
        }
        for (auto it = maximo.cbegin(); it != maximo.cend(); ++it)
            for (int i = 0; i < it.value(); ++i) {
                auto q = std::make_unique<db::Query>(QStringLiteral("Bench"));
                q->setSql(it.key());
                livres[it.key()].push_back(std::move(q));
            }
    }
    // Which query object each event goes to, settled before the clock starts: the run itself looks
    // nothing up by the statement's text.
    std::vector<db::Query*> alvo(g.eventos.size(), nullptr);
    {
        std::map<QString, std::vector<db::Query*>> disponiveis;
        for (auto& [sql, qs] : livres)
            for (auto& q : qs)
                disponiveis[sql].push_back(q.get());
        std::vector<db::Query*> emUso(g.passos.size(), nullptr);
        for (size_t i = 0; i < g.eventos.size(); ++i) {
            const Evento& e = g.eventos[i];
            const QString& sql = g.passos[size_t(e.passo)].sql;
            db::Query*& q = emUso[size_t(e.passo)];
            if (e.tipo == Evento::Abre) {
                q = disponiveis[sql].back();
                disponiveis[sql].pop_back();
            }
            alvo[i] = q;
            if (e.tipo == Evento::Fecha && q) {
                disponiveis[sql].push_back(q);
                q = nullptr;
            }
        }
    }
    std::vector<bool> buscou(g.passos.size(), false);
    core::Variant v;
    auto le = [&v](db::Query& q) {
        if (!q.eof())
            for (int i = 0; i < q.fieldCount(); ++i)
                v = q.field(i).value();
    };
    QElapsedTimer t;
    t.start();
    const double cpu0 = cpuSeconds();
    for (size_t i = 0; i < g.eventos.size(); ++i) {
        const Evento& e = g.eventos[i];
        const Passo& p = g.passos[size_t(e.passo)];
        db::Query* q = alvo[i];
        switch (e.tipo) {
        case Evento::Abre:
            for (const db::BoundParam& b : p.params)
                q->paramByName(b.name).setValue(b.value);
            if (p.semColunas)
                q->execSql();
            else
                q->open();
            break;
        case Evento::Busca:
            // The first row comes with open.
            if (!buscou[size_t(e.passo)])
                buscou[size_t(e.passo)] = true;
            else
                q->next();
            le(*q);
            break;
        case Evento::Fecha:
            if (q)
                q->close();
            break;
        }
    }
    const double s = t.nsecsElapsed() / 1e9;
    *cpu = cpuSeconds() - cpu0;
    livres.clear();
    sel.setSql(QStringLiteral("DELETE FROM QUENO.CLAUSULA_IN"));
    sel.execSql();
    return s;
}

// Each run starts from an empty write-ahead log. The runs write (the selection of invoices), and a log
// that grew across runs makes every later read look it up, so each figure depended on which runs came
// before it.
void esvaziaLog(const QString& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
        sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    sqlite3_close_v2(db);
}

struct Medida {
    double segundos = 1e9;
    double cpu = 1e9;
    int paginas = 0;
};

Medida exporta(const QString& path, const std::function<std::shared_ptr<textprint::Device>()>& dispositivo,
               const QString& layout) {
    host::EspelhoPedido pedido;
    pedido.dbPath = path;
    pedido.layout = layout;
    pedido.company = QStringLiteral("1");
    pedido.notas = todasAsNotas();
    Medida m;
    QElapsedTimer t;
    double cpu0 = 0;
    host::imprimeEspelho(
        pedido,
        [&](host::FormaEspelhoNotaSaida& forma) {
            forma.RDprint.setPrintDevice(dispositivo());
            Descarta::ultimo = {}; // the last job kept is let go before the clock starts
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
    // Arguments: layouts and devices to run (none: all of them), --vezes N rounds (5), --saida DIR
    // to keep each output (DIR/layout.txt, .prn, .pdf) for comparison.
    QStringList layouts;
    QStringList dispositivos;
    int vezes = 5;
    QString saida;
    const QStringList args = QCoreApplication::arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString a = args.at(i).toLower();
        if (a == QLatin1String("--vezes") && i + 1 < args.size())
            vezes = std::max(1, args.at(++i).toInt());
        else if (a == QLatin1String("--saida") && i + 1 < args.size())
            saida = args.at(++i);
        else if (host::layoutsEspelho().contains(a))
            layouts << a;
        else if (a == QLatin1String("layouts"))
            layouts << host::layoutsEspelho();
        else if (QStringList{"none", "text", "escp", "esc/p", "pdf"}.contains(a))
            dispositivos << (a == QLatin1String("esc/p") ? QStringLiteral("escp") : a);
        else {
            std::fprintf(stderr, "argumento desconhecido: %s\n", qPrintable(args.at(i)));
            return 2;
        }
    }
    if (layouts.isEmpty())
        layouts = QStringList{"morvine", "perusa", "calvendo", "tivoro", "selbrano"};
    if (dispositivos.isEmpty())
        dispositivos = QStringList{"none", "text", "escp", "pdf"};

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

    struct Dispositivo {
        const char* nome;
        const char* rotulo;
        const char* extensao;
        double meta; // 0: no goal
    };
    const Dispositivo todos[] = {
        {"none", "layout only", "", 0},
        {"text", "text", "txt", 1.25},
        {"escp", "ESC/P", "prn", 1.5},
        {"pdf", "PDF", "pdf", 2},
    };
    std::printf("mirror invoices: %d invoices of 10 items; best of %d rounds; ratios to the layout's own "
                "queries alone, by the clock and by processor time\n",
                kNotas, vezes);
    for (const QString& layout : layouts) {
        const Gravacao g = gravaConsultas(path, layout);
        qint64 buscas = 0;
        for (const Evento& e : g.eventos)
            buscas += e.tipo == Evento::Busca;
        struct Caso {
            const Dispositivo* d;
            QString arquivo;
            Medida melhor;
            std::vector<double> razoes; // each round's processor time over that round's queries alone
        };
        std::vector<Caso> casos;
        for (const Dispositivo& d : todos)
            if (dispositivos.contains(QString::fromLatin1(d.nome)))
                casos.push_back(
                    {&d,
                     *d.extensao ? dir.filePath(layout + QLatin1Char('.') + QString::fromLatin1(d.extensao))
                                 : QString(),
                     Medida{},
                     {}});
        // The queries alone run again before each round of devices, so that both see the same load of
        // the machine; each figure is the best of its rounds.
        Medida base;
        for (int rodada = 0; rodada < vezes; ++rodada) {
            double cpu = 0;
            esvaziaLog(path);
            const double s = soConsultas(path, g, &cpu);
            base.segundos = std::min(base.segundos, s);
            base.cpu = std::min(base.cpu, cpu);
            for (Caso& c : casos) {
                const QString tipo = QString::fromLatin1(c.d->nome);
                auto dispositivo = [&]() -> std::shared_ptr<textprint::Device> {
                    if (tipo == QLatin1String("text"))
                        return std::make_shared<textprint::TextDevice>(c.arquivo);
                    if (tipo == QLatin1String("escp"))
                        return std::make_shared<textprint::EscpDevice>(
                            textprint::EscpDevice::toFile(c.arquivo));
                    if (tipo == QLatin1String("pdf"))
                        return std::make_shared<textprint::PdfDevice>(c.arquivo);
                    return std::make_shared<Descarta>();
                };
                esvaziaLog(path);
                const Medida m = exporta(path, dispositivo, layout);
                c.melhor.segundos = std::min(c.melhor.segundos, m.segundos);
                c.melhor.cpu = std::min(c.melhor.cpu, m.cpu);
                c.melhor.paginas = m.paginas;
                c.razoes.push_back(m.cpu / cpu);
            }
        }
        std::printf("%s: queries alone %zu statements, %lld fetches: %.3f s (processor %.3f s)\n",
                    qPrintable(layout), g.passos.size(), (long long)buscas, base.segundos, base.cpu);
        for (const Caso& c : casos) {
            const Medida& m = c.melhor;
            const qint64 bytes = c.arquivo.isEmpty() ? 0 : QFileInfo(c.arquivo).size();
            std::printf("  %-11s %5d pages %7.3f s %7.1f pages/s %7.0f bytes/page  ratio %5.2f; "
                        "processor %7.3f s, ratio %5.2f",
                        c.d->rotulo, m.paginas, m.segundos, m.paginas / m.segundos,
                        double(bytes) / std::max(m.paginas, 1), m.segundos / base.segundos, m.cpu,
                        m.cpu / base.cpu);
            // A slow spell of a shared machine that falls on one side of a round only moves that round's
            // ratio; the middle of the rounds' ratios is the figure such a spell moves least.
            std::vector<double> r = c.razoes;
            std::sort(r.begin(), r.end());
            const double mediana = r.empty()           ? 0
                                   : r.size() % 2 == 1 ? r[r.size() / 2]
                                                       : (r[r.size() / 2 - 1] + r[r.size() / 2]) / 2;
            std::printf("; median of the rounds' processor ratios %5.2f", mediana);
            if (c.d->meta > 0)
                std::printf(" (goal: at most %.2f)\n", c.d->meta);
            else
                std::printf("\n");
            if (!saida.isEmpty() && !c.arquivo.isEmpty()) {
                QDir().mkpath(saida);
                const QString destino = QDir(saida).filePath(QFileInfo(c.arquivo).fileName());
                QFile::remove(destino);
                QFile::copy(c.arquivo, destino);
            }
        }
    }
    // The devices' own work on the last job the export placed, without the database or the file.
    if (!Descarta::ultimo.pages.isEmpty()) {
        const textprint::Document& doc = Descarta::ultimo;
        QElapsedTimer t;
        t.start();
        const qsizetype texto = textprint::TextDevice::render(doc).size();
        const double segTexto = t.nsecsElapsed() / 1e9;
        t.restart();
        const qsizetype bytes = textprint::EscpDevice::encode(doc).size();
        const double segEscp = t.nsecsElapsed() / 1e9;
        std::printf("last job: text render alone %8.3f s (%lld characters); ESC/P encode alone %8.3f s (%lld "
                    "bytes)\n",
                    segTexto, (long long)texto, segEscp, (long long)bytes);
    }
    return 0;
}
