/*
 * Prints one Morvine invoice per page at the lines and columns of a pre-printed form.
 * ImprimeEspelhoMorvine hands ImprimeNotaMorvine to ExecutaEspelho, which calls it for the current
 * row of Q_Imprime_Nota. Items, discount and observations share a moving line, linha, that
 * LinhaPorItens places by the number of items; the blocks below stand at set lines. The order of
 * the steps matters: the items are opened before the freight query, which reads their freight
 * type, and the parameters are reopened halfway, so the item area and the totals each read their
 * own settings.
 */
#include "EspelhoNota.h"
#include "rotinas_texto.h"

#include "library/U_Global_Library.h"

namespace corvanta::patch {

namespace {

using textprint::clNone;

const QString kMoeda = QStringLiteral("###,###,##0.00");

// The pre-printed form moves the discount block and the observations down as the item rows grow;
// at exactly 10 rows the line stays where the items ended.
int LinhaPorItens(int n, int atual, int menosDe10, int onzeOuDoze, int maisDe12) {
    // The caller passes the lines for its own block, as the discount and the observations start at
    // different places. With 8 items the discount starts at 35 and the observations at 39; with
    // exactly 10 the items ran from 28 to 37, so atual is 38 when it reaches the discount.
    if (n < 10)
        return menosDe10;
    if (n == 11 || n == 12)
        return onzeOuDoze;
    if (n > 12)
        return maisDe12;
    return atual;
}

// A text of the observations on up to three lines of 150 characters from column 9: together they carry
// its first 450 characters without repeating any. Only non-empty pieces take a line.
void ImprimeEmTresLinhas(textprint::TextPrinter& rd, int& linha, const QString& texto) {
    // A text of 320 characters gives pieces of 150, 150 and 20 and moves linha down by three.
    // linha is the caller's variable, so the next text goes on below this one.
    for (int i = 0; i < 3; ++i) {
        const QString pedaco = texto.mid(i * 150, 150);
        if (pedaco.isEmpty())
            continue;
        rd.Imp(linha, 9, clNone, pedaco);
        ++linha;
    }
}

// An empty text also gives true, as the loop finds nothing to reject. Spaces, tabs and line breaks
// have codes up to 0x20 and count as blank.
bool SoBrancosOuControles(const QString& texto) {
    for (QChar c : texto)
        if (c.unicode() > 0x20)
            return false;
    return true;
}

void ImprimeNotaMorvine(TF_Espelho_Nota_Saida*& F, const QString& metodo) {
    db::Query& NF = F->Q_Imprime_Nota;
    auto imp = [&](int l, int c, QString t) { F->RDprint.Imp(l, c, clNone, std::move(t)); };
    auto impF = [&](int l, int c, quint16 estilo, QString t) {
        F->RDprint.ImpF(l, c, clNone, estilo, std::move(t));
    };

    // Header and customer block.
    impF(6, 5, 8, Txt(NF, QStringLiteral("EMPRESA")));
    imp(7, 5, Txt(NF, QStringLiteral("EMDERECO")));
    impF(7, 148, 8, fmt(QStringLiteral("000000"), double(Inteiro(NF, QStringLiteral("NOTA_SAIDA")))));
    imp(8, 5, Txt(NF, QStringLiteral("CIDADE")));
    imp(9, 5, Txt(NF, QStringLiteral("CNPJ")));
    imp(10, 5, Txt(NF, QStringLiteral("INSCRICAO_ESTADUAL")));
    impF(14, 5, 64, Primeiros(Txt(NF, QStringLiteral("DESCRICAO_NATUREZA_OPERACAO")), 40));
    imp(14, 48, Txt(NF, QStringLiteral("CODIGO_NATUREZA_OPERACAO")));
    imp(17, 5, Txt(NF, QStringLiteral("NOME_CLIENTE")));
    imp(17, 115,
        CgcFormatado(Txt(NF, QStringLiteral("TIPO_PESSOA")), Txt(NF, QStringLiteral("CGC_CLIENTE"))));
    imp(17, 150, Txt(NF, QStringLiteral("DATA_EMISSAO")));
    imp(19, 5, Txt(NF, QStringLiteral("ENDERECO_CLIENTE")));
    imp(19, 85, Txt(NF, QStringLiteral("BAIRRO_CLIENTE")));
    imp(19, 128, Txt(NF, QStringLiteral("CEP_CLIENTE")));
    imp(19, 150, Txt(NF, QStringLiteral("DATA_SAIDA")));
    imp(21, 5, Txt(NF, QStringLiteral("CIDADE_CLIENTE")));
    imp(21, 70, Txt(NF, QStringLiteral("FONE_CLIENTE")));
    imp(21, 98, Txt(NF, QStringLiteral("UF_CLIENTE")));
    imp(21, 120, Txt(NF, QStringLiteral("INSCRICAO_ESTADUAL_CLIENTE")));
    // Q_Parametros is still as the host or the previous invoice left it, since AbreParametros runs
    // further down; it has to be open before the first page.
    if (Num(F->Q_Parametros, QStringLiteral("utiliza_selo_fiscal")) == 1)
        imp(24, 9,
            QStringLiteral("ESTA NF ACOMPANHA SELO FISCAL N. ") + Txt(NF, QStringLiteral("SELO_FISCAL")));

    // Items, all on this page, one line each.
    AbreItens(F, MetodoTrocaItens(metodo));
    imp(26, 65, QStringLiteral("NCM"));
    db::Query& ITEM = F->Q_Item_Nota;
    // The IPI columns need room at the right, so with them the earlier columns move left: the item
    // total goes from 147 to 127 and the ICMS rate from 159 to 142, leaving 148 and 154 for the
    // IPI rate and value. Settled once, so the rows of one page stay aligned.
    const bool comIpi = Num(F->Q_Parametros, QStringLiteral("IMPRIME_IPI_NOTA")) == 1;
    // Found by name once for this invoice's items.
    Coluna cCodigoProduto(ITEM, QStringLiteral("CODIGO_PRODUTO"));
    Coluna cDescricao(ITEM, QStringLiteral("DESCRICAO"));
    Coluna cNcm(ITEM, QStringLiteral("NCM"));
    Coluna cPesoLiquido(ITEM, QStringLiteral("PESO_LIQUIDO"));
    Coluna cCodigoSituacaoTributaria(ITEM, QStringLiteral("CODIGO_SITUACAO_TRIBUTARIA"));
    Coluna cCodigoUnidadeMedida(ITEM, QStringLiteral("CODIGO_UNIDADE_MEDIDA"));
    Coluna cQuantidade(ITEM, QStringLiteral("QUANTIDADE"));
    Coluna cValorUnitario(ITEM, QStringLiteral("VALOR_UNITARIO"));
    Coluna cTotalItem(ITEM, QStringLiteral("TOTAL_ITEM"));
    Coluna cAliquotaIcms(ITEM, QStringLiteral("ALIQUOTA_ICMS"));
    Coluna cAliquotaIpi(ITEM, QStringLiteral("ALIQUOTA_IPI"));
    Coluna cValorIpi(ITEM, QStringLiteral("VALOR_IPI"));
    // linha points at the next free row and n counts the items. After 8 items the last stands on
    // 35, linha is 36 and n is 8.
    int linha = 28;
    int n = 0;
    while (!ITEM.eof()) {
        imp(linha, 5, CompletaEsquerda(fmt(QStringLiteral("#######"), Num(cCodigoProduto)), 7));
        imp(linha, 15, Primeiros(Txt(cDescricao), 40));
        imp(linha, 60, CompletaEsquerda(Txt(cNcm), 8));
        imp(linha, comIpi ? 70 : 77,
            CompletaEsquerda(fmt(QStringLiteral("#,###,###0.000"), Num(cPesoLiquido)), 12));
        imp(linha, comIpi ? 86 : 92, Txt(cCodigoSituacaoTributaria));
        imp(linha, comIpi ? 92 : 97, Primeiros(Txt(cCodigoUnidadeMedida), 3));
        imp(linha, comIpi ? 95 : 105, CompletaEsquerda(fmt(QStringLiteral("00#.###"), Num(cQuantidade)), 7));
        imp(linha, comIpi ? 103 : 121, CompletaEsquerda(fmt(kMoeda, Num(cValorUnitario)), 10));
        imp(linha, comIpi ? 127 : 147, CompletaEsquerda(fmt(kMoeda, Num(cTotalItem)), 10));
        imp(linha, comIpi ? 142 : 159, fmt(QStringLiteral("##0.00"), Num(cAliquotaIcms)));
        if (comIpi) {
            imp(linha, 148, fmt(QStringLiteral("##0.00"), Num(cAliquotaIpi)));
            imp(linha, 154, AlinhaDireita(fmt(QStringLiteral("##0.00"), Num(cValorIpi)), 8));
        }
        ++linha;
        ++n;
        ITEM.next();
    }

    // Discount block.
    const double desconto = Num(NF, QStringLiteral("DESCONTO_PROMOCIONAL"));
    // DESCONTO_PROMOCIONAL is a percentage: 5 on products of 1000.00 prints a discount of 50.00. A
    // null reads as 0 and skips the block. The final total comes from VALOR_TOTAL and is not
    // worked out here.
    if (desconto > 0) {
        linha = LinhaPorItens(n, linha, 35, 36, 37);
        // Read from the item query after its loop, so that query has to stay open beyond the last
        // row.
        const double produtos = Num(ITEM, QStringLiteral("TOTAL_PRODUTOS"));
        imp(linha, 121, QStringLiteral("SUBTOTAL.........: "));
        imp(linha, 147, CompletaEsquerda(fmt(kMoeda, produtos), 10));
        imp(linha + 1, 121,
            QStringLiteral("DESCONTO (") + fmt(QStringLiteral("##0.00"), desconto) + QStringLiteral("%) :"));
        imp(linha + 1, 147, CompletaEsquerda(fmt(kMoeda, produtos * desconto / 100), 10));
        imp(linha + 2, 147, QStringLiteral("................. "));
        imp(linha + 3, 121, QStringLiteral("VALOR TOTAL......: "));
        imp(linha + 3, 147, CompletaEsquerda(fmt(kMoeda, Num(NF, QStringLiteral("VALOR_TOTAL"))), 10));
        // From 35 this leaves linha on 38, the total's line. The value matters just when there are
        // 10 items, as LinhaPorItens gives a fixed line for the other counts.
        linha += 3;
    }

    // Observations.
    linha = LinhaPorItens(n, linha, 39, 40, 41);
    AbreObservacoes(F);
    if (!Nulo(NF, QStringLiteral("OBSERVACOES_CORPO")))
        ImprimeEmTresLinhas(F->RDprint, linha,
                            library::JuntaLinhas(Txt(NF, QStringLiteral("OBSERVACOES_CORPO"))));
    for (db::Query& obs = F->Q_Observacao; !obs.eof(); obs.next())
        ImprimeEmTresLinhas(F->RDprint, linha, library::JuntaLinhas(Txt(obs, QStringLiteral("observacao"))));

    // From here on the parameters are those of the connection's current company.
    AbreParametros(F);
    AbreFrete(F);
    F->Q_PesoNota.close();
    F->Q_PesoNota.paramByName(QStringLiteral("sequencial_nota_saida"))
        .setValue(NF.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA")).value());
    F->Q_PesoNota.open();
    // Bound to the invoice's company and key; the freight block compares uf_empresa with uf_nota
    // from it to tell a sale within one state from one between states.
    F->Q_PesquisaEmpresa.close();
    F->Q_PesquisaEmpresa.paramByName(QStringLiteral("codigo_empresa"))
        .setValue(NF.fieldByName(QStringLiteral("CODIGO_EMPRESA")).value());
    F->Q_PesquisaEmpresa.paramByName(QStringLiteral("sequencial_nota_saida"))
        .setValue(NF.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA")).value());
    F->Q_PesquisaEmpresa.open();
    const double frete = Num(NF, QStringLiteral("FRETE"));

    // Totals, carrier, volumes.
    const QString ramo = library::RamoAtividade(Num(NF, QStringLiteral("CODIGO_EMPRESA")));
    const bool soap = ramo == QLatin1String("SOAP");
    // Read again because AbreParametros has reopened the query since comIpi was set; this value
    // moves the totals, while comIpi placed the item columns.
    const bool ipiAgora = Num(F->Q_Parametros, QStringLiteral("IMPRIME_IPI_NOTA")) == 1;
    const int colunaIpi = ipiAgora ? 116 : 120;
    const qint64 serosa = Inteiro(NF, QStringLiteral("CATEGORIA_SEROSA"));
    if (!Nulo(NF, QStringLiteral("OBSERVACOES")))
        imp(43, 45, Txt(NF, QStringLiteral("OBSERVACOES")));
    // When there is a substitution base and the company is not SOAP, the invoice's own ICMS base
    // and value show as zero. A SOAP company, or a substitution base of 0 or null, goes on to the
    // real base.
    if (Num(NF, QStringLiteral("BASE_ICMS_SUBSTITUICAO")) > 0 && !soap) {
        imp(45, 26, QStringLiteral("0,00"));
        imp(45, 60, QStringLiteral("0,00"));
    } else {
        imp(45, 26, fmt(kMoeda, Num(NF, QStringLiteral("BASE_ICMS"))));
        // The ICMS value shows when DESTACA_ICMS is 1; otherwise, null included, it prints 0,00
        // although the base beside it is printed.
        imp(45, 60,
            Num(NF, QStringLiteral("DESTACA_ICMS")) != 1
                ? QStringLiteral("0,00")
                : fmt(kMoeda, Num(NF, QStringLiteral("IMPOSTO_ICMS"))));
    }
    imp(45, 85, fmt(kMoeda, Num(NF, QStringLiteral("BASE_ICMS_SUBSTITUICAO"))));
    imp(45, colunaIpi, fmt(kMoeda, Num(NF, QStringLiteral("IMPOSTO_ICMS_SUBSTITUICAO"))));
    imp(45, 148, fmt(kMoeda, Num(NF, QStringLiteral("TOTAL_PRODUTOS"))));
    imp(47, 26, serosa == 1 ? fmt(kMoeda, frete) : QStringLiteral("0,00"));
    imp(47, 60, QStringLiteral("0,00"));
    imp(47, 85, fmt(kMoeda, Num(NF, QStringLiteral("DESPESAS_ACESSORIAS"))));
    imp(47, colunaIpi, fmt(kMoeda, Num(NF, QStringLiteral("VALOR_TOTAL_IPI"))));
    imp(47, 148, fmt(kMoeda, Num(NF, QStringLiteral("VALOR_TOTAL"))));
    imp(50, 9, Txt(NF, QStringLiteral("RAZAO_SOCIAL_TRANSPORTADORA")));
    imp(50, 94, Txt(NF, QStringLiteral("TIPO_FRETE")));
    impF(50, 103, 32, Txt(NF, QStringLiteral("PLACA_VEICULO")));
    imp(50, 138, Txt(NF, QStringLiteral("CGC_TRANSPORTADORA")));
    imp(52, 9, Txt(NF, QStringLiteral("ENDERECO_TRANSPORTADORA")));
    imp(52, 79, Txt(NF, QStringLiteral("CIDADE_TRANSPORTADORA")));
    imp(52, 124, Txt(NF, QStringLiteral("UF_TRANSPORTADORA")));
    imp(52, 138, Txt(NF, QStringLiteral("INSCRICAO_ESTADUAL_TRANSP")));
    imp(54, 20, Txt(NF, QStringLiteral("QUANTIDADE_VOLUMES")));
    const QString especie = Txt(NF, QStringLiteral("ESPECIE_VOLUMES"));
    imp(54, 34, SoBrancosOuControles(especie) ? QStringLiteral("DIVERSOS") : especie);
    imp(54, 130, fmt(QStringLiteral("###0.000"), Num(NF, QStringLiteral("PESO_BRUTO"))));
    // The weight from Q_PesoNota wins when it is above zero; a null or zero one gives way to
    // PESO_LIQUIDO of the invoice.
    const double pesoItens = Num(F->Q_PesoNota, QStringLiteral("peso_liquido"));
    imp(54, 148,
        fmt(QStringLiteral("###0.000"), pesoItens > 0 ? pesoItens : Num(NF, QStringLiteral("PESO_LIQUIDO"))));

    // Freight block.
    const double base = Num(F->Q_Parametros, QStringLiteral("PERCENTUAL_BASE"));
    const double aliquotaFrete = Num(F->Q_Frete, QStringLiteral("ALIQUOTA_ICMS"));
    const bool imprimeFrete = Num(F->Q_Parametros, QStringLiteral("imprime_frete_nota")) == 1;
    const QString dinheiro = QStringLiteral("#,###,##0.00");
    // Three outcomes: a base above 0 with freight printing on gives the transport text, a base of
    // exactly 0 (null included) gives the ICMS summary, and a base above 0 with printing off
    // leaves the area blank.
    if (base > 0 && imprimeFrete) {
        imp(57, 10, QStringLiteral("SERVICO DE TRANSPORTE(CONV.ICMS No 25/90 CLAUSULA 2a)"));
        imp(58, 10,
            QStringLiteral("VALOR DA PRESTACAO R$        ") + AlinhaDireita(fmt(dinheiro, frete), 12));
        int proxima = 59;
        if (Txt(F->Q_PesquisaEmpresa, QStringLiteral("uf_empresa")) !=
            Txt(F->Q_PesquisaEmpresa, QStringLiteral("uf_nota"))) {
            const double baseFrete = base * frete / 100;
            imp(59, 10,
                QStringLiteral("BASE DE CALCULO    R$        ") +
                    AlinhaDireita(fmt(dinheiro, baseFrete), 12));
            imp(60, 10,
                QStringLiteral("ICMS A SER RETIDO  R$        ") +
                    AlinhaDireita(fmt(dinheiro, aliquotaFrete * baseFrete / 100), 12));
            proxima = 61;
        }
        // Q_Imprime_Nota gives "1" for freight paid by the sender (C) and "2" for the others.
        const bool freteFob = Txt(NF, QStringLiteral("TIPO_FRETE")) != QLatin1String("1");
        imp(proxima, 10,
            freteFob ? QStringLiteral(" ")
                     : QStringLiteral("RESPONSAVEL PELO ICMS - MORVINE INDUSTRIA DE ALIMENTOS LTDA"));
    } else if (base == 0) {
        imp(57, 10, QStringLiteral("Nat. Op. Base Calculo dos PRODUTOS   Valor do ICMS PRODUTOS  Aliquota"));
        int atual = 57;
        db::Query& resumo = F->Q_Resumo;
        resumo.close();
        resumo.paramByName(QStringLiteral("Sequencial_nota_saida"))
            .setValue(NF.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA")).value());
        resumo.open();
        // True when neither the parameter nor category 1 asks for freight; then the rows stay
        // whole and no freight line follows.
        const bool semFreteNaNota = !imprimeFrete && serosa != 1;
        const bool comoEsta =
            semFreteNaNota || (Num(NF, QStringLiteral("CALCULA_ICMS_SOBRE_FRETE")) == 0 && serosa == 1);
        for (; !resumo.eof(); resumo.next()) {
            ++atual;
            double baseCalculo = Num(resumo, QStringLiteral("BASE_CALCULO"));
            double imposto = Num(resumo, QStringLiteral("IMPOSTO_DEBITADO"));
            // Takes the freight out of the row, as it gets its own line below: base 1000.00, tax
            // 120.00, freight 100.00 and rate 12 give 900.00 and 108.00. Category 1 with
            // CALCULA_ICMS_SOBRE_FRETE 0 keeps the row but still gets the freight line.
            if (!comoEsta) {
                baseCalculo -= frete;
                imposto -= aliquotaFrete * frete / 100;
            }
            imp(atual, 10, AlinhaDireita(Txt(resumo, QStringLiteral("CODIGO_NATUREZA_OPERACAO")), 7));
            imp(atual, 19, AlinhaDireita(fmt(dinheiro, baseCalculo), 12));
            imp(atual, 32, AlinhaEsquerda(Txt(resumo, QStringLiteral("OBSERVACAO")), 22));
            imp(atual, 57, AlinhaDireita(fmt(dinheiro, imposto), 12));
            imp(atual, 74, fmt(QStringLiteral("##0.00"), Num(resumo, QStringLiteral("Aliquota"))));
        }
        if (!semFreteNaNota) {
            ++atual;
            imp(atual, 10, QStringLiteral("Base Cálculo FRETE:"));
            imp(atual, 30, AlinhaDireita(fmt(QStringLiteral("##,##0.00"), frete), 9));
            imp(atual, 42, QStringLiteral("Valor ICMS Frete:"));
            imp(atual, 58, AlinhaDireita(fmt(QStringLiteral("##,##0.00"), aliquotaFrete * frete / 100), 9));
            imp(atual, 67, QStringLiteral(" Aliq:"));
            imp(atual, 74, fmt(QStringLiteral("##0.00"), aliquotaFrete));
        }
    }

    // Closing notes.
    linha = 61;
    if (Txt(NF, QStringLiteral("ORIGEM")) == QLatin1String("A")) {
        imp(62, 10, QStringLiteral("FAVOR DEVOLVER O CANHOTO CARIMBADO E ASSINADO POR EXTENSO E DATADO."));
        imp(63, 10, QStringLiteral("Pedido ") + Txt(NF, QStringLiteral("DADOS_PEDIDO")));
        imp(64, 10, QStringLiteral("Romaneio ") + Txt(NF, QStringLiteral("SEQUENCIAL_ROMANEIO")));
        imp(65, 30, QStringLiteral("Vencimento ") + Txt(NF, QStringLiteral("DATAS_VENCIMENTO")));
        imp(66, 10, QStringLiteral("Representante ") + Txt(NF, QStringLiteral("REPRESENTANTE_FANTASIA")));
        linha = 66;
    }
    if (soap) {
        imp(linha + 1, 10,
            QStringLiteral("O DESTINATARIO DEVERA, COM RELACAO AS OPERACOES C/ MERCADORIAS RECEBIDAS"));
        imp(linha + 2, 10,
            QStringLiteral("COM IMPOSTO RETIDO, ESCRITURAR O DOCUMENTO FISCAL NOS TERMOS DO ARTIGO 278"));
        imp(linha + 3, 10, QStringLiteral("DO RICMS."));
        linha += 3;
    }
}

} // namespace

void ImprimeEspelhoMorvine(TF_Espelho_Nota_Saida*& F) {
    ExecutaEspelho(F, nullptr, ImprimeNotaMorvine);
}

} // namespace corvanta::patch
