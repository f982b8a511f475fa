#pragma once

#include <QDialog>

#include <memory>

class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QWidget;

namespace corvanta::soap {
class OperationCall;
class ServiceClient;
} // namespace corvanta::soap

namespace corvanta::host {

//! "Serviços (SOAP)": a tree of what the loaded library registered (interfaces with their operations,
//! and the types of each binding unit); the item chosen is described beside it in the words of the
//! soap command, which writes the text. On an operation, the "Chamar" tab calls it: the service's URL, a
//! field per simple parameter (contracts and arrays are left unset), and the decoded result or the error.
class NavegadorServicos : public QDialog {
    Q_OBJECT
public:
    explicit NavegadorServicos(QWidget* parent = nullptr);
    ~NavegadorServicos() override;

    QTreeWidget* arvore() const { return arvore_; }
    //! The description shown for the current item.
    QString descricao() const;
    QTabWidget* abas() const { return abas_; }
    QLineEdit* url() const { return url_; }
    QPushButton* botaoChamar() const { return chamar_; }
    //! The result (or error) of the last call.
    QString resultado() const;
    //! The editor of a simple parameter of the operation shown, or nullptr.
    QWidget* campo(const QString& parametro) const;

private:
    void descreve();
    void montaChamada();
    void chama();

    QTreeWidget* arvore_ = nullptr;
    QPlainTextEdit* descricao_ = nullptr;
    QTabWidget* abas_ = nullptr;
    QLabel* operacao_ = nullptr;
    QLineEdit* url_ = nullptr;
    QWidget* parametros_ = nullptr;
    QFormLayout* formulario_ = nullptr;
    QPushButton* chamar_ = nullptr;
    QPlainTextEdit* resultado_ = nullptr;
    std::unique_ptr<soap::ServiceClient> cliente_;
    std::unique_ptr<soap::OperationCall> chamada_;
};

} // namespace corvanta::host
