#pragma once

// What the five mirror-invoice layouts share: the run around the pages, the choice and opening of the
// host form's queries, and the reading of columns where a null number is 0 and a null text is empty.

#include <corvanta/TF_Espelho_Nota_Saida.h>

#include <QString>

#include <functional>

namespace corvanta::patch {

using TF_Espelho_Nota_Saida = corvanta::TF_Espelho_Nota_Saida;

//! The number in a column of the current row; null is 0.
double Num(db::Query& q, const QString& campo);
//! The column's own text (dates "dd/mm/yyyy", numbers without grouping); null is empty.
QString Txt(db::Query& q, const QString& campo);
//! Whether the column of the current row is null.
bool Nulo(db::Query& q, const QString& campo);
//! The number of a column read as an integer (truncated; null is 0).
qint64 Inteiro(db::Query& q, const QString& campo);
//! A column of a query found by its name once, at its first read, and then read by position: for the
//! loops over the rows of one open. Made after the query opens; it must not be used after the query
//! closes or opens again. A name the result lacks fails as Num and Txt do, at the first read.
class Coluna {
public:
    Coluna(db::Query& q, QString campo) : q_(q), campo_(std::move(campo)) {}
    db::Field& operator*() {
        if (!f_)
            f_ = &q_.fieldByName(campo_);
        return *f_;
    }

private:
    db::Query& q_;
    QString campo_;
    db::Field* f_ = nullptr;
};
double Num(Coluna& c);
QString Txt(Coluna& c);
bool Nulo(Coluna& c);

//! The first k characters of texto.
QString Primeiros(const QString& texto, int k);

//! The customer's tax number laid out by kind of person: "J" 99.999.999/9999-99, others
//! 999.999.999-99; a shorter value gives shorter pieces and the separators stay.
QString CgcFormatado(const QString& tipoPessoa, const QString& cgc);

//! calculo_faturamento of QUENO.CONFIG_QUENO as text (null is empty).
QString CalculoFaturamento();

//! Whether the invoice method asks for the order and service item queries ("METODO_C", "METODO_F").
bool MetodoTrocaItens(const QString& metodo);

//! Closes the item query; when trocaSql, gives it the SQL of the order items (ORIGEM "A") or of the
//! service items; binds the invoice's key, opens it and goes to its first row.
void AbreItens(TF_Espelho_Nota_Saida*& F, bool trocaSql);
//! Gives the observation query the SQL that the checking queries call for, binds the invoice's key and
//! opens it.
void AbreObservacoes(TF_Espelho_Nota_Saida*& F);
//! Reopens the sales parameters for the connection's current company. When fecharAntes is false an
//! open query stays as it was.
void AbreParametros(TF_Espelho_Nota_Saida*& F, bool fecharAntes = true);
//! Reopens the freight query for the invoice and the freight type of the item row last read.
void AbreFrete(TF_Espelho_Nota_Saida*& F);

//! One run of a layout: the print dialog (preview off; cancelled: nothing happens), the layout's page
//! set-up, the job, the selected invoices in ascending number (imprimeNota prints the current row of
//! Q_Imprime_Nota), a new page between invoices, and the end of the job. A failure abandons the job, so
//! nothing is printed and the next run can open one, and reaches the caller.
void ExecutaEspelho(TF_Espelho_Nota_Saida*& F,
                    const std::function<void(textprint::TextPrinter&)>& ajustaPagina,
                    const std::function<void(TF_Espelho_Nota_Saida*&, const QString& metodo)>& imprimeNota);

//! The printing routines of the five layouts.
void ImprimeEspelhoMorvine(TF_Espelho_Nota_Saida*& F);
void ImprimeEspelhoPerusa(TF_Espelho_Nota_Saida*& F);
void ImprimeEspelhoCalvendo(TF_Espelho_Nota_Saida*& F);
void ImprimeEspelhoTivoro(TF_Espelho_Nota_Saida*& F);
void ImprimeEspelhoSelbrano(TF_Espelho_Nota_Saida*& F);

} // namespace corvanta::patch
