/*
 * Runs a lookup over a statement that the caller has put into Query and gives back one column of
 * the row confirmed. Open hands control to mostrarEEscolher; FormShow sets the search parameter
 * when WordSearch is on and opens the query, and B_PesquisaClick repeats both steps with the text
 * typed. A title click takes another path: OrdenaGrade rewrites the statement and reopens it
 * through the grid's model. Query, ResultField and WordSearch must be set before Open. Results
 * outlives the call and serves GetResults until the next confirmation.
 */
#include "search/C_PesquisaGlobal.h"

#include "search/Pesquisa.h"
#include "search/QueryTableModel.h"

#include "ui_C_PesquisaGlobal.h"

#include <corvanta/ui/application.h>
#include <corvanta/ui/cursor.h>
#include <corvanta/ui/gridview.h>
#include <corvanta/ui/guard.h>
#include <corvanta/ui/messagebox.h>

#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

using corvanta::ui::connectGuarded;
using namespace corvanta::search;

TF_PesquisaGlobal* F_PesquisaGlobal = nullptr;

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget* parent)
    : FormPesquisa(parent), ui(std::make_unique<Ui::TF_PesquisaGlobal>()) {
    ui->setupUi(this);
    Panel_ToolBar = ui->Panel_ToolBar;
    Panel_TopToolBar = ui->Panel_TopToolBar;
    ToolBar1 = ui->ToolBar1;
    Bevel_Panel = ui->Bevel_Panel;
    B_OK = ui->B_OK;
    B_Cancela = ui->B_Cancela;
    Panel1 = ui->Panel1;
    Label1 = ui->Label1;
    RadioButton1 = ui->RadioButton1;
    RadioButton2 = ui->RadioButton2;
    RadioButton3 = ui->RadioButton3;
    Word_Search = ui->Word_Search;
    B_Pesquisa = ui->B_Pesquisa;
    DBGrid1 = ui->DBGrid1;
    Pesquisar1 = ui->Pesquisar1;
    OK1 = ui->OK1;
    Cancela1 = ui->Cancela1;
    Pesquisar2 = ui->Pesquisar2;
    resize(426, 336);

    // pecasDe is given the dialog itself, so the widget pointers above are filled first; the
    // popups are read from menus only after montar has received it.
    Pecas pecas = pecasDe(*this);
    pecas.barra = ToolBar1;
    pecas.pesquisa = B_Pesquisa;
    pecas.grade = DBGrid1;
    pecas.localizar = Pesquisar2;
    MenusPesquisa menus;
    DataSource1 = montar(pecas, menus);
    PopupMenu1 = menus.PopupMenu1;
    PopupMenu2 = menus.PopupMenu2;
    // Enter on the grid confirms and Enter in the search bar searches.
    OK1->setShortcutContext(Qt::WidgetShortcut);
    DBGrid1->addAction(OK1);
    // Focus keeps the two actions apart: OK1 fires only while the grid itself has it, Pesquisar2
    // while Panel1 or one of its children has it.
    Pesquisar2->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    Panel1->addAction(Pesquisar2);
    menuDeContexto(DBGrid1, PopupMenu1);
    menuDeContexto(Panel1, PopupMenu2);

    connectGuarded(DBGrid1, &QTableView::doubleClicked, this, [this] { DBGrid1DblClick(DBGrid1); });
    connectGuarded(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
                   [this](int c) { DBGrid1TitleClick(c); });
    connectGuarded(Pesquisar2, &QAction::triggered, this, [this] { Pesquisar2Click(Pesquisar2); });
}

// Defined here because unique_ptr needs the complete Ui class to delete it, and the header only
// declares that class.
TF_PesquisaGlobal::~TF_PesquisaGlobal() = default;

corvanta::core::Variant TF_PesquisaGlobal::Open() {
    corvanta::core::Variant resultado;
    mostrarEEscolher([this, &resultado] {
        // ResultField counts from 1 and field() from 0, so a ResultField of 2 reads field(1). When
        // this lambda does not run, resultado stays null and Results keeps the earlier row.
        resultado = Query.field(ResultField - 1).value();
        Results.resize(Query.fieldCount());
        for (int i = 0; i < Query.fieldCount(); ++i)
            Results[i] = Query.field(i).value();
    });
    return resultado;
}

corvanta::core::Variant TF_PesquisaGlobal::GetResults(int index) const {
    // Before the first confirmation Results is empty, so even index 1 ends here.
    if (index < 1 || index > Results.size())
        return {};
    return Results[index - 1];
}

void TF_PesquisaGlobal::defineParametro() {
    // Typing " abc " gives ABC, then %ABC% with RadioButton1, ABC% with RadioButton2 and %ABC
    // otherwise.
    const QString valor = maiusculasAZ(Word_Search->text()).trimmed();
    QString padrao;
    if (RadioButton1->isChecked())
        padrao = QLatin1Char('%') + valor + QLatin1Char('%');
    else if (RadioButton2->isChecked())
        padrao = valor + QLatin1Char('%');
    else
        padrao = QLatin1Char('%') + valor;
    Query.paramByName(QStringLiteral("WordSearch")).setAsString(padrao);
}

void TF_PesquisaGlobal::FormShow(QObject*) {
    Pesquisar1->setEnabled(WordSearch);
    Word_Search->clear();
    if (WordSearch) {
        Panel1->show();
        Word_Search->setFocus();
        // Must come after the clear and before reabrir, so that the first opening does not filter
        // by the word of an earlier showing.
        defineParametro();
    } else {
        Panel1->hide();
    }
    reabrir();
}

void TF_PesquisaGlobal::reabrir() {
    abrir([this] {
        Query.close();
        Query.open();
    });
    linhaAtual(DBGrid1, Query, 0);
}

void TF_PesquisaGlobal::B_PesquisaClick(QObject*) {
    defineParametro();
    reabrir();
}

void TF_PesquisaGlobal::DBGrid1TitleClick(int Column) {
    OrdenaGrade(DBGrid1, Column);
    linhaAtual(DBGrid1, Query, 0);
}

void TF_PesquisaGlobal::DBGrid1DblClick(QObject*) {
    B_OKClick(B_OK);
}

void TF_PesquisaGlobal::Pesquisar2Click(QObject*) {
    B_PesquisaClick(B_Pesquisa);
    // With the focus on the grid, the next Enter confirms the row instead of searching again.
    DBGrid1->setFocus();
}

QString OrdenaGradeTexto(const QString& texto, const QString& coluna) {
    QString corpo = texto;
    if (corpo.endsWith(QLatin1Char('\n')))
        corpo.chop(1);
    const qsizetype w = texto.indexOf(QLatin1String("where"), 0, Qt::CaseInsensitive);
    const qsizetype o = texto.indexOf(QLatin1String("order by"), 0, Qt::CaseInsensitive);
    QString cabeca = corpo;
    QString condicao;
    QString ordenacao;
    if (w >= 0) {
        cabeca = texto.left(w);
        const qsizetype fim = o > w ? o : corpo.size();
        // Skips the five letters of "where" and one separator. A text ending right after "where"
        // would give a length of -1, which mid takes as everything to the end; qMax makes it 0.
        condicao = corpo.mid(w + 6, qMax<qsizetype>(0, fim - (w + 6)));
    } else if (o >= 0) {
        cabeca = texto.left(o);
    }
    if (o >= 0)
        ordenacao = corpo.mid(o + 9);
    const QString aspas = nomeEntreAspas(coluna);
    // Looks for exactly the text written below, so repeated clicks on one column alternate: ASC,
    // DESC, ASC.
    const bool ascendente = texto.contains(
        QStringLiteral(" order by ") + aspas + QStringLiteral(" ASC /* ORDER ASC */"), Qt::CaseInsensitive);
    QString novo = cabeca;
    if (!condicao.isEmpty())
        novo += QStringLiteral(" where ") + condicao.trimmed();
    if (ordenacao != aspas)
        novo +=
            QStringLiteral(" order by ") + aspas +
            (ascendente ? QStringLiteral(" DESC /* ORDER DESC */") : QStringLiteral(" ASC /* ORDER ASC */"));
    return novo;
}

void OrdenaGrade(QTableView* Grid, int Column) {
    corvanta::ui::HourglassCursor ampulheta;
    auto* modelo = qobject_cast<QueryTableModel*>(Grid->model());
    if (!modelo)
        return;
    const int col = modelo->resultColumn(Column);
    if (col < 0)
        return;
    corvanta::db::Query& q = modelo->query();
    const QString coluna = q.field(col).fieldName();
    const QStringList anterior = q.sql();
    // Names and values are copied before setSql replaces the text, then put back by name; a
    // parameter that the new text lacks is skipped.
    QVector<std::pair<QString, corvanta::core::Variant>> parametros;
    for (int i = 0; i < q.paramCount(); ++i)
        parametros.append({q.param(i).name(), q.param(i).value()});
    auto comParametros = [&](const QStringList& sql) {
        q.setSql(sql);
        for (const auto& [nome, valor] : parametros)
            if (corvanta::db::Param* p = q.findParam(nome))
                p->setValue(valor);
    };
    try {
        modelo->reabrir([&] {
            comParametros({OrdenaGradeTexto(anterior.join(QLatin1Char('\n')) + QLatin1Char('\n'), coluna)});
            q.open();
        });
    } catch (const corvanta::ui::Abort&) {
        // Caught ahead of the general handler so that an abort passes on without the error box.
        throw;
    } catch (...) {
        corvanta::ui::messageDlg(QStringLiteral("Erro no filtro!"), corvanta::ui::MsgType::Error,
                                 corvanta::ui::MsgButton::OK);
        // Restores the earlier text and values before raiseAbort, which ends the click before
        // DBGrid1TitleClick moves to row 0.
        modelo->reabrir([&] {
            comParametros(anterior);
            q.open();
        });
        corvanta::ui::raiseAbort();
    }
}

void TF_PesquisaGlobal::pesquisar() {
    B_PesquisaClick(B_Pesquisa);
}

// Leads into FormShow, where the statement is opened; Open itself does not open it.
void TF_PesquisaGlobal::aoMostrar() {
    FormShow(this);
}
