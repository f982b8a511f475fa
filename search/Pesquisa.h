#pragma once

// What the lookup dialogs share: the comparison built from the chosen operator, the letter-case modes,
// the condition line kept between the statement's markers, and the silent count of at most two rows.

#include <corvanta/core/variant.h>
#include <corvanta/ui/form.h>

#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>

class QAbstractButton;
class QAction;
class QComboBox;
class QFrame;
class QLineEdit;
class QMenu;
class QRadioButton;
class QTableView;
class QToolBar;
class QToolButton;
class QWidget;

namespace corvanta::db {
class Query;
}
namespace corvanta::ui {
class GridView;
}

namespace corvanta::search {

class QueryTableModel;

extern const QString kMarcadorWhere;   // "/* Clausula WHERE */"
extern const QString kMarcadorOrderBy; // "/* Clausula ORDER BY */"
//! The parameter that carries the search value; the value never enters the statement text.
extern const QString kParametroPesquisa;

//! The comparison part of a condition and the value its parameter takes.
struct Comparacao {
    QString texto; //!< "LIKE :VALOR_PESQUISA", "<= :VALOR_PESQUISA", ...
    QString valor; //!< the value bound to the parameter, as text
};

//! The comparison for the text of the chosen operator: "Contendo", "Iniciado" and "Finalizado" give
//! LIKE with the percent signs around, before or after the value; any other text is the SQL operator
//! itself. Blanks and control characters are trimmed from both ends of valor first.
Comparacao predicado(const QString& operador, const QString& valor);

//! Only the letters a to z turned to upper case (accented letters stay as typed).
QString maiusculasAZ(const QString& s);
//! Only the letters A to Z turned to lower case.
QString minusculasAZ(const QString& s);

//! Letter-case mode of a search.
enum class ModoLetras { Maiusculas, Minusculas, Identico };

//! The mode the case radio buttons choose (the third button: as typed).
ModoLetras modoLetras(const QRadioButton* maiuscula, const QRadioButton* minuscula);

//! The name between double quotes, a double quote inside it doubled.
QString nomeEntreAspas(const QString& nome);

//! The condition line of a search on coluna ("WHERE Upper("Descrição") LIKE :VALOR_PESQUISA") and,
//! in valor, the value for its parameter, converted by the case mode.
QString linhaCondicao(ModoLetras modo, const QString& coluna, const QString& operador, const QString& texto,
                      QString& valor);

//! The statement with the search condition replaced: the WHERE marker and the lines after it up to
//! the ORDER BY marker give way to the marker and linha; the ORDER BY marker and the ordering stay.
QStringList trocaCondicao(QStringList sql, const QString& linha);

//! Counts the rows of the opened query by stepping forward at most twice. Two or more: back to the
//! first row and the silent abort. Otherwise the count (0 or 1), on the first row.
int contaAteDuas(db::Query& query);

//! Shows or hides a widget placed in a tool bar (it is hidden through its action there).
void mostrarNaBarra(QToolBar* bar, QWidget* widget, bool visible);
//! The tool bar's look of the system's forms, and the buttons in it in the order given.
void montarBarra(QWidget* form, QWidget* panel, QWidget* top, QToolBar* bar,
                 std::initializer_list<QWidget*> itens);
//! The grid's look: bold titles, clickable titles, column resizing, rows selected whole.
void montarGrade(QTableView* grid);
//! The lookup dialogs' two pop-up menus, named PopupMenu1 (pesquisar, a separator, ok, cancela) and
//! PopupMenu2 (localizar), made as children of janela; pesquisar (F3) and cancela (Esc) act anywhere in
//! the window.
struct MenusPesquisa {
    QMenu* PopupMenu1;
    QMenu* PopupMenu2;
};
MenusPesquisa montarMenus(QWidget* janela, QAction* pesquisar, QAction* ok, QAction* cancela,
                          QAction* localizar);
//! Opens menu where the user asks for a context menu on widget (on a grid's cells, at the cell).
void menuDeContexto(QWidget* widget, QMenu* menu);

//! Makes the current row of the grid the query's current row and the grid's.
void linhaAtual(QTableView* grid, db::Query& query, int row);

//! The window the four lookup dialogs share: confirming and cancelling, the search button and the
//! menu commands, Enter in the search text, the condition of the search bar, the count that confirms
//! a single row, the ordering by a title and the modal show that returns a column of the chosen row.
//! Each dialog keeps its own components and tells which of them play these parts (montar()).
class FormPesquisa : public ui::Form {
    Q_OBJECT
public:
    ~FormPesquisa() override;

public slots:
    void B_OKClick(QObject* Sender);
    void B_CancelaClick(QObject* Sender);
    void OK1Click(QObject* Sender);
    void Cancela1Click(QObject* Sender);
    //! Presses the search button.
    void Pesquisar1Click(QObject* Sender);
    //! Enter presses the search button.
    void Word_SearchKeyDown(QObject* Sender, int Key);
    //! The search button is enabled exactly while the search text holds a character.
    void Word_SearchChange(QObject* Sender);

protected:
    //! The components of a dialog that play the shared parts; the search bar's may be left out.
    struct Pecas {
        QFrame* painelBarra = nullptr;
        QFrame* topoBarra = nullptr;
        QToolBar* barra = nullptr;
        QToolButton* ok = nullptr;
        QToolButton* cancela = nullptr;
        //! The search button: in the tool bar after the divider when pesquisaNaBarra, else where the form has
        //! it.
        QAbstractButton* pesquisa = nullptr;
        bool pesquisaNaBarra = false;
        QLineEdit* texto = nullptr;
        QComboBox* colunas = nullptr;
        QComboBox* operadores = nullptr;
        QRadioButton* maiuscula = nullptr;
        QRadioButton* minuscula = nullptr;
        ui::GridView* grade = nullptr;
        db::Query* query = nullptr;
        QAction* pesquisar1 = nullptr;
        QAction* ok1 = nullptr;
        QAction* cancela1 = nullptr;
        QAction* localizar = nullptr;
        //! Enter in the search text searches (Word_SearchKeyDown).
        bool enterNoTexto = false;
        //! The search button follows the search text (Word_SearchChange).
        bool habilitaPeloTexto = false;
        //! FormShow runs once the window's own loop runs and the window is active.
        bool mostrarDepois = false;
    };

    //! The parts every dialog names alike, its filter row's included when it has one; the dialog adds those
    //! it names its own way (tool bar, grid, search button and action) and its choices.
    template <class Dialogo> static Pecas pecasDe(Dialogo& d) {
        Pecas p;
        p.painelBarra = d.Panel_ToolBar;
        p.topoBarra = d.Panel_TopToolBar;
        p.ok = d.B_OK;
        p.cancela = d.B_Cancela;
        p.texto = d.Word_Search;
        p.query = &d.Query;
        p.pesquisar1 = d.Pesquisar1;
        p.ok1 = d.OK1;
        p.cancela1 = d.Cancela1;
        if constexpr (requires { d.ComboBox1; }) {
            p.colunas = d.ComboBox1;
            p.operadores = d.ComboBox2;
            p.maiuscula = d.RadioMaiuscula;
            p.minuscula = d.RadioMinuscula;
        }
        return p;
    }

    explicit FormPesquisa(QWidget* parent);
    //! Builds the shared parts and returns the grid's model over the query (DataSource1).
    QueryTableModel* montar(const Pecas& p, MenusPesquisa& menus);

    //! The dialog's search (the handler of its search button).
    virtual void pesquisar() = 0;
    //! The dialog's FormShow.
    virtual void aoMostrar() = 0;
    //! Runs after every opening of the query.
    virtual void depoisDeAbrir() {}

    //! Runs f, which closes and reopens the query, with the grid told to forget the rows.
    void abrir(const std::function<void()>& f);
    //! Closes the query, puts sql into it and opens it.
    void abrirSql(const QStringList& sql);
    //! Opens the statement with the search bar's condition between the markers, the value bound and
    //! the case mode applied; extra lines go at its end.
    void abrirComCondicao(const QStringList& extra = {});
    //! After a search: at most two rows counted, the first row current; exactly one confirms.
    void confirmarSeUnica();
    //! Orders by the clicked column, ascending, between the markers (the search condition stays).
    void ordenarPorTitulo(int coluna);
    //! Shows the window modally; on OK with rows, makes the grid's current row the query's and runs
    //! escolhida. The query is closed on every way out.
    void mostrarEEscolher(const std::function<void()>& escolhida);
    //! The value of column resultado (1-based) of the row chosen, Null on cancel or without rows.
    core::Variant escolherValor(int resultado);

    void showEvent(QShowEvent* e) override;
    bool guardedEventFilter(QObject* watched, QEvent* e) override;

private:
    Pecas p_;
    QueryTableModel* modelo_ = nullptr;
};

} // namespace corvanta::search
