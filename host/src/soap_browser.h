#pragma once

#include <QDialog>

class QPlainTextEdit;
class QTreeWidget;

namespace corvanta::host {

//! "Serviços (SOAP)": a tree of what the loaded library registered (interfaces with their operations,
//! and the types of each binding unit); the item chosen is described beside it in the words of the
//! soap command, which writes the text.
class NavegadorServicos : public QDialog {
    Q_OBJECT
public:
    explicit NavegadorServicos(QWidget* parent = nullptr);

    QTreeWidget* arvore() const { return arvore_; }
    //! The description shown for the current item.
    QString descricao() const;

private:
    void descreve();

    QTreeWidget* arvore_ = nullptr;
    QPlainTextEdit* descricao_ = nullptr;
};

} // namespace corvanta::host
