/*
 * Fills the demo database with invented companies, products, prices, customers, stock and invoices
 * that are the same on every run for a given size. Seeder::run works through the tables in a fixed
 * order, because later steps read what earlier ones collected in produtos_, clientes_, motoristas_
 * and tabelas_. All random values come from one generator with a constant seed, so adding,
 * dropping or moving a single draw changes everything generated after it. The first rows of
 * several tables are fixed by hand, and the generated rows stay clear of them so that their
 * documented results hold.
 */
#include "seed.h"

#include "sql_statement.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <set>
#include <variant>
#include <vector>

namespace corvanta::host::demo {

namespace {

// ---- values and statements -----------------------------------------------------------------------

struct Val {
    // The variant's type picks the bind call in insert(), and monostate stands for SQL NULL.
    std::variant<std::monostate, qint64, double, QString, QByteArray> v;
    Val(std::nullptr_t) {}
    Val(int x) : v(qint64(x)) {}
    Val(qint64 x) : v(x) {}
    Val(double x) : v(x) {}
    Val(const QString& x) : v(x) {}
    // A null pointer held in a const char* variable lands here and becomes text, not NULL. Callers
    // with optional texts therefore test the pointer and pass Val(nullptr) themselves.
    Val(const char* x) : v(QString::fromUtf8(x)) {}
    Val(const QByteArray& x) : v(x) {}
};

// Used for money: 64.308 becomes 64.31. Halves round away from zero, as std::round does.
double round2(double x) {
    return std::round(x * 100.0) / 100.0;
}
// Used for weights in kilograms, which are kept to the gram.
double round3(double x) {
    return std::round(x * 1000.0) / 1000.0;
}

// Hour 7 and minute 5 on 1 December 2026 give "2026-12-01 07:05:00". The fixed width makes text
// order equal date order, which the SUFRAMA check in pessoas() relies on.
QString dateText(const QDate& d, int h = 0, int m = 0) {
    return d.toString(QStringLiteral("yyyy-MM-dd")) +
           QStringLiteral(" %1:%2:00").arg(h, 2, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0'));
}

// ---- reference data --------------------------------------------------------------------------------

struct Cidade {
    const char* nome;
    const char* uf;
    // The first five digits of the postal code as a number, so a leading zero is lost: São Paulo's
    // 1000 stands for 01000, and cep() pads it again.
    int cep;
    int ddd;
};
// Companies, carriers and known customers refer to these rows by index (0 is CHAPECÓ, 7 is
// GOIÂNIA), so a new city belongs at the end. Even there it changes which cities the generated
// customers draw.
const Cidade kCidades[] = {
    {"CHAPECÓ", "SC", 89800, 49},        {"CONCÓRDIA", "SC", 89700, 49},
    {"SÃO PAULO", "SP", 1000, 11},       {"CAMPINAS", "SP", 13000, 19},
    {"RIBEIRÃO PRETO", "SP", 14000, 16}, {"BELO HORIZONTE", "MG", 30100, 31},
    {"UBERLÂNDIA", "MG", 38400, 34},     {"GOIÂNIA", "GO", 74000, 62},
    {"RIO VERDE", "GO", 75900, 64},      {"CAMPO GRANDE", "MS", 79000, 67},
    {"CUIABÁ", "MT", 78000, 65},         {"LONDRINA", "PR", 86000, 43},
    {"CURITIBA", "PR", 80000, 41},       {"PORTO ALEGRE", "RS", 90000, 51},
    {"RIO DE JANEIRO", "RJ", 20000, 21}, {"SALVADOR", "BA", 40000, 71},
    {"RECIFE", "PE", 50000, 81},         {"FORTALEZA", "CE", 60000, 85},
    {"BELÉM", "PA", 66000, 91},          {"BRASÍLIA", "DF", 70000, 61},
    {"VITÓRIA", "ES", 29000, 27},
};
// A marker, not an index. The customer code in pessoas() must recognise it before it touches
// kCidades, which has no row for Manaus.
constexpr int kCidadeManaus = -1;

// In the lists used with pick(), the length is the divisor of the draw, so adding or removing a
// word changes the choices made from that list.
const char* const kLogradouros[] = {
    "RUA DAS ACÁCIAS",        "AVENIDA SETE DE SETEMBRO", "AVENIDA GETÚLIO VARGAS",
    "RUA XV DE NOVEMBRO",     "AVENIDA BRASIL",           "RUA DOS PIONEIROS",
    "RUA SANTOS DUMONT",      "RUA TIRADENTES",           "AVENIDA PRESIDENTE KENNEDY",
    "RUA MARECHAL DEODORO",   "RODOVIA BR-282, KM",       "RUA JOÃO PESSOA",
    "AVENIDA DAS INDÚSTRIAS", "RUA BARÃO DO RIO BRANCO"};
const char* const kBairros[] = {"CENTRO",        "JARDIM AMÉRICA", "VILA NOVA",    "DISTRITO INDUSTRIAL",
                                "SÃO CRISTÓVÃO", "BOA VISTA",      "SANTA MÔNICA", "PASSO DOS FORTES",
                                "JARDIM EUROPA", "SANTO ANTÔNIO"};
const char* const kTiposCliente[] = {"SUPERMERCADO",
                                     "AÇOUGUE",
                                     "CASA DE CARNES",
                                     "MERCADO",
                                     "RESTAURANTE",
                                     "CHURRASCARIA",
                                     "DISTRIBUIDORA DE ALIMENTOS",
                                     "EMPÓRIO",
                                     "ATACADÃO",
                                     "COMERCIAL DE CARNES"};
const char* const kNomesCliente[] = {"BOA VISTA", "SÃO JORGE",   "DO PORTO",  "BELA VISTA",   "SANTA MARIA",
                                     "NOVA ERA",  "DOIS IRMÃOS", "PRIMAVERA", "CENTRAL",      "ESTRELA",
                                     "DO VALE",   "PONTO CERTO", "BOI GORDO", "BOM PREÇO",    "FAMÍLIA",
                                     "GAÚCHO",    "DA SERRA",    "REAL",      "TRÊS PODERES", "PARAÍSO"};
const char* const kSufixos[] = {"LTDA", "EIRELI", "S.A.", "LTDA - ME", "LTDA - EPP"};
const char* const kPrenomes[] = {"JOSÉ",   "MARIA",  "ANTÔNIO", "ANA",      "JOÃO",    "FRANCISCA", "CARLOS",
                                 "LUÍZA",  "PAULO",  "ADRIANA", "PEDRO",    "JULIANA", "LUCAS",     "MÁRCIA",
                                 "MARCOS", "SANDRA", "RAFAEL",  "PATRÍCIA", "DIEGO",   "CLÁUDIA"};
const char* const kSobrenomes[] = {"DA SILVA",  "DOS SANTOS", "OLIVEIRA", "SOUZA", "RODRIGUES", "FERREIRA",
                                   "ALVES",     "PEREIRA",    "LIMA",     "GOMES", "RIBEIRO",   "CARVALHO",
                                   "BORTOLINI", "ZANELLA",    "MARTINS",  "ROCHA", "TEIXEIRA",  "CONCEIÇÃO"};

// A base cut: its line, group, classification fresh and frozen, price per kg, gender of its name.
struct Corte {
    const char* nome;
    const char* exportacao;
    int linha;
    // Must be one of the codes in kGrupos.
    int grupo;
    // Both classification columns hold the ids that fiscal() hands out from 1, so 2 is the row
    // with code "02". A product that is neither fresh nor frozen takes this first column.
    int ncmResfriado; // 0: no fresh/frozen variants
    int ncmCongelado;
    double precoKg;
    // Chooses between RESFRIADA and RESFRIADO, and between CONGELADA and CONGELADO, in the product
    // name.
    bool feminino;
    bool carne; // sold fresh or frozen
    // In percent: 5 adds 5.00 to an item of 100.00.
    double aliquotaIpi;
};
// Product numbers follow from the order and flags of these rows, because produtos() lists the
// variants in this order and then steps through that list. Inserting a cut, or changing its line
// or its carne flag, therefore renames products, including the known ones with numbers 1 to 8.
const Corte kCortes[] = {
    {"PICANHA BOVINA", "BEEF RUMP CAP", 1, 101, 2, 3, 69.90, true, true, 0},
    {"ALCATRA BOVINA", "BEEF RUMP STEAK", 1, 101, 2, 3, 42.50, true, true, 0},
    {"CONTRAFILE BOVINO", "BEEF STRIPLOIN", 1, 101, 2, 3, 49.90, false, true, 0},
    {"FILE MIGNON BOVINO", "BEEF TENDERLOIN", 1, 101, 2, 3, 79.90, false, true, 0},
    {"MAMINHA BOVINA", "BEEF TRI-TIP", 1, 101, 2, 3, 44.90, true, true, 0},
    {"COXAO MOLE BOVINO", "BEEF TOPSIDE", 1, 101, 2, 3, 36.90, false, true, 0},
    {"COXAO DURO BOVINO", "BEEF OUTSIDE FLAT", 1, 101, 2, 3, 33.50, false, true, 0},
    {"PATINHO BOVINO", "BEEF KNUCKLE", 1, 101, 2, 3, 35.90, false, true, 0},
    {"LAGARTO BOVINO", "BEEF EYE ROUND", 1, 101, 2, 3, 34.90, false, true, 0},
    {"FRALDINHA BOVINA", "BEEF FLANK STEAK", 1, 101, 2, 3, 38.90, true, true, 0},
    {"ACEM BOVINO", "BEEF CHUCK ROLL", 1, 102, 2, 3, 27.90, false, true, 0},
    {"PALETA BOVINA", "BEEF SHOULDER CLOD", 1, 102, 2, 3, 28.50, true, true, 0},
    {"PEITO BOVINO", "BEEF BRISKET", 1, 102, 2, 3, 24.90, false, true, 0},
    {"CUPIM BOVINO", "BEEF HUMP", 1, 102, 2, 3, 39.90, false, true, 0},
    {"MUSCULO DIANTEIRO BOVINO", "BEEF SHIN", 1, 102, 2, 3, 23.90, false, true, 0},
    {"COSTELA BOVINA", "BEEF SHORT RIBS", 1, 103, 2, 3, 22.90, true, true, 0},
    {"VAZIO BOVINO", "BEEF FLANK", 1, 103, 2, 3, 37.50, false, true, 0},
    {"PERNIL SUINO", "PORK LEG", 2, 201, 7, 8, 16.90, false, true, 0},
    {"PALETA SUINA", "PORK SHOULDER", 2, 201, 7, 8, 15.90, true, true, 0},
    {"LOMBO SUINO", "PORK LOIN", 2, 202, 7, 8, 24.90, false, true, 0},
    {"COSTELA SUINA", "PORK RIBS", 2, 202, 7, 8, 21.90, true, true, 0},
    {"BISTECA SUINA", "PORK CHOP", 2, 202, 7, 8, 19.90, true, true, 0},
    {"PANCETA SUINA", "PORK BELLY", 2, 202, 7, 8, 23.50, true, true, 0},
    {"FRANGO INTEIRO", "WHOLE CHICKEN", 3, 301, 9, 9, 11.90, false, true, 0},
    {"COXA E SOBRECOXA DE FRANGO", "CHICKEN LEG QUARTER", 3, 302, 10, 10, 12.90, true, true, 0},
    {"PEITO DE FRANGO", "CHICKEN BREAST", 3, 302, 10, 10, 15.90, false, true, 0},
    {"FILE DE PEITO DE FRANGO", "CHICKEN BREAST FILLET", 3, 302, 10, 10, 21.90, false, true, 0},
    {"ASA DE FRANGO", "CHICKEN WINGS", 3, 302, 10, 10, 17.90, true, true, 0},
    {"LINGUICA TOSCANA", "TUSCAN SAUSAGE", 4, 401, 11, 11, 19.90, true, true, 5},
    {"LINGUICA CALABRESA", "CALABRESE SAUSAGE", 4, 401, 11, 11, 24.90, true, false, 5},
    {"LINGUICA DE FRANGO", "CHICKEN SAUSAGE", 4, 401, 11, 11, 16.90, true, true, 5},
    {"BACON EM MANTA", "SMOKED BACON", 4, 402, 12, 12, 29.90, false, false, 5},
    {"COSTELA SUINA DEFUMADA", "SMOKED PORK RIBS", 4, 402, 12, 12, 31.90, true, false, 5},
    {"SALSICHA HOT DOG", "HOT DOG SAUSAGE", 4, 403, 11, 11, 12.90, true, false, 5},
    {"MORTADELA", "MORTADELLA", 4, 403, 11, 11, 14.90, true, false, 5},
    {"FIGADO BOVINO", "BEEF LIVER", 5, 501, 5, 5, 14.90, false, true, 0},
    {"LINGUA BOVINA", "BEEF TONGUE", 5, 501, 4, 4, 26.90, true, true, 0},
    {"CORACAO BOVINO", "BEEF HEART", 5, 501, 6, 6, 13.90, false, true, 0},
    {"RABO BOVINO", "BEEF OXTAIL", 5, 501, 6, 6, 29.90, false, true, 0},
    {"BUCHO BOVINO", "BEEF TRIPE", 5, 501, 6, 6, 15.90, false, true, 0},
    {"PE SUINO", "PORK FEET", 5, 502, 16, 16, 8.90, false, true, 0},
    {"ORELHA SUINA", "PORK EARS", 5, 502, 16, 16, 9.90, true, true, 0},
    {"SEBO BOVINO", "BEEF TALLOW", 6, 601, 13, 13, 4.20, false, false, 0},
    {"FARINHA DE CARNE E OSSO", "MEAT AND BONE MEAL", 6, 601, 14, 14, 2.80, true, false, 0},
    {"COURO BOVINO SALGADO", "SALTED CATTLE HIDE", 6, 602, 15, 15, 6.50, false, false, 0},
};
constexpr int kCortesCount = int(sizeof(kCortes) / sizeof(kCortes[0]));

struct Embalagem {
    const char* sufixo;
    const char* unidade;
    // Kilograms in one sales unit. With 0 the quantity is itself the weight and the price is per
    // kilogram, so calculations replace 0 by 1 where they need a factor.
    double pesoUnidade; // 0: sold by weight
};
// Four packings times two states make eight variants of a cut sold fresh or frozen. The unit codes
// here and in the next table must exist among the units inserted by materiais().
const Embalagem kEmbalagensCarne[] = {
    {"KG", "KG", 0}, {"CX 10KG", "CX", 10}, {"CX 20KG", "CX", 20}, {"PC 1KG", "PC", 1}};
const Embalagem kEmbalagensOutros[] = {{"KG", "KG", 0}, {"CX 5KG", "CX", 5}, {"SC 25KG", "SC", 25}};

struct Produto {
    // Equals the position in produtos_ plus one; item() and nota() index by seq - 1.
    int seq;
    int codigo;
    int corte;
    QString unidade;
    double pesoUnidade;
    // Already includes the reductions for frozen goods and repeated rounds, but is not rounded
    // yet.
    double precoKg;
    bool ativo;
    int ncm;
};

struct Cliente {
    int codigo;
    QString uf;
    // True exempts the customer's invoices from ICMS in nota().
    bool suframaValido;
};

struct Empresa {
    // Equals the position in kEmpresas plus one, which ufEmpresa() and nota() use as an index.
    int codigo;
    const char* razao;
    const char* fantasia;
    int cidade;
    const char* ramo;
    // The logo colour as 0xRRGGBB; with 0 the logo column gets NULL.
    quint32 cor; // 0: no logo
    const char* formaEstoque;
    int almoxarifadoPadrao;
    int imprimeFrete;
    double percentualBase;
    int seloFiscal;
    int imprimeIpi;
    // False leaves the company without a row in QUENO_VEN__PARAMETROS, as happens with company 6.
    bool parametros;
};
const Empresa kEmpresas[] = {
    {1, "MORVINE INDUSTRIA DE ALIMENTOS LTDA", "MORVINE", 0, "FRIGORIFICO", 0x8B1A1A, "F", 1, 1, 0, 1, 0,
     true},
    {2, "FRIGORÍFICO PERUSA LTDA", "PERUSA", 7, "FRIGORIFICO", 0x1F4E79, "S", 1, 1, 12, 0, 1, true},
    {3, "CALVENDO CARNES E DERIVADOS S.A.", "CALVENDO", 9, "SOAP", 0, "C", 2, 0, 0, 0, 0, true},
    {4, "TIVORO ALIMENTOS LTDA", "TIVORO", 11, "FRIGORIFICO", 0, "N", 99, 0, 0, 0, 0, true},
    {5, "SELBRANO FRIGORÍFICOS LTDA", "SELBRANO", 8, "FRIGORIFICO", 0x2E7D32, "F", 1, 1, 0, 0, 0, true},
    {6, "DISTRIBUIDORA SÃO JOÃO DE CARNES LTDA", "SÃO JOÃO", 2, "DISTRIBUIDOR", 0, "S", 1, 0, 0, 0, 0, false},
};
// Must match the rows of kEmpresas, because it sizes the per-company arrays in notasAleatorias().
constexpr int kEmpresasCount = 6;

// ---- the generator ---------------------------------------------------------------------------------

struct Counts {
    // Products, customers and employees are totals that include the fixed first rows. Lots and
    // invoices come on top of the fixed ones: Small asks for 250 invoices and ends with 270, since
    // notasFixas() adds 20.
    int produtos;
    int clientes;
    int notas;
    int lotes;
    int funcionarios;
};

Counts countsFor(Size size) {
    switch (size) {
    case Size::Small:
        return {300, 150, 250, 500, 40};
    case Size::Medium:
        return {10000, 3000, 10000, 20000, 300};
    case Size::Large:
        // Large leaves the switch and takes the return below it, so the function returns a value
        // on every path.
        break;
    }
    return {100000, 20000, 100000, 200000, 1000};
}

struct ItemNota {
    int produto = 0; // 1-based index into produtos; 0 for a note row
    double quantidade = 0;
    double preco = 0;
    // Type 1 is a product row. Other types carry free text or a discount, have no product and are
    // handled by a separate branch in nota().
    int tipo = 1;
    QString descricao;
    QString observacao;
    double descontoSuframa = 0;
    // Read only for rows that are not products; nota() computes a product row's total from
    // quantity and price.
    double total = 0;
    // Sets the ICMS rate of this one item to 0 while the rest of the invoice keeps its rate.
    bool isento = false;
};

struct NotaDef {
    int seq = 0;
    int empresa = 1;
    int nota = 0;
    QString cfop = QStringLiteral("5101");
    int cliente = 0;
    QDate emissao;
    // "A" makes nota() create an order with instalments for the invoice; any other value leaves
    // the order column NULL.
    QString origem = QStringLiteral("A");
    // Both discounts are percentages of the product total.
    double descontoPromocional = 0;
    double descontoConcedido = 0;
    int categoria = 1;
    int transportadora = 0;
    QString tipoFrete = QStringLiteral("C");
    int romaneio = 0;
    int ordemCarregamento = 0;
    QString especie = QStringLiteral("CAIXAS");
    // A negative value asks nota() to count the volumes from the items, whereas 0 is a real value
    // and is stored as it stands.
    int volumes = -1;
    // A negative value asks nota() to compute the freight; 0 or more is stored as given.
    double frete = -1;
    double baseSt = 0;
    double impostoSt = 0;
    double despesas = 0;
    QString observacoesCorpo;
    QString observacoes;
    QStringList observacoesFiscais;
    std::vector<ItemNota> itens;
};

class Seeder {
public:
    // The constant seed makes two runs with the same size produce the same sequence of draws.
    Seeder(sqlite3* db, Size size) : db_(db), counts_(countsFor(size)), rng_(20261215u) {}

    // The order is part of the contract. produtos() fills the list that prices, stock and invoices
    // read; pessoas() fills the customers, drivers and freight rates that invoices need; the fixed
    // invoices come before the random ones, so loadings 1 to 3 belong to them.
    void run() {
        configuracao();
        empresas();
        fiscal();
        materiais();
        produtos();
        tabelasPreco();
        pessoas();
        estoque();
        notasFixas();
        notasAleatorias();
    }

private:
    // Raw 32-bit output with our own arithmetic, so the data is the same with every standard library.
    quint32 next() { return quint32(rng_()); }
    // Both ends are included: between(0, 99) takes the draw modulo 100. hi must not be below lo,
    // since hi = lo - 1 would divide by zero.
    int between(int lo, int hi) { return lo + int(next() % quint32(hi - lo + 1)); }
    // chance(5) is true for remainders 0 to 4, that is 5 times in 100. A draw is used up whatever
    // the outcome.
    bool chance(int percent) { return int(next() % 100u) < percent; }
    // Dividing by 2^32 gives a value from 0 up to but not including 1, which a double holds
    // exactly.
    double fraction() { return double(next()) / 4294967296.0; }
    // Works on real arrays only, because the length N is deduced from the type.
    template <class T, size_t N> const T& pick(const T (&a)[N]) { return a[next() % N]; }

    Statement& prepared(const char* sql) {
        // The key is the address of the text, not its content. Callers must therefore pass string
        // literals, which live as long as the program; two equal literals at different addresses
        // merely cost a second prepared statement.
        auto& s = statements_[sql];
        if (!s)
            s = std::make_unique<Statement>(db_, sql);
        return *s;
    }
    // Binds the values to ?1, ?2 and so on in list order, so the list needs one value for each
    // placeholder. Since the statement is reused, each row has to bind all of its values anew,
    // NULLs included.
    void insert(const char* sql, std::initializer_list<Val> values) {
        Statement& s = prepared(sql);
        int i = 1;
        for (const Val& v : values) {
            if (std::holds_alternative<std::monostate>(v.v))
                s.bindNull(i);
            else if (auto* x = std::get_if<qint64>(&v.v))
                s.bind(i, *x);
            else if (auto* d = std::get_if<double>(&v.v))
                s.bind(i, *d);
            else if (auto* t = std::get_if<QString>(&v.v))
                s.bind(i, *t);
            else
                s.bind(i, std::get<QByteArray>(v.v));
            ++i;
        }
        s.exec();
    }

    // Returned as text so that leading zeros survive. It uses one draw per digit.
    QString digits(int n) {
        QString s;
        for (int i = 0; i < n; ++i)
            s += QChar(u'0' + int(next() % 10u));
        return s;
    }
    // Appends two check digits computed modulo 11. A weighted sum of 162 leaves remainder 8 and
    // gives 11 - 8 = 3; remainders 0 and 1 give 0, because 11 and 10 are not single digits.
    static QString withCheckDigits(QString base, const std::vector<int>& w1, const std::vector<int>& w2) {
        for (const auto* w : {&w1, &w2}) {
            int sum = 0;
            // The number of weights decides how many digits are read. The second list is one
            // longer than the first because the second digit also covers the first, which has just
            // been appended to base.
            for (size_t i = 0; i < w->size(); ++i)
                sum += base[int(i)].digitValue() * (*w)[i];
            const int r = sum % 11;
            base += QChar(u'0' + (r < 2 ? 0 : 11 - r));
        }
        return base;
    }
    QString cnpj() {
        // Eight random digits and the branch number 0001 make 12; the two check digits bring it to
        // 14.
        return withCheckDigits(digits(8) + QStringLiteral("0001"), {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2},
                               {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2});
    }
    QString cpf() {
        return withCheckDigits(digits(9), {10, 9, 8, 7, 6, 5, 4, 3, 2}, {11, 10, 9, 8, 7, 6, 5, 4, 3, 2});
    }
    // Expects exactly 14 digits: AABBBCCCDDDDEE becomes AA.BBB.CCC/DDDD-EE.
    static QString formatCnpj(const QString& c) {
        return c.mid(0, 2) + u'.' + c.mid(2, 3) + u'.' + c.mid(5, 3) + u'/' + c.mid(8, 4) + u'-' +
               c.mid(12, 2);
    }
    QString fone(int ddd) { return QStringLiteral("(%1) 3%2-%3").arg(ddd).arg(digits(3), digits(4)); }
    // Adds 0 to 99 to the city's base and pads to five places: base 1000 with a draw of 42 gives
    // 01042, then a hyphen and three random digits.
    QString cep(int base) {
        return QStringLiteral("%1-%2").arg(base + between(0, 99), 5, 10, QLatin1Char('0')).arg(digits(3));
    }
    QString endereco() {
        return QStringLiteral("%1, %2").arg(QString::fromUtf8(pick(kLogradouros))).arg(between(10, 4800));
    }
    // Sixty times in 100 the plate has the form ABC1D23, otherwise the form ABC-1234.
    QString placa() {
        QString p;
        for (int i = 0; i < 3; ++i)
            p += QChar(u'A' + int(next() % 26u));
        return chance(60) ? p + digits(1) + QChar(u'A' + int(next() % 26u)) + digits(2)
                          : p + u'-' + digits(4);
    }
    // The two surnames are drawn independently, so the same one can appear twice in a name.
    QString nomePessoa() {
        return QString::fromUtf8(pick(kPrenomes)) + u' ' + QString::fromUtf8(pick(kSobrenomes)) + u' ' +
               QString::fromUtf8(pick(kSobrenomes));
    }

    // The ICMS rate in percent: 0 for export, 12 within a state, 7 from a listed southern or
    // south-eastern state to one outside the list, and 12 otherwise. SC to BA gives 7, while GO to
    // SP gives 12.
    double aliquota(const QString& origem, const QString& destino) const {
        if (destino == QLatin1String("EX"))
            return 0;
        if (origem == destino)
            return 12;
        // ES is not in this set, so a sale from SC to ES is charged 7.
        static const std::set<QString> sulSudeste = {"SP", "RJ", "MG", "PR", "SC", "RS"};
        return sulSudeste.count(origem) && !sulSudeste.count(destino) ? 7 : 12;
    }

    // -- configuration, users, roles' companions, error texts -----------------------------------------

    void configuracao() {
        insert("INSERT INTO QUENO__NLS_PARAMETRO VALUES (?1, ?2)", {"NLS_DATE_FORMAT", "DD/MM/YYYY"});
        insert("INSERT INTO QUENO__NLS_PARAMETRO VALUES (?1, ?2)", {"NLS_LANGUAGE", "BRAZILIAN PORTUGUESE"});
        insert("INSERT INTO QUENO__NLS_PARAMETRO VALUES (?1, ?2)", {"NLS_NUMERIC_CHARACTERS", ",."});
        insert("INSERT INTO QUENO__NLS_PARAMETRO VALUES (?1, ?2)", {"NLS_SORT", "BINARY"});
        insert("INSERT INTO QUENO__NLS_PARAMETRO VALUES (?1, ?2)", {"NLS_TERRITORY", "BRAZIL"});

        const char* sql = "INSERT INTO QUENO__USUARIO VALUES (?1, ?2, ?3, ?4)";
        // QUENO and INATIVO have 1 in the third column and get no company rows. The three users
        // with 0 there are given their companies one by one below.
        insert(sql, {"QUENO", "ADMINISTRADOR DO SISTEMA", 1, 1});
        insert(sql, {"VENDAS", "EQUIPE COMERCIAL", 0, 1});
        insert(sql, {"FISCAL", "DEPARTAMENTO FISCAL", 0, 1});
        insert(sql, {"EXPEDICAO", "EXPEDIÇÃO CALVENDO", 0, 1});
        insert(sql, {"INATIVO", "USUÁRIO DESLIGADO", 1, 0});
        const char* ue = "INSERT INTO QUENO__USUARIO_EMPRESA VALUES (?1, ?2)";
        for (int e : {1, 2, 5})
            insert(ue, {"VENDAS", e});
        insert(ue, {"FISCAL", 1});
        insert(ue, {"EXPEDICAO", 3});

        // A null original marks the general message, which is stored with NULL in place of a
        // pattern.
        struct Msg {
            const char* original;
            const char* mensagem;
        };
        // The same message often appears twice, once for an ORA code and once for SQLite's own
        // wording, so that either kind of error text has an entry. When a message changes, change
        // its twin as well.
        static const Msg kMensagens[] = {
            {"ORA-00001", "Registro já cadastrado: já existe um registro com estes dados."},
            {"UNIQUE constraint failed", "Registro já cadastrado: já existe um registro com estes dados."},
            {"ORA-02291", "Código informado não encontrado no cadastro relacionado."},
            {"ORA-02292", "Este registro não pode ser excluído porque está sendo usado em outros cadastros."},
            {"FOREIGN KEY constraint failed",
             "Operação não permitida: o registro está relacionado a outros cadastros."},
            {"ORA-01400", "Campo obrigatório não informado."},
            {"NOT NULL constraint failed", "Campo obrigatório não informado."},
            {"ORA-02290", "Valor não permitido para este campo."},
            {"CHECK constraint failed", "Valor não permitido para este campo."},
            {"ORA-01403", "Registro não encontrado."},
            {"no data found", "Registro não encontrado."},
            {"ORA-00942", "Tabela ou visão não encontrada no banco de dados. Verifique a versão do banco."},
            {"no such table",
             "Tabela ou visão não encontrada no banco de dados. Verifique a versão do banco."},
            {"ORA-00904", "Campo não encontrado no banco de dados. Verifique a versão do banco."},
            {"no such column", "Campo não encontrado no banco de dados. Verifique a versão do banco."},
            {"no such function", "Rotina não encontrada no banco de dados. Verifique a versão do banco."},
            {"ORA-00054",
             "Registro bloqueado por outro usuário. Aguarde alguns instantes e tente novamente."},
            {"ORA-00060",
             "Registro bloqueado por outro usuário. Aguarde alguns instantes e tente novamente."},
            {"database is locked",
             "Registro bloqueado por outro usuário. Aguarde alguns instantes e tente novamente."},
            {"database table is locked",
             "Registro bloqueado por outro usuário. Aguarde alguns instantes e tente novamente."},
            {"ORA-03113", "A conexão com o banco de dados foi perdida. Feche o sistema e entre novamente."},
            {"ORA-03114", "A conexão com o banco de dados foi perdida. Feche o sistema e entre novamente."},
            {"ORA-03135", "A conexão com o banco de dados foi perdida. Feche o sistema e entre novamente."},
            {"ORA-02396",
             "A conexão com o banco de dados foi encerrada por inatividade. Entre novamente no sistema."},
            {"disk I/O error",
             "A conexão com o banco de dados foi perdida. Feche o sistema e entre novamente."},
            {"ORA-12541", "Não foi possível conectar ao servidor de banco de dados. Verifique a rede."},
            {"ORA-12170", "Não foi possível conectar ao servidor de banco de dados. Verifique a rede."},
            {"unable to open database file",
             "Não foi possível abrir o banco de dados. Verifique a instalação."},
            {"ORA-01017", "Usuário ou senha inválidos."},
            {"ORA-01979",
             "Senha inválida para a função do banco de dados. Verifique as configurações da instalação."},
            {"ORA-01919",
             "Função do banco de dados não encontrada. Verifique as configurações da instalação."},
            {"ORA-01924", "Função do banco de dados não concedida ao usuário. Contate o administrador."},
            {"ORA-01031", "Usuário sem permissão para executar esta operação."},
            {"ORA-01722", "Número inválido."},
            {"ORA-01843", "Data inválida."},
            {"ORA-01858", "Data inválida."},
            {"ORA-01847", "Dia inválido: o dia deve estar entre 1 e o último dia do mês."},
            {"ORA-01839", "Data inválida: o dia não existe no mês informado."},
            {"ORA-01850", "Hora inválida: a hora deve estar entre 0 e 23."},
            {"ORA-01849", "Hora inválida: a hora deve estar entre 1 e 12."},
            {"ORA-01851", "Minuto inválido: os minutos devem estar entre 0 e 59."},
            {"ORA-01852", "Segundo inválido: os segundos devem estar entre 0 e 59."},
            {"ORA-01830", "Data inválida: há texto além do formato da data."},
            {"ORA-01840", "Data incompleta para o formato informado."},
            {"ORA-01426", "Valor numérico excede o limite permitido."},
            {"ORA-01428", "Argumento fora do intervalo permitido para a função."},
            {"ORA-01476", "Divisão por zero."},
            {"ORA-01427", "A consulta retornou mais de um registro onde apenas um era esperado."},
            {"ORA-01785", "Ordenação inválida: o número não corresponde a uma coluna da consulta."},
            {"ORA-12899", "Valor maior que o tamanho permitido para o campo."},
            {"ORA-01438", "Valor maior que a precisão permitida para o campo."},
            {"ORA-25137", "Valor maior que o tamanho permitido para o campo."},
            {"ORA-01846", "Dia da semana inválido."},
            {"ORA-01760", "Parâmetro inválido para a expressão regular."},
            {"ORA-12725", "Expressão regular inválida: parênteses sem correspondência."},
            {"ORA-12726", "Expressão regular inválida: colchete sem correspondência."},
            {"ORA-12727", "Expressão regular inválida: referência a um grupo inexistente."},
            {"ORA-12728", "Expressão regular inválida: intervalo inválido."},
            {"ORA-12729", "Expressão regular inválida: classe de caracteres inválida."},
            {nullptr,
             "Ocorreu um erro não previsto no banco de dados. Copie as informações técnicas (botão direito "
             "do mouse sobre a mensagem) e envie-as ao suporte."},
        };
        // Numbers run 10, 20, 30 and so on, which leaves room for a row between two others without
        // renumbering.
        int seq = 10;
        for (const Msg& m : kMensagens) {
            // The pointer is tested here because Val would turn a null const char* into text
            // instead of NULL.
            insert("INSERT INTO QUENO__MENSAGEM_ERRO VALUES (?1, ?2, ?3)",
                   {seq, m.original ? Val(m.original) : Val(nullptr), m.mensagem});
            seq += 10;
        }
    }

    // -- companies, warehouses, sales parameters -------------------------------------------------------

    void empresas() {
        for (const Empresa& e : kEmpresas) {
            const Cidade& c = kCidades[e.cidade];
            // The elements of a braced list are evaluated from left to right, so the draws for tax
            // number, registration, street, house number, postal code and telephone happen in the
            // order written. Swapping two of them changes the generated data.
            insert("INSERT INTO QUENO_FIS__EMPRESA VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, "
                   "?12, ?13, ?14)",
                   {e.codigo, e.razao, e.fantasia, cnpj(), digits(9), QString::fromUtf8(pick(kLogradouros)),
                    QString::number(between(100, 3000)), "DISTRITO INDUSTRIAL", cep(c.cep), c.nome, c.uf,
                    fone(c.ddd), e.ramo, e.cor ? Val(logoBitmap(96, 48, e.cor)) : Val(nullptr)});
            static const char* const kAlmox[] = {"CÂMARA FRIA 01 - RESFRIADOS", "CÂMARA FRIA 02 - CONGELADOS",
                                                 "EXPEDIÇÃO", "ALMOXARIFADO DE EMBALAGENS"};
            // All companies get the same four warehouses, numbered 1 to 4. The packaging store,
            // number 4, is the one with 0 in the last column.
            for (int a = 1; a <= 4; ++a)
                insert("INSERT INTO QUENO_MAT__ALMOXARIFADO VALUES (?1, ?2, ?3, ?4)",
                       {e.codigo, a, kAlmox[a - 1], a == 4 ? 0 : 1});
            if (e.parametros)
                insert("INSERT INTO QUENO_VEN__PARAMETROS VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                       {e.codigo, e.almoxarifadoPadrao, e.formaEstoque, e.imprimeFrete, e.percentualBase,
                        e.seloFiscal, e.imprimeIpi});
        }
    }

    // Company 3 reads kEmpresas[2], whose city index 9 is CAMPO GRANDE, and so returns "MS". Codes
    // outside 1 to 6 would read past the table.
    QString ufEmpresa(int empresa) const {
        return QString::fromUtf8(kCidades[kEmpresas[empresa - 1].cidade].uf);
    }

    // -- fiscal tables -----------------------------------------------------------------------------------

    void fiscal() {
        struct Cf {
            const char* codigo;
            const char* ncm;
            const char* descricao;
        };
        static const Cf kClassificacoes[] = {
            {"01", "02011000", "CARCAÇAS E MEIAS-CARCAÇAS DE BOVINO, FRESCAS OU REFRIGERADAS"},
            {"02", "02013000", "CARNES DESOSSADAS DE BOVINO, FRESCAS OU REFRIGERADAS"},
            {"03", "02023000", "CARNES DESOSSADAS DE BOVINO, CONGELADAS"},
            {"04", "02062100", "LÍNGUAS DE BOVINO, CONGELADAS"},
            {"05", "02062200", "FÍGADOS DE BOVINO, CONGELADOS"},
            {"06", "02062990", "OUTRAS MIUDEZAS COMESTÍVEIS DE BOVINO, CONGELADAS"},
            {"07", "02031900", "OUTRAS CARNES DE SUÍNO, FRESCAS OU REFRIGERADAS"},
            {"08", "02032900", "OUTRAS CARNES DE SUÍNO, CONGELADAS"},
            {"09", "02071200", "CARNES DE GALOS E GALINHAS, NÃO CORTADAS EM PEDAÇOS, CONGELADAS"},
            {"10", "02071400", "PEDAÇOS E MIUDEZAS DE GALOS E GALINHAS, CONGELADOS"},
            {"11", "16010000", "ENCHIDOS E PRODUTOS SEMELHANTES, DE CARNE"},
            {"12", "02101200", "BARRIGAS E SEUS PEDAÇOS, DE SUÍNO, SALGADOS OU DEFUMADOS"},
            {"13", "15021011", "SEBO BOVINO EM BRUTO"},
            {"14", "23011010", "FARINHAS DE CARNE E DE OSSOS"},
            {"15", "41015000", "COUROS E PELES EM BRUTO, INTEIROS, DE BOVINOS"},
            {"16", "02064900", "OUTRAS MIUDEZAS COMESTÍVEIS DE SUÍNO, CONGELADAS"},
        };
        // The ids follow the order of the table above, and kCortes refers to them, so a new
        // classification has to go at the end.
        int id = 1;
        for (const Cf& c : kClassificacoes)
            insert("INSERT INTO QUENO_FIS__CLASSIFICACAO_FISCAL VALUES (?1, ?2, ?3, ?4)",
                   {id++, c.codigo, c.ncm, c.descricao});

        struct Nat {
            const char* codigo;
            const char* descricao;
            const char* conta;
        };
        // 5949 has no account and is stored with NULL; the fixed invoice with number 1013 uses it.
        static const Nat kNaturezas[] = {
            {"5101", "VENDA DE PRODUÇÃO DO ESTABELECIMENTO", "3.1.01.001"},
            {"5102", "VENDA DE MERCADORIA ADQUIRIDA DE TERCEIROS", "3.1.01.003"},
            {"5910", "REMESSA EM BONIFICAÇÃO, DOAÇÃO OU BRINDE", "3.1.09.001"},
            {"5933", "PRESTAÇÃO DE SERVIÇO TRIBUTADO PELO ISSQN", "3.1.05.001"},
            {"5949", "OUTRA SAÍDA DE MERCADORIA NÃO ESPECIFICADA", nullptr},
            {"6101", "VENDA DE PRODUÇÃO DO ESTABELECIMENTO", "3.1.01.002"},
            {"6102", "VENDA DE MERCADORIA ADQUIRIDA DE TERCEIROS", "3.1.01.004"},
            {"6109", "VENDA DE PRODUÇÃO DESTINADA À ZONA FRANCA DE MANAUS", "3.1.01.005"},
            {"7101", "VENDA DE PRODUÇÃO DO ESTABELECIMENTO - EXPORTAÇÃO", "3.1.02.001"},
        };
        for (const Nat& n : kNaturezas)
            insert("INSERT INTO QUENO_FIS__NATUREZA_OPERACAO VALUES (?1, ?2, ?3)",
                   {n.codigo, n.descricao, n.conta ? Val(n.conta) : Val(nullptr)});

        // A set, because several cities share a state: the 21 cities give 15 states.
        std::set<QString> ufs;
        for (const Cidade& c : kCidades)
            ufs.insert(QString::fromUtf8(c.uf));
        // Manaus is not in kCidades, so its state has to be added by hand for the customers there
        // to find a rate.
        ufs.insert(QStringLiteral("AM"));
        // The 16 states give 256 pairs of origin and destination; the loop after this one adds 16
        // rows for export.
        for (const QString& o : ufs)
            for (const QString& d : ufs)
                insert("INSERT INTO QUENO_FIS__ALIQUOTA_ICMS VALUES (?1, ?2, ?3)", {o, d, aliquota(o, d)});
        // "EX" occurs as a destination only, since no company is abroad.
        for (const QString& o : ufs)
            insert("INSERT INTO QUENO_FIS__ALIQUOTA_ICMS VALUES (?1, ?2, ?3)", {o, "EX", 0.0});
    }

    // -- materials, brands, lines, families, groups ------------------------------------------------------

    void materiais() {
        const char* un = "INSERT INTO QUENO_MAT__UNIDADE_MEDIDA VALUES (?1, ?2)";
        insert(un, {"KG", "QUILOGRAMA"});
        insert(un, {"CX", "CAIXA"});
        insert(un, {"PC", "PEÇA"});
        insert(un, {"SC", "SACO"});
        insert(un, {"UN", "UNIDADE"});
        static const char* const kMarcas[] = {
            "MORVINE",           "PERUSA",      "SABOR DO CAMPO", "BOI DE OURO",
            "FAZENDA BOA VISTA", "PRIME GRILL", "GRANJA REAL"};
        // The seven brands get numbers 1 to 7, the range from which produtos() draws.
        int m = 1;
        for (const char* marca : kMarcas)
            insert("INSERT INTO QUENO_MAT__MARCA VALUES (?1, ?2)", {m++, marca});
        static const char* const kLinhas[] = {"BOVINOS IN NATURA",     "SUÍNOS IN NATURA", "AVES",
                                              "EMBUTIDOS E DEFUMADOS", "MIÚDOS",           "SUBPRODUTOS"};
        // These numbers are the values of linha in kCortes.
        for (int l = 1; l <= 6; ++l)
            insert("INSERT INTO QUENO_VEN__LINHA_PRODUTO VALUES (?1, ?2)", {l, kLinhas[l - 1]});
        struct Fam {
            int codigo;
            const char* nome;
        };
        static const Fam kFamilias[] = {{10, "CORTES BOVINOS"},   {20, "CORTES SUÍNOS"}, {30, "AVES"},
                                        {40, "INDUSTRIALIZADOS"}, {50, "MIÚDOS"},        {60, "SUBPRODUTOS"}};
        for (const Fam& f : kFamilias)
            insert("INSERT INTO QUENO_VEN__FAMILIA_PRODUTO VALUES (?1, ?2)", {f.codigo, f.nome});
        struct Grp {
            int codigo;
            int familia;
            const char* nome;
        };
        // The second value names the family, which must be one of the codes inserted just before;
        // the first is what grupo in kCortes refers to.
        static const Grp kGrupos[] = {{101, 10, "TRASEIRO BOVINO"},  {102, 10, "DIANTEIRO BOVINO"},
                                      {103, 10, "PONTA DE AGULHA"},  {201, 20, "PERNIL E PALETA"},
                                      {202, 20, "LOMBO E COSTELA"},  {301, 30, "FRANGO INTEIRO"},
                                      {302, 30, "CORTES DE FRANGO"}, {401, 40, "LINGUIÇAS"},
                                      {402, 40, "DEFUMADOS"},        {403, 40, "SALSICHAS E MORTADELAS"},
                                      {501, 50, "MIÚDOS BOVINOS"},   {502, 50, "MIÚDOS SUÍNOS"},
                                      {601, 60, "SEBO E FARINHAS"},  {602, 60, "COUROS"}};
        for (const Grp& g : kGrupos)
            insert("INSERT INTO QUENO_VEN__GRUPO_PRODUTO VALUES (?1, ?2, ?3)", {g.codigo, g.familia, g.nome});
    }

    // -- products ------------------------------------------------------------------------------------------

    void produtos() {
        // Every cut in every state and packing before any name repeats; a later round gets a suffix.
        struct Variante {
            int corte;
            int estado; // 0 none, 1 fresh, 2 frozen
            const Embalagem* emb;
        };
        std::vector<Variante> variantes;
        for (int c = 0; c < kCortesCount; ++c) {
            const Corte& k = kCortes[c];
            // Such cuts get state 0 and three packings. With the present table 37 cuts have eight
            // variants and 8 cuts have three, 320 in all.
            if (k.linha == 6 || !k.carne) {
                for (const Embalagem& e : kEmbalagensOutros)
                    variantes.push_back({c, 0, &e});
            } else {
                for (int estado = 1; estado <= 2; ++estado)
                    for (const Embalagem& e : kEmbalagensCarne)
                        variantes.push_back({c, estado, &e});
            }
        }
        const int n = counts_.produtos;
        // A stride prime to the count visits every variant once per round, mixing cuts in code order.
        const int stride = std::gcd(7, int(variantes.size())) == 1 ? 7 : 1;
        produtos_.reserve(size_t(n));
        for (int seq = 1; seq <= n; ++seq) {
            // With 320 variants the step is 7: product 1 takes variant 0, PICANHA BOVINA RESFRIADA
            // KG, and product 2 takes variant 7, PICANHA BOVINA CONGELADA PC 1KG. Product 321 is
            // back at variant 0, in round 1.
            const Variante& v = variantes[size_t((seq - 1) * stride % int(variantes.size()))];
            // Stays 0 as long as there are no more products than variants, as with the 300 of
            // Small. Product 321 is the first to need a suffix, " T1".
            const int rodada = (seq - 1) / int(variantes.size());
            const Corte& k = kCortes[v.corte];
            QString nome = QString::fromUtf8(k.nome);
            QString exportacao = QString::fromUtf8(k.exportacao);
            if (v.estado) {
                if (v.estado == 1)
                    nome += k.feminino ? QStringLiteral(" RESFRIADA") : QStringLiteral(" RESFRIADO");
                else
                    nome += k.feminino ? QStringLiteral(" CONGELADA") : QStringLiteral(" CONGELADO");
                exportacao =
                    (v.estado == 1 ? QStringLiteral("CHILLED ") : QStringLiteral("FROZEN ")) + exportacao;
            }
            nome += u' ' + QString::fromUtf8(v.emb->sufixo);
            exportacao += u' ' + QString::fromUtf8(v.emb->sufixo);
            if (rodada > 0) {
                nome += QStringLiteral(" T%1").arg(rodada);
                exportacao += QStringLiteral(" T%1").arg(rodada);
            }
            const int codigo = 1000 + seq;
            // Product 4 is blocked and the other known ones are active by rule; from 9 on one in
            // ten is blocked. The fixed cases use no draw.
            const bool ativo = seq == 4 ? false : (seq <= 8 ? true : !chance(10));
            // Zero stands for no brand and is written as NULL, which gives product 7 its special
            // case.
            const int marca = seq == 7 ? 0 : between(1, 7);
            // estoque() rebuilds this number as 50000 + seq, so the two formulas must stay alike.
            // Product 8 has no material.
            const int material = seq == 8 ? 0 : 50000 + seq;
            // State 0 falls to the fresh column, and the cuts without variants hold the same id in
            // both.
            const int ncm = v.estado == 2 ? k.ncmCongelado : k.ncmResfriado;
            // The repeated entries are weights: "C" comes up three times in six, "F", "S" and NULL
            // once each.
            static const char* const kFretes[] = {"C", "C", "C", "F", "S", nullptr};
            const char* frete = kFretes[next() % 6];
            const double pesoMedio = v.emb->pesoUnidade > 0 ? v.emb->pesoUnidade : 1.0;
            // Inserted before the product row that refers to it. The name is cut to 60 characters
            // here, while the product keeps its full name.
            if (material)
                insert("INSERT INTO QUENO_MAT__MATERIAL VALUES (?1, ?2, ?3)",
                       {material, nome.left(60), v.emb->unidade});
            insert("INSERT INTO QUENO_VEN__PRODUTO VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, "
                   "?12, ?13, ?14)",
                   {seq, codigo, nome, exportacao, k.linha, k.grupo, marca ? Val(marca) : Val(nullptr),
                    v.emb->unidade, material ? Val(material) : Val(nullptr), ncm,
                    frete ? Val(frete) : Val(nullptr), k.aliquotaIpi, pesoMedio, ativo ? "D" : "B"});
            // Frozen goods cost 8 percent less and repeated rounds 3 percent less: 69.90 for fresh
            // PICANHA becomes 64.308 frozen. Rounding waits until a price per sales unit is
            // formed.
            const double preco = k.precoKg * (v.estado == 2 ? 0.92 : 1.0) * (rodada ? 0.97 : 1.0);
            // Pushed in order of seq without gaps, which keeps produtos_[seq - 1] correct.
            produtos_.push_back({seq, codigo, v.corte, QString::fromUtf8(v.emb->unidade), v.emb->pesoUnidade,
                                 preco, ativo, ncm});
        }
    }

    // -- price tables -------------------------------------------------------------------------------------

    struct TabelaDef {
        int numero;
        const char* descricao;
        const char* tipo;
        const char* situacao;
        int cancelado;
        // Multiplies the product's own price per kilogram; 0.92 makes a table 8 percent cheaper.
        double fator;
        // The chance, in percent, that a generated product is listed. Known products and table 8
        // follow their own rules and ignore it.
        int cobertura; // percent of products
    };

    void tabelasPreco() {
        static const TabelaDef kTabelas[] = {
            {1, "TABELA PADRÃO VAREJO", "UN", "F", 0, 1.00, 60},
            {2, "TABELA ATACADO", "UN", "F", 0, 0.92, 55},
            {3, "TABELA REDES E SUPERMERCADOS", "UN", "F", 0, 0.95, 50},
            {4, "TABELA EXPORTAÇÃO CAIXA FECHADA", "CX", "F", 0, 0.85, 10},
            {5, "TABELA PROMOCIONAL DE NATAL", "UN", "A", 0, 0.90, 10},
            {6, "TABELA 2025 (SUBSTITUÍDA)", "UN", "F", 1, 0.88, 10},
            {7, "TABELA DISTRIBUIDORES (EM REVISÃO)", "UN", "A", 1, 0.89, 10},
            {8, "TABELA PAUTA FISCAL", "UN", "F", 0, 1.12, 0},
            {9, "TABELA CAIXA FECHADA (CANCELADA)", "CX", "A", 1, 0.90, 10},
        };
        const char* sqlItem =
            "INSERT INTO QUENO_VEN__ITEM_PRECO (SEQUENCIAL_TABELA_PRECO, SEQUENCIAL_PRODUTO, PRECO) "
            "VALUES (?1, ?2, ?3)";
        int seqTabela = 0;
        for (const Empresa& e : kEmpresas) {
            for (const TabelaDef& t : kTabelas) {
                // The guideline table exists for company 1 alone. That company therefore gets nine
                // tables and the others eight, 49 in all.
                if (t.numero == 8 && e.codigo != 1)
                    continue;
                ++seqTabela;
                // Cancelled tables run from 1 January to 31 August 2026. The others start on 1
                // September 2026 and have NULL as their end.
                insert("INSERT INTO QUENO_VEN__TABELA_PRECO VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
                       {seqTabela, e.codigo, t.numero, t.descricao, t.tipo, t.situacao, t.cancelado,
                        dateText(QDate(2026, t.cancelado ? 1 : 9, 1)),
                        t.cancelado ? Val(dateText(QDate(2026, 8, 31))) : Val(nullptr)});
                tabelas_[{e.codigo, t.numero}] = seqTabela;
                const int todos = int(produtos_.size());
                // Tables with low coverage look at the first 400 products at most. At 10 percent
                // that is about 40 items in each, instead of 10,000 when there are 100,000
                // products.
                const int limite = t.cobertura >= 50 || t.numero == 8 ? todos : std::min(todos, 400);
                for (int i = 0; i < limite; ++i) {
                    const Produto& p = produtos_[size_t(i)];
                    bool inclui;
                    // The order of these tests matters: table 8 takes beef cuts including known
                    // products, the known products then follow incluiFixo(), and a draw is made
                    // only for the rest.
                    if (t.numero == 8)
                        inclui = kCortes[p.corte].linha == 1; // guideline prices only for beef cuts
                    else if (p.seq <= 8)
                        inclui = incluiFixo(p.seq, t.numero);
                    else
                        inclui = chance(t.cobertura);
                    if (!inclui)
                        continue;
                    const double unidade = p.pesoUnidade > 0 ? p.pesoUnidade : 1.0;
                    // Varies prices from 5 percent below to just under 5 percent above. The
                    // guideline table is exempt, so its prices can be worked out by hand: product
                    // 1 costs 69.90 * 1.12 = 78.29 there.
                    const double jitter = t.numero == 8 ? 1.0 : 0.95 + 0.10 * fraction();
                    insert(sqlItem, {seqTabela, p.seq, round2(p.precoKg * unidade * t.fator * jitter)});
                    // The fixed factor 1.05 lies just above the range of the variation, which sets
                    // the second price apart from the first.
                    if (p.seq == 5 && t.numero == 1) // the same product twice, at two prices
                        insert(sqlItem, {seqTabela, p.seq, round2(p.precoKg * unidade * t.fator * 1.05)});
                }
            }
        }
        // Has to follow the loop that fills tabelas_: the index operator of a map would otherwise
        // add the missing key and return 0. The value is the sequential number of company 1's
        // guideline table.
        insert("INSERT INTO QUENO__CONFIG_QUENO VALUES (1, ?1, ?2, 1, '4.12.0', 'DEMONSTRAÇÃO', 4, 1)",
               {"METODO_C", tabelas_[{1, 8}]});
    }

    // Known products of the price report: 1 in tables 1-3; 2 in 1 and 3 only; 3 in none; 4 blocked;
    // 5 twice in table 1; 6 in table 2 only; 7 without brand; 8 without material.
    static bool incluiFixo(int seq, int tabela) {
        // Tables numbered above 3 list none of the known products, table 8 aside, which does not
        // ask this method.
        switch (seq) {
        case 1:
        case 4:
            return tabela <= 3;
        case 2:
            return tabela == 1 || tabela == 3;
        case 3:
            return false;
        case 5:
        case 7:
        case 8:
            return tabela == 1;
        case 6:
            return tabela == 2;
        }
        return false;
    }

    // -- customers, carriers, people -----------------------------------------------------------------

    void pessoas() {
        static const char* const kRegioes[] = {"SUL",      "SUDESTE", "CENTRO-OESTE",
                                               "NORDESTE", "NORTE",   "EXPORTAÇÃO"};
        // The region codes 1 to 6 are repeated in the kRegiao map of nota(), which assigns states
        // to them, so both must keep the same order.
        for (int r = 1; r <= 6; ++r)
            insert("INSERT INTO QUENO_VEN__REGIAO VALUES (?1, ?2)", {r, kRegioes[r - 1]});
        struct Rep {
            const char* nome;
            const char* fantasia;
        };
        static const Rep kRepresentantes[] = {{"CARLOS ALBERTO MENDES", "CARLÃO"},
                                              {"REPRESENTAÇÕES ZANELLA LTDA", "ZANELLA"},
                                              {"MARIA DE LOURDES FARIAS", "LOURDES"},
                                              {"SUL CARNES REPRESENTAÇÕES LTDA", "SUL CARNES"},
                                              {"JOSÉ ROBERTO BORTOLINI", "BORTOLINI"},
                                              {"NORDESTE REPRESENTAÇÕES COMERCIAIS LTDA", "NORDESTE REP"},
                                              {"ANDRÉ LUIZ CAMARGO", "CAMARGO"},
                                              {"VENDA DIRETA", "DIRETA"}};
        // Numbered 1 to 8; nota() assigns them in turn as 1 + seq % 8, so removing one would leave
        // orders pointing at a missing representative.
        int r = 1;
        for (const Rep& rep : kRepresentantes)
            insert("INSERT INTO QUENO_VEN__REPRESENTANTE VALUES (?1, ?2, ?3)", {r++, rep.nome, rep.fantasia});
        const char* cat = "INSERT INTO QUENO_VEN__CATEGORIA_PEDIDO VALUES (?1, ?2, ?3, ?4, ?5)";
        // notasAleatorias() draws categories 1 to 4, and one fixed invoice uses category 2.
        insert(cat, {1, "VENDA NORMAL", 1, 0, 0});
        insert(cat, {2, "VENDA SEROSA COM ICMS SOBRE FRETE", 1, 1, 1});
        insert(cat, {3, "VENDA SEROSA SEM ICMS SOBRE FRETE", 1, 1, 0});
        insert(cat, {4, "BONIFICAÇÃO", 0, 0, 0});

        struct Transp {
            const char* nome;
            int cidade;
            // True stores "." and "0" in place of the tax numbers. The last carrier, number 8, is
            // the one that has it; the random invoices draw from 1 to 7 and so leave it to a fixed
            // invoice.
            bool semCgc;
        };
        static const Transp kTransportadoras[] = {{"TRANSPORTES FRIOVEL LTDA", 0, false},
                                                  {"RODOFRIO TRANSPORTES FRIGORIFICADOS LTDA", 2, false},
                                                  {"TRANSCARNES LOGÍSTICA LTDA", 7, false},
                                                  {"EXPRESSO SUL GELADO LTDA", 13, false},
                                                  {"TRANSPORTADORA GELO NORTE LTDA", 18, false},
                                                  {"FRIOTRANS CARGAS REFRIGERADAS LTDA", 5, false},
                                                  {"LOGFRIO TRANSPORTES EIRELI", 11, false},
                                                  {"CARRETEIRO AUTÔNOMO", 1, true}};
        int t = 1;
        for (const Transp& tr : kTransportadoras) {
            const Cidade& c = kCidades[tr.cidade];
            insert("INSERT INTO QUENO_VEN__TRANSPORTADORA VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                   {t++, tr.nome, endereco(), c.nome, c.uf,
                    tr.semCgc ? QStringLiteral(".") : formatCnpj(cnpj()),
                    tr.semCgc ? QStringLiteral("0") : digits(10)});
        }

        // Known customers first (their codes are documented), then the generated ones.
        const char* sqlCliente =
            "INSERT INTO QUENO_VEN__CLIENTE VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, "
            "?12, ?13, ?14)";
        // Inserts one customer and records it for the invoices. Calls must come in code order from
        // 1 without gaps, because clientes_ is later indexed by codigo - 1.
        auto cliente = [&](int codigo, const QString& nome, const QString& fantasia, const char* tipo,
                           int cidade, const QString& suframa, const QString& validade) {
            // -2 marks the customer abroad and -1 the ones in Manaus. Neither is a valid index, so
            // each expression below tests both before it reads kCidades.
            const bool ex = cidade == -2;
            const bool manaus = cidade == kCidadeManaus;
            const QString uf = ex       ? QStringLiteral("EX")
                               : manaus ? QStringLiteral("AM")
                                        : QString::fromUtf8(kCidades[cidade].uf);
            const QString cidadeNome = ex       ? QStringLiteral("HONG KONG")
                                       : manaus ? QStringLiteral("MANAUS")
                                                : QString::fromUtf8(kCidades[cidade].nome);
            const int ddd = ex ? 852 : manaus ? 92 : kCidades[cidade].ddd;
            // "J" gets a company's tax number and a registration of ten digits, while a person
            // gets a CPF and "ISENTO". The customer abroad is sorted out first and uses no draw
            // for either.
            const bool pj = QLatin1String(tipo) == QLatin1String("J");
            insert(sqlCliente, {codigo, nome, fantasia, tipo, ex ? QString() : (pj ? cnpj() : cpf()),
                                ex ? QString() : (pj ? digits(10) : QStringLiteral("ISENTO")),
                                ex ? QStringLiteral("88 CONNAUGHT ROAD CENTRAL") : endereco(),
                                ex ? QStringLiteral("CENTRAL") : QString::fromUtf8(pick(kBairros)),
                                ex ? QString() : cep(manaus ? 69000 : kCidades[cidade].cep), cidadeNome, uf,
                                fone(ddd), suframa.isEmpty() ? Val(nullptr) : Val(suframa),
                                validade.isEmpty() ? Val(nullptr) : Val(validade)});
            // Compares dates as text: "2027-12-31 00:00:00" is not below "2026-12-31", so customer
            // 4 is exempt, while customer 5, whose date is in June 2025, is taxed.
            clientes_.push_back({codigo, uf, !suframa.isEmpty() && validade >= QLatin1String("2026-12-31")});
        };
        cliente(1, QStringLiteral("SUPERMERCADO BOA VISTA LTDA"), QStringLiteral("BOA VISTA"), "J", 2, {},
                {});
        cliente(2, QStringLiteral("JOSÉ DA SILVA PEREIRA"), QStringLiteral("AÇOUGUE DO ZÉ"), "F", 0, {}, {});
        cliente(3, QStringLiteral("HONG KONG MEAT TRADING CO. LTD"), QStringLiteral("HK MEAT"), "E", -2, {},
                {});
        cliente(4, QStringLiteral("COMERCIAL AMAZÔNIA DE ALIMENTOS LTDA"), QStringLiteral("AMAZÔNIA"), "J",
                kCidadeManaus, QStringLiteral("200123456"), dateText(QDate(2027, 12, 31)));
        cliente(5, QStringLiteral("DISTRIBUIDORA RIO NEGRO LTDA"), QStringLiteral("RIO NEGRO"), "J",
                kCidadeManaus, QStringLiteral("200654321"), dateText(QDate(2025, 6, 30)));
        cliente(6, QStringLiteral("CHURRASCARIA GAÚCHO REAL LTDA"), QStringLiteral("GAÚCHO REAL"), "J", 7, {},
                {});
        cliente(7, QStringLiteral("ATACADÃO DO VALE S.A."), QStringLiteral("ATACADÃO DO VALE"), "J", 9, {},
                {});
        // Starts after the seven known customers. The random invoices also draw customers from 8
        // upwards, so the count must be at least 8.
        for (int c = 8; c <= counts_.clientes; ++c) {
            const int cidade = between(0, int(sizeof(kCidades) / sizeof(kCidades[0])) - 1);
            if (chance(20)) {
                // Kept in a variable because the trade name is its first word; a second call would
                // draw another person.
                const QString nome = nomePessoa();
                cliente(c, nome, nome.section(u' ', 0, 0), "F", cidade, {}, {});
            } else {
                const QString nome =
                    QString::fromUtf8(pick(kTiposCliente)) + u' ' + QString::fromUtf8(pick(kNomesCliente));
                cliente(c, nome + u' ' + QString::fromUtf8(pick(kSufixos)), nome, "J", cidade, {}, {});
            }
        }

        static const char* const kFuncoes[] = {
            "DESOSSADOR", "AUXILIAR DE EXPEDIÇÃO",  "OPERADOR DE CÂMARA FRIA", "MAGAREFE",
            "CONFERENTE", "AUXILIAR ADMINISTRATIVO"};
        for (int f = 1; f <= counts_.funcionarios; ++f) {
            // The first 12 are drivers without a draw, so motoristas_ cannot be empty when
            // romaneio() divides by its size. After them 15 in 100 are.
            const bool motorista = f <= 12 || chance(15);
            // Companies 1 to 5 take turns: employee 6 is back at company 1, and company 6 has
            // none. The dates run from 1 January 2010 to 18 November 2025, before the first 2026
            // document.
            insert("INSERT INTO QUENO_RH__FUNCIONARIO VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                   {f, ((f - 1) % 5) + 1, nomePessoa(), cpf(), motorista ? "MOTORISTA" : pick(kFuncoes),
                    dateText(QDate(2010, 1, 1).addDays(between(0, 5800)))});
            if (motorista)
                motoristas_.push_back(f);
        }

        const char* sqlFrete = "INSERT INTO QUENO_VEN__TABELA_FRETE VALUES (?1, ?2, ?3, ?4, ?5)";
        // Collected from the customers themselves, so every state an invoice can be sent to has a
        // freight rate for each company.
        std::set<QString> ufs;
        for (const Cliente& c : clientes_)
            ufs.insert(c.uf);
        // Rates per kilogram rise with the type: type 1 lies between 0.17 and 0.47, type 3 between
        // 0.27 and 0.57. nota() looks up type 1.
        for (const Empresa& e : kEmpresas)
            for (const QString& uf : ufs)
                for (int tipo = 1; tipo <= 3; ++tipo)
                    insert(sqlFrete, {e.codigo, uf, tipo, round2(0.12 + 0.05 * tipo + 0.3 * fraction()),
                                      aliquota(ufEmpresa(e.codigo), uf)});
    }

    // -- stock: lots for companies counting lots, movements for the one keeping balances -----------------

    void estoque() {
        const char* sqlLote =
            "INSERT INTO QUENO_PCP__LOTE_ENTRADA (CODIGO_EMPRESA, NUMERO_LOTE, SEQUENCIAL_PRODUTO, "
            "CODIGO_ALMOXARIFADO, DATA_PRODUCAO, PESO, CANCELADO, EXPEDIDO) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)";
        int numero = 0;
        auto lote = [&](int empresa, int produto, int almox, double peso, int cancelado, int expedido) {
            // Advances with every lot, known ones included, and also spreads the dates: lot 1 is
            // L0000001, dated 2 November 2026 at 07:00.
            ++numero;
            insert(sqlLote, {empresa, QStringLiteral("L%1").arg(numero, 7, 10, QLatin1Char('0')), produto,
                             almox, dateText(QDate(2026, 11, 1).addDays(numero % 40), 6 + numero % 12), peso,
                             cancelado, expedido});
        };
        // Known lots: product 1 has 18.5 + 21.25 kg unshipped in warehouses 1 and 2 (and one shipped);
        // product 6 only shipped or cancelled lots; product 3 has stock but no price.
        lote(1, 1, 1, 18.5, 0, 0);
        lote(1, 1, 2, 21.25, 0, 0);
        lote(1, 1, 1, 19.0, 0, 1);
        lote(1, 6, 1, 22.0, 0, 1);
        lote(1, 6, 2, 20.0, 1, 0);
        lote(1, 3, 1, 25.0, 0, 0);
        // Company 1 appears twice and so receives half of the generated lots; companies 3 and 5
        // get a quarter each.
        static const int kEmpresasLote[] = {1, 1, 3, 5};
        // Products are drawn from 9 upwards, so the known lots of products 1, 3 and 6 keep their
        // totals. Weights lie between 8 and 32 kg; 5 in 100 lots are cancelled and 40 in 100
        // shipped, independently of each other.
        for (int i = 0; i < counts_.lotes; ++i)
            lote(pick(kEmpresasLote), between(9, int(produtos_.size())), between(1, 3),
                 round2(8 + 24 * fraction()), chance(5) ? 1 : 0, chance(40) ? 1 : 0);

        const char* sqlMov = "INSERT INTO QUENO_MAT__MOVIMENTO_ESTOQUE (CODIGO_EMPRESA, CODIGO_ALMOXARIFADO, "
                             "CODIGO_MATERIAL, DATA_MOVIMENTO, TIPO_MOVIMENTO, PESO, QUANTIDADE) "
                             "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)";
        // Known balance of material 50001 in company 2: 460 kg / 23 in all warehouses, 380 / 19 in 1,
        // 80 / 4 in 2; the movement dated 2099 is not yet stock.
        insert(sqlMov, {2, 1, 50001, dateText(QDate(2026, 11, 1), 8), "E", 500.0, 25.0});
        insert(sqlMov, {2, 1, 50001, dateText(QDate(2026, 11, 15), 14), "S", 120.0, 6.0});
        insert(sqlMov, {2, 2, 50001, dateText(QDate(2026, 11, 20), 9), "E", 80.0, 4.0});
        insert(sqlMov, {2, 1, 50001, dateText(QDate(2099, 1, 1)), "E", 1000.0, 50.0});
        for (const Produto& p : produtos_) {
            // Leaving out the first eight keeps the balance of material 50001 as stated above and
            // avoids product 8, which has no material. Of the others about 70 in 100 have stock.
            if (p.seq <= 8 || !chance(70))
                continue;
            const int almox = between(1, 2);
            const double qtd = between(5, 120);
            // Twelve boxes of 10 kg weigh 120 kg; goods sold by weight use the quantity itself.
            const double peso = round3(qtd * (p.pesoUnidade > 0 ? p.pesoUnidade : 1.0));
            // Entries are dated 1 to 31 October and exits 5 November to 5 December, so goods come
            // in before they leave.
            insert(sqlMov, {2, almox, 50000 + p.seq, dateText(QDate(2026, 10, 1).addDays(between(0, 30)), 8),
                            "E", peso, qtd});
            if (chance(60)) {
                // The fraction stays below 1, so the exit is smaller than the entry and the
                // balance cannot turn negative. With a quantity of 40 and a fraction of 0.5, 20
                // units leave.
                const double saida = std::floor(qtd * fraction());
                insert(sqlMov,
                       {2, almox, 50000 + p.seq, dateText(QDate(2026, 11, 5).addDays(between(0, 30)), 15),
                        "S", round3(saida * (p.pesoUnidade > 0 ? p.pesoUnidade : 1.0)), saida});
            }
        }
    }

    // -- invoices -----------------------------------------------------------------------------------------

    int romaneio(int empresa, const QDate& data, bool comMotorista, int transportadora) {
        // Numbers start at 1, because 0 in NotaDef means that the invoice belongs to no loading.
        ++ultimoRomaneio_;
        // Drivers take turns by loading number: loading 1 gets the second one in the list, and the
        // remainder wraps round at its end.
        const int motorista = comMotorista ? motoristas_[size_t(ultimoRomaneio_) % motoristas_.size()] : 0;
        // A driver or carrier of 0 is written as NULL.
        insert("INSERT INTO QUENO_VEN__ROMANEIO VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
               {ultimoRomaneio_, empresa, dateText(data, 5), placa(),
                motorista ? Val(motorista) : Val(nullptr),
                transportadora ? Val(transportadora) : Val(nullptr)});
        return ultimoRomaneio_;
    }

    double freteKg(int empresa, const QString& uf, int tipo) {
        // The statement is cached and shared by all calls, so nota() can ask for a rate per
        // invoice without preparing the query again.
        Statement& s = prepared("SELECT VALOR_KG FROM QUENO_VEN__TABELA_FRETE WHERE CODIGO_EMPRESA = ?1 "
                                "AND UF_DESTINO = ?2 AND TIPO_FRETE = ?3");
        s.bind(1, empresa).bind(2, uf).bind(3, tipo);
        // Without a matching row the rate is 0. The value has to be read before the reset below,
        // which ends the row.
        const double v = s.step() ? s.real(0) : 0.0;
        // SQLite refuses new bindings on a statement that is still positioned on a row, so the
        // next call depends on this reset.
        s.reset();
        return v;
    }

    // Prices one sales unit, not one kilogram: product 3 is frozen ALCATRA in boxes of 20 kg, so
    // 42.50 * 0.92 * 20 gives 782.00.
    ItemNota item(int produto, double quantidade, double fatorPreco = 1.0) {
        const Produto& p = produtos_[size_t(produto - 1)];
        ItemNota it;
        it.produto = produto;
        it.quantidade = quantidade;
        it.preco = round2(p.precoKg * (p.pesoUnidade > 0 ? p.pesoUnidade : 1.0) * fatorPreco);
        return it;
    }

    // Turns one definition into the invoice with its items, order, instalments, ICMS summary and
    // remarks. It takes a copy because it fills in the freight, so notasFixas() can go on using
    // its own variable.
    void nota(NotaDef n) {
        const Cliente& cli = clientes_[size_t(n.cliente - 1)];
        const QString ufEmp = ufEmpresa(n.empresa);
        const bool exportacao = cli.uf == QLatin1String("EX");
        const bool isento = exportacao || cli.suframaValido;
        // Export and a valid SUFRAMA registration set the rate of the whole invoice to 0; single
        // items can still be exempted below.
        const double aliq = isento ? 0 : aliquota(ufEmp, cli.uf);

        double totalProdutos = 0, ipi = 0, peso = 0, suframa = 0, volumes = 0;
        // One entry per distinct rate. An invoice with one exempt item among taxed ones ends with
        // two, for example 0 and 12.
        std::map<double, std::pair<double, double>> resumo; // rate -> base, tax
        int sequencia = 0;
        const char* sqlItem =
            "INSERT INTO QUENO_VEN__ITEM_SAIDA_PRODUTO (SEQUENCIAL_NOTA_SAIDA, SEQUENCIA, TIPO, "
            "SEQUENCIAL_PRODUTO, "
            "DESCRICAO, OBSERVACAO_CORPO, CODIGO_SITUACAO_TRIBUTARIA, CODIGO_UNIDADE_MEDIDA, "
            "CODIGO_UNIDADE_MEDIDA_FATURAM, QUANTIDADE, PESO_LIQUIDO, VALOR_UNITARIO, TOTAL_ITEM, "
            "ALIQUOTA_ICMS, "
            "ALIQUOTA_IPI, VALOR_IPI, DESCONTO_SUFRAMA) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, "
            "?11, ?12, "
            "?13, ?14, ?15, ?16, ?17)";
        for (const ItemNota& it : n.itens) {
            ++sequencia;
            // Rows that are not products get a sequence number like the others, but only their
            // SUFRAMA discount flows into the invoice's totals.
            if (it.tipo != 1) {
                suframa += it.descontoSuframa;
                insert(sqlItem,
                       {n.seq, sequencia, it.tipo, nullptr,
                        it.descricao.isEmpty() ? Val(nullptr) : Val(it.descricao),
                        it.observacao.isEmpty() ? Val(nullptr) : Val(it.observacao), nullptr, nullptr,
                        nullptr, 0.0, 0.0, 0.0, it.total, 0.0, 0.0, 0.0, it.descontoSuframa});
                continue;
            }
            const Produto& p = produtos_[size_t(it.produto - 1)];
            const Corte& k = kCortes[p.corte];
            // Three boxes of 10 kg weigh 30 kg; for goods sold by weight the quantity is already
            // in kilograms.
            const double pesoItem = round3(p.pesoUnidade > 0 ? it.quantidade * p.pesoUnidade : it.quantidade);
            const double total = round2(it.quantidade * it.preco);
            const double a = it.isento ? 0 : aliq;
            const double valorIpi = round2(total * k.aliquotaIpi / 100);
            // The tax situation code: 000 for a taxed item, 041 for export and 040 for any other
            // exemption.
            const QString cst = a > 0        ? QStringLiteral("000")
                                : exportacao ? QStringLiteral("041")
                                             : QStringLiteral("040");
            // The second unit column stays NULL when the product is already sold in kilograms;
            // otherwise it says KG.
            insert(sqlItem, {n.seq, sequencia, 1, p.seq, nullptr, nullptr, cst, p.unidade,
                             p.unidade == QLatin1String("KG") ? Val(nullptr) : Val("KG"), it.quantidade,
                             pesoItem, it.preco, total, a, k.aliquotaIpi, valorIpi, 0.0});
            totalProdutos += total;
            ipi += valorIpi;
            peso += pesoItem;
            // Packed goods count one volume per unit. Loose goods count one for each started 20
            // kg, so 45 kg make 3.
            volumes += p.pesoUnidade > 0 ? it.quantidade : std::ceil(pesoItem / 20.0);
            // The tax is rounded item by item before it is added, so the summary equals the sum of
            // the rounded item taxes.
            auto& r = resumo[a];
            r.first += total;
            r.second += round2(total * a / 100);
        }
        totalProdutos = round2(totalProdutos);
        // Freight type "C" costs the net weight times the rate of the customer's state, other
        // types 0. An amount set in the definition is left alone.
        if (n.frete < 0)
            n.frete = n.tipoFrete == QLatin1String("C") ? round2(peso * freteKg(n.empresa, cli.uf, 1)) : 0.0;
        double baseIcms = 0, impostoIcms = 0;
        for (const auto& [a, r] : resumo) {
            // Exempt items stay out of the invoice's ICMS base, though their rate of 0 keeps its
            // own row in the summary.
            if (a > 0) {
                baseIcms += r.first;
                impostoIcms += r.second;
            }
        }
        // Both percentages apply to the full product total and are rounded separately, not one
        // after the other: 2.5 and 3 percent of 1000.00 give 25.00 + 30.00 = 55.00.
        const double descontos = round2(totalProdutos * n.descontoPromocional / 100) +
                                 round2(totalProdutos * n.descontoConcedido / 100) + suframa;
        // Freight is not part of this sum; it goes into its own column.
        const double valorTotal = round2(totalProdutos - descontos + ipi + n.despesas + n.impostoSt);

        int pedido = 0;
        if (n.origem == QLatin1String("A")) {
            // The order takes the number of its invoice, which keeps the two linked without a
            // counter.
            pedido = n.seq;
            static const std::map<QString, int> kRegiao = {
                {"SC", 1}, {"PR", 1}, {"RS", 1}, {"SP", 2}, {"RJ", 2}, {"MG", 2},
                {"ES", 2}, {"GO", 3}, {"MS", 3}, {"MT", 3}, {"DF", 3}, {"BA", 4},
                {"PE", 4}, {"CE", 4}, {"AM", 5}, {"PA", 5}, {"EX", 6}};
            const auto reg = kRegiao.find(cli.uf);
            // Orders are dated two days before the invoice, and the representatives take turns by
            // invoice number.
            insert("INSERT INTO QUENO_VEN__PEDIDO VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)",
                   {pedido, n.empresa, 40000 + n.seq, dateText(n.emissao.addDays(-2), 10), n.cliente,
                    1 + n.seq % 8, reg == kRegiao.end() ? Val(nullptr) : Val(reg->second), n.categoria,
                    n.descontoPromocional, n.descontoConcedido});
            // One to three instalments, due from 21 days on at steps of 7: invoice 5 gets 1 + 5 %
            // 3 = 3, due after 21, 28 and 35 days.
            const int parcelas = 1 + n.seq % 3;
            for (int p = 1; p <= parcelas; ++p)
                insert("INSERT INTO QUENO_VEN__PEDIDO_VENCIMENTO VALUES (?1, ?2, ?3, ?4)",
                       {pedido, p, dateText(n.emissao.addDays(14 + 7 * p)), round2(valorTotal / parcelas)});
        }
        const QString marca = QString::fromUtf8(kEmpresas[n.empresa - 1].fantasia);
        // Zero for order, loading or carrier becomes NULL. Times are derived from the number, so
        // invoice 1 is issued at 08:01 and leaves the next day at 16:00, while even numbers leave
        // on the day of issue. The gross weight is 3.5 percent above the net weight. Companies
        // with seloFiscal set get a seal number, 700001 for invoice 1.
        insert("INSERT INTO QUENO_VEN__NOTA_SAIDA VALUES (?1, ?2, ?3, '1', ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, "
               "?12, "
               "?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22, ?23, ?24, ?25, ?26, ?27, ?28, ?29, ?30, 0)",
               {n.seq,
                n.empresa,
                n.nota,
                n.cfop,
                n.cliente,
                dateText(n.emissao, 7 + n.seq % 10, n.seq % 60),
                dateText(n.emissao.addDays(n.seq % 2), 16),
                n.origem,
                pedido ? Val(pedido) : Val(nullptr),
                n.romaneio ? Val(n.romaneio) : Val(nullptr),
                n.romaneio ? Val(n.ordemCarregamento) : Val(nullptr),
                n.transportadora ? Val(n.transportadora) : Val(nullptr),
                n.tipoFrete,
                n.volumes >= 0 ? n.volumes : int(volumes),
                n.especie,
                marca,
                round3(peso * 1.035),
                round3(peso),
                round2(baseIcms),
                round2(impostoIcms),
                n.baseSt,
                n.impostoSt,
                totalProdutos,
                round2(ipi),
                n.despesas,
                n.frete,
                valorTotal,
                n.observacoesCorpo.isEmpty() ? Val(nullptr) : Val(n.observacoesCorpo),
                n.observacoes.isEmpty() ? Val(nullptr) : Val(n.observacoes),
                kEmpresas[n.empresa - 1].seloFiscal ? Val(QStringLiteral("%1").arg(700000 + n.seq))
                                                    : Val(nullptr)});
        // One row per rate, the rate 0 included, so an invoice that is wholly exempt still has a
        // summary.
        for (const auto& [a, r] : resumo)
            insert("INSERT INTO QUENO_FIS__RESUMO_ICMS_NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, "
                   "CODIGO_NATUREZA_OPERACAO, "
                   "ALIQUOTA, BASE_CALCULO, IMPOSTO_DEBITADO, OBSERVACAO) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                   {n.seq, n.cfop, a, round2(r.first), round2(r.second),
                    a > 0        ? "TRIBUTADO"
                    : exportacao ? "EXPORTAÇÃO"
                                 : "ISENTO"});
        // The remarks alternate between type F and type C, beginning with F.
        for (int s = 0; s < n.observacoesFiscais.size(); ++s)
            insert("INSERT INTO QUENO_FIS__OBSERVACAO_NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, SEQUENCIA, "
                   "TIPO_OBSERVACAO, "
                   "OBSERVACAO) VALUES (?1, ?2, ?3, ?4)",
                   {n.seq, s + 1, s % 2 ? "C" : "F", n.observacoesFiscais[s]});
    }

    // Returns distinct, active products, limited to one line when linha is not 0. The order is
    // that of the draws.
    std::vector<int> produtosDistintos(int quantos, int linha = 0) {
        std::vector<int> out;
        int guard = 0;
        // The guard ends the search after 100000 draws when too few products qualify, so the
        // result can hold fewer than were asked for.
        while (int(out.size()) < quantos && guard++ < 100000) {
            // Starting at 9 keeps the known products out of generated items.
            const int p = between(9, int(produtos_.size()));
            const Produto& pr = produtos_[size_t(p - 1)];
            if (!pr.ativo || (linha && kCortes[pr.corte].linha != linha))
                continue;
            if (std::find(out.begin(), out.end(), p) == out.end())
                out.push_back(p);
        }
        return out;
    }

    // Packed goods are sold in 1 to 30 whole units, loose goods in 5 to 305 kg.
    double quantidadePara(int produto) {
        const Produto& p = produtos_[size_t(produto - 1)];
        return p.pesoUnidade > 0 ? double(between(1, 30)) : round3(5 + 300 * fraction());
    }

    // Adds to the items the definition already has. All products are drawn first, then quantities
    // and prices, the latter within 5 percent of the product's own price.
    void notaComItens(NotaDef n, int itens, int linha = 0) {
        for (int p : produtosDistintos(itens, linha))
            n.itens.push_back(item(p, quantidadePara(p), 0.95 + 0.1 * fraction()));
        nota(std::move(n));
    }

    NotaDef base(int seq, int empresa, int numero, int cliente, const QDate& emissao) {
        NotaDef n;
        n.seq = seq;
        n.empresa = empresa;
        n.nota = numero;
        n.cliente = cliente;
        n.emissao = emissao;
        const QString uf = clientes_[size_t(cliente - 1)].uf;
        // Picks the operation by destination: 7101 abroad, 5101 within the company's state and
        // 6101 to another state. Company 1 is in SC, so customer 1 in SP gives 6101 and customer 2
        // in SC gives 5101.
        n.cfop = uf == QLatin1String("EX")  ? QStringLiteral("7101")
                 : uf == ufEmpresa(empresa) ? QStringLiteral("5101")
                                            : QStringLiteral("6101");
        // Carrier 1 is the default; callers overwrite it, with 0 for none.
        n.transportadora = 1;
        return n;
    }

    // Invoices with known keys for the mirror-invoice layouts (documented in README.md).
    void notasFixas() {
        // These invoices take numbers 1 to 20, and notasAleatorias() goes on from 21.
        const QDate dia(2026, 12, 1);
        // Being the first calls, these receive loadings 1, 2 and 3. Loading 2 has no driver.
        const int rComMotorista = romaneio(1, dia, true, 1);
        const int rSemMotorista = romaneio(1, dia, false, 2);
        const int rCarga = romaneio(1, dia, true, 3);

        NotaDef n = base(1, 1, 1001, 1, dia);
        n.descontoPromocional = 5;
        n.romaneio = rComMotorista;
        n.ordemCarregamento = 1;
        n.observacoesCorpo =
            QStringLiteral("PRODUTO INSPECIONADO PELO SIF 1234. MANTER RESFRIADO DE 0 A 7 GRAUS.");
        n.observacoes = QStringLiteral("PEDIDO DO CLIENTE NR 4521");
        n.observacoesFiscais = {QStringLiteral("ICMS CONFORME ART. 26 DO RICMS/SC."),
                                QStringLiteral("MERCADORIA TRANSPORTADA SOB REFRIGERAÇÃO.")};
        n.itens = {item(1, 4), item(2, 12.5), item(9, 3)};
        // Exempting the third item gives this invoice two ICMS rates, 0 and 12.
        n.itens[2].isento = true;
        nota(n);

        // Sale within SC with freight type "F", so the freight stays 0. Its body remark contains a
        // line break.
        n = base(2, 1, 1002, 2, dia);
        n.tipoFrete = QStringLiteral("F");
        n.romaneio = rSemMotorista;
        n.ordemCarregamento = 1;
        n.observacoesCorpo =
            QStringLiteral("MERCADORIA CONGELADA: CONSERVAR A -18 GRAUS.\r\nNAO RECONGELAR APOS "
                           "DESCONGELADA.");
        notaComItens(n, 11);

        // Item counts that exactly reach 20 and 40 and that pass each by one. They become invoices
        // 1003 to 1006, all on loading 1 after the first invoice.
        const int tamanhos[] = {20, 21, 40, 41};
        for (int i = 0; i < 4; ++i) {
            n = base(3 + i, 1, 1003 + i, 6, dia);
            n.romaneio = rComMotorista;
            n.ordemCarregamento = 2 + i;
            notaComItens(n, tamanhos[i]);
        }

        // Customer 3 is abroad, so the operation is 7101, the items carry code 041 and no ICMS is
        // due. There is no carrier.
        n = base(7, 1, 1007, 3, dia);
        n.transportadora = 0;
        n.tipoFrete = QStringLiteral("F");
        n.observacoesFiscais = {
            QStringLiteral("EXPORTAÇÃO: NÃO INCIDÊNCIA DO ICMS (LC 87/96, ART. 3º, II).")};
        notaComItens(n, 4);

        n = base(8, 1, 1008, 4, dia);
        // Replaces the 6101 that base() chose for a sale to another state.
        n.cfop = QStringLiteral("6109");
        n.itens = {item(10, 6), item(11, 8)};
        {
            // This variable hides the method of the same name, so the inner block has to end
            // before nota(n) can be called.
            ItemNota nota;
            nota.tipo = 2;
            nota.observacao = QStringLiteral("Desconto Referente ICMS Suframa");
            nota.descontoSuframa = 10.0;
            n.itens.push_back(nota);
        }
        n.observacoesFiscais = {
            QStringLiteral("ISENTO DE ICMS CONFORME CONVÊNIO ICMS 65/88 - SUFRAMA 200123456.")};
        nota(n);

        // The counterpart of the invoice before: this customer's registration has expired, so the
        // sale from SC to AM is taxed at 7. It also carries both kinds of discount.
        n = base(9, 1, 1009, 5, dia);
        n.descontoPromocional = 2.5;
        n.descontoConcedido = 3;
        notaComItens(n, 3);

        // Eleven products of eleven different fiscal classifications.
        n = base(10, 1, 1010, 1, dia);
        {
            std::set<int> vistas;
            for (const Produto& p : produtos_) {
                if (!p.ativo || p.seq <= 8)
                    continue;
                // insert reports true only for a classification not yet seen, so the first active
                // product of each one is taken, beginning at number 9.
                if (vistas.insert(p.ncm).second)
                    n.itens.push_back(item(p.seq, quantidadePara(p.seq)));
                if (n.itens.size() == 11)
                    break;
            }
        }
        nota(n);

        // Fourteen beef products sold below the guideline price.
        n = base(11, 1, 1011, 7, dia);
        // At 0.80 of the product's own price these items lie well below the guideline table, which
        // holds 1.12 times that price.
        for (int p : produtosDistintos(14, 1))
            n.itens.push_back(item(p, quantidadePara(p), 0.80));
        nota(n);

        n = base(12, 1, 1012, 6, dia);
        // "M" creates no order. The explicit 0 keeps nota() from counting the volumes.
        n.origem = QStringLiteral("M");
        n.especie = QStringLiteral("   ");
        n.volumes = 0;
        notaComItens(n, 2);

        n = base(13, 1, 1013, 1, dia);
        // Chosen because this is the operation without an account.
        n.cfop = QStringLiteral("5949");
        notaComItens(n, 2);

        n = base(14, 1, 1014, 6, dia);
        // Carrier 8 is the one without tax numbers.
        n.transportadora = 8;
        n.tipoFrete = QStringLiteral("F");
        notaComItens(n, 3);

        // Two invoices for customers 6 and 7 share loading 3 and follow each other in it as 1 and
        // 2. Each ends with a fee row of type 3.
        for (int i = 0; i < 2; ++i) {
            n = base(15 + i, 1, 1015 + i, i ? 7 : 6, dia);
            n.romaneio = rCarga;
            n.ordemCarregamento = 1 + i;
            n.transportadora = 3;
            n.itens = {item(12 + i, 10), item(14 + i, 5)};
            ItemNota taxa;
            taxa.tipo = 3;
            taxa.descricao = QStringLiteral("TAXA DE PALETIZAÇÃO");
            taxa.total = 35.0;
            n.itens.push_back(taxa);
            nota(n);
        }

        n = base(17, 1, 1017, 1, dia);
        n.categoria = 2;
        n.frete = 1000.0;
        n.baseSt = 1850.40;
        n.impostoSt = 129.53;
        notaComItens(n, 4, 4);

        n = base(18, 2, 2001, 1, dia);
        n.frete = 1000.0;
        notaComItens(n, 5, 4);

        // Company 2 and customer 6 are both in GO, which makes this a sale within the state.
        n = base(19, 2, 2002, 6, dia);
        notaComItens(n, 3, 1);

        n = base(20, 3, 3001, 7, dia);
        n.baseSt = 920.00;
        n.impostoSt = 64.40;
        n.transportadora = 4;
        notaComItens(n, 3);
    }

    void notasAleatorias() {
        // Twenty weighted entries: company 1 gets 35 percent of the invoices, company 2 gets 25,
        // company 3 gets 20, and companies 4 and 5 get 10 each. Company 6 gets none.
        static const int kPesoEmpresa[] = {1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 5, 5};
        // The arrays are indexed by company code, so element 0 is unused. Each company counts from
        // 5001, clear of the fixed numbers that start at 1001, 2001 and 3001.
        int proximaNota[kEmpresasCount + 1] = {0, 5001, 5001, 5001, 5001, 5001, 5001};
        int romaneioAtual[kEmpresasCount + 1] = {};
        int restantes[kEmpresasCount + 1] = {};
        int ordem[kEmpresasCount + 1] = {};
        static const char* const kObservacoes[] = {
            "PRODUTO INSPECIONADO PELO SIF 1234.",
            "MANTER CONGELADO A -18 GRAUS CELSIUS.",
            "ENTREGAR NO PERÍODO DA MANHÃ, DOCA 3.",
            "CONFERIR LACRES NA DESCARGA.",
        };
        const QDate inicio(2026, 10, 1);
        for (int i = 0; i < counts_.notas; ++i) {
            // Continues after the 20 fixed invoices; the order and seal numbers are derived from
            // it.
            const int seq = 21 + i;
            const int empresa = pick(kPesoEmpresa);
            // Leaves out the known customers, whose invoices stay the fixed ones.
            const int cliente = between(8, counts_.clientes);
            // Spreads the invoices over 70 days in ascending order, so a company's numbers and
            // dates rise together. With 250 invoices the last falls on day 69, 9 December 2026.
            const QDate dia = inicio.addDays(i * 70 / std::max(1, counts_.notas));
            NotaDef n = base(seq, empresa, proximaNota[empresa]++, cliente, dia);
            n.origem = chance(85) ? QStringLiteral("A") : QStringLiteral("M");
            if (chance(20))
                n.descontoPromocional = double(between(1, 5));
            if (chance(10))
                n.descontoConcedido = double(between(1, 3));
            n.categoria = between(1, 4);
            n.tipoFrete = chance(70) ? QStringLiteral("C") : QStringLiteral("F");
            n.transportadora = chance(10) ? 0 : between(1, 7);
            // Invoices of origin "M" stay without a loading.
            if (n.origem == QLatin1String("A")) {
                // A company's loading takes one to five invoices before a new one is opened. Date
                // and carrier of the loading come from the invoice that opens it, and the position
                // inside it starts again at 1.
                if (restantes[empresa] == 0) {
                    romaneioAtual[empresa] = romaneio(empresa, dia, chance(85), n.transportadora);
                    restantes[empresa] = between(1, 5);
                    ordem[empresa] = 0;
                }
                --restantes[empresa];
                n.romaneio = romaneioAtual[empresa];
                n.ordemCarregamento = ++ordem[empresa];
            }
            if (chance(30))
                n.observacoesCorpo = QString::fromUtf8(pick(kObservacoes));
            if (chance(50))
                n.observacoesFiscais << QStringLiteral("MERCADORIA TRANSPORTADA SOB REFRIGERAÇÃO.");
            if (chance(10)) {
                // The base lies between 500 and 2500 and the tax is 7 percent of it: 1000.00 gives
                // 70.00.
                n.baseSt = round2(500 + 2000 * fraction());
                n.impostoSt = round2(n.baseSt * 0.07);
            }
            notaComItens(n, between(1, 8));
        }
    }

    // Not owned; the caller closes it.
    sqlite3* db_;
    Counts counts_;
    std::mt19937 rng_;
    // Statements stay prepared until the Seeder is destroyed, which must happen before the
    // database is closed.
    std::map<const char*, std::unique_ptr<Statement>> statements_;
    std::vector<Produto> produtos_;
    std::vector<Cliente> clientes_;
    // Employee numbers of the drivers, in ascending order.
    std::vector<int> motoristas_;
    // Maps company code and table number to the sequential number of the price table.
    std::map<std::pair<int, int>, int> tabelas_;
    int ultimoRomaneio_ = 0;
};

} // namespace

void seedDemoData(sqlite3* db, Size size) {
    // The temporary object ends with this line, so its prepared statements are gone before the
    // caller commits. The transaction itself belongs to the caller, and an exception leaves it
    // open.
    Seeder(db, size).run();
}

// Builds an uncompressed 24-bit BMP in memory: 14 bytes of file header, 40 of image header, then
// the pixels. width and height must be positive.
QByteArray logoBitmap(int width, int height, quint32 rgb) {
    // BMP rows are padded to a multiple of 4 bytes: 10 pixels need 30 bytes and take 32. The fill
    // with zeros below already supplies the padding.
    const int rowBytes = (width * 3 + 3) & ~3;
    const int imageBytes = rowBytes * height;
    QByteArray bmp(14 + 40 + imageBytes, '\0');
    // BMP stores numbers with the low byte first; writing byte by byte gives the same result on
    // any processor.
    auto put16 = [&](int at, quint16 v) {
        bmp[at] = char(v & 0xFF);
        bmp[at + 1] = char(v >> 8);
    };
    auto put32 = [&](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            bmp[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    // The whole file's size: 96 by 48 pixels give 54 + 288 * 48 = 13878 bytes.
    put32(2, quint32(bmp.size()));
    // The offset of the first pixel, the sum of both headers; the drawing loop uses the same 54.
    put32(10, 54);
    put32(14, 40);
    put32(18, quint32(width));
    // A positive height means that rows are stored from the bottom up, so y = 0 is the lowest row
    // of the picture.
    put32(22, quint32(height));
    put16(26, 1);
    // Three bytes per pixel, matching the x * 3 in the offset.
    put16(28, 24);
    put32(34, quint32(imageBytes));
    // The resolution in pixels per metre, about 72 per inch.
    put32(38, 2835);
    put32(42, 2835);
    const int r = int((rgb >> 16) & 0xFF), g = int((rgb >> 8) & 0xFF), b = int(rgb & 0xFF);
    // A coloured band with a white frame and a white bar: enough to tell the companies apart.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool frame = x == 0 || y == 0 || x == width - 1 || y == height - 1;
            // For 96 by 48 the bar covers columns 17 to 79 and rows 17 to 23, counted from the
            // bottom, so it sits just below the middle.
            const bool bar = y > height / 3 && y < height / 2 && x > width / 6 && x < width * 5 / 6;
            const int at = 54 + y * rowBytes + x * 3;
            const bool white = frame || bar;
            // A pixel is stored as blue, green, red, the reverse of the order in rgb.
            bmp[at] = char(white ? 255 : b);
            bmp[at + 1] = char(white ? 255 : g);
            bmp[at + 2] = char(white ? 255 : r);
        }
    }
    return bmp;
}

} // namespace corvanta::host::demo
