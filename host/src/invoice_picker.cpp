/*
 * Shows the invoices of the main window's current company in a grid, narrowed by date, customer
 * and number, and sends the chosen ones to be printed as mirror invoices. pesquisa turns the
 * filter fields into a bound query and hands it to the model, which reads rows as the grid needs
 * them; selecionadas turns the marked rows into keys, and imprime passes these with the layout to
 * the main window. The queries run on the dialog's own connection through one alias, so connection
 * and alias must exist before the first query and outlive the last.
 */
#include "invoice_picker.h"

#include "desktop.h"
#include "espelho_command.h"
#include "query_model.h"

#include <corvanta/core/format.h>
#include <corvanta/core/variant.h>
#include <corvanta/db/query.h>
#include <corvanta/ui/application.h>
#include <corvanta/ui/gridview.h>
#include <corvanta/ui/messagebox.h>
#include <corvanta/ui/printdialog.h>

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace corvanta::host {

namespace {

// Name under which banco_ is registered and by which the queries here find the dialog's
// connection.
const QString kAlias = QStringLiteral("Corvanta_Host_Notas");

// A filter is switched off by binding NULL to its parameter, so one statement serves each
// combination. The end date is exclusive: pesquisa binds the day after the one shown. The key
// stands first because the grid hides column 0, and selecionadas reads it by name.
const char* const kNotas = R"(SELECT NS.SEQUENCIAL_NOTA_SAIDA,
       NS.NOTA_SAIDA,
       NS.DATA_EMISSAO,
       C.CODIGO_CLIENTE || ' - ' || C.NOME CLIENTE,
       NS.CODIGO_NATUREZA_OPERACAO,
       NS.VALOR_TOTAL
  FROM QUENO_VEN.NOTA_SAIDA NS, QUENO_VEN.CLIENTE C
 WHERE C.CODIGO_CLIENTE = NS.CODIGO_CLIENTE
   AND NS.CODIGO_EMPRESA = :empresa
   AND NS.DATA_EMISSAO >= :de
   AND NS.DATA_EMISSAO < :ate
   AND (:cliente_codigo IS NULL OR C.CODIGO_CLIENTE = :cliente_codigo)
   AND (:cliente_nome IS NULL OR UPPER(C.NOME) LIKE :cliente_nome)
   AND (:nota IS NULL OR NS.NOTA_SAIDA = :nota)
 ORDER BY NS.NOTA_SAIDA)";

// For display only: "morvine" is shown as "Morvine", while the combo box keeps the original name
// as item data.
QString nomeDoLayout(const QString& layout) {
    return layout.left(1).toUpper() + layout.mid(1);
}

} // namespace

// Takes the first layout whose name occurs anywhere in the company's name, in upper or lower case:
// a name containing "PERUSA" gives perusa. Without a match, or with an empty name, the answer is
// morvine.
QString SeletorNotas::layoutDaEmpresa(const QString& razaoSocial) {
    for (const QString& layout : layoutsEspelho())
        if (razaoSocial.contains(layout, Qt::CaseInsensitive))
            return layout;
    return QStringLiteral("morvine");
}

// Builds the widgets, connects the signals and loads the first list. The connection and its alias
// come first, and trocaEmpresa stands last because it fills the date fields, picks a layout and
// runs a search, which needs the widgets and the model in place.
SeletorNotas::SeletorNotas(JanelaPrincipal* janela) : QDialog(janela), janela_(janela) {
    setObjectName(QStringLiteral("SeletorNotas"));
    setWindowTitle(QStringLiteral("Espelho de notas fiscais"));
    setWindowFlag(Qt::Window);
    resize(900, 560);
    conexao_ = db::openSqlite(&db::Session::defaultSession(), janela->parametros().dbPath);
    banco_ = std::make_unique<db::Database>(kAlias);
    banco_->attach(conexao_.get());

    auto* caixa = new QVBoxLayout(this);
    auto* filtros = new QHBoxLayout;
    de_ = new QDateEdit(this);
    ate_ = new QDateEdit(this);
    for (QDateEdit* d : {de_, ate_}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    cliente_ = new QLineEdit(this);
    cliente_->setPlaceholderText(QStringLiteral("código ou parte do nome"));
    numero_ = new QLineEdit(this);
    numero_->setPlaceholderText(QStringLiteral("todas"));
    numero_->setMaximumWidth(110);
    auto* pesquisar = new QPushButton(QStringLiteral("&Pesquisar"), this);
    pesquisar->setObjectName(QStringLiteral("B_Pesquisar"));
    pesquisar->setAutoDefault(false);
    filtros->addWidget(new QLabel(QStringLiteral("Emissão de"), this));
    filtros->addWidget(de_);
    filtros->addWidget(new QLabel(QStringLiteral("até"), this));
    filtros->addWidget(ate_);
    filtros->addSpacing(8);
    filtros->addWidget(new QLabel(QStringLiteral("Cliente"), this));
    filtros->addWidget(cliente_, 1);
    filtros->addWidget(new QLabel(QStringLiteral("Nota"), this));
    filtros->addWidget(numero_);
    filtros->addWidget(pesquisar);
    caixa->addLayout(filtros);

    modelo_ = new ModeloConsulta(this);
    modelo_->setTitulos({{QStringLiteral("NOTA_SAIDA"), QStringLiteral("Nota")},
                         {QStringLiteral("DATA_EMISSAO"), QStringLiteral("Emissão")},
                         {QStringLiteral("CLIENTE"), QStringLiteral("Cliente")},
                         {QStringLiteral("CODIGO_NATUREZA_OPERACAO"), QStringLiteral("Natureza")},
                         {QStringLiteral("VALOR_TOTAL"), QStringLiteral("Valor total")}});
    modelo_->setFormatos({{QStringLiteral("DATA_EMISSAO"), QStringLiteral("dd/mm/yyyy")},
                          {QStringLiteral("VALOR_TOTAL"), QStringLiteral("#,0.00")}});
    grade_ = new ui::GridView(this);
    grade_->setObjectName(QStringLiteral("Grade"));
    grade_->setModel(modelo_);
    grade_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grade_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade_->setAlternatingRowColors(true);
    grade_->verticalHeader()->setDefaultSectionSize(grade_->fontMetrics().height() + 6);
    grade_->verticalHeader()->hide();
    caixa->addWidget(grade_, 1);

    auto* rodape = new QHBoxLayout;
    layout_ = new QComboBox(this);
    // The plain name goes in as item data, which is what layoutEscolhido returns and escolheLayout
    // searches for.
    for (const QString& l : layoutsEspelho())
        layout_->addItem(nomeDoLayout(l), l);
    contagem_ = new QLabel(this);
    rodape->addWidget(new QLabel(QStringLiteral("Layout da planta"), this));
    rodape->addWidget(layout_);
    rodape->addSpacing(12);
    rodape->addWidget(contagem_, 1);
    // Adds each button to the footer as it is created, so the order of the connect calls below is
    // the order on the screen.
    auto botao = [&](const QString& nome, const QString& texto) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(nome);
        // No default button: Enter belongs to the field or the grid that has the focus.
        b->setAutoDefault(false);
        rodape->addWidget(b);
        return b;
    };
    connect(botao(QStringLiteral("B_Visualiza"), QStringLiteral("&Visualizar")), &QPushButton::clicked, this,
            [this] { imprime(DestinoEspelho::Visualizar); });
    connect(botao(QStringLiteral("B_Imprime"), QStringLiteral("&Imprimir")), &QPushButton::clicked, this,
            [this] { imprime(DestinoEspelho::Imprimir); });
    connect(botao(QStringLiteral("B_Pdf"), QStringLiteral("P&DF...")), &QPushButton::clicked, this,
            [this] { pedeArquivo(DestinoEspelho::Pdf); });
    connect(botao(QStringLiteral("B_Escp"), QStringLiteral("&ESC/P...")), &QPushButton::clicked, this,
            [this] { pedeArquivo(DestinoEspelho::Escp); });
    connect(botao(QStringLiteral("B_Sair"), QStringLiteral("&Fechar")), &QPushButton::clicked, this,
            &QDialog::close);
    caixa->addLayout(rodape);

    connect(pesquisar, &QPushButton::clicked, this, &SeletorNotas::pesquisa);
    connect(cliente_, &QLineEdit::returnPressed, this, &SeletorNotas::pesquisa);
    connect(numero_, &QLineEdit::returnPressed, this, &SeletorNotas::pesquisa);
    // setModel gives the view a new selection model, so this connection has to be made after it;
    // made earlier, it would listen to an object the grid no longer uses.
    connect(grade_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &SeletorNotas::atualizaContagem);
    // Rows that arrive while the user scrolls change the count without changing the selection.
    connect(modelo_, &QAbstractItemModel::rowsInserted, this, &SeletorNotas::atualizaContagem);
    // Enter or a double click on a chosen invoice previews the choice.
    connect(grade_, &ui::GridView::chosen, this, [this] { imprime(DestinoEspelho::Visualizar); });
    trocaEmpresa();
}

// modelo_ is a Qt child of the dialog and is deleted by the base class destructor, after the
// members here are gone. Without the explicit limpa, its open query would outlive banco_ and
// conexao_. The alias is then released before the connection attached to it.
SeletorNotas::~SeletorNotas() {
    // The grid's query goes before the connection it reads.
    modelo_->limpa();
    banco_.reset();
    conexao_.reset();
}

// Brings the dialog in line with the window's current company: layout, then period, then the list,
// since pesquisa reads the dates that periodoDaEmpresa sets. A company without a row gives an
// empty name and so the default layout. The customer and number filters stay as typed.
void SeletorNotas::trocaEmpresa() {
    db::Query q(kAlias);
    q.setSql(QStringLiteral("SELECT RAZAO_SOCIAL FROM QUENO_FIS.EMPRESA WHERE CODIGO_EMPRESA = :empresa"));
    q.paramByName(QStringLiteral("empresa")).setAsFloat(janela_->empresa());
    q.open();
    escolheLayout(layoutDaEmpresa(q.eof() ? QString() : q.field(0).asString()));
    q.close();
    periodoDaEmpresa();
    pesquisa();
}

// Sets the dates to the first and last issue dates of the company, so that the first search covers
// its invoices. MIN and MAX return one row even for a company without invoices, but with nulls;
// the period is then the month up to today. addMonths keeps to valid days: from 31 March it goes
// to the last day of February.
void SeletorNotas::periodoDaEmpresa() {
    db::Query q(kAlias);
    q.setSql(QStringLiteral("SELECT MIN(DATA_EMISSAO) DE, MAX(DATA_EMISSAO) ATE FROM QUENO_VEN.NOTA_SAIDA\n"
                            " WHERE CODIGO_EMPRESA = :empresa"));
    q.paramByName(QStringLiteral("empresa")).setAsFloat(janela_->empresa());
    q.open();
    QDate de = q.field(0).asDateTime().date();
    QDate ate = q.field(1).asDateTime().date();
    q.close();
    if (!de.isValid() || !ate.isValid()) {
        ate = QDate::currentDate();
        de = ate.addMonths(-1);
    }
    de_->setDate(de);
    ate_->setDate(ate);
}

// Fills the fields and does not search; the list changes at the next call of pesquisa.
void SeletorNotas::setFiltros(const QDate& de, const QDate& ate, const QString& cliente,
                              const QString& numero) {
    de_->setDate(de);
    ate_->setDate(ate);
    cliente_->setText(cliente);
    numero_->setText(numero);
}

// Checks the filters, opens the query and gives it to the model. With an invalid filter it warns,
// returns false and leaves the old list standing; when the query itself fails, the list is emptied
// as well.
bool SeletorNotas::pesquisa() {
    // Returns false so that a check can warn and leave in one statement.
    auto aviso = [this](const QString& texto) {
        caixaHost(texto, ui::MsgType::Warning, this);
        return false;
    };
    const QString numero = numero_->text().trimmed();
    // An empty field means no filter by number, so a missing conversion is an error just when
    // something was typed.
    const auto nota = core::strToInt(numero);
    if (!numero.isEmpty() && !nota)
        return aviso(QStringLiteral("Número de nota inválido: %1").arg(numero));
    if (de_->date() > ate_->date())
        return aviso(QStringLiteral("A data inicial é posterior à data final."));
    // Held on the heap because the model takes ownership below and goes on reading from it after
    // this method has returned.
    auto q = std::make_unique<db::Query>(kAlias);
    q->setSql(QString::fromUtf8(kNotas));
    q->paramByName(QStringLiteral("empresa")).setAsFloat(janela_->empresa());
    q->paramByName(QStringLiteral("de")).setAsDateTime(core::localDateTime(de_->date(), QTime(0, 0)));
    // With "até" at 31/01/2024 the bound is 01/02/2024 00:00, and the statement compares with "<",
    // so an invoice issued on the 31st at 15:00 is still listed.
    q->paramByName(QStringLiteral("ate"))
        .setAsDateTime(core::localDateTime(ate_->date().addDays(1), QTime(0, 0)));
    const QString cliente = cliente_->text().trimmed();
    static const QRegularExpression codigo(QStringLiteral("^\\d+$"));
    // Digits alone are a customer code, anything else a part of the name: "120" asks for code 120,
    // "ana" for names LIKE '%ANA%'. Each branch sets both parameters, clearing the one it does not
    // use. The text is raised to upper case to match UPPER(C.NOME).
    if (cliente.isEmpty()) {
        q->paramByName(QStringLiteral("cliente_codigo")).clear();
        q->paramByName(QStringLiteral("cliente_nome")).clear();
    } else if (codigo.match(cliente).hasMatch()) {
        q->paramByName(QStringLiteral("cliente_codigo")).setAsInteger(cliente.toLongLong());
        q->paramByName(QStringLiteral("cliente_nome")).clear();
    } else {
        q->paramByName(QStringLiteral("cliente_codigo")).clear();
        q->paramByName(QStringLiteral("cliente_nome"))
            .setAsString(QLatin1Char('%') + cliente.toUpper() + QLatin1Char('%'));
    }
    if (nota)
        q->paramByName(QStringLiteral("nota")).setAsInteger(*nota);
    else
        q->paramByName(QStringLiteral("nota")).clear();
    try {
        q->open();
    } catch (...) {
        // Without this, the rows of the previous search would stay under the new filters and could
        // be taken for their result.
        modelo_->limpa();
        return aviso(ui::exceptionMessage(std::current_exception()));
    }
    modelo_->abrePreguicoso(std::move(q), kLote);
    // Column 0 is SEQUENCIAL_NOTA_SAIDA. It is hidden in the view but stays in the model, where
    // selecionadas needs it. This is done after the model has its columns, since a view cannot
    // hide a column that does not exist yet.
    grade_->hideColumn(0);
    // Called directly because a search that finds nothing inserts no rows, and rowsInserted would
    // not refresh the text.
    atualizaContagem();
    return true;
}

// Counts the rows read so far, not the whole result. While more can be fetched the text says so,
// as in "50 nota(s) listada(s) até aqui, 2 selecionada(s)".
void SeletorNotas::atualizaContagem() {
    const int escolhidas = int(grade_->selectionModel()->selectedRows().size());
    contagem_->setText(
        QStringLiteral("%1 nota(s) listada(s)%2, %3 selecionada(s)")
            .arg(modelo_->rowCount())
            .arg(modelo_->canFetchMore(QModelIndex()) ? QStringLiteral(" até aqui") : QString())
            .arg(escolhidas));
}

// Returns the database keys, not the invoice numbers on the screen. They are sorted so that the
// result does not depend on the order in which the rows were clicked.
std::vector<qint64> SeletorNotas::selecionadas() const {
    std::vector<qint64> chaves;
    for (const QModelIndex& i : grade_->selectionModel()->selectedRows())
        chaves.push_back(modelo_->valor(i.row(), QStringLiteral("SEQUENCIAL_NOTA_SAIDA")).toInt());
    std::sort(chaves.begin(), chaves.end());
    return chaves;
}

// Replaces the selection with the rows whose invoice number is in the list. It looks at the rows
// the model has already read and passes over numbers it does not find. Column 1 serves as the
// starting cell because column 0 is hidden; the Rows flag extends the choice to the whole line.
void SeletorNotas::selecionaNumeros(const QList<qint64>& numeros) {
    grade_->clearSelection();
    for (int linha = 0; linha < modelo_->rowCount(); ++linha)
        if (numeros.contains(modelo_->valor(linha, QStringLiteral("NOTA_SAIDA")).toInt()))
            grade_->selectionModel()->select(modelo_->index(linha, 1),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

QString SeletorNotas::layoutEscolhido() const {
    return layout_->currentData().toString();
}

// Compares in lower case with the item data. An unknown name leaves the current choice as it is.
void SeletorNotas::escolheLayout(const QString& layout) {
    const int i = layout_->findData(layout.toLower());
    if (i >= 0)
        layout_->setCurrentIndex(i);
}

// Returns false without calling the window when nothing is selected; otherwise the window's answer
// is passed on, which pedeArquivo uses to decide on its message. arquivo matters for the
// destinations that write a file.
bool SeletorNotas::imprime(DestinoEspelho destino, const QString& arquivo) {
    const std::vector<qint64> chaves = selecionadas();
    if (chaves.empty()) {
        caixaHost(QStringLiteral("Selecione ao menos uma nota."), ui::MsgType::Warning, this);
        return false;
    }
    return janela_->imprimeEspelho(layoutEscolhido(), chaves, destino, arquivo);
}

void SeletorNotas::pedeArquivo(DestinoEspelho destino) {
    // Named after what it holds, in the folder the user saved to last, like the reports' PDFs.
    const QString titulo = QStringLiteral("Espelho %1").arg(layout_->currentText());
    QString arquivo;
    if (destino == DestinoEspelho::Pdf) {
        arquivo = ui::askPdfFile(titulo, this);
    } else {
        // completeBaseName drops the last extension, so a suggestion of "x.pdf" becomes "x.prn" in
        // the same folder the PDFs go to.
        arquivo = QFileDialog::getSaveFileName(
            this, QStringLiteral("Gravar o espelho em ESC/P"),
            QDir(ui::lastPdfFolder())
                .filePath(QFileInfo(ui::suggestedPdfPath(titulo)).completeBaseName() +
                          QStringLiteral(".prn")),
            QStringLiteral("Arquivos ESC/P (*.prn)"));
    }
    // An empty name means that the user cancelled the dialog, so nothing is printed and no message
    // appears.
    if (arquivo.isEmpty())
        return;
    if (imprime(destino, arquivo))
        caixaHost(QStringLiteral("Espelho gravado em %1").arg(QDir::toNativeSeparators(arquivo)),
                  ui::MsgType::Information, this);
}

} // namespace corvanta::host
