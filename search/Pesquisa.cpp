/*
 * Holds what the lookup dialogs share: building the search condition, preparing bar, menus and
 * grid, and the base class that runs the modal call. A derived dialog calls montar once in its
 * constructor, opens its statement with abrirSql and then waits in mostrarEEscolher. Searches take
 * the statement text from the query, put a condition between two marker comments and reopen it
 * with the value bound as a parameter. Openings and closings go through abrir, which keeps the
 * grid's model in step with the query.
 */
#include "search/Pesquisa.h"

#include "search/QueryTableModel.h"

#include "forms/C_Consult_Form5.h"
#include "forms/C_Global_Form5.h"

#include <corvanta/db/query.h>
#include <corvanta/ui/application.h>
#include <corvanta/ui/cursor.h>
#include <corvanta/ui/gridview.h>
#include <corvanta/ui/guard.h>
#include <corvanta/ui/messagebox.h>

#include <QAbstractScrollArea>
#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QShowEvent>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <stdexcept>

namespace corvanta::search {

// The markers are SQL comments, so they can stay in the text sent to the database and still be
// found by the next search.
const QString kMarcadorWhere = QStringLiteral("/* Clausula WHERE */");
const QString kMarcadorOrderBy = QStringLiteral("/* Clausula ORDER BY */");
// predicado writes this name with a colon and abrirComCondicao binds it without one; both must use
// the same constant.
const QString kParametroPesquisa = QStringLiteral("VALOR_PESQUISA");

namespace {
// Drops spaces and control characters at both ends. Unlike QString::trimmed it keeps other Unicode
// spaces such as the no-break space; a text of blanks alone becomes empty.
QString aparaControles(const QString& s) {
    qsizetype ini = 0, fim = s.size();
    while (ini < fim && s[ini].unicode() <= 0x20)
        ++ini;
    while (fim > ini && s[fim - 1].unicode() <= 0x20)
        --fim;
    return s.mid(ini, fim - ini);
}
} // namespace

// The text part holds only the operator and the parameter, while the typed value travels apart:
// "Iniciado" with " ana " gives LIKE :VALOR_PESQUISA and ana%. A % or _ typed by the user acts as
// a wildcard under LIKE.
Comparacao predicado(const QString& operador, const QString& valor) {
    const QString v = aparaControles(valor);
    const QString param = QLatin1Char(':') + kParametroPesquisa;
    if (operador == QLatin1String("Contendo"))
        return {QStringLiteral("LIKE ") + param, QLatin1Char('%') + v + QLatin1Char('%')};
    if (operador == QLatin1String("Iniciado"))
        return {QStringLiteral("LIKE ") + param, v + QLatin1Char('%')};
    if (operador == QLatin1String("Finalizado"))
        return {QStringLiteral("LIKE ") + param, QLatin1Char('%') + v};
    // Only the listed operators reach the statement text; anything else would be outside input.
    static const QStringList operadores = {"=", "<", "<=", ">", ">=", "<>"};
    if (!operadores.contains(operador))
        throw std::invalid_argument("Operador de pesquisa desconhecido");
    return {operador + QLatin1Char(' ') + param, v};
}

// Changes a to z alone, whatever the locale: "ação" becomes "AçãO".
QString maiusculasAZ(const QString& s) {
    QString r = s;
    for (QChar& c : r)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    return r;
}

QString minusculasAZ(const QString& s) {
    QString r = s;
    for (QChar& c : r)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + 32);
    return r;
}

ModoLetras modoLetras(const QRadioButton* maiuscula, const QRadioButton* minuscula) {
    if (maiuscula->isChecked())
        return ModoLetras::Maiusculas;
    if (minuscula->isChecked())
        return ModoLetras::Minusculas;
    // Also the result when no button is checked.
    return ModoLetras::Identico;
}

// An inner quote is doubled, so A"B becomes "A""B" and cannot end the identifier early.
QString nomeEntreAspas(const QString& nome) {
    QString n = nome;
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// Column and value are brought to the same case: Maiusculas, NOME, "Contendo" and "ana" give WHERE
// Upper("NOME") LIKE :VALOR_PESQUISA with valor %ANA%. The caller must bind valor; an unknown
// operator throws before it is set.
QString linhaCondicao(ModoLetras modo, const QString& coluna, const QString& operador, const QString& texto,
                      QString& valor) {
    QString expressao = nomeEntreAspas(coluna);
    QString v = texto;
    switch (modo) {
    case ModoLetras::Maiusculas:
        v = maiusculasAZ(texto);
        expressao = QStringLiteral("Upper(") + expressao + QLatin1Char(')');
        break;
    case ModoLetras::Minusculas:
        v = minusculasAZ(texto);
        expressao = QStringLiteral("Lower(") + expressao + QLatin1Char(')');
        break;
    case ModoLetras::Identico:
        break;
    }
    const Comparacao c = predicado(operador, v);
    valor = c.valor;
    return QStringLiteral("WHERE ") + expressao + QLatin1Char(' ') + c.texto;
}

QStringList trocaCondicao(QStringList sql, const QString& linha) {
    qsizetype w = -1, o = -1;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        if (sql[i].contains(kMarcadorWhere))
            w = i;
        if (sql[i].contains(kMarcadorOrderBy))
            o = i;
    }
    // Without a WHERE marker the pair goes in just before the ORDER BY marker, or at the end if
    // that is absent too.
    if (w < 0)
        w = o < 0 ? sql.size() : o;
    else if (o > w)
        sql.erase(sql.begin() + w, sql.begin() + o);
    sql.insert(w, kMarcadorWhere);
    sql.insert(w + 1, linha);
    return sql;
}

// Returns 0 or 1 and leaves through raiseAbort at the second row, so a large result is not read to
// its end. The query is put back on its first row on either way out.
int contaAteDuas(db::Query& query) {
    int linhas = 0;
    if (query.isEmpty())
        return 0;
    query.first();
    while (!query.eof()) {
        ++linhas;
        if (linhas == 2) {
            query.first();
            ui::raiseAbort();
        }
        query.next();
    }
    query.first();
    return linhas;
}

// A widget on a toolbar is shown and hidden through the action that holds it; calling setVisible
// on the widget itself has no lasting effect.
void mostrarNaBarra(QToolBar* bar, QWidget* widget, bool visible) {
    for (QAction* a : bar->actions())
        if (bar->widgetForAction(a) == widget)
            a->setVisible(visible);
}

// The order of itens is the order on the bar. Tool buttons get the common look, while other
// widgets, such as the divider, go in as they are.
void montarBarra(QWidget* form, QWidget* panel, QWidget* top, QToolBar* bar,
                 std::initializer_list<QWidget*> itens) {
    applyToolBarLook(form, panel, top, bar, Qt::black);
    for (QWidget* w : itens) {
        if (auto* b = qobject_cast<QToolButton*>(w)) {
            TF_Global_Form5::applyButtonLook(b);
            b->setToolButtonStyle(Qt::ToolButtonTextOnly);
            bar->addWidget(b);
        } else {
            bar->addWidget(w);
        }
    }
}

MenusPesquisa montarMenus(QWidget* janela, QAction* pesquisar, QAction* ok, QAction* cancela,
                          QAction* localizar) {
    MenusPesquisa m;
    m.PopupMenu1 = new QMenu(janela);
    m.PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    m.PopupMenu1->addAction(pesquisar);
    m.PopupMenu1->addSeparator();
    m.PopupMenu1->addAction(ok);
    m.PopupMenu1->addAction(cancela);
    m.PopupMenu2 = new QMenu(janela);
    m.PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    m.PopupMenu2->addAction(localizar);
    // Added to the window, these two shortcuts work from anywhere in it. ok and localizar are left
    // out, so a dialog can attach them to one widget.
    for (QAction* a : {pesquisar, cancela})
        janela->addAction(a);
    return m;
}

void menuDeContexto(QWidget* widget, QMenu* menu) {
    // This policy replaces the widget's built-in menu, such as the edit menu of a line edit, with
    // the signal connected below.
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    // A grid reports the point in its cells' area.
    auto* area = qobject_cast<QAbstractScrollArea*>(widget);
    QWidget* origem = area ? area->viewport() : widget;
    corvanta::ui::connectGuarded(widget, &QWidget::customContextMenuRequested, widget,
                                 [menu, origem](const QPoint& p) { menu->popup(origem->mapToGlobal(p)); });
}

void montarGrade(QTableView* grid) {
    QHeaderView* h = grid->horizontalHeader();
    QFont f = h->font();
    f.setBold(true);
    h->setFont(f);
    // QHeaderView emits sectionClicked only for clickable sections, and ordering by title depends
    // on that signal.
    h->setSectionsClickable(true);
    h->setHighlightSections(false);
    h->setSectionResizeMode(QHeaderView::Interactive);
    grid->setMouseTracking(true);
    grid->viewport()->setAttribute(Qt::WA_Hover);
    h->setAttribute(Qt::WA_Hover);
    // Compact rows as the system's grids draw them, without row numbers.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->verticalHeader()->hide();
}

// Moves query and grid together: row counts from 0, the query's record from 1. An empty or closed
// query is left alone.
void linhaAtual(QTableView* grid, db::Query& query, int row) {
    QAbstractItemModel* m = grid->model();
    if (!query.isActive() || query.isEmpty() || !m || m->rowCount() == 0)
        return;
    query.setRecNo(row + 1);
    // Looks for a visible cell: with ROWID hidden in column 0 the current cell goes to column 1.
    // If all are hidden, the qMin below keeps the index inside the model.
    int col = 0;
    while (col < m->columnCount() && grid->isColumnHidden(col))
        ++col;
    grid->setCurrentIndex(m->index(qMin(row, m->rowCount() - 1), qMin(col, m->columnCount() - 1)));
}

FormPesquisa::FormPesquisa(QWidget* parent) : ui::Form(parent) {
    // Replaces the default flags, leaving a title, the system menu and a close button, with no
    // minimise or maximise button.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
}

FormPesquisa::~FormPesquisa() = default;

// Call it after setupUi, with p complete. The returned model and the menus are children of the
// dialog.
QueryTableModel* FormPesquisa::montar(const Pecas& p, MenusPesquisa& menus) {
    // The connections below outlive p, so their handlers read this copy.
    p_ = p;
    auto* divisor = new QFrame(this);
    divisor->setObjectName(QStringLiteral("ToolButton1"));
    divisor->setFixedWidth(8);
    if (p.pesquisaNaBarra)
        montarBarra(this, p.painelBarra, p.topoBarra, p.barra, {p.ok, p.cancela, divisor, p.pesquisa});
    else
        montarBarra(this, p.painelBarra, p.topoBarra, p.barra, {p.ok, p.cancela, divisor});

    modelo_ = new QueryTableModel(*p.query, this);
    modelo_->setObjectName(QStringLiteral("DataSource1"));
    p.grade->setModel(modelo_);
    montarGrade(p.grade);
    menus = montarMenus(this, p.pesquisar1, p.ok1, p.cancela1, p.localizar);

    ui::connectGuarded(p.ok, &QToolButton::clicked, this, [this] { B_OKClick(p_.ok); });
    ui::connectGuarded(p.cancela, &QToolButton::clicked, this, [this] { B_CancelaClick(p_.cancela); });
    // The virtual call is resolved on the click, when the derived dialog is fully built, so its
    // own search runs.
    ui::connectGuarded(p.pesquisa, &QAbstractButton::clicked, this, [this] { pesquisar(); });
    ui::connectGuarded(p.pesquisar1, &QAction::triggered, this, [this] { Pesquisar1Click(p_.pesquisar1); });
    ui::connectGuarded(p.ok1, &QAction::triggered, this, [this] { OK1Click(p_.ok1); });
    ui::connectGuarded(p.cancela1, &QAction::triggered, this, [this] { Cancela1Click(p_.cancela1); });
    if (p.habilitaPeloTexto)
        ui::connectGuarded(p.texto, &QLineEdit::textChanged, this, [this] { Word_SearchChange(p_.texto); });
    if (p.enterNoTexto)
        p.texto->installEventFilter(this);
    return modelo_;
}

void FormPesquisa::B_OKClick(QObject*) {
    setModalResult(int(ui::ModalResult::Ok));
}

void FormPesquisa::B_CancelaClick(QObject*) {
    setModalResult(int(ui::ModalResult::Cancel));
}

void FormPesquisa::OK1Click(QObject*) {
    B_OKClick(p_.ok);
}

void FormPesquisa::Cancela1Click(QObject*) {
    B_CancelaClick(p_.cancela);
}

void FormPesquisa::Pesquisar1Click(QObject*) {
    pesquisar();
}

void FormPesquisa::Word_SearchKeyDown(QObject*, int Key) {
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter)
        pesquisar();
}

void FormPesquisa::Word_SearchChange(QObject*) {
    // This governs the button alone; Enter and the menu reach pesquisar() even with an empty text.
    p_.pesquisa->setEnabled(!p_.texto->text().isEmpty());
}

bool FormPesquisa::guardedEventFilter(QObject* watched, QEvent* e) {
    if (p_.enterNoTexto && watched == p_.texto && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        Word_SearchKeyDown(p_.texto, key);
        // Enter is consumed here, so it does not travel on and press a default button of the
        // dialog. Other keys continue to the line edit.
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
    }
    return ui::Form::guardedEventFilter(watched, e);
}

void FormPesquisa::showEvent(QShowEvent* e) {
    ui::Form::showEvent(e);
    // A spontaneous event comes from the window system, for instance on restoring a minimised
    // window, and must not start the call's first steps again.
    if (e->spontaneous())
        return;
    if (!p_.mostrarDepois) {
        aoMostrar();
        return;
    }
    // Once the window's loop runs and the window is active, so that the focus and the selected text are
    // not undone by its activation, and a search that confirms by itself finds the loop running.
    QTimer::singleShot(0, this, [this] {
        ui::Application::instance().guard([this] {
            // The window may have been closed before the timer fired.
            if (isVisible())
                aoMostrar();
        });
    });
}

// The hook runs after a closing too, so an override must cope with a query that has no columns.
void FormPesquisa::abrir(const std::function<void()>& f) {
    modelo_->reabrir(f);
    depoisDeAbrir();
}

void FormPesquisa::abrirSql(const QStringList& sql) {
    abrir([&] {
        p_.query->close();
        p_.query->setSql(sql);
        p_.query->open();
    });
}

// Starts from the query's present text, so the wrapper and any ordering remain. The condition is
// built before abrir, so an unknown operator throws while the old rows are still open.
void FormPesquisa::abrirComCondicao(const QStringList& extra) {
    ui::HourglassCursor ampulheta;
    QString valor;
    const QString linha = linhaCondicao(modoLetras(p_.maiuscula, p_.minuscula), p_.colunas->currentText(),
                                        p_.operadores->currentText(), p_.texto->text(), valor);
    // extra lands after the ORDER BY marker. An AND line there continues the WHERE clause only if
    // the statement has no ordering.
    const QStringList sql = trocaCondicao(p_.query->sql(), linha) + extra;
    abrir([&] {
        p_.query->setSql(sql);
        // Follows setSql because the parameter exists only in the new text.
        p_.query->paramByName(kParametroPesquisa).setAsString(valor);
        p_.query->open();
    });
}

// Confirms on exactly one row; with none the window stays open.
void FormPesquisa::confirmarSeUnica() {
    int linhas = 0;
    try {
        linhas = contaAteDuas(*p_.query);
    } catch (...) {
        // Counting moved the query without the model, so the two are brought together and the
        // first row is made current before the abort goes on. The rethrow also skips whatever the
        // caller had planned after the search.
        modelo_->sincronizar();
        linhaAtual(p_.grade, *p_.query, 0);
        throw;
    }
    modelo_->sincronizar();
    linhaAtual(p_.grade, *p_.query, 0);
    if (linhas == 1)
        B_OKClick(p_.ok);
}

void FormPesquisa::ordenarPorTitulo(int coluna) {
    const int col = modelo_->resultColumn(coluna);
    if (col < 0)
        return;
    // Read before abrir, which reopens the query that field belongs to.
    const QString nome = p_.query->field(col).fieldName();
    abrir([&] { TF_Consult_Form5::CliqueTitulo(*p_.query, nome); });
    linhaAtual(p_.grade, *p_.query, 0);
}

// Closes the query on the normal way out and on a failure, so the shared dialog starts its next
// call without old rows. escolhida must take its values at once, as the row is gone after the
// closing.
void FormPesquisa::mostrarEEscolher(const std::function<void()>& escolhida) {
    db::Query& q = *p_.query;
    try {
        // OK on an empty result does not call escolhida, so it counts as no choice.
        if (showModal() == int(ui::ModalResult::Ok) && q.isActive() && !q.isEmpty()) {
            const QModelIndex atual = p_.grade->currentIndex();
            q.setRecNo(atual.isValid() ? atual.row() + 1 : 1);
            escolhida();
        }
    } catch (...) {
        abrir([&] { q.close(); });
        throw;
    }
    abrir([&] { q.close(); });
}

// resultado counts from 1. Without a choice the default-constructed Variant is returned.
core::Variant FormPesquisa::escolherValor(int resultado) {
    core::Variant valor;
    mostrarEEscolher([&] { valor = p_.query->field(resultado - 1).value(); });
    return valor;
}

} // namespace corvanta::search
