#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace corvanta::ui {
class GridView;
}

namespace corvanta::db {
class Connection;
}

namespace corvanta::host {

class ModeloConsulta;

//! True when a statement returns rows (it starts with SELECT or WITH, after any opening parentheses).
bool retornaLinhas(const QString& sql);

//! "Consulta SQL": a statement in the system's Oracle dialect, run on the host's own connection (the
//! database named alias); rows go to a grid, other statements tell that they ran, and a failure shows
//! the database's own message. Rows are read up to a limit and the statement is closed at once, so a
//! console left open never holds the connection. While a statement runs, Cancelar or Esc stops it (it then
//! fails with ORA-01013), and the window keeps painting.
class ConsoleSql : public QDialog {
    Q_OBJECT
public:
    explicit ConsoleSql(const QString& alias, QWidget* parent = nullptr);

    //! Most rows shown for one statement.
    static constexpr int kLimite = 10000;

    void setSql(const QString& sql);
    //! Runs the statement; false when it failed (the message is in a box and on the status line).
    bool executa();
    QString situacao() const;
    ModeloConsulta* modelo() const { return modelo_; }
    //! Stops the running statement (Cancelar, Esc); nothing when none runs.
    void cancela();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    db::Connection* conexaoEmUso_ = nullptr; // while a statement runs
    QPushButton* executar_ = nullptr;
    QPushButton* cancelar_ = nullptr;
    QString alias_;
    QPlainTextEdit* sql_ = nullptr;
    ui::GridView* grade_ = nullptr;
    ModeloConsulta* modelo_ = nullptr;
    QLabel* situacao_ = nullptr;
};

} // namespace corvanta::host
