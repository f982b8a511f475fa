/*
 * Opens the host's main window on a database, or falls back to the caller's summary when there is
 * no display. executaDesktop takes the arguments through parsing, the database check and the
 * display test before it builds the window's parameters and enters the event loop. Its failures
 * share one lambda, which writes to err and adds a caixaHost box when a person can see it. The Qt
 * translator is kept in a static, so a later language change can replace it.
 */
#include "desktop.h"

#include "banco_host.h"
#include "host_options.h"
#include "main_window.h"

#include <corvanta/core/format.h>
#include <corvanta/ui/messagebox.h>

#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <exception>
#include <memory>

namespace corvanta::host {

// Before a QGuiApplication exists the platform name is empty, which counts as no display; call
// this only once the application object is built.
bool temTela() {
    const QString plataforma = QGuiApplication::platformName();
    return !plataforma.isEmpty() && plataforma != QLatin1String("offscreen") &&
           plataforma != QLatin1String("minimal");
}

// Does not validate: a number other than 2 or 3, such as 0 or 7, gives "Português".
QString nomeIdioma(int idioma) {
    switch (idioma) {
    case 2:
        return QStringLiteral("Espanhol");
    case 3:
        return QStringLiteral("Inglês");
    default:
        return QStringLiteral("Português");
    }
}

QString tituloCaixaHost(ui::MsgType tipo) {
    switch (tipo) {
    case ui::MsgType::Warning:
        return QStringLiteral("Aviso");
    case ui::MsgType::Error:
        return QStringLiteral("Erro");
    case ui::MsgType::Confirmation:
        return QStringLiteral("Confirmação");
    // Listed by name instead of under a default, so a compiler that checks enum switches can point
    // out a newly added type.
    case ui::MsgType::Information:
    case ui::MsgType::Custom:
        break;
    }
    return QStringLiteral("Informação");
}

ui::ModalResult caixaHost(const QString& texto, ui::MsgType tipo, QWidget* pai, ui::MsgButtons botoes) {
    ui::MessageBoxRequest pedido = ui::messageBoxRequest(texto, tipo, botoes);
    // Set after the request is built, so it replaces the caption that came with it while the text,
    // type and buttons stay.
    pedido.caption = tituloCaixaHost(tipo);
    return ui::showMessageBox(pedido, pai);
}

bool instalaTraducoesQt(int idioma) {
    static std::unique_ptr<QTranslator> qtbase;
    const QString locale = idioma == 2   ? QStringLiteral("es")
                           : idioma == 3 ? QStringLiteral("en")
                                         : QStringLiteral("pt_BR");
    // The default locale changes even when no translation file is found and the function returns
    // false.
    QLocale::setDefault(QLocale(locale));
    if (qtbase)
        QCoreApplication::removeTranslator(qtbase.get());
    // Qt does not take ownership of an installed translator, so the static must hold it for as
    // long as it is in use.
    qtbase = std::make_unique<QTranslator>();
    const QString pasta = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!qtbase->load(QStringLiteral("qtbase_") + locale, pasta) &&
        !qtbase->load(QStringLiteral("qtbase_") + locale, QStringLiteral("/usr/share/qt6/translations"))) {
        // The previous translator is already removed by now, so a failed load leaves none of ours
        // installed, and the next call has nothing to remove.
        qtbase.reset();
        return false;
    }
    QCoreApplication::installTranslator(qtbase.get());
    return true;
}

int executaDesktop(const QStringList& args, QTextStream& out, QTextStream& err,
                   const std::function<int()>& resumo) {
    const Options o =
        parse(args, {QStringLiteral("db"), QStringLiteral("language"), QStringLiteral("company"),
                     QStringLiteral("user"), QStringLiteral("library")});
    // Bad arguments are the summary's to tell, with its usage text.
    if (!o.error.isEmpty() || !o.has(QStringLiteral("db")) || !o.positional.isEmpty())
        return resumo();
    const bool tela = temTela();
    auto falha = [&](const QString& texto, int rc) {
        err << texto << "\n";
        if (tela)
            caixaHost(texto, ui::MsgType::Error);
        return rc;
    };
    const QString path = QFileInfo(o.value(QStringLiteral("db"))).absoluteFilePath();
    // Checked ahead of the display test, so an unusable database ends both roads with 1 and the
    // summary is not run on it.
    const QString problema = problemaDoBanco(path);
    if (!problema.isEmpty())
        return falha(problema, 1);
    if (!tela) {
        const int rc = resumo();
        if (rc == 0)
            out << QStringLiteral("Sem tela disponível: a janela principal não foi aberta. Para abri-la, "
                                  "execute com uma tela (DISPLAY ou WAYLAND_DISPLAY definidos), por "
                                  "exemplo: ./run demo\n");
        return rc;
    }
    ParametrosJanela parametros;
    parametros.dbPath = path;
    parametros.user = o.value(QStringLiteral("user"), QStringLiteral("QUENO"));
    parametros.library = o.value(QStringLiteral("library"));
    const QString idioma = o.value(QStringLiteral("language"), QStringLiteral("1"));
    bool ok = false;
    parametros.idioma = idioma.toInt(&ok);
    // Both tests are needed: "x" fails the conversion, while "4" converts well but lies outside
    // the range.
    if (!ok || parametros.idioma < 1 || parametros.idioma > 3)
        return falha(QStringLiteral("Idioma inválido: %1 (use 1, 2 ou 3)").arg(idioma), 2);
    const QString empresa = o.value(QStringLiteral("company"), QStringLiteral("1"));
    const auto numero = core::strToFloat(empresa);
    if (!numero)
        return falha(QStringLiteral("Empresa inválida: %1").arg(empresa), 2);
    parametros.empresa = *numero;
    try {
        JanelaPrincipal janela(parametros);
        janela.show();
        return QApplication::exec();
    } catch (const std::exception& e) {
        return falha(QString::fromUtf8(e.what()), 1);
    }
}

} // namespace corvanta::host
