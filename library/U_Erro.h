#pragma once

#include <corvanta/ui/form.h>

#include <QString>

#include <exception>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolButton;

namespace Ui {
class TF_Erro;
}

namespace corvanta::library {

//! The error dialog: a borderless modal box that shows the database's translation of a raw error
//! message and keeps the raw text as technical information for the clipboard. Its Translate is the
//! application's exception handler once DBSync has run. One instance, F_Erro, reused for every error.
class TF_Erro : public ui::Form {
    Q_OBJECT
public:
    explicit TF_Erro(QWidget* parent = nullptr);
    ~TF_Erro() override;

    QLabel* Image1;
    QToolButton* SpeedButton1;
    QLabel* Image2;
    QPlainTextEdit* Memo1;
    QMenu* PopupMenu1;
    QAction* Copiarinformaestcnicas1;
    QAction* Fechar1;

    //! The raw message of the last exception shown.
    QString sMensagemTecnica;

    //! The exception handler. A raw message holding "CTB_ONLINE" has the server record the
    //! accounting inconsistencies, shows them in the inconsistency report and clears them again.
    //! A failure that is not the database's (causaPropria()) is shown as what it is; any other is
    //! translated by queno.pkg_erro.mensagem_erro and shown modally. Never throws: when its own
    //! statements fail, the raw message is shown instead of the translation.
    void Translate(QObject* Sender, std::exception_ptr E);
    //! What the dialog says of a failure that is not the database's own error, whose translation would
    //! blame the database: a printer ("Não foi possível imprimir."), a file ("Não foi possível gravar o
    //! arquivo."), a report that cannot run, each followed by the failure's own message. Empty for
    //! everything else, the database's errors (a lock among them), which the database translates.
    static QString causaPropria(std::exception_ptr E, const QString& bruta);
    //! The text of Memo1 as its lines give it: every line ended by CR LF ("" when empty).
    QString textoMemo() const;

public slots:
    //! Ends the modal dialog with the result OK.
    void SpeedButton1Click(QObject* Sender);
    //! Puts the displayed and the technical message on the clipboard, five lines each ended by CR LF.
    void Copiarinformaestcnicas1Click(QObject* Sender);

private:
    void traduzirErroComum(const QString& bruta);
    void tratarInconsistenciaContabil(const QString& bruta);
    //! Shows texto in the dialog and keeps tecnica as technical information; never throws.
    void exibir(const QString& texto, const QString& tecnica) noexcept;

    std::unique_ptr<Ui::TF_Erro> ui;
};

} // namespace corvanta::library
