/*
 * Prints an invoice onto a pre-printed form by writing text at fixed rows and columns, with up to
 * twenty item rows a sheet. The entry function hands a page setup and a callback to
 * ExecutaEspelho, and the callback builds a fresh printing object each time it runs. That object
 * prints the header, then the items, then the totals and tax classifications. The item pass comes
 * before the totals because it works out the sheet count and leaves the printer on the last sheet.
 * One classification query is shared by the whole run.
 */
#include "EspelhoNota.h"
#include "rotinas_texto.h"

#include "library/U_Global_Library.h"

#include <corvanta/core/format.h>
#include <corvanta/core/variant.h>

namespace corvanta::patch {

namespace {

using textprint::clNone;

const QString kMoeda = QStringLiteral("###,###,##0.00");
// Item rows a sheet of the pre-printed form holds.
constexpr int kItensPorFolha = 20;
constexpr quint16 kPitch12 = 32;
constexpr quint16 kPitch20 = 128;

// Blanks and control characters off both ends, as the operation codes come padded from the database.
QString SemBrancosNasPontas(const QString& texto) {
    // The text kept is the half-open range from inicio to fim. For " 5101 " it ends as 1 to 5, so
    // mid(1, 4) gives 5101. Text made only of blanks brings inicio up to fim and yields an empty
    // string.
    qsizetype inicio = 0;
    qsizetype fim = texto.size();
    while (inicio < fim && texto[inicio].unicode() <= 0x20)
        ++inicio;
    while (fim > inicio && texto[fim - 1].unicode() <= 0x20)
        --fim;
    return texto.mid(inicio, fim - inicio);
}

// 5101 prints as 5.101.
QString CodigoOperacao(const QString& codigo) {
    // The blanks must go first, or the point would land after a padding blank instead of after the
    // first digit. At most 15 characters follow the point, and an empty code comes out as a lone
    // point.
    const QString limpo = SemBrancosNasPontas(codigo);
    return limpo.left(1) + QLatin1Char('.') + limpo.mid(1, 15);
}

bool Estrangeiro(db::Query& NF) {
    return Txt(NF, QStringLiteral("TIPO_PESSOA")) == QLatin1String("E");
}

// The item query's columns, found by name once for each invoice's items.
struct ColunasItem {
    // Built once the item query is open. The columns are then read again for each row as the query
    // moves on, so one object serves the whole loop.
    explicit ColunasItem(db::Query& ITEM)
        : totalItem(ITEM, QStringLiteral("TOTAL_ITEM")),
          codigoProduto(ITEM, QStringLiteral("CODIGO_PRODUTO")), descricao(ITEM, QStringLiteral("DESCRICAO")),
          pesoLiquido(ITEM, QStringLiteral("PESO_LIQUIDO")),
          codigoClassificacao(ITEM, QStringLiteral("CODIGO_CLASSIFICACAO")),
          codigoSituacaoTributaria(ITEM, QStringLiteral("CODIGO_SITUACAO_TRIBUTARIA")),
          codigoUnidadeMedida(ITEM, QStringLiteral("CODIGO_UNIDADE_MEDIDA")),
          quantidade(ITEM, QStringLiteral("QUANTIDADE")),
          valorUnitario(ITEM, QStringLiteral("VALOR_UNITARIO")),
          aliquotaIcms(ITEM, QStringLiteral("ALIQUOTA_ICMS")),
          observacaoCorpo(ITEM, QStringLiteral("observacao_corpo")),
          descontoSuframa(ITEM, QStringLiteral("DESCONTO_SUFRAMA")), tipo(ITEM, QStringLiteral("TIPO")) {}
    Coluna totalItem;
    // When this is not null, linhaItem prints the row as a product and looks at neither the
    // observation nor the type.
    Coluna codigoProduto;
    Coluna descricao;
    Coluna pesoLiquido;
    Coluna codigoClassificacao;
    Coluna codigoSituacaoTributaria;
    Coluna codigoUnidadeMedida;
    Coluna quantidade;
    Coluna valorUnitario;
    Coluna aliquotaIcms;
    Coluna observacaoCorpo;
    Coluna descontoSuframa;
    Coluna tipo;
};

// Prints one invoice. The sheet count and the exemption flag belong to that invoice, so each
// invoice needs a new object.
class EspelhoSelbrano {
public:
    // classificacao: the run's query of the invoice's tax classifications, prepared at its first use.
    EspelhoSelbrano(TF_Espelho_Nota_Saida*& F, db::Query& classificacao)
        : F(F), NF(F->Q_Imprime_Nota), classificacao_(classificacao) {}

    // The order matters: itens reads zonaFranca_ and sets folhas_, which AbreParametros, totais
    // and classificacoes then use. totais also reads the parameter and freight queries, so it
    // follows both Abre calls.
    void imprime() {
        cabecalhoPrimeiraFolha();
        // A registration still valid on the issue date exempts the items from ICMS. The validity is a day:
        // an invoice issued in the afternoon of its last day is still exempt.
        zonaFranca_ = !Nulo(NF, QStringLiteral("SUFRAMA")) &&
                      !Nulo(NF, QStringLiteral("DATA_VALIDADE_SUFRAMA")) &&
                      NF.fieldByName(QStringLiteral("DATA_EMISSAO")).asDateTime().date() <=
                          NF.fieldByName(QStringLiteral("DATA_VALIDADE_SUFRAMA")).asDateTime().date();
        itens();
        AbreParametros(F, folhas_ > 1);
        AbreFrete(F);
        totais();
        classificacoes();
    }

private:
    // l is the row and c the column on the form; the text is moved on to the printer. impF does
    // the same with a style added.
    void imp(int l, int c, QString t) { F->RDprint.Imp(l, c, clNone, std::move(t)); }
    void impF(int l, int c, quint16 estilo, QString t) {
        F->RDprint.ImpF(l, c, clNone, estilo, std::move(t));
    }
    QString nf(const QString& campo) { return Txt(NF, campo); }
    // Read afresh at each call from a counter this class never changes. It is separate from
    // numeroDeFolhas, which counts sheets within one invoice.
    QString numeroFolha() const { return fmt(QStringLiteral("000000"), F->Numero_Folha); }

    // Serves the first sheet only. Continued sheets get their own top line from itens, which then
    // calls blocoCliente directly.
    void cabecalhoPrimeiraFolha() {
        impF(4, 5, 8, nf(QStringLiteral("EMPRESA")));
        imp(5, 5, nf(QStringLiteral("EMDERECO")));
        impF(5, 148, 8, fmt(QStringLiteral("000000"), double(Inteiro(NF, QStringLiteral("NOTA_SAIDA")))));
        imp(6, 5, nf(QStringLiteral("CIDADE")));
        imp(7, 5, nf(QStringLiteral("CNPJ")));
        imp(8, 5, nf(QStringLiteral("INSCRICAO_ESTADUAL")));
        blocoCliente();
    }

    // Printed again on each continued sheet. It reads only the invoice row and the clock, so
    // calling it in the middle of the item loop does not disturb the item query.
    void blocoCliente() {
        const bool estrangeiro = Estrangeiro(NF);
        imp(11, 2, Primeiros(nf(QStringLiteral("DESCRICAO_NATUREZA_OPERACAO")), 40));
        imp(11, 62, CodigoOperacao(nf(QStringLiteral("CODIGO_NATUREZA_OPERACAO"))));
        imp(15, 2, nf(QStringLiteral("NOME_CLIENTE")));
        imp(15, 110,
            estrangeiro ? QStringLiteral("00.000.000/0000-00")
                        : CgcFormatado(nf(QStringLiteral("TIPO_PESSOA")), nf(QStringLiteral("CGC_CLIENTE"))));
        imp(15, 151, nf(QStringLiteral("DATA_EMISSAO")));
        imp(17, 2, nf(QStringLiteral("ENDERECO_CLIENTE")));
        imp(17, 90, nf(QStringLiteral("BAIRRO_CLIENTE")));
        imp(17, 130, nf(QStringLiteral("CEP_CLIENTE")));
        imp(17, 151, nf(QStringLiteral("DATA_SAIDA")));
        imp(20, 2, nf(QStringLiteral("CIDADE_CLIENTE")));
        imp(20, 75, nf(QStringLiteral("FONE_CLIENTE")));
        imp(20, 103, nf(QStringLiteral("UF_CLIENTE")));
        imp(20, 115,
            estrangeiro ? QStringLiteral("ISENTO") : nf(QStringLiteral("INSCRICAO_ESTADUAL_CLIENTE")));
        // The server's clock as it reads: no time zone is asked to print it.
        const auto [dia, hora] = core::dayCountParts(library::DataHoraServidor());
        // The clock is read at each call, so the sheets of one invoice can show different times.
        imp(20, 152, core::formatDateTime(QStringLiteral("HH:MM:SS"), dia, hora));
    }

    // Goes through the items twice: once to count them, since the first sheet already needs the
    // total number of sheets, and once to print them.
    void itens() {
        AbreItens(F, true);
        db::Query& ITEM = F->Q_Item_Nota;
        int j = 0;
        for (; !ITEM.eof(); ITEM.next())
            ++j;
        // Counting left the query at its end; without this rewind the print loop would not run at
        // all.
        ITEM.first();
        ColunasItem col(ITEM);
        // Division rounded up: 20 items give 1 sheet, 21 give 2 and 45 give 3. With no items it is
        // 0, which the later tests for more than one sheet treat like a single sheet.
        folhas_ = (j + kItensPorFolha - 1) / kItensPorFolha;
        int folha = 0;
        int k = 0;
        double total = 0;
        bool transporta = false;
        // The loop steps the row before printing, so the first line lands on row 32.
        int linha = 31;
        for (int lidos = 0; !ITEM.eof(); ITEM.next()) {
            ++linha;
            // The brought-forward line waits for a positive total.
            if (transporta && total > 0) {
                // Takes a row of its own, so with it at the top of a continued sheet the twenty
                // items run from row 33 to 52 instead of 32 to 51.
                impF(linha, 8, kPitch12,
                     QStringLiteral("DE TRANSPORTE") + RepeteCaractere(QLatin1Char('.'), 43));
                impF(linha, 65, kPitch12, CompletaEsquerda(fmt(kMoeda, total), 10));
                transporta = false;
                ++linha;
            }
            // k counts the rows on this sheet and starts over at each break; lidos counts those of
            // the whole invoice and does not.
            ++k;
            ++lidos;
            linhaItem(col, linha);
            // Never reset at a sheet break, so the amount carried is the sum since the first item,
            // not that of one sheet.
            total += Num(col.totalItem);
            // The lidos test stops a break after the last item. With 40 items the sheet changes
            // after the 20th but not after the 40th, which agrees with folhas_ being 2.
            if (k == kItensPorFolha && j > kItensPorFolha && lidos < j) {
                transporta = true;
                ++linha;
                impF(linha, 8, kPitch12,
                     QStringLiteral("A TRANSPORTAR") + RepeteCaractere(QLatin1Char('.'), 43));
                // One column further right and one character narrower than the brought-forward
                // amount, so both end at column 74 when the value fits.
                impF(linha, 66, kPitch12, CompletaEsquerda(fmt(QStringLiteral("##,###,##0.00"), total), 9));
                // Stepped before printing, so the sheet being closed shows its own number, such as
                // 01 / 03. The last sheet gets its number from totais.
                ++folha;
                // Everything from here to NovaPagina still belongs to the sheet being closed; what
                // follows NovaPagina opens the next one.
                anulaTotais();
                imp(89, 153, numeroDeFolhas(folha));
                imp(90, 117, nf(QStringLiteral("NOME_FANTAZIA")));
                imp(90, 128, nf(QStringLiteral("PLACA_VEICULO")));
                imp(90, 151, numeroFolha());
                F->RDprint.NovaPagina();
                imp(4, 110, QStringLiteral("XX"));
                imp(4, 155, numeroFolha());
                blocoCliente();
                // Only the row and the sheet's item count start over; total, lidos and transporta
                // carry on to the next sheet.
                linha = 31;
                k = 0;
            }
        }
    }

    QString numeroDeFolhas(int folha) const {
        return fmt(QStringLiteral("00"), folha) + QStringLiteral(" / ") + fmt(QStringLiteral("00"), folhas_);
    }

    // The first test that matches decides the layout: product code, then body observation, then
    // type 3, then a plain description. Changing the order would change how rows with several of
    // these filled are printed.
    void linhaItem(ColunasItem& col, int linha) {
        const double totalItem = Num(col.totalItem);
        const QString valorItem = CompletaEsquerda(fmt(kMoeda, totalItem), 10);
        if (!Nulo(col.codigoProduto)) {
            const QString quilos = QStringLiteral("##,###.000");
            imp(linha, 1, CompletaEsquerda(fmt(QStringLiteral("#####"), Num(col.codigoProduto)), 5));
            imp(linha, 11, Primeiros(Txt(col.descricao), 27));
            imp(linha, 69, CompletaEsquerda(fmt(quilos, Num(col.pesoLiquido)), 12));
            imp(linha, 87, Primeiros(Txt(col.codigoClassificacao), 4));
            imp(linha, 93, Txt(col.codigoSituacaoTributaria));
            imp(linha, 100, Primeiros(Txt(col.codigoUnidadeMedida), 3));
            imp(linha, 103, CompletaEsquerda(fmt(quilos, Num(col.quantidade)), 12));
            imp(linha, 122, CompletaEsquerda(fmt(kMoeda, Num(col.valorUnitario)), 9));
            imp(linha, 145, valorItem);
            // The rate box stays blank for an exempt invoice; the other product columns print as
            // usual.
            if (!zonaFranca_)
                imp(linha, 160, CompletaEsquerda(fmt(QStringLiteral("#0"), Num(col.aliquotaIcms)), 2));
        } else if (!Nulo(col.observacaoCorpo)) {
            impF(linha, 2, kPitch20, library::JuntaLinhas(Txt(col.observacaoCorpo)));
            const double desconto = Num(col.descontoSuframa);
            // Any discount other than zero prints, even a negative one, while the amounts in the
            // branches below must be above zero.
            if (desconto != 0)
                imp(linha, 65, CompletaEsquerda(fmt(kMoeda, desconto), 10));
        } else if (Num(col.tipo) == 3) {
            // A charge of the loading list goes on the invoice loaded first only.
            if (Num(NF, QStringLiteral("ORDEM_CARREGAMENTO")) ==
                Num(NF, QStringLiteral("MENOR_ORDEM_CARREGAMENTO"))) {
                imp(linha, 11, Primeiros(Txt(col.descricao), 40));
                if (totalItem > 0)
                    imp(linha, 65, valorItem);
            }
        } else {
            imp(linha, 2, Primeiros(Txt(col.descricao), 40));
            if (totalItem > 0)
                imp(linha, 65, valorItem);
        }
    }

    // A continued sheet carries no totals: its boxes are filled so nothing can be written in them.
    void anulaTotais() {
        // Gives a run of n asterisks. The rows starred here are the ones totais fills on the last
        // sheet, so a box moved there has to be moved here too.
        auto R = [](int n) { return RepeteCaractere(QLatin1Char('*'), n); };
        for (int l : {60, 63})
            for (int c : {3, 40, 77, 115, 145})
                imp(l, c, R(10));
        imp(67, 3, R(20));
        imp(67, 89, R(2));
        imp(67, 105, R(10));
        imp(67, 124, R(2));
        imp(67, 135, R(10));
        imp(69, 3, R(20));
        imp(69, 75, R(20));
        imp(69, 124, R(2));
        imp(69, 135, R(10));
        imp(72, 3, R(2));
        for (int c : {30, 45, 75, 105, 150})
            imp(72, c, R(10));
    }

    // Runs after itens, so it writes on the invoice's last sheet, the only one whose boxes were
    // not starred.
    void totais() {
        auto valor = [&](const QString& campo) { return CompletaEsquerda(fmt(kMoeda, Num(NF, campo)), 10); };
        const double frete = Num(NF, QStringLiteral("FRETE"));
        imp(60, 3, valor(QStringLiteral("BASE_ICMS")));
        imp(60, 40, valor(QStringLiteral("IMPOSTO_ICMS")));
        imp(60, 145, valor(QStringLiteral("TOTAL_PRODUTOS")));
        // Freight shows as zero only when the parameter is 0 and the freight type is not 1. A type
        // of 1 prints the amount even with the parameter at 0.
        const bool semFrete = Num(F->Q_Parametros, QStringLiteral("imprime_frete_nota")) == 0 &&
                              Num(F->Q_Frete, QStringLiteral("tipo_frete")) != 1;
        imp(63, 3,
            semFrete ? CompletaEsquerda(QStringLiteral("0,00"), 10)
                     : CompletaEsquerda(fmt(kMoeda, frete), 10));
        imp(63, 40, valor(QStringLiteral("DESPESAS_ACESSORIAS")));
        imp(63, 110, valor(QStringLiteral("VALOR_TOTAL_IPI")));
        imp(63, 145, valor(QStringLiteral("VALOR_TOTAL")));
        imp(67, 2, nf(QStringLiteral("RAZAO_SOCIAL_TRANSPORTADORA")));
        imp(67, 89, nf(QStringLiteral("TIPO_FRETE")));
        imp(67, 105, nf(QStringLiteral("PLACA_VEICULO")));
        // A lone point counts as no number, and the box is left blank.
        if (nf(QStringLiteral("CGC_TRANSPORTADORA")) != QLatin1String("."))
            imp(67, 135, nf(QStringLiteral("CGC_TRANSPORTADORA")));
        imp(69, 2, nf(QStringLiteral("ENDERECO_TRANSPORTADORA")));
        imp(69, 75, nf(QStringLiteral("CIDADE_TRANSPORTADORA")));
        imp(69, 124, nf(QStringLiteral("UF_TRANSPORTADORA")));
        // Both null and the text 0 mean there is no registration to print.
        if (!Nulo(NF, QStringLiteral("INSCRICAO_ESTADUAL_TRANSP")) &&
            nf(QStringLiteral("INSCRICAO_ESTADUAL_TRANSP")) != QLatin1String("0"))
            imp(69, 135, nf(QStringLiteral("INSCRICAO_ESTADUAL_TRANSP")));
        imp(72, 6, nf(QStringLiteral("QUANTIDADE_VOLUMES")));
        imp(72, 30, nf(QStringLiteral("ESPECIE_VOLUMES")));
        imp(72, 50, nf(QStringLiteral("MARCA")));
        const QString peso = QStringLiteral("###.00");
        // Gross weight prints only for a foreign customer; net weight prints for everyone.
        if (Estrangeiro(NF))
            imp(72, 90, CompletaEsquerda(fmt(peso, Num(NF, QStringLiteral("PESO_BRUTO"))), 10));
        imp(72, 150, CompletaEsquerda(fmt(peso, Num(NF, QStringLiteral("PESO_LIQUIDO"))), 10));
        // An invoice on a single sheet carries no sheet count.
        if (folhas_ > 1)
            imp(89, 153, numeroDeFolhas(folhas_));
    }

    // Lists the distinct classifications of the invoice's products, so one shared by several items
    // prints once.
    void classificacoes() {
        db::Query& q = classificacao_;
        // The query outlives this object, so the text is set for the first invoice only; later
        // ones just change the parameter.
        if (q.sql().isEmpty())
            q.setSql(QStringList{
                QStringLiteral(
                    " SELECT /*PRG#6197*/ DISTINCT CF.Codigo_Classificacao Codigo_Classificacao, "),
                QStringLiteral("        CF.CODIGO_NCM Classificacao_Fiscal "),
                QStringLiteral("   FROM Queno_Fis.Classificacao_Fiscal CF, "),
                QStringLiteral("        QUENO_VEN.PRODUTO P, "),
                QStringLiteral("        QUENO_VEN.ITEM_SAIDA_PRODUTO NS "),
                QStringLiteral("  WHERE CF.Id_Classificacao_Fiscal          = P.Id_Classificacao_Fiscal "),
                QStringLiteral("    AND P.Sequencial_Produto                = NS.Sequencial_Produto "),
                QStringLiteral("    AND NS.SEQUENCIAL_NOTA_SAIDA            = :SEQ_NOTA ")});
        // Closed before the new invoice number is bound, so that open runs the query again for
        // this invoice.
        q.close();
        q.paramByName(QStringLiteral("SEQ_NOTA"))
            .setValue(NF.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA")).value());
        q.open();
        // The form has room for eight classifications; the others are left out.
        int linha = folhas_ > 1 ? 78 : 77;
        for (int n = 0; !q.eof(); q.next(), ++n, ++linha)
            if (n < 8)
                imp(linha, 2,
                    Txt(q, QStringLiteral("Codigo_Classificacao")) + QLatin1Char('-') +
                        Txt(q, QStringLiteral("Classificacao_Fiscal")));
        q.close();
    }

    // A reference to the caller's pointer, not a copy, so that pointer must outlive this object.
    // NF is bound to its query once, at construction.
    TF_Espelho_Nota_Saida*& F;
    db::Query& NF;
    db::Query& classificacao_;
    // Set in imprime before the items print; when true, the ICMS rate is left off.
    bool zonaFranca_ = false;
    // Holds its real value only after itens has counted the rows.
    int folhas_ = 0;
};

// At eight lines an inch, 96 lines make a 12-inch sheet. The fixed positions go down to row 90 and
// start as far right as column 160, so smaller limits would not hold the layout.
void AjustaPaginaSelbrano(textprint::TextPrinter& rd) {
    rd.TamanhoQteLinhas = 96;
    rd.TamanhoQteColunas = 175;
    rd.TamanhoQteLPP = textprint::LinesPerInch::Oito;
    rd.FonteTamanhoPadrao = textprint::FontPitch::S20cpp;
}

} // namespace

void ImprimeEspelhoSelbrano(TF_Espelho_Nota_Saida*& F) {
    // Declared outside the callback so that its SQL text is kept from one invoice to the next. The
    // callback holds it by reference and so must not be run after this function returns.
    db::Query classificacao(QStringLiteral("Data_Base"));
    ExecutaEspelho(F, AjustaPaginaSelbrano, [&classificacao](TF_Espelho_Nota_Saida*& forma, const QString&) {
        EspelhoSelbrano(forma, classificacao).imprime();
    });
}

} // namespace corvanta::patch
