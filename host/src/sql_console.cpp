#include "sql_console.h"

#include "query_model.h"

#include <corvanta/db/error.h>
#include <corvanta/db/query.h>
#include <corvanta/ui/application.h>
#include <corvanta/ui/gridview.h>
#include <corvanta/ui/messagebox.h>

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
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
    grade_->verticalHeader()->setDefaultSectionSize(grade_->fontMetrics().height() + 6);
    divisor->setStretchFactor(0, 1);
    divisor->setStretchFactor(1, 3);
    caixa->addWidget(divisor, 1);
    auto* rodape = new QHBoxLayout;
    situacao_ = new QLabel(this);
    situacao_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    situacao_->setWordWrap(true);
    auto* executar = new QPushButton(QStringLiteral("&Executar (Ctrl+Enter)"), this);
    executar->setObjectName(QStringLiteral("B_Executar"));
    auto* fechar = new QPushButton(QStringLiteral("&Fechar"), this);
    rodape->addWidget(situacao_, 1);
    rodape->addWidget(executar);
    rodape->addWidget(fechar);
    caixa->addLayout(rodape);
    connect(executar, &QPushButton::clicked, this, &ConsoleSql::executa);
    connect(fechar, &QPushButton::clicked, this, &QDialog::close);
    auto* atalho = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    connect(atalho, &QShortcut::activated, this, &ConsoleSql::executa);
}

void ConsoleSql::setSql(const QString& sql) {
    sql_->setPlainText(sql);
}

QString ConsoleSql::situacao() const {
    return situacao_->text();
}

bool ConsoleSql::executa() {
    const QString texto = sql_->toPlainText().trimmed();
    if (texto.isEmpty())
        return false;
    db::Query q(alias_);
    try {
        q.setSql(texto);
        if (!retornaLinhas(texto)) {
            q.execSql();
            modelo_->limpa();
            situacao_->setText(QStringLiteral("Instrução executada."));
            return true;
        }
        q.open();
        const bool sobrou = modelo_->carregaTudo(q, kLimite);
        situacao_->setText(sobrou ? QStringLiteral("Mostrando as primeiras %1 linhas.").arg(kLimite)
                                  : QStringLiteral("%1 linha(s).").arg(modelo_->rowCount()));
        return true;
    } catch (const db::DatabaseError& e) {
        // The database's own words, as the user needs them to mend the statement.
        const QString mensagem = e.message();
        situacao_->setText(QStringLiteral("Erro: %1").arg(mensagem));
        ui::messageDlg(mensagem, ui::MsgType::Error, ui::MsgButton::OK, ui::MsgButton::None, this);
    } catch (...) {
        const QString mensagem = ui::exceptionMessage(std::current_exception());
        situacao_->setText(QStringLiteral("Erro: %1").arg(mensagem));
        ui::messageDlg(mensagem, ui::MsgType::Error, ui::MsgButton::OK, ui::MsgButton::None, this);
    }
    modelo_->limpa();
    return false;
}

} // namespace corvanta::host
