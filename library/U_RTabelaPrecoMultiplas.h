#pragma once

#include <QObject>

namespace corvanta::library {

//! The multiple price tables report form. Until the report itself is built, the form only carries
//! its entry rule: the server clock check before a modal showing.
class TF_RTabelaPrecoMultiplas : public QObject {
    Q_OBJECT
public:
    explicit TF_RTabelaPrecoMultiplas(QObject* owner);
    //! Modal: refuses to open, with a warning, when the server clock is more than 3 hours away from
    //! the local one; returns when the form is closed. Non-modal: returns at once.
    void Exibir(bool Modal);
    //! True after a modal Exibir passed the clock check and showed the form.
    bool foiExibido() const { return exibido_; }

private:
    bool exibido_ = false;
};

extern TF_RTabelaPrecoMultiplas* F_RTabelaPrecoMultiplas;

//! The export's work: create the form through the application object, show it, free a modal one.
void Ex_F_RTabelaPrecoMultiplas_Impl(bool Modal);

} // namespace corvanta::library
