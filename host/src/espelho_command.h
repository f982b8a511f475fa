#pragma once

#include "espelho_form.h"

#include <QStringList>
#include <QTextStream>

#include <functional>
#include <vector>

namespace corvanta::host {

//! `espelho --db F --layout L --notas N,N --device D [--out F] [--printer Q] [--company C] [--user U]
//! [--language N] [--library F]`: selects the invoices, binds the library and prints them through
//! the host's mirror-invoice form. Returns the exit code (0, 1 failure, 2 bad arguments).
int espelhoCommand(const QStringList& args, QTextStream& out, QTextStream& err);

//! One print of mirror invoices as the host asks for it.
struct EspelhoPedido {
    QString dbPath;
    //! morvine, perusa, calvendo, tivoro or selbrano.
    QString layout;
    //! Invoice numbers (NOTA_SAIDA) as the clerk knows them.
    QStringList notas;
    //! The current company; empty: the company of the first invoice.
    QString company;
    QString user = QStringLiteral("QUENO");
    QString language = QStringLiteral("1");
    //! The library file; empty: the default place (see libraryPath).
    QString library;
};

//! Opens the demo database, writes the invoices' keys into QUENO.CLAUSULA_IN (CHAVE = 1), loads and
//! binds the library, builds the host's form and lets prepara set its printer, calls the layout's export
//! and lets confere look at the form, then clears the selection and releases the library. Returns the
//! number of invoices; every failure, the export's own included, is thrown after the clean-up. A
//! clean-up that fails does not change the result: its message is added to avisos. A company that is
//! not a company throws BadOption.
int imprimeEspelho(const EspelhoPedido& pedido, const std::function<void(FormaEspelhoNotaSaida&)>& prepara,
                   const std::function<void(FormaEspelhoNotaSaida&)>& confere = {},
                   QStringList* avisos = nullptr);

class PatchLibrary;

//! The print itself, shared by the command and the host's window: on a library already bound to the
//! connection behind hostAlias, writes the invoice keys (SEQUENCIAL_NOTA_SAIDA) into QUENO.CLAUSULA_IN,
//! builds the host's form for empresa and lets prepara set its printer, calls the layout's export and
//! lets confere look at the form, then clears the selection. Failures are thrown after the clean-up; a
//! clean-up that fails is a warning added to avisos (the next print clears the selection first).
void imprimeSelecionadas(PatchLibrary& lib, const QString& hostAlias, const QString& layout,
                         const std::vector<qint64>& sequenciais, double empresa,
                         const std::function<void(FormaEspelhoNotaSaida&)>& prepara,
                         const std::function<void(FormaEspelhoNotaSaida&)>& confere = {},
                         QStringList* avisos = nullptr);

//! The layouts known to the host, by name (morvine, perusa, ...).
QStringList layoutsEspelho();

//! The usage lines of the command.
extern const char* const kEspelhoUsage;

} // namespace corvanta::host
