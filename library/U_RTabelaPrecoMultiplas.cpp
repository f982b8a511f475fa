/*
 * Creates the form, publishes it in the global pointer and hands it to the application object,
 * then either leaves it alive (non-modal) or runs the server clock check and deletes it before
 * returning (modal).
 */
#include "U_RTabelaPrecoMultiplas.h"

#include "U_Global_Library.h"
#include "U_Library.h"

#include <corvanta/core/variant.h>
#include <corvanta/ui/messagebox.h>

#include <QDateTime>

namespace corvanta::library {

TF_RTabelaPrecoMultiplas* F_RTabelaPrecoMultiplas = nullptr;

TF_RTabelaPrecoMultiplas::TF_RTabelaPrecoMultiplas(QObject* owner) : QObject(owner) {
    setObjectName(QStringLiteral("F_RTabelaPrecoMultiplas"));
}

void TF_RTabelaPrecoMultiplas::Exibir(bool Modal) {
    if (!Modal)
        return;
    const double servidor = DataHoraServidor();
    const double local = core::toDayCount(QDateTime::currentDateTime());
    if (RelogiosDivergem(servidor, local)) {
        ui::messageDlg(QStringLiteral("Data/hora do servidor é muito diferente do computador local."),
                       ui::MsgType::Warning, ui::MsgButton::OK);
        return;
    }
    exibido_ = true;
}

void Ex_F_RTabelaPrecoMultiplas_Impl(bool Modal) {
    // The reference is set before the form's own creation work, as the application's factory does.
    auto* form = new TF_RTabelaPrecoMultiplas(nullptr);
    F_RTabelaPrecoMultiplas = form;
    Application->adopt(form);
    if (!Modal) {
        form->Exibir(false);
        return;
    }
    // The destructor runs on a normal return and on an exception from Exibir alike. It clears the
    // global pointer only while it still names this form, so a form put there meanwhile is kept.
    struct Liberar {
        TF_RTabelaPrecoMultiplas* f;
        ~Liberar() {
            if (F_RTabelaPrecoMultiplas == f)
                F_RTabelaPrecoMultiplas = nullptr;
            delete f;
        }
    } liberar{form};
    form->Exibir(true);
}

} // namespace corvanta::library
