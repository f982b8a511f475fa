// The Perusa, Calvendo and Tivoro layouts: one sequence of blocks; where the plants' pre-printed forms
// differ in place the positions are data, where they differ in rules the code says so.

#include "EspelhoNota.h"
#include "rotinas_texto.h"

#include "library/U_Global_Library.h"

#include <corvanta/db/query.h>

namespace corvanta::patch {

namespace {

using textprint::clNone;

const QString kMoeda = QStringLiteral("###,###,##0.00");

// Calvendo is not tested by name anywhere: it takes the branch of "not Perusa" in the items and
// observations and of "not Tivoro" in the header and page set-up. A new plant would fall into
// those branches too.
enum class Planta { Perusa, Calvendo, Tivoro };

// A place in the printer's grid of lines and columns, line first; the tables below rely on that
// order in their braces.
struct Pos {
    int linha;
    int coluna;
};

// Filled by position, not by name: kPerusa and kTivoro list their numbers in the order of these
// members. A field added or moved here must be added or moved in both, as the compiler takes a
// swapped int without complaint.
struct Layout {
    Planta planta;
    // Operation and customer block.
    Pos natureza, codigoNatureza, cliente, cgc, emissao, endereco, bairro, cep, saida, cidade, fone, uf,
        inscricao;
    // Items.
    int primeiraLinhaItens;
    int colCodigo, colDescricao, colQuantidade, colClassificacao, colSituacao, colUnidade, colPeso,
        colUnitario, colTotal, colAliquota;
    // Column for the invoice's body observations: 9 for Perusa and 22 for the other two. The
    // Perusa note rows among the items use column 9 directly.
    int colTextoQuebrado;
    // Totals, carrier and volumes: lines and the columns of each line.
    int linhaImpostos, linhaTotais, linhaTransportadora, linhaEnderecoTransp, linhaVolumes;
    // Serves two lines: the tax line and the totals line below it put their five values in the
    // same columns, so a change moves both.
    int colTotais[5];
    // In order: carrier's name, freight type, plate and tax number.
    int colTransportadora[4];
    // In order: carrier's address, city, state and state registration.
    int colEnderecoTransp[4];
    // In order: number, kind and mark of the volumes, then gross and net weight.
    int colVolumes[5];
    // ICMS summary heading and the last line of the guideline price grid.
    int linhaResumo, ultimaLinhaPauta;
    // Closing notes: order, loading list, due dates, representative, driver.
    Pos pedido, romaneio, vencimento, representante, motorista;
};

const Layout kPerusa = {Planta::Perusa,
                        {11, 5},
                        {11, 48},
                        {13, 5},
                        {13, 115},
                        {13, 150},
                        {15, 5},
                        {15, 85},
                        {15, 128},
                        {15, 150},
                        {17, 5},
                        {17, 70},
                        {17, 98},
                        {17, 120},
                        21,
                        5,
                        15,
                        60,
                        70,
                        76,
                        84,
                        97,
                        113,
                        135,
                        149,
                        9,
                        43,
                        45,
                        48,
                        50,
                        52,
                        {26, 60, 85, 120, 148},
                        {9, 94, 103, 138},
                        {9, 79, 124, 138},
                        {20, 34, 65, 130, 148},
                        54,
                        58,
                        {59, 10},
                        {60, 10},
                        {60, 30},
                        {61, 10},
                        {62, 10}};

// Calvendo's form is Perusa's; only the body observations start further right.
const Layout kCalvendo = [] {
    // Copies the finished kPerusa, which therefore has to stay defined above this one: objects of
    // one file are set up in the order they are written.
    Layout l = kPerusa;
    l.planta = Planta::Calvendo;
    l.colTextoQuebrado = 22;
    return l;
}();

// Items start on 31 and the tax line is 58. The price grid, 75 to 79, has the same four rows as
// Perusa's.
const Layout kTivoro = {Planta::Tivoro,
                        {11, 12},
                        {11, 58},
                        {15, 12},
                        {15, 110},
                        {15, 149},
                        {18, 12},
                        {18, 86},
                        {18, 120},
                        {18, 149},
                        {20, 12},
                        {20, 66},
                        {20, 97},
                        {20, 104},
                        31,
                        11,
                        20,
                        79,
                        86,
                        91,
                        99,
                        109,
                        124,
                        145,
                        157,
                        22,
                        58,
                        61,
                        65,
                        67,
                        70,
                        {23, 52, 83, 111, 141},
                        {12, 101, 106, 133},
                        {12, 87, 127, 133},
                        {15, 25, 59, 120, 141},
                        75,
                        79,
                        {80, 10},
                        {81, 10},
                        {82, 30},
                        {83, 10},
                        {84, 10}};

// The layout's own statements, prepared once for a whole run of invoices.
struct Consultas {
    // preco leaves out prices of zero or less, so a product without a usable price gives no row.
    // motorista joins the loading list to the employee, so a list without a driver gives no row
    // either. The callers test eof() for both.
    Consultas() {
        pauta.setSql(QStringList{QStringLiteral("SELECT /*PRG#7780*/ C.tabela_pauta  "),
                                 QStringLiteral("  FROM queno.config_queno C")});
        preco.setSql(
            QStringList{QStringLiteral(" SELECT /*PRG#4492*/ I.preco "),
                        QStringLiteral("   FROM queno_ven.item_preco I "),
                        QStringLiteral("  WHERE I.sequencial_produto      = :sequencial_produto "),
                        QStringLiteral("    AND I.sequencial_tabela_preco = :sequencial_tabela_preco "),
                        QStringLiteral("    AND I.preco                   > 0 ")});
        motorista.setSql(
            QStringList{QStringLiteral(" SELECT /*PRG#7780*/ R.SEQUENCIAL_ROMANEIO, "),
                        QStringLiteral("        R.CODIGO_MOTORISTA, F.NOME NOME_MOTORISTA "),
                        QStringLiteral("   FROM QUENO_VEN.ROMANEIO R, "),
                        QStringLiteral("        QUENO_RH.FUNCIONARIO F"),
                        QStringLiteral("  WHERE R.CODIGO_MOTORISTA     = F.CODIGO_FUNCIONARIO "),
                        QStringLiteral("    AND R.SEQUENCIAL_ROMANEIO  = :SEQUENCIAL_ROMANEIO ")});
    }
    db::Query pauta{QStringLiteral("Data_Base")};
    db::Query preco{QStringLiteral("Data_Base")};
    db::Query motorista{QStringLiteral("Data_Base")};
};

// One invoice on one page: the current line and, for Perusa, the count of lines used in the item area.
class Pagina {
public:
    // Made anew for each invoice, so linha, c and frete start from 0. F, lay and sql are
    // references and must outlive the object.
    Pagina(TF_Espelho_Nota_Saida*& F, const Layout& lay, Consultas& sql) : F(F), lay(lay), sql(sql) {}

    void imprime(const QString& metodo);

private:
    void imp(int l, int c, QString t) { F->RDprint.Imp(l, c, clNone, std::move(t)); }
    void impF(int l, int c, quint16 estilo, QString t) {
        F->RDprint.ImpF(l, c, clNone, estilo, std::move(t));
    }
    void imp(Pos p, QString t) { imp(p.linha, p.coluna, std::move(t)); }
    void imprimeTextoQuebrado(const QString& texto, int coluna);
    // Keeps the two counters together: linha is the place on the page, c the number of lines used,
    // which observacoes tests for Perusa.
    void avanca() {
        ++linha;
        ++c;
    }
    void cabecalho();
    void cliente();
    void itens(const QString& metodo);
    void descontos();
    void observacoes();
    void totais();
    void resumoEPauta();
    void notasFinais();

    TF_Espelho_Nota_Saida*& F;
    const Layout& lay;
    Consultas& sql;
    int linha = 0;
    int c = 0;
    double frete = 0;
};

// A text that may hold line breaks, from the current line down: each carriage return ends a line, line
// feeds are dropped. The caller advances the line after the last piece.
void Pagina::imprimeTextoQuebrado(const QString& texto, int coluna) {
    if (!texto.contains(QChar(0x0D))) {
        imp(linha, coluna, TiraAcentos(texto));
        return;
    }
    QString t = TiraAcentos(texto);
    // A text of A, carriage return, line feed, B prints A, moves down one line, prints B and stops
    // there. After a closing carriage return linha is already on the next line, so the caller's
    // advance leaves a blank one.
    while (!t.isEmpty()) {
        t.remove(QChar(0x0A));
        const qsizetype cr = t.indexOf(QChar(0x0D));
        if (cr < 0) {
            imp(linha, coluna, t);
            break;
        }
        imp(linha, coluna, t.left(cr));
        t = t.mid(cr + 1);
        ++linha;
        // c is read for Perusa alone, so the other plants need not count here.
        if (lay.planta == Planta::Perusa)
            ++c;
    }
}

void Pagina::cabecalho() {
    db::Query& NF = F->Q_Imprime_Nota;
    const QString numero = fmt(QStringLiteral("000000"), double(Inteiro(NF, QStringLiteral("NOTA_SAIDA"))));
    // Tivoro prints on a form whose company header is pre-printed.
    if (lay.planta == Planta::Tivoro) {
        impF(1, 127, 8, numero);
        return;
    }
    impF(4, 5, 8, Txt(NF, QStringLiteral("EMPRESA")));
    imp(5, 5, Txt(NF, QStringLiteral("EMDERECO")));
    impF(5, 148, 8, numero);
    imp(6, 5, Txt(NF, QStringLiteral("CIDADE")));
    imp(7, 5, Txt(NF, QStringLiteral("CNPJ")));
    imp(8, 5, Txt(NF, QStringLiteral("INSCRICAO_ESTADUAL")));
}

void Pagina::cliente() {
    db::Query& NF = F->Q_Imprime_Nota;
    impF(lay.natureza.linha, lay.natureza.coluna, 64,
         Primeiros(Txt(NF, QStringLiteral("DESCRICAO_NATUREZA_OPERACAO")), 40));
    imp(lay.codigoNatureza, Txt(NF, QStringLiteral("CODIGO_NATUREZA_OPERACAO")));
    imp(lay.cliente, Txt(NF, QStringLiteral("NOME_CLIENTE")));
    imp(lay.cgc,
        CgcFormatado(Txt(NF, QStringLiteral("TIPO_PESSOA")), Txt(NF, QStringLiteral("CGC_CLIENTE"))));
    imp(lay.emissao, Txt(NF, QStringLiteral("DATA_EMISSAO")));
    imp(lay.endereco, Txt(NF, QStringLiteral("ENDERECO_CLIENTE")));
    imp(lay.bairro, Txt(NF, QStringLiteral("BAIRRO_CLIENTE")));
    imp(lay.cep, Txt(NF, QStringLiteral("CEP_CLIENTE")));
    imp(lay.saida, Txt(NF, QStringLiteral("DATA_SAIDA")));
    imp(lay.cidade, Txt(NF, QStringLiteral("CIDADE_CLIENTE")));
    imp(lay.fone, Txt(NF, QStringLiteral("FONE_CLIENTE")));
    imp(lay.uf, Txt(NF, QStringLiteral("UF_CLIENTE")));
    imp(lay.inscricao, Txt(NF, QStringLiteral("INSCRICAO_ESTADUAL_CLIENTE")));
}

void Pagina::itens(const QString& metodo) {
    (void)metodo; // these plants always take the order or the service item query
    AbreItens(F, true);
    db::Query& ITEM = F->Q_Item_Nota;
    // Found by name once for this invoice's items.
    Coluna cCodigoProduto(ITEM, QStringLiteral("CODIGO_PRODUTO"));
    Coluna cObservacoesCorpo(ITEM, QStringLiteral("OBSERVACOES_CORPO"));
    Coluna cDescontoSuframa(ITEM, QStringLiteral("DESCONTO_SUFRAMA"));
    Coluna cQuantidade(ITEM, QStringLiteral("QUANTIDADE"));
    Coluna cDescricao(ITEM, QStringLiteral("DESCRICAO"));
    Coluna cCodigoClassificacao(ITEM, QStringLiteral("CODIGO_CLASSIFICACAO"));
    Coluna cCodigoSituacaoTributaria(ITEM, QStringLiteral("CODIGO_SITUACAO_TRIBUTARIA"));
    Coluna cCodigoUnidadeMedidaFaturam(ITEM, QStringLiteral("CODIGO_UNIDADE_MEDIDA_FATURAM"));
    Coluna cCodigoUnidadeMedida(ITEM, QStringLiteral("CODIGO_UNIDADE_MEDIDA"));
    Coluna cPesoLiquido(ITEM, QStringLiteral("PESO_LIQUIDO"));
    Coluna cValorUnitario(ITEM, QStringLiteral("VALOR_UNITARIO"));
    Coluna cTotalItem(ITEM, QStringLiteral("TOTAL_ITEM"));
    Coluna cAliquotaIcms(ITEM, QStringLiteral("ALIQUOTA_ICMS"));
    linha = lay.primeiraLinhaItens;
    c = 0;
    for (; !ITEM.eof(); ITEM.next()) {
        if (lay.planta == Planta::Perusa && Nulo(cCodigoProduto)) {
            // A note row of the order, such as the free-trade-zone discount.
            if (!Nulo(cObservacoesCorpo)) {
                // Leaves linha on the last piece, so the discount amount below lands beside the
                // end of the note.
                imprimeTextoQuebrado(Txt(cObservacoesCorpo), 9);
                const double desconto = Num(cDescontoSuframa);
                if (desconto != 0)
                    imp(linha, 140, AlinhaDireita(fmt(kMoeda, desconto), 10));
            }
            avanca();
            continue;
        }
        const double quantidade = Num(cQuantidade);
        // Kept as text because Perusa can print it a second time, in the weight column. The
        // quantity column itself stays blank for 0.
        const QString quantidadeTexto = CompletaEsquerda(fmt(QStringLiteral("00#.###"), quantidade), 7);
        imp(linha, lay.colCodigo, CompletaEsquerda(fmt(QStringLiteral("#######"), Num(cCodigoProduto)), 7));
        imp(linha, lay.colDescricao, Primeiros(Txt(cDescricao), 40));
        if (quantidade != 0)
            imp(linha, lay.colQuantidade, quantidadeTexto);
        imp(linha, lay.colClassificacao, Primeiros(Txt(cCodigoClassificacao), 5));
        imp(linha, lay.colSituacao, Txt(cCodigoSituacaoTributaria));
        imp(linha, lay.colUnidade, Primeiros(Txt(cCodigoUnidadeMedida), 3));
        const QString peso = CompletaEsquerda(fmt(QStringLiteral("#####.00"), Num(cPesoLiquido)), 7);
        if (lay.planta != Planta::Perusa)
            imp(linha, lay.colPeso, peso);
        else if (Txt(cCodigoUnidadeMedidaFaturam) == QLatin1String("NULL"))
            imp(linha, lay.colPeso, peso);
        else
            imp(linha, lay.colPeso, quantidadeTexto);
        imp(linha, lay.colUnitario, CompletaEsquerda(fmt(kMoeda, Num(cValorUnitario)), 10));
        imp(linha, lay.colTotal, CompletaEsquerda(fmt(kMoeda, Num(cTotalItem)), 10));
        imp(linha, lay.colAliquota, fmt(QStringLiteral("#0.0"), Num(cAliquotaIcms)));
        avanca();
    }
}

void Pagina::descontos() {
    db::Query& NF = F->Q_Imprime_Nota;
    const double produtos = Num(F->Q_Item_Nota, QStringLiteral("TOTAL_PRODUTOS"));
    for (const QString& campo :
         {QStringLiteral("DESCONTO_PROMOCIONAL"), QStringLiteral("DESCONTO_CONCEDIDO")}) {
        // Both percentages apply to the same product total and are not compounded: 10 and 5 on
        // 1000.00 print 100.00 and 50.00.
        const double desconto = Num(NF, campo);
        if (desconto > 0) {
            // Moves first, so a blank line parts the items from the discounts: with three Perusa
            // items on 21 to 23, linha is 24 and the first discount goes to 25.
            avanca();
            imp(linha, 9,
                QStringLiteral("DESCONTO (") + fmt(QStringLiteral("##0.00"), desconto) +
                    QStringLiteral("%) :"));
            imp(linha, 135, CompletaEsquerda(fmt(kMoeda, produtos * desconto / 100), 10));
        }
    }
    // Moves past the last discount, or leaves a blank line when there was none. c does not count
    // this line, and the limit of 19 in observacoes depends on that.
    ++linha;
}

void Pagina::observacoes() {
    db::Query& NF = F->Q_Imprime_Nota;
    AbreObservacoes(F);
    if (!Nulo(NF, QStringLiteral("OBSERVACOES_CORPO"))) {
        const QString corpo = Txt(NF, QStringLiteral("OBSERVACOES_CORPO"));
        for (int i = 0; i < 3; ++i) {
            // The cut into 140 characters comes before the split at carriage returns, so a break
            // counts as a character and one piece may take several lines. What lies beyond 420
            // characters is not printed.
            const QString pedaco = corpo.mid(i * 140, 140);
            if (pedaco.isEmpty())
                continue;
            imprimeTextoQuebrado(pedaco, lay.colTextoQuebrado);
            avanca();
        }
    }
    for (db::Query& obs = F->Q_Observacao; !obs.eof(); obs.next()) {
        const QString texto = library::JuntaLinhas(Txt(obs, QStringLiteral("observacao")));
        for (int i = 0; i < 3; ++i) {
            const QString pedaco = texto.mid(i * 140, 140);
            if (pedaco.isEmpty())
                continue;
            // Fixed at column 9 for the three plants; colTextoQuebrado moves just the body
            // observations above.
            imp(linha, 9, pedaco);
            avanca();
        }
    }
    frete = Num(NF, QStringLiteral("FRETE"));
    if (lay.planta == Planta::Perusa) {
        // Leaves a blank line before the freight sentence while there is room. With c at 18 linha
        // goes from 40 to 41; with c at 19 it is already 41, so the sentence keeps clear of the
        // tax line on 43.
        if (c < 19)
            ++linha;
        if (frete > 0) {
            ++c;
            imp(linha, 9,
                QStringLiteral(
                    "VENDA SOB. CLAUSULA CIF. FRETE INCLUSO NO VALOR DA MERCADORIA......FRETE R$ ") +
                    fmt(QStringLiteral("#,###,##0.00"), frete));
        }
    }
}

void Pagina::totais() {
    db::Query& NF = F->Q_Imprime_Nota;
    // Opens the parameters that resumoEPauta reads as well, so that step cannot run before this
    // one. AbreFrete needs the items still open for their freight type.
    AbreParametros(F);
    AbreFrete(F);
    frete = Num(NF, QStringLiteral("FRETE"));
    const int* t = lay.colTotais;
    imp(lay.linhaImpostos, t[0], fmt(kMoeda, Num(NF, QStringLiteral("BASE_ICMS"))));
    imp(lay.linhaImpostos, t[1], fmt(kMoeda, Num(NF, QStringLiteral("IMPOSTO_ICMS"))));
    imp(lay.linhaImpostos, t[2], fmt(kMoeda, Num(NF, QStringLiteral("BASE_ICMS_SUBSTITUICAO"))));
    imp(lay.linhaImpostos, t[3], fmt(kMoeda, Num(NF, QStringLiteral("IMPOSTO_ICMS_SUBSTITUICAO"))));
    imp(lay.linhaImpostos, t[4], fmt(kMoeda, Num(NF, QStringLiteral("TOTAL_PRODUTOS"))));
    // The freight is hidden just when both tests hold: imprime_frete_nota is 0 or null and the
    // freight type is not 1. With freight 80.00, a parameter of 0 and type 2 print 0,00; type 1
    // prints the amount.
    const bool semFrete = Num(F->Q_Parametros, QStringLiteral("imprime_frete_nota")) == 0 &&
                          Num(F->Q_Frete, QStringLiteral("tipo_frete")) != 1;
    imp(lay.linhaTotais, t[0], semFrete ? QStringLiteral("0,00") : fmt(kMoeda, frete));
    imp(lay.linhaTotais, t[1], QStringLiteral("0,00"));
    imp(lay.linhaTotais, t[2], fmt(kMoeda, Num(NF, QStringLiteral("DESPESAS_ACESSORIAS"))));
    imp(lay.linhaTotais, t[3], fmt(kMoeda, Num(NF, QStringLiteral("VALOR_TOTAL_IPI"))));
    imp(lay.linhaTotais, t[4], fmt(kMoeda, Num(NF, QStringLiteral("VALOR_TOTAL"))));

    const int* tr = lay.colTransportadora;
    imp(lay.linhaTransportadora, tr[0], Txt(NF, QStringLiteral("RAZAO_SOCIAL_TRANSPORTADORA")));
    imp(lay.linhaTransportadora, tr[1], Txt(NF, QStringLiteral("TIPO_FRETE")));
    impF(lay.linhaTransportadora, tr[2], 32, Txt(NF, QStringLiteral("PLACA_VEICULO")));
    imp(lay.linhaTransportadora, tr[3], Txt(NF, QStringLiteral("CGC_TRANSPORTADORA")));
    const int* en = lay.colEnderecoTransp;
    imp(lay.linhaEnderecoTransp, en[0], Txt(NF, QStringLiteral("ENDERECO_TRANSPORTADORA")));
    imp(lay.linhaEnderecoTransp, en[1], Txt(NF, QStringLiteral("CIDADE_TRANSPORTADORA")));
    imp(lay.linhaEnderecoTransp, en[2], Txt(NF, QStringLiteral("UF_TRANSPORTADORA")));
    imp(lay.linhaEnderecoTransp, en[3], Txt(NF, QStringLiteral("INSCRICAO_ESTADUAL_TRANSP")));
    const int* vo = lay.colVolumes;
    // A count of 0 or null leaves the column blank instead of printing a zero.
    if (Num(NF, QStringLiteral("QUANTIDADE_VOLUMES")) != 0)
        imp(lay.linhaVolumes, vo[0], Txt(NF, QStringLiteral("QUANTIDADE_VOLUMES")));
    imp(lay.linhaVolumes, vo[1], Txt(NF, QStringLiteral("ESPECIE_VOLUMES")));
    imp(lay.linhaVolumes, vo[2], Txt(NF, QStringLiteral("MARCA")));
    imp(lay.linhaVolumes, vo[3], fmt(QStringLiteral("###.00"), Num(NF, QStringLiteral("PESO_BRUTO"))));
    imp(lay.linhaVolumes, vo[4], fmt(QStringLiteral("###.00"), Num(NF, QStringLiteral("PESO_LIQUIDO"))));
}

void Pagina::resumoEPauta() {
    db::Query& NF = F->Q_Imprime_Nota;
    // An invoice without the customer's state, or not from an order, leaves the whole area blank.
    if (Txt(NF, QStringLiteral("UF_CLIENTE")).isEmpty() ||
        Txt(NF, QStringLiteral("ORIGEM")) != QLatin1String("A"))
        return;
    const int H = lay.linhaResumo;
    const QString dinheiro = QStringLiteral("#,###,##0.00");
    // The summary takes the right half of the area from column 85. The price grid below shares its
    // lines: its third column starts at 58 and ends at 78, so they do not meet.
    if (Num(F->Q_Parametros, QStringLiteral("PERCENTUAL_BASE")) == 0) {
        imp(H, 85, QStringLiteral("Nat. Op. Base Calculo ICMS                     Valor do ICMS  Aliquota"));
        db::Query& resumo = F->Q_Resumo;
        resumo.close();
        resumo.paramByName(QStringLiteral("Sequencial_nota_saida"))
            .setValue(NF.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA")).value());
        resumo.open();
        linha = H;
        for (; !resumo.eof(); resumo.next()) {
            ++linha;
            imp(linha, 86, AlinhaDireita(Txt(resumo, QStringLiteral("CODIGO_NATUREZA_OPERACAO")), 7));
            imp(linha, 95, AlinhaDireita(fmt(dinheiro, Num(resumo, QStringLiteral("BASE_CALCULO"))), 12));
            imp(linha, 108, AlinhaEsquerda(Txt(resumo, QStringLiteral("OBSERVACAO")), 22));
            imp(linha, 133,
                AlinhaDireita(fmt(dinheiro, Num(resumo, QStringLiteral("IMPOSTO_DEBITADO"))), 12));
            imp(linha, 150, fmt(QStringLiteral("##0.00"), Num(resumo, QStringLiteral("Aliquota"))));
        }
    }

    // Products sold below their guideline price ("Pauta Fiscal"), four to a column, at most three columns.
    sql.pauta.open();
    // Read out before the query closes; the same table number then serves for every item of this
    // invoice.
    const core::Variant tabelaPauta = sql.pauta.fieldByName(QStringLiteral("tabela_pauta")).value();
    sql.pauta.close();
    const int L = lay.ultimaLinhaPauta;
    int A = 10;
    int B = 19;
    int k = 0;
    bool tituloImpresso = false;
    // Back to the heading line, since the summary above may have moved linha.
    linha = H;
    db::Query& ITEM = F->Q_Item_Nota;
    db::Query& preco = sql.preco;
    // A second pass over the items already printed, hence first(). It moves the item query's row,
    // so it has to come after totais, where AbreFrete reads the freight type from it.
    for (ITEM.first(); !ITEM.eof(); ITEM.next()) {
        preco.close();
        preco.paramByName(QStringLiteral("sequencial_produto"))
            .setValue(ITEM.fieldByName(QStringLiteral("Sequencial_Produto")).value());
        preco.paramByName(QStringLiteral("sequencial_tabela_preco")).setValue(tabelaPauta);
        preco.open();
        // A product is listed when its guideline price is above the price sold: 12.00 against
        // 10.00 is listed, 12.00 against 12.00 is not, and one without a price row is skipped.
        if (preco.eof() || Num(preco, QStringLiteral("PRECO")) <= Num(ITEM, QStringLiteral("VALOR_UNITARIO")))
            continue;
        // Counts the products found; from the 13th on they are passed over, as three columns of
        // four are full.
        ++k;
        if (linha >= L || k > 12)
            continue;
        // Standing on H means a new column begins and needs its heading; the title one line above
        // is printed once, with the first column.
        if (linha == H) {
            if (!tituloImpresso) {
                imp(H - 1, 10, QStringLiteral("Pauta Fiscal:"));
                tituloImpresso = true;
            }
            imp(H, A, QStringLiteral("Produto   Valor Pauta"));
        }
        ++linha;
        imp(linha, A, AlinhaDireita(Txt(ITEM, QStringLiteral("CODIGO_PRODUTO")), 7));
        imp(linha, B, AlinhaDireita(fmt(dinheiro, Num(preco, QStringLiteral("PRECO"))), 12));
        // With H at 54 and L at 58, rows go on 55 to 58; after the fourth, linha returns to 54 and
        // the columns move from 10 and 19 to 34 and 43.
        if (linha + 1 > L) {
            linha = H;
            A += 24;
            B += 24;
        }
    }
    preco.close();
}

void Pagina::notasFinais() {
    db::Query& NF = F->Q_Imprime_Nota;
    if (Txt(NF, QStringLiteral("ORIGEM")) != QLatin1String("A"))
        return;
    imp(lay.pedido, QStringLiteral("Pedido ") + Txt(NF, QStringLiteral("DADOS_PEDIDO")));
    imp(lay.romaneio, QStringLiteral("Romaneio ") + Txt(NF, QStringLiteral("SEQUENCIAL_ROMANEIO")));
    imp(lay.vencimento, QStringLiteral("Vencimento ") + Txt(NF, QStringLiteral("DATAS_VENCIMENTO")));
    imp(lay.representante,
        QStringLiteral("Representante ") + Txt(NF, QStringLiteral("REPRESENTANTE_FANTASIA")));
    db::Query& motorista = sql.motorista;
    motorista.close();
    motorista.paramByName(QStringLiteral("SEQUENCIAL_ROMANEIO"))
        .setValue(NF.fieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).value());
    motorista.open();
    // Without a row the line is left out. The 80 characters include the label of 11, so a name
    // keeps at most 69.
    if (!motorista.eof())
        imp(lay.motorista,
            Primeiros(QStringLiteral("Motorista: ") + Txt(motorista, QStringLiteral("NOME_MOTORISTA")), 80));
    motorista.close();
}

// The order carries state: itens leaves linha and c for descontos and observacoes, and totais
// opens the parameters that resumoEPauta reads. cabecalho, cliente and notasFinais print at set
// places and do not depend on linha.
void Pagina::imprime(const QString& metodo) {
    cabecalho();
    cliente();
    itens(metodo);
    descontos();
    observacoes();
    totais();
    resumoEPauta();
    notasFinais();
}

void ImprimeFamilia(TF_Espelho_Nota_Saida*& F, const Layout& lay) {
    // Held here so that the three statements live through the whole run; pagina captures it by
    // reference and runs inside ExecutaEspelho, before this function returns.
    Consultas sql;
    auto pagina = [&lay, &sql](TF_Espelho_Nota_Saida*& forma, const QString& metodo) {
        Pagina(forma, lay, sql).imprime(metodo);
    };
    if (lay.planta != Planta::Tivoro) {
        ExecutaEspelho(F, nullptr, pagina);
        return;
    }
    ExecutaEspelho(
        F,
        [](textprint::TextPrinter& rd) {
            rd.TamanhoQteLinhas = 100;
            rd.TamanhoQteColunas = 165;
            rd.TamanhoQteLPP = textprint::LinesPerInch::Oito;
            rd.FonteTamanhoPadrao = textprint::FontPitch::S20cpp;
        },
        pagina);
}

} // namespace

void ImprimeEspelhoPerusa(TF_Espelho_Nota_Saida*& F) {
    ImprimeFamilia(F, kPerusa);
}

void ImprimeEspelhoCalvendo(TF_Espelho_Nota_Saida*& F) {
    ImprimeFamilia(F, kCalvendo);
}

void ImprimeEspelhoTivoro(TF_Espelho_Nota_Saida*& F) {
    ImprimeFamilia(F, kTivoro);
}

} // namespace corvanta::patch
