#pragma once

#include "library_loader.h"

#include <corvanta/db/backend.h>
#include <corvanta/db/database.h>

#include <QMainWindow>
#include <QPointer>

#include <memory>
#include <vector>

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QTimer;

namespace corvanta::host {

class ConsoleSql;
class NavegadorServicos;
class SeletorNotas;

//! How the host's window starts: the database file, the user and the current company and language.
struct ParametrosJanela {
    QString dbPath;
    QString user = QStringLiteral("QUENO");
    double empresa = 1;
    int idioma = 1;
    //! The library file; empty: the default place (see libraryPath).
    QString library;
};

//! Where the host's window sends a mirror-invoice print.
enum class DestinoEspelho { Visualizar, Imprimir, Pdf, Escp };

//! The reference host as a small ERP desktop: it opens the database, writes the session rows, loads
//! the library and binds it (DBSync), and offers every feature through its menus. A library that does
//! not load is told in a message box; the window then offers what does not need it. Closing the
//! window, or Sair, calls LibExit once and unloads the library.
class JanelaPrincipal : public QMainWindow {
    Q_OBJECT
public:
    //! Throws std::runtime_error, in the user's words, when the database cannot be the host's.
    explicit JanelaPrincipal(const ParametrosJanela& parametros, QWidget* parent = nullptr);
    ~JanelaPrincipal() override;

    //! The alias of the host's own database object on its connection.
    static QString alias();

    db::Connection* conexao() const { return conexao_.get(); }
    PatchLibrary& biblioteca() { return biblioteca_; }
    //! True while the library is loaded and bound.
    bool vinculada() const { return vinculada_; }
    double empresa() const { return parametros_.empresa; }
    int idioma() const { return parametros_.idioma; }
    const ParametrosJanela& parametros() const { return parametros_; }
    //! The status bar's texts: company, user, server clock and language.
    QStringList textosStatus() const;

    //! Prints the invoices of the current company with these keys through the host's form, as the
    //! espelho command does; arquivo is where PDF and ESC/P go. False when it failed (told in a box).
    bool imprimeEspelho(const QString& layout, const std::vector<qint64>& sequenciais, DestinoEspelho destino,
                        const QString& arquivo = QString());

public slots:
    //! Vendas: the multiple price tables report, modal.
    void abreRelatorioPrecos();
    //! Faturamento: the invoice picker.
    void abreEspelho();
    //! Contabilidade: asks an invoice number and runs its online accounting.
    void contabilizaNota();
    //! Runs the online accounting of the invoice with this key; a failure goes to the library's handler.
    void contabiliza(qint64 sequencial);
    //! Ferramentas.
    void abreConsultaSql();
    void abreServicos();
    //! Makes company current on the host's connection and binds the library again.
    void trocaEmpresa(double empresa);
    //! Makes a language (1 Portuguese, 2 Spanish, 3 English) active for Qt and the library.
    void trocaIdioma(int idioma);
    //! LibExit, unload, close.
    void sair();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void montaMenus();
    void montaCentro();
    void carregaBiblioteca();
    void vincula();
    void atualizaStatus();
    void atualizaRelogio();
    bool exigeBiblioteca();
    void mostraFalha(const QString& texto);
    QString nomeEmpresa(double empresa) const;

    ParametrosJanela parametros_;
    std::unique_ptr<db::Connection> conexao_;
    std::unique_ptr<db::Database> banco_;
    PatchLibrary biblioteca_;
    bool vinculada_ = false;
    qint64 desvioRelogio_ = 0;
    QList<QAction*> acoesBiblioteca_;
    QActionGroup* grupoEmpresas_ = nullptr;
    QActionGroup* grupoIdiomas_ = nullptr;
    QLabel* lblEmpresa_ = nullptr;
    QLabel* lblUsuario_ = nullptr;
    QLabel* lblRelogio_ = nullptr;
    QLabel* lblIdioma_ = nullptr;
    QLabel* lblTitulo_ = nullptr;
    QTimer* relogio_ = nullptr;
    QAction* acaoServicos_ = nullptr;
    QPointer<SeletorNotas> seletor_;
    QPointer<ConsoleSql> console_;
    QPointer<NavegadorServicos> servicos_;
};

} // namespace corvanta::host
