#pragma once

// What the lookup dialogs share: the comparison built from the chosen operator, the letter-case modes,
// the condition line kept between the statement's markers, and the silent count of at most two rows.

#include <QString>
#include <QStringList>

#include <initializer_list>

class QAction;
class QComboBox;
class QMenu;
class QRadioButton;
class QTableView;
class QToolBar;
class QWidget;

namespace corvanta::db {
class Query;
}

namespace corvanta::search {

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

} // namespace corvanta::search
