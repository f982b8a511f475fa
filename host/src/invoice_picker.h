#pragma once

#include "main_window.h"

#include <corvanta/db/backend.h>
#include <corvanta/db/database.h>
#include <corvanta/ui/gridview.h>

#include <QDate>
#include <QDialog>

#include <memory>
#include <vector>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;

namespace corvanta::host {

class ModeloConsulta;

//! The host's window to choose invoices for the mirror-invoice print: a grid over the current company's
//! issued invoices (filters by issue period, customer and number, all bound as parameters; rows read as
//! the grid scrolls, on a connection of its own so that no read holds the host's), several rows
//! selectable ("select all" takes every invoice of the filter), the plant layout (the company's by
//! default) and Visualizar / Imprimir / PDF / ESC-P, which print through the main window as the espelho
//! command does. Enter or a double click on a chosen invoice previews the choice; Enter in a filter
//! searches once.
class SeletorNotas : public QDialog {
    Q_OBJECT
public:
    explicit SeletorNotas(JanelaPrincipal* janela);
    //! Rows read at a time as the grid scrolls.
    static constexpr int kLote = 50;
    ~SeletorNotas() override;

    //! The layout a company prints with: the plant whose name the company's name holds, else Morvine.
    static QString layoutDaEmpresa(const QString& razaoSocial);

    //! Sets the filters (an empty text: no filter) without searching.
    void setFiltros(const QDate& de, const QDate& ate, const QString& cliente, const QString& numero);
    //! Searches with the filters; false, with a message, when a filter is not valid.
    bool pesquisa();
    //! The keys (SEQUENCIAL_NOTA_SAIDA) of the selected rows.
    std::vector<qint64> selecionadas() const;
    //! Selects the rows whose invoice numbers are given (among the rows read).
    void selecionaNumeros(const QList<qint64>& numeros);
    QString layoutEscolhido() const;
    void escolheLayout(const QString& layout);
    //! Prints the selection; false when nothing was selected or the print failed (told in a box).
    bool imprime(DestinoEspelho destino, const QString& arquivo = QString());
    //! Follows the main window's current company: its layout, its period, its invoices.
    void trocaEmpresa();

    ui::GridView* grade() const { return grade_; }
    ModeloConsulta* modelo() const { return modelo_; }

private:
    void periodoDaEmpresa();
    void pedeArquivo(DestinoEspelho destino);
    void atualizaContagem();

    JanelaPrincipal* janela_;
    std::unique_ptr<db::Connection> conexao_;
    std::unique_ptr<db::Database> banco_;
    ModeloConsulta* modelo_ = nullptr;
    ui::GridView* grade_ = nullptr;
    QDateEdit* de_ = nullptr;
    QDateEdit* ate_ = nullptr;
    QLineEdit* cliente_ = nullptr;
    QLineEdit* numero_ = nullptr;
    QComboBox* layout_ = nullptr;
    QLabel* contagem_ = nullptr;
};

} // namespace corvanta::host
