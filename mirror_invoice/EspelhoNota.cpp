/*
 * Runs a print job over the selected invoices and gives the layouts their shared helpers for
 * columns, texts and query opening. ExecutaEspelho settles the printer, opens the job, walks
 * Q_Imprime_Nota and calls the layout's function for the current row. That function then calls the
 * Abre routines, which bind keys from that row, so the invoice query must stay open and on its row
 * until the page is done. AbreFrete also reads the item query and so has to come after AbreItens.
 * The form is reached through a reference to the host's variable, which Forma checks for null.
 */
#include "EspelhoNota.h"

#include "library/U_Global_Library.h"

#include <QPrinter>

#include <stdexcept>

namespace corvanta::patch {

namespace {

TF_Espelho_Nota_Saida& Forma(TF_Espelho_Nota_Saida*& F) {
    // A host that calls without its form gets an error, never a crash.
    if (!F)
        throw std::runtime_error("O formulário de impressão do espelho das notas não foi informado.");
    return *F;
}

} // namespace

double Num(db::Query& q, const QString& campo) {
    return q.fieldByName(campo).asFloat();
}

QString Txt(db::Query& q, const QString& campo) {
    return q.fieldByName(campo).asString();
}

bool Nulo(db::Query& q, const QString& campo) {
    return q.fieldByName(campo).isNull();
}

qint64 Inteiro(db::Query& q, const QString& campo) {
    return q.fieldByName(campo).asInteger();
}

double Num(Coluna& c) {
    return (*c).asFloat();
}

QString Txt(Coluna& c) {
    return (*c).asString();
}

bool Nulo(Coluna& c) {
    return (*c).isNull();
}

// A negative k would make left() return the whole text, so it is raised to 0 and gives an empty
// one.
QString Primeiros(const QString& texto, int k) {
    return texto.left(qMax(k, 0));
}

// With "J", 11222333000144 becomes 11.222.333/0001-44; with another kind, 11122233344 becomes
// 111.222.333-44. mid() past the end returns an empty piece, so a short or empty value does not
// fail.
QString CgcFormatado(const QString& tipoPessoa, const QString& cgc) {
    if (tipoPessoa == QLatin1String("J"))
        return cgc.mid(0, 2) + QLatin1Char('.') + cgc.mid(2, 3) + QLatin1Char('.') + cgc.mid(5, 3) +
               QLatin1Char('/') + cgc.mid(8, 4) + QLatin1Char('-') + cgc.mid(12, 2);
    return cgc.mid(0, 3) + QLatin1Char('.') + cgc.mid(3, 3) + QLatin1Char('.') + cgc.mid(6, 3) +
           QLatin1Char('-') + cgc.mid(9, 2);
}

QString CalculoFaturamento() {
    return library::ParametroConfig(QStringLiteral("calculo_faturamento")).toString();
}

bool MetodoTrocaItens(const QString& metodo) {
    return metodo == QLatin1String("METODO_C") || metodo == QLatin1String("METODO_F");
}

void AbreItens(TF_Espelho_Nota_Saida*& F, bool trocaSql) {
    Forma(F).Q_Item_Nota.close();
    if (trocaSql) {
        const bool pedido = Txt(F->Q_Imprime_Nota, QStringLiteral("ORIGEM")) == QLatin1String("A");
        // The same text as the last invoice's keeps its prepared statement and parameters.
        const QStringList sql = pedido ? F->Q_Item_Nota_MetodoC.sql() : F->Q_Item_Nota_Servico.sql();
        if (F->Q_Item_Nota.sql() != sql)
            F->Q_Item_Nota.setSql(sql);
    }
    F->Q_Item_Nota.paramByName(QStringLiteral("sequencial_nota_saida"))
        .setValue(F->Q_Imprime_Nota.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA")).value());
    F->Q_Item_Nota.open();
    F->Q_Item_Nota.first();
}

void AbreObservacoes(TF_Espelho_Nota_Saida*& F) {
    Forma(F).Q_Observacao.close();
    // Both checking queries are read as they stand; a quantity above zero in either is enough to
    // choose the Marchant text. A null quantity counts as 0.
    const bool nenhuma = Num(F->Q_VerificaMarchant, QStringLiteral("QUANTIDADE")) <= 0 &&
                         Num(F->Q_VerificaDistribuicao, QStringLiteral("QUANTIDADE")) <= 0;
    const QStringList sql = nenhuma ? F->Q_Observacao_MetodoC.sql() : F->Q_ObservacaoMarchant.sql();
    // Its one parameter is bound below: the text is given again only when it changes.
    if (F->Q_Observacao.sql() != sql) {
        F->Q_Observacao.clearSql();
        F->Q_Observacao.setSql(sql);
    }
    F->Q_Observacao.paramByName(QStringLiteral("sequencial_nota_saida"))
        .setValue(F->Q_Imprime_Nota.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA")).value());
    F->Q_Observacao.open();
}

void AbreParametros(TF_Espelho_Nota_Saida*& F, bool fecharAntes) {
    if (fecharAntes)
        Forma(F).Q_Parametros.close();
    Forma(F)
        .Q_Parametros.paramByName(QStringLiteral("CODIGO_EMPRESA"))
        .setAsFloat(library::EmpresaAtual().toDouble());
    if (!F->Q_Parametros.isActive())
        F->Q_Parametros.open();
}

void AbreFrete(TF_Espelho_Nota_Saida*& F) {
    Forma(F).Q_Frete.close();
    F->Q_Frete.paramByName(QStringLiteral("sequencial_nota_saida"))
        .setValue(F->Q_Imprime_Nota.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA")).value());
    F->Q_Frete.paramByName(QStringLiteral("TIPO_FRETE"))
        .setAsString(Txt(F->Q_Item_Nota, QStringLiteral("TIPO_FRETE")));
    F->Q_Frete.open();
}

void ExecutaEspelho(TF_Espelho_Nota_Saida*& F,
                    const std::function<void(textprint::TextPrinter&)>& ajustaPagina,
                    const std::function<void(TF_Espelho_Nota_Saida*&, const QString& metodo)>& imprimeNota) {
    const QString metodo = CalculoFaturamento();
    if (!Forma(F).RDprint.OpcoesPreview.Preview) {
        // Cancelling leaves before Abrir, so there is no job to close or abandon.
        if (!F->PrintDialog1.execute())
            return;
        // What the user picked in the dialog is where the job goes.
        if (QPrinter* impressora = F->PrintDialog1.printer();
            impressora && !impressora->printerName().isEmpty())
            F->RDprint.setPrinterName(impressora->printerName());
    }
    if (ajustaPagina)
        ajustaPagina(F->RDprint);
    F->RDprint.Abrir();
    try {
        F->Q_Imprime_Nota.close();
        F->Q_Imprime_Nota.clearSql();
        F->Q_Imprime_Nota.setSql(F->SQL_Imprime_Nota);
        // The condition is appended with AND, so SQL_Imprime_Nota must already have its WHERE
        // clause and must not end in an ORDER BY. The chosen invoices are the rows with key 1 in
        // CLAUSULA_IN, which have to be there before the query opens.
        F->Q_Imprime_Nota.addSql(QStringLiteral(" AND NOTA_SAIDA.SEQUENCIAL_NOTA_SAIDA IN (SELECT NUMERO "
                                                "FROM QUENO.CLAUSULA_IN WHERE CHAVE = 1)"));
        F->Q_Imprime_Nota.addSql(QStringLiteral(" ORDER BY NOTA_SAIDA.NOTA_SAIDA"));
        F->Q_Imprime_Nota.open();
        F->Q_Imprime_Nota.first();
        // F can change while a page prints, since it refers to the host's variable; it is checked
        // again on each pass before the query is touched.
        while (!Forma(F).Q_Imprime_Nota.eof()) {
            imprimeNota(F, metodo);
            Forma(F).Q_Imprime_Nota.next();
            // Tested after next(), so no empty page follows the last invoice: three invoices give
            // two page breaks.
            if (!F->Q_Imprime_Nota.eof())
                F->RDprint.NovaPagina();
        }
        Forma(F).Q_Imprime_Nota.close();
        F->RDprint.Fechar();
    } catch (...) {
        // An open job would refuse the next run and its pages are incomplete: drop it.
        if (F && F->RDprint.isOpen())
            F->RDprint.abandon();
        throw;
    }
}

} // namespace corvanta::patch
