#pragma once

// Mirror invoices as the host prints them: a fresh demo database, optional changes to its rows, the
// selection, the library loaded with dlopen and bound, the host's form, and the pages the export placed.

#include "../library/demo_fixture.h"
#include "../textprint/capturedevice.h"

#include <espelho_command.h>
#include <host_commands.h>

#include <corvanta/db/database.h>
#include <corvanta/db/query.h>
#include <corvanta/db/sqlite.h>
#include <corvanta/textprint/document.h>
#include <corvanta/ui/printdialog.h>

#include <QDir>
#include <QFile>

#include <functional>
#include <memory>

//! A text expected at a line and column of a page.
struct CelulaEsperada {
    int linha;
    int coluna;
    QString texto;
};
Q_DECLARE_METATYPE(QList<CelulaEsperada>)

class EspelhoFixture {
public:
    void make() {
        demo_.make();
        qputenv("CORVANTA_PATCH_LIBRARY",
                (qEnvironmentVariable("CORVANTA_BUILD_DIR") + QStringLiteral("/lib/libcorvanta_patch.so"))
                    .toLocal8Bit());
        corvanta::ui::setPrintDialogResponder([this](const corvanta::ui::PrintDialogRequest&) {
            ++dialogs;
            return answerDialog;
        });
    }

    //! A fresh demo database with ajustes (Oracle SQL statements) applied.
    QString database(const QStringList& ajustes = {}) {
        const QString path = demo_.fresh();
        if (!ajustes.isEmpty()) {
            auto conn = corvanta::db::openSqlite(&corvanta::db::Session::defaultSession(), path);
            corvanta::db::Database alias(QStringLiteral("Ajustes_Teste"));
            alias.attach(conn.get());
            corvanta::db::Query q(QStringLiteral("Ajustes_Teste"));
            for (const QString& a : ajustes) {
                q.setSql(a);
                q.execSql();
            }
        }
        return path;
    }

    //! Prints invoices (by number) in a layout on a prepared database and gives the job the printer
    //! got; confere looks at the form after the export.
    corvanta::textprint::Document
    imprime(const QString& layout, const QStringList& notas, const QStringList& ajustes = {},
            const std::function<void(corvanta::host::FormaEspelhoNotaSaida&)>& confere = {},
            const std::function<void(corvanta::host::FormaEspelhoNotaSaida&)>& prepara = {}) {
        corvanta::host::EspelhoPedido pedido;
        pedido.dbPath = database(ajustes);
        pedido.layout = layout;
        pedido.notas = notas;
        auto captura = std::make_shared<CaptureDevice>();
        corvanta::host::imprimeEspelho(
            pedido,
            [&](corvanta::host::FormaEspelhoNotaSaida& forma) {
                forma.RDprint.setPrintDevice(captura);
                if (prepara)
                    prepara(forma);
            },
            confere);
        return captura->jobs.isEmpty() ? corvanta::textprint::Document{} : captura->jobs.last();
    }

    //! The text of every page, as the text device writes it.
    static QList<QStringList> paginas(const corvanta::textprint::Document& doc) {
        QList<QStringList> out;
        for (int p = 0; p < doc.pages.size(); ++p)
            out << corvanta::textprint::pageLines(doc, p);
        return out;
    }

    //! Characters of a page from a line and column (both from 1); blanks past the end of the line.
    static QString celulas(const QStringList& pagina, int linha, int coluna, int quantos) {
        const QString texto = linha >= 1 && linha <= pagina.size() ? pagina[linha - 1] : QString();
        return texto.mid(coluna - 1, quantos).leftJustified(quantos, QLatin1Char(' '));
    }

    //! Checks every expected text of one page, naming the first that differs.
    static void confereCelulas(const QStringList& pagina, const QList<CelulaEsperada>& esperado) {
        for (const CelulaEsperada& c : esperado) {
            const QString obtido = celulas(pagina, c.linha, c.coluna, int(c.texto.size()));
            QVERIFY2(obtido == c.texto,
                     qPrintable(QStringLiteral("line %1, column %2: expected \"%3\", got \"%4\"")
                                    .arg(c.linha)
                                    .arg(c.coluna)
                                    .arg(c.texto, obtido)));
        }
    }

    //! Compares the job with a reviewed golden file of tests/mirror_invoice/golden; with
    //! CORVANTA_UPDATE_GOLDEN set, writes the file instead (to be reviewed before it is committed).
    static void confereGolden(const corvanta::textprint::Document& doc, const QString& nome) {
        const QString arquivo = qEnvironmentVariable("CORVANTA_SOURCE_DIR") +
                                QStringLiteral("/tests/mirror_invoice/golden/") + nome +
                                QStringLiteral(".txt");
        const QString texto = corvanta::textprint::TextDevice::render(doc);
        if (qEnvironmentVariableIsSet("CORVANTA_UPDATE_GOLDEN")) {
            QFile f(arquivo);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(texto.toUtf8());
            return;
        }
        QFile f(arquivo);
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(QStringLiteral("golden file missing: ") + arquivo));
        const QStringList esperado = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        const QStringList obtido = texto.split(QLatin1Char('\n'));
        for (int i = 0; i < qMin(esperado.size(), obtido.size()); ++i)
            QVERIFY2(esperado[i] == obtido[i],
                     qPrintable(QStringLiteral("%1, line %2 of the dump:\n  expected: %3\n  actual:   %4")
                                    .arg(nome)
                                    .arg(i + 1)
                                    .arg(esperado[i], obtido[i])));
        QCOMPARE(obtido.size(), esperado.size());
    }

    int dialogs = 0;
    bool answerDialog = true;

private:
    DemoFixture demo_;
};
