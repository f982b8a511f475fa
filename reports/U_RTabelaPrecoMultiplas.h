#pragma once

#include "forms/C_Print_Form5.h"

#include <corvanta/core/variant.h>

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class TNumEdit;

namespace corvanta::db {
class Query;
}
namespace corvanta::report {
class QueryDataSource;
class Report;
} // namespace corvanta::report
namespace corvanta::reports {
class RelatorioTabelaPreco;
}
namespace Ui {
class TF_RTabelaPrecoMultiplas;
}

//! The filter form of the multiple price tables report (VEN119): company, warehouse, up to seven price
//! tables, stock filter, break and order; preview or print. The choices of the tables, the stock filter,
//! the break and the order are saved on every close in FILTROS_VEN119.ini of the user's temporary
//! folder and restored on the next showing.
class TF_RTabelaPrecoMultiplas : public TF_Print_Form5 {
    Q_OBJECT
public:
    explicit TF_RTabelaPrecoMultiplas(QWidget* parent = nullptr);
    ~TF_RTabelaPrecoMultiplas() override;

    //! Modal: refuses to open, with a warning, when the server clock is more than 3 hours away from
    //! the local one; otherwise shows the form and returns when it is closed. Non-modal: shows it and
    //! returns at once.
    void Exibir(bool Modal);

    QComboBox* cmbEmpresa;
    TNumEdit* edtAlmoxarifado;
    QToolButton* btnAlmoxarifado;
    QLabel* lblAlmoxarifado;
    QLineEdit* edtTabela[7];
    QToolButton* btnTabela[7];
    QLabel* txtTabela[7];
    QCheckBox* chkListarItensComEstoque;
    //! Two-column radio groups; the buttons' ids are the item indexes.
    QButtonGroup* rgOrdenacao;
    QButtonGroup* rgQuebra;

    std::unique_ptr<corvanta::db::Query> Q_Empresa;
    //! The report's query, pipeline and layout (shared with the host's batch command).
    corvanta::db::Query* Q_Relatorio;
    corvanta::report::QueryDataSource* ppDBPipeline1;
    corvanta::report::Report* ppRelatorio;

    //! The user's temporary folder, ending in a separator; filled when the form is shown.
    QString TempDir;

    //! The code of the selected company (the current row of Q_Empresa); 0 when there is none.
    double empresaSelecionada() const;
    //! Item index of a radio group; -1 when none is checked.
    static int itemIndex(const QButtonGroup* grupo);
    static void setItemIndex(QButtonGroup* grupo, int indice);

public slots:
    void B_VisualizaClick(QObject* Sender) override;
    void btnAlmoxarifadoClick(QObject* Sender);
    void btnTabelaClick(int linha, QObject* Sender);
    void edtAlmoxarifadoExit(QObject* Sender);
    void edtAlmoxarifadoKeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);
    void edtTabelaExit(int linha, QObject* Sender);
    void edtTabelaKeyDown(int linha, QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);
    void ppRelatorioBeforePrint(QObject* Sender);

    //! The price table search and check of one row (its edit and its description label).
    void PesquisaTabela(QLineEdit* edit, QLabel* label);
    void ValidaTabela(QLineEdit* edit, QLabel* label);

protected:
    void FormShow(QObject* Sender) override;
    //! Saves the filters; a file that cannot be written is reported and keeps the form open.
    void FormClose(QObject* Sender, bool& fechar);

    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool guardedEventFilter(QObject* watched, QEvent* e) override;

private:
    struct Empresa {
        double codigo = 0;
        QString razaoSocial;
        corvanta::core::Variant almoxarifadoPadrao;
    };
    void carregarEmpresas();
    void restaurarFiltros();
    QString arquivoFiltros() const;
    //! Runs a field's exit check; when it stops the action (a code that does not exist), the focus
    //! goes back to the field if the user moved it (Tab, Enter, a click on another field). A preview or
    //! print button takes the focus with OtherFocusReason and still runs.
    void saidaDoCampo(QWidget* campo, Qt::FocusReason razao, const std::function<void()>& verifica);

    std::unique_ptr<Ui::TF_RTabelaPrecoMultiplas> ui;
    std::unique_ptr<corvanta::reports::RelatorioTabelaPreco> relatorio_;
    std::vector<Empresa> empresas_;
    int linhaEmpresa_ = -1;
    bool falhouAoGravar_ = false;
    // Why the warehouse field lost the focus: its exit handler is a signal that does not say.
    Qt::FocusReason razaoSaidaAlmoxarifado_ = Qt::OtherFocusReason;
};

//! The form being shown by the export; empty when none.
extern TF_RTabelaPrecoMultiplas* F_RTabelaPrecoMultiplas;

namespace corvanta::library {
//! The export's work: create the form through the application object, show it, free a modal one.
void Ex_F_RTabelaPrecoMultiplas_Impl(bool Modal);
} // namespace corvanta::library
