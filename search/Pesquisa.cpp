#include "search/Pesquisa.h"

#include "forms/C_Global_Form5.h"

#include <corvanta/db/query.h>
#include <corvanta/ui/application.h>
#include <corvanta/ui/guard.h>

#include <QAbstractScrollArea>
#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QRadioButton>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

#include <stdexcept>

namespace corvanta::search {

const QString kMarcadorWhere = QStringLiteral("/* Clausula WHERE */");
const QString kMarcadorOrderBy = QStringLiteral("/* Clausula ORDER BY */");
const QString kParametroPesquisa = QStringLiteral("VALOR_PESQUISA");

namespace {
QString aparaControles(const QString& s) {
    qsizetype ini = 0, fim = s.size();
    while (ini < fim && s[ini].unicode() <= 0x20)
        ++ini;
    while (fim > ini && s[fim - 1].unicode() <= 0x20)
        --fim;
    return s.mid(ini, fim - ini);
}
} // namespace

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
    return ModoLetras::Identico;
}

QString nomeEntreAspas(const QString& nome) {
    QString n = nome;
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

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
    if (w < 0)
        w = o < 0 ? sql.size() : o;
    else if (o > w)
        sql.erase(sql.begin() + w, sql.begin() + o);
    sql.insert(w, kMarcadorWhere);
    sql.insert(w + 1, linha);
    return sql;
}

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

void mostrarNaBarra(QToolBar* bar, QWidget* widget, bool visible) {
    for (QAction* a : bar->actions())
        if (bar->widgetForAction(a) == widget)
            a->setVisible(visible);
}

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
    for (QAction* a : {pesquisar, cancela})
        janela->addAction(a);
    return m;
}

void menuDeContexto(QWidget* widget, QMenu* menu) {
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

void linhaAtual(QTableView* grid, db::Query& query, int row) {
    QAbstractItemModel* m = grid->model();
    if (!query.isActive() || query.isEmpty() || !m || m->rowCount() == 0)
        return;
    query.setRecNo(row + 1);
    int col = 0;
    while (col < m->columnCount() && grid->isColumnHidden(col))
        ++col;
    grid->setCurrentIndex(m->index(qMin(row, m->rowCount() - 1), qMin(col, m->columnCount() - 1)));
}

} // namespace corvanta::search
