#pragma once

#include <corvanta/TF_Espelho_Nota_Saida.h>

#include <QString>

namespace corvanta::host {

//! The reference host's mirror-invoice form: the contract's queries with their SQL on the host's own
//! database alias, the checking queries and the sales parameters open, as the ERP leaves them.
class FormaEspelhoNotaSaida : public TF_Espelho_Nota_Saida {
public:
    //! databaseName: an alias attached to the host's connection. Opens the checking queries and the
    //! sales parameters of company.
    FormaEspelhoNotaSaida(const QString& databaseName, double company);

    //! The caption of the ERP's form.
    static QString caption();
};

} // namespace corvanta::host
