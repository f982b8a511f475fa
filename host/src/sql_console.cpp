/*
 * Runs one typed SQL statement at a time and shows its rows in a grid, or its outcome on a status
 * line. executa() keeps the connection in conexaoEmUso_ for the length of the run: the key, close
 * and reject handlers read that pointer to turn a close into a cancel, and executa() reads it to
 * refuse a second start. The work stays on the calling thread, and a wait callback pumps events,
 * so those handlers run nested inside executa(). A local guard object puts the widgets back
 * however the run ends.
 */
#include "sql_console.h"

#include "banco_host.h"

#include "desktop.h"
#include "query_model.h"

#include <corvanta/db/error.h>
#include <corvanta/db/query.h>
#include <corvanta/ui/application.h>
#include <corvanta/ui/gridview.h>
#include <corvanta/ui/messagebox.h>

#include <corvanta/db/database.h>

#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QSplitter>
#include <QVBoxLayout>

namespace corvanta::host {

bool retornaLinhas(const QString& sql) {
    // Built once, on the first call. "((select 1 from dual)" and "WITH t AS ..." match; "selected"
    // does not, because \b asks for the end of the word.
    static const QRegularExpression comLinhas(QStringLiteral("^\\s*(\\(\\s*)*(select|with)\\b"),
                                              QRegularExpression::CaseInsensitiveOption);
    return comLinhas.match(sql).hasMatch();
}

ConsoleSql::ConsoleSql(const QString& alias, QWidget* parent) : QDialog(parent), alias_(alias) {
    setObjectName(QStringLiteral("ConsoleSql"));
    setWindowTitle(QStringLiteral("Consulta SQL"));
    setWindowFlag(Qt::Window);
    resize(900, 600);
    auto* caixa = new QVBoxLayout(this);
    auto* divisor = new QSplitter(Qt::Vertical, this);
    sql_ = new QPlainTextEdit(divisor);
    sql_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    sql_->setPlaceholderText(QStringLiteral("Instrução SQL (dialeto Oracle), por exemplo: SELECT * FROM "
                                            "QUENO_FIS.EMPRESA"));
    modelo_ = new ModeloConsulta(this);
    grade_ = new ui::GridView(divisor);
    grade_->setModel(modelo_);
    grade_->setAlternatingRowColors(true);
    // The row height follows the font: a font 16 pixels high gives rows of 22.
    grade_->verticalHeader()->setDefaultSectionSize(grade_->fontMetrics().height() + 6);
    // Height is shared one part to the editor and three to the grid.
    divisor->setStretchFactor(0, 1);
    divisor->setStretchFactor(1, 3);
    caixa->addWidget(divisor, 1);
    auto* rodape = new QHBoxLayout;
    situacao_ = new QLabel(this);
    situacao_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    situacao_->setWordWrap(true);
    auto* executar = new QPushButton(QStringLiteral("&Executar (Ctrl+Enter)"), this);
    executar->setObjectName(QStringLiteral("B_Executar"));
    executar_ = executar;
    cancelar_ = new QPushButton(QStringLiteral("&Cancelar (Esc)"), this);
    cancelar_->setObjectName(QStringLiteral("B_Cancelar"));
    // Disabled until a statement runs; EmExecucao switches it on and off again.
    cancelar_->setEnabled(false);
    auto* fechar = new QPushButton(QStringLiteral("&Fechar"), this);
    rodape->addWidget(situacao_, 1);
    rodape->addWidget(executar);
    rodape->addWidget(cancelar_);
    rodape->addWidget(fechar);
    caixa->addLayout(rodape);
    connect(executar, &QPushButton::clicked, this, &ConsoleSql::executa);
    connect(cancelar_, &QPushButton::clicked, this, &ConsoleSql::cancela);
    connect(fechar, &QPushButton::clicked, this, &QDialog::close);
    // The shortcut does not go through the button, so disabling executar_ does not stop it; the
    // test of conexaoEmUso_ in executa() does.
    auto* atalho = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    connect(atalho, &QShortcut::activated, this, &ConsoleSql::executa);
}

void ConsoleSql::setSql(const QString& sql) {
    sql_->setPlainText(sql);
}

QString ConsoleSql::situacao() const {
    return situacao_->text();
}

void ConsoleSql::cancela() {
    // This only asks for the stop. The statement then ends with an error inside executa(), which
    // reports it and tidies up.
    if (conexaoEmUso_)
        conexaoEmUso_->cancel();
}

void ConsoleSql::keyPressEvent(QKeyEvent* e) {
    // Esc stops a running statement; without one it closes the console, as in any dialog.
    if (e->key() == Qt::Key_Escape && conexaoEmUso_) {
        cancela();
        // The key must not reach QDialog, whose own handling of Esc is to reject the dialog.
        return;
    }
    QDialog::keyPressEvent(e);
}

void ConsoleSql::closeEvent(QCloseEvent* e) {
    if (conexaoEmUso_) {
        // Closing while a statement runs stops it first; the console closes once it has stopped.
        cancela();
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

// A dialog can be rejected without a close event, so the test made in closeEvent() is needed here
// too.
void ConsoleSql::reject() {
    if (conexaoEmUso_) {
        cancela();
        return;
    }
    QDialog::reject();
}

// Also returns false, without a message, for blank text and while another statement runs.
bool ConsoleSql::executa() {
    const QString texto = sql_->toPlainText().trimmed();
    if (texto.isEmpty() || conexaoEmUso_)
        return false;
    db::Query q(alias_);
    // While the statement runs the window keeps painting and takes Cancelar or Esc; the rest waits.
    struct EmExecucao {
        // Holds the running state for one scope: the constructor marks the console busy and the
        // destructor undoes it, on a return as on an exception.
        ConsoleSql* console;
        db::Connection* conexao;
        EmExecucao(ConsoleSql* c, db::Connection* con) : console(c), conexao(con) {
            console->conexaoEmUso_ = conexao;
            console->executar_->setEnabled(false);
            console->sql_->setReadOnly(true);
            console->cancelar_->setEnabled(true);
            console->situacao_->setText(QStringLiteral("Executando... (Esc cancela)"));
            QApplication::setOverrideCursor(Qt::BusyCursor);
            // Each call handles events for at most 50 ms and then goes back to the wait. AllEvents
            // includes user input, without which Cancelar and Esc would not be seen. With no
            // connection there is no callback.
            if (conexao)
                conexao->setWaitCallback([] { QCoreApplication::processEvents(QEventLoop::AllEvents, 50); });
        }
        ~EmExecucao() {
            cursorOcupadoAoEsperar(conexao);
            // Qt stacks override cursors, so each one set needs exactly one restore.
            QApplication::restoreOverrideCursor();
            console->cancelar_->setEnabled(false);
            console->sql_->setReadOnly(false);
            console->executar_->setEnabled(true);
            console->conexaoEmUso_ = nullptr;
        }
    };
    db::Connection* conexao = nullptr;
    try {
        // The connection is looked up apart from the query because the guard needs it for
        // cancelling; it may stay null, and the query is still tried.
        db::Database* base = db::Session::defaultSession().findDatabase(alias_);
        conexao = base ? base->connection() : nullptr;
    } catch (const db::DatabaseError&) {
        // The query below reports it.
    }
    const EmExecucao emExecucao(this, conexao);
    try {
        q.setSql(texto);
        // A statement without rows goes through execSql() and empties the grid, so rows of an
        // earlier SELECT do not seem to belong to it.
        if (!retornaLinhas(texto)) {
            q.execSql();
            modelo_->limpa();
            situacao_->setText(QStringLiteral("Instrução executada."));
            return true;
        }
        q.open();
        const bool sobrou = modelo_->carregaTudo(q, kLimite);
        // When rows were left over the text gives the limit, "Mostrando as primeiras 10000
        // linhas."; otherwise it gives the model's own count.
        situacao_->setText(sobrou ? QStringLiteral("Mostrando as primeiras %1 linhas.").arg(kLimite)
                                  : QStringLiteral("%1 linha(s).").arg(modelo_->rowCount()));
        return true;
    } catch (const db::DatabaseError& e) {
        // The database's own words, as the user needs them to mend the statement.
        const QString mensagem = e.message();
        situacao_->setText(QStringLiteral("Erro: %1").arg(mensagem));
        caixaHost(mensagem, ui::MsgType::Error, this);
    } catch (...) {
        const QString mensagem = ui::exceptionMessage(std::current_exception());
        situacao_->setText(QStringLiteral("Erro: %1").arg(mensagem));
        caixaHost(mensagem, ui::MsgType::Error, this);
    }
    // Reached only after a failure, since both successful paths have returned: old rows must not
    // stand beside a new error.
    modelo_->limpa();
    return false;
}

} // namespace corvanta::host
