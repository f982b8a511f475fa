// corvanta-screenshots: pictures of the host's main screens, taken from the real windows on a demo
// database (for the README). Needs a display (Xvfb will do): ./run screenshots.

#include "contabil_command.h"
#include "desktop.h"
#include "host_commands.h"
#include "invoice_picker.h"
#include "main_window.h"
#include "soap_browser.h"
#include "sql_console.h"

#include "reports/FiltrosVEN119.h"

#include <corvanta/db/query.h>
#include <corvanta/ui/application.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

namespace {

using namespace corvanta;

QDir g_saida;
QTextStream g_err(stderr);

void salva(QWidget* w, const QString& nome) {
    QApplication::processEvents();
    const QString arquivo = g_saida.filePath(nome + QStringLiteral(".png"));
    if (!w->grab().save(arquivo))
        g_err << "Não foi possível gravar " << arquivo << "\n";
}

// Runs acao, which opens modal windows; each one found gets a picture named after it, then depois
// (when given) runs on it before it is closed.
void fotografaModais(const std::function<void()>& acao, const QStringList& nomes,
                     const std::function<void(QWidget*)>& depois = {}) {
    int vistos = 0;
    QWidget* ultimo = nullptr;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == ultimo || !modal->isVisible())
            return;
        ultimo = modal;
        // Let the window lay itself out and paint before the picture.
        QTimer::singleShot(400, modal, [&, modal] {
            salva(modal, nomes.value(vistos, QStringLiteral("janela%1").arg(vistos)));
            ++vistos;
            if (depois && vistos == 1)
                depois(modal);
            modal->close();
        });
    });
    timer.start(50);
    acao();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() != 3) {
        g_err << "Uso: corvanta-screenshots BANCO PASTA\n";
        return 2;
    }
    host::instalaTraducoesQt(1);
    // The forms keep their saved filters in the user's temporary folder: the pictures use one of their own.
    QTemporaryDir temporaria;
    qputenv("TMPDIR", QFile::encodeName(temporaria.path()));
    g_saida = QDir(args.at(2));
    g_saida.mkpath(QStringLiteral("."));
    try {
        host::ParametrosJanela p;
        p.dbPath = args.at(1);
        host::JanelaPrincipal janela(p);
        janela.resize(1000, 620);
        janela.show();
        salva(&janela, QStringLiteral("janela-principal"));

        janela.findChild<QAction*>(QStringLiteral("acaoEspelho"))->trigger();
        auto* seletor = janela.findChild<host::SeletorNotas*>();
        seletor->resize(1000, 600);
        seletor->selecionaNumeros({1001, 1003, 1007});
        salva(seletor, QStringLiteral("seletor-de-notas"));
        fotografaModais([&] { seletor->imprime(host::DestinoEspelho::Visualizar); },
                        {QStringLiteral("espelho-visualizacao")});
        seletor->close();

        // The price list: its filters as a user left them last time, then its preview.
        {
            QFile filtros(reports::pastaTemporariaUsuario() + QStringLiteral("FILTROS_VEN119.ini"));
            if (filtros.open(QIODevice::WriteOnly))
                filtros.write("[FILTROS_VEN119]\nTABELA1=1\nTABELA2=2\nTABELA3=3\nITENS_COM_ESTOQUE=0\n"
                              "QUEBRA=1\nORDEM=1\n");
        }
        fotografaModais(
            [&] { janela.findChild<QAction*>(QStringLiteral("acaoVEN119"))->trigger(); },
            {QStringLiteral("relatorio-precos"), QStringLiteral("pesquisa-almoxarifados"),
             QStringLiteral("relatorio-precos-visualizacao")},
            [](QWidget* formulario) {
                // The warehouse lookup, then the preview; each blocks until its picture is taken.
                if (auto* pesquisa =
                        formulario->findChild<QAbstractButton*>(QStringLiteral("btnAlmoxarifado")))
                    pesquisa->click();
                if (auto* visualiza = formulario->findChild<QAbstractButton*>(QStringLiteral("B_Visualiza")))
                    visualiza->click();
            });

        // The accounting road: invoice 13 fails with CTB_ONLINE and the report of inconsistencies opens.
        // Its print button shows Qt's own print dialog, in Portuguese.
        fotografaModais([&] { janela.contabiliza(13); },
                        {QStringLiteral("relatorio-inconsistencias"), QStringLiteral("dialogo-de-impressao")},
                        [](QWidget* relatorio) {
                            if (auto* imprime =
                                    relatorio->findChild<QAbstractButton*>(QStringLiteral("B_Imprime")))
                                imprime->click();
                        });
        // Any other database failure: the library's error dialog with the text the database gives.
        fotografaModais(
            [&] {
                try {
                    db::Query q(host::JanelaPrincipal::alias());
                    q.setSql(QStringLiteral("INSERT INTO QUENO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) "
                                            "VALUES (1, 'EMPRESA REPETIDA')"));
                    q.execSql();
                } catch (...) {
                    ui::Application::instance().handleException(std::current_exception());
                }
            },
            {QStringLiteral("dialogo-de-erro")});

        janela.findChild<QAction*>(QStringLiteral("acaoConsultaSql"))->trigger();
        auto* console = janela.findChild<host::ConsoleSql*>();
        console->setSql(
            QStringLiteral("SELECT CODIGO_EMPRESA, RAZAO_SOCIAL, UF FROM QUENO_FIS.EMPRESA ORDER BY 1"));
        console->executa();
        salva(console, QStringLiteral("consulta-sql"));
        console->close();

        janela.findChild<QAction*>(QStringLiteral("acaoServicos"))->trigger();
        auto* servicos = janela.findChild<host::NavegadorServicos*>();
        QTreeWidgetItem* primeira = servicos->arvore()->topLevelItem(0)->child(0);
        primeira->setExpanded(true);
        servicos->arvore()->setCurrentItem(primeira);
        salva(servicos, QStringLiteral("servicos-soap"));
        servicos->close();
        janela.close();
    } catch (const std::exception& e) {
        g_err << QString::fromUtf8(e.what()) << "\n";
        return 1;
    }
    return 0;
}
