#pragma once

#include "search/C_PesquisaGlobal5.h"

#include <QStringList>

namespace Ui {
class TF_PesquisaGlobal5Report;
}
class QCheckBox;
class QColor;

//! What a caller of the report search dialog describes before each call; reset on every way out.
struct TParametrosPesquisa {
    QString Sql;
    //! Which column's value is returned: 1 is the first column after a leading SEL column.
    corvanta::core::Variant ResultField{qint64(1)};
    //! 1-based position in the search bar's column list of the column preselected.
    corvanta::core::Variant DefaultField{qint64(2)};
    //! 1-based position of the comparison preselected (3 is "Contendo").
    corvanta::core::Variant DefaultOperator{qint64(3)};
    //! The statement's active-flag column (1 active, 0 inactive); empty for none.
    QString nomeCampoAtivo;
    //! Kept for callers; the dialog always shows the search bar.
    pgStyle Style = pgWordSearch;
    //! A check-box column over the statement's first column SEL for picking several rows.
    bool utilizaMultiplasSelecao = false;
};

//! The lookup dialog of report filters: the search bar and rules of TF_PesquisaGlobal5, a SEL check-box
//! column for several rows (ticks change only the query's local copy), an active/inactive filter with
//! inactive rows in red, and a list of texts as result. One instance, F_PesquisaGlobal5Report.
class TF_PesquisaGlobal5Report : public corvanta::search::FormPesquisa {
    Q_OBJECT
public:
    //! View columns: the check box, nine statement columns, the hidden active flag.
    static constexpr int grdColunSelecionado = 0;
    static constexpr int grdAtivo = 10;

    explicit TF_PesquisaGlobal5Report(QWidget* parent = nullptr);
    ~TF_PesquisaGlobal5Report() override;

    TParametrosPesquisa parametrosPesquisa;

    //! Shows the rows of parametrosPesquisa.Sql; on OK a list of the chosen rows' values as text, owned
    //! by the caller (with multiple selection the ticked rows, or the only row); nothing on cancel and,
    //! without a message, when preparing fails. The parameters are reset on every way out.
    std::unique_ptr<QStringList> Open();
    corvanta::search::Comparacao Predicado(const QString& operador, const QString& valor);
    //! Puts every parameter back to its reset value.
    void LimpaParametros();

    QFrame* Panel_ToolBar;
    QFrame* Panel_TopToolBar;
    QToolBar* ToolBar2;
    QFrame* Bevel_Panel;
    QToolButton* B_OK;
    QToolButton* B_Cancela;
    QToolButton* B_Localiza;
    QFrame* Panel1;
    QComboBox* ComboBox1;
    QComboBox* ComboBox2;
    QLineEdit* Word_Search;
    QFrame* pnlAtivo;
    QCheckBox* chkAtivos;
    QCheckBox* chkInativos;
    QRadioButton* RadioMaiuscula;
    QRadioButton* RadioMinuscula;
    QRadioButton* RadioIdentico;
    corvanta::ui::GridView* cxGrid1;
    corvanta::ui::GridView* cxGrid1DBTableView1;
    QFrame* pnlMultiplasSelecao;
    QToolButton* b_SelecionarTodos;
    QToolButton* b_DesmarcarTodos;
    QToolButton* b_InverterSelecao;
    corvanta::db::Query Query;
    corvanta::search::QueryTableModel* DataSource1;
    QMenu* PopupMenu1;
    QAction* Pesquisar1;
    QAction* OK1;
    QAction* Cancela1;
    QMenu* PopupMenu2;
    QAction* Localizar1;
    int Tag = 0;

    //! Builds the wrapped statement from parametrosPesquisa.Sql and opens it.
    void MontaSql();
    //! The colours of a cell of row: white on dark blue when selected; otherwise red for an inactive
    //! row while the active filter shows, black for any other.
    void cxGrid1DBTableView1CustomDrawCell(int row, bool selected, QColor& text, QColor& background) const;

public slots:
    void B_LocalizaClick(QObject* Sender);
    void chkAtivosClick(QObject* Sender);
    void chkInativosClick(QObject* Sender);
    void cxGrid1DBTableView1DblClick(QObject* Sender);
    void b_SelecionarTodosClick(QObject* Sender);
    void b_DesmarcarTodosClick(QObject* Sender);
    void b_InverterSelecaoClick(QObject* Sender);
    void FormShow(QObject* Sender);
    void Localizar1Click(QObject* Sender);

protected:
    void FormCreate(QObject* Sender);
    //! Closing with anything but OK resets the parameters.
    void FormCloseQuery(int result);
    void done(int result) override;
    void pesquisar() override;
    void aoMostrar() override;

private:
    enum class Marcacao { Marcar, Desmarcar, Inverter };
    void marcarTodos(Marcacao m);
    bool ativoVisivel() const;
    int posSel_ = -1;
    int posAtivo_ = -1;
    std::unique_ptr<Ui::TF_PesquisaGlobal5Report> ui;
};

//! The shared instance, created hidden at load and freed by LibExit.
extern TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report;
