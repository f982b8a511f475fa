#pragma once

// The host's mirror-invoice form as the library's printing routines see it. A host builds one,
// gives its queries their SQL and its printer its page set-up, writes the chosen invoices into
// QUENO.CLAUSULA_IN (CHAVE = 1) and passes the address of the variable holding the form to an
// ex_impressao_nota_espelho_* export. The library uses these members, by these names, and nothing else.

#include <corvanta/db/query.h>
#include <corvanta/textprint/textprinter.h>
#include <corvanta/ui/printdialog.h>

#include <QString>

namespace corvanta {

//! The components and fields of the host's "Impressão do Espelho das Notas de Saída" form that the
//! printing routines drive. Every query names the host's database alias; the routines never write
//! `SQL_Imprime_Nota` or `Numero_Folha`.
class TF_Espelho_Nota_Saida {
public:
    //! Queries on the database named databaseName; a printer of 72 lines by 170 columns at six lines
    //! per inch and 20 characters per inch, preview off, through the print manager, one copy.
    explicit TF_Espelho_Nota_Saida(const QString& databaseName)
        : Q_Imprime_Nota(databaseName), Q_Item_Nota(databaseName), Q_Item_Nota_MetodoC(databaseName),
          Q_Item_Nota_Servico(databaseName), Q_Observacao(databaseName), Q_ObservacaoMarchant(databaseName),
          Q_Observacao_MetodoC(databaseName), Q_VerificaMarchant(databaseName),
          Q_VerificaDistribuicao(databaseName), Q_Parametros(databaseName), Q_Frete(databaseName),
          Q_PesoNota(databaseName), Q_PesquisaEmpresa(databaseName), Q_Resumo(databaseName) {
        RDprint.TamanhoQteLinhas = 72;
        RDprint.TamanhoQteColunas = 170;
        RDprint.TamanhoQteLPP = textprint::LinesPerInch::Seis;
        RDprint.FonteTamanhoPadrao = textprint::FontPitch::S20cpp;
        RDprint.FonteEstiloPadrao = 0;
        RDprint.OpcoesPreview.Preview = false;
        RDprint.Acentuacao = textprint::AccentMode::Transliterate;
        RDprint.UsaGerenciadorImpr = true;
        RDprint.NumerodeCopias = 1;
    }
    virtual ~TF_Espelho_Nota_Saida() = default;
    TF_Espelho_Nota_Saida(const TF_Espelho_Nota_Saida&) = delete;
    TF_Espelho_Nota_Saida& operator=(const TF_Espelho_Nota_Saida&) = delete;

    //! Shown before printing when preview is off; cancelling it ends the run.
    ui::PrintDialog PrintDialog1;
    //! The text-page printer: page set-up, the job and every printed text.
    textprint::TextPrinter RDprint;

    //! The invoices: SQL rewritten from `SQL_Imprime_Nota`; one row per invoice.
    db::Query Q_Imprime_Nota;
    //! Items of the current invoice (parameter sequencial_nota_saida).
    db::Query Q_Item_Nota;
    //! Only the SQL is used: items of an invoice made from an order.
    db::Query Q_Item_Nota_MetodoC;
    //! Only the SQL is used: items of a service invoice.
    db::Query Q_Item_Nota_Servico;
    //! Fiscal observations of the current invoice (parameter sequencial_nota_saida).
    db::Query Q_Observacao;
    //! Only the SQL is used.
    db::Query Q_ObservacaoMarchant;
    //! Only the SQL is used.
    db::Query Q_Observacao_MetodoC;
    //! Kept open by the host; column QUANTIDADE of the current row is read.
    db::Query Q_VerificaMarchant;
    //! Kept open by the host; column QUANTIDADE of the current row is read.
    db::Query Q_VerificaDistribuicao;
    //! Sales parameters of a company (parameter CODIGO_EMPRESA).
    db::Query Q_Parametros;
    //! Freight of the current invoice (parameters sequencial_nota_saida and TIPO_FRETE).
    db::Query Q_Frete;
    //! Net weight summed over the items (parameter sequencial_nota_saida).
    db::Query Q_PesoNota;
    //! The company's and the invoice's states (parameters codigo_empresa, sequencial_nota_saida).
    db::Query Q_PesquisaEmpresa;
    //! ICMS summary lines of the current invoice (parameter Sequencial_nota_saida).
    db::Query Q_Resumo;

    //! The base SQL of the invoice query, without selection and order.
    QString SQL_Imprime_Nota;
    //! Printed as "000000" on continued sheets of the layouts that continue an invoice.
    double Numero_Folha = 0;
};

} // namespace corvanta
