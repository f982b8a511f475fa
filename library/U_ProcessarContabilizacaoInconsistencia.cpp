/*
 * Lists the recorded accounting inconsistencies in a grid with a row count and prints them on
 * paper or to a PDF. The constructor builds the widgets, query, model and report but leaves the
 * query closed; FormCreate opens it, fills the grid and prepares the header texts. The grid shows
 * a text copy held by ModeloInconsistencias, while the report reads the same query through its own
 * data source. Each button chooses the device and calls print(), and the beforePrint hook then
 * puts company and period into the report. After the query is reopened, atualizarGrade must run or
 * the grid keeps the old rows.
 */
#include "U_ProcessarContabilizacaoInconsistencia.h"

#include "U_Global_Library.h"
#include "ui_U_ProcessarContabilizacaoInconsistencia.h"

#include <corvanta/core/format.h>
#include <corvanta/core/variant.h>
#include <corvanta/db/query.h>
#include <corvanta/report/datasource.h>
#include <corvanta/report/report.h>
#include <corvanta/ui/gridview.h>
#include <corvanta/ui/guard.h>
#include <corvanta/ui/printdialog.h>

#include <QAbstractItemView>
#include <QAbstractTableModel>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <vector>

// The report layout is a resource of the library; a static link needs it named once.
static void iniciarRecursosInconsistencia() {
    // Called from a function outside any namespace because the macro declares the resource's
    // initialiser where it stands; inside a namespace it would not link.
    Q_INIT_RESOURCE(U_ProcessarContabilizacaoInconsistencia);
}

namespace corvanta::library {

TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia = nullptr;

namespace {

// The grid shows the alias descricao, so both the cell and its tooltip carry at most the first 250
// characters of descricao_erro.
const QStringList kSqlInconsistencia{
    QStringLiteral("select i.*,"),
    QStringLiteral("       substr(i.descricao_erro, 1, 250) descricao"),
    QStringLiteral("  from queno_fis.inconsistencia_contabilizacao i"),
    QStringLiteral("order by i.data,"),
    QStringLiteral("         i.especie"),
    QStringLiteral(" "),
};

struct Coluna {
    // UTF-8, because of the accents; headerData decodes it as such.
    const char* titulo;
    // Must name a column of kSqlInconsistencia; recarregar looks it up there.
    const char* campo;
    int largura; // 0: the rest of the grid
    // Affects only the alignment: right when true, left otherwise.
    bool numero;
};

// The order here is the order of the grid's columns. Model and widths follow the table by
// themselves, but the footer is tied to whatever stands at index 0.
const Coluna kColunas[] = {
    {"Empresa", "CODIGO_EMPRESA", 76, true},
    {"Data", "DATA", 74, false},
    {"Chave", "CHAVE", 69, true},
    {"Espécie", "ESPECIE", 126, false},
    {"Documento", "DOCUMENTO", 146, false},
    {"Descrição", "DESCRICAO", 0, false},
};
constexpr int kNumColunas = int(std::size(kColunas));

const QString kFormatoRodape = QStringLiteral("Total:,0");
const QString kLayoutRelatorio = QStringLiteral(":/U_ProcessarContabilizacaoInconsistencia/Relatorio.xml");

//! A text on one line of the grid: its line breaks become blanks.
QString umaLinha(QString texto) {
    // The pair goes first: "a\r\nb" becomes "a b", where replacing the characters singly would
    // leave two blanks.
    texto.replace(QLatin1String("\r\n"), QLatin1String(" "));
    texto.replace(QLatin1Char('\n'), QLatin1Char(' '));
    texto.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return texto;
}

//! Draws every cell on one line, cut with an ellipsis; the whole text shows as a tooltip when the cell
//! cannot show it (cut, or written on several lines).
class DelegadoUmaLinha : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
        if (event->type() != QEvent::ToolTip)
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        // Taken from the tooltip role because the display text has already lost its line breaks.
        const QString completo = index.data(Qt::ToolTipRole).toString();
        QStyleOptionViewItem opcao = option;
        // Fills in the text and font the cell is drawn with, which the measuring below needs.
        initStyleOption(&opcao, index);
        const QStyle* estilo = view->style();
        // The width left for text once the style's margin, plus one pixel, is taken off both
        // sides. With a text area of 126 and a margin of 2 that is 126 - 2 * 3 = 120: a text 120
        // wide shows no tooltip, one of 121 does.
        const int espaco = estilo->subElementRect(QStyle::SE_ItemViewItemText, &opcao, view).width() -
                           2 * (estilo->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
        // The cell's rectangle ties the tooltip to it, so it goes away when the mouse moves to
        // another cell.
        if (completo.contains(QLatin1Char('\n')) || opcao.fontMetrics.horizontalAdvance(opcao.text) > espaco)
            QToolTip::showText(event->globalPos(), completo, view->viewport(), view->visualRect(index));
        else
            QToolTip::hideText();
        return true;
    }
};

//! The grid's data source: the display texts of the query's rows, read when the grid is refreshed.
class ModeloInconsistencias : public QAbstractTableModel {
public:
    ModeloInconsistencias(db::Query& query, QObject* parent) : QAbstractTableModel(parent), query_(query) {}

    void recarregar() {
        // The reset makes the view drop its indexes and selection, which would otherwise point at
        // rows that are gone.
        beginResetModel();
        linhas_.clear();
        // A closed query is no error: the model is simply left empty, as happens when the
        // constructor fills the grid.
        if (query_.isActive()) {
            int campos[kNumColunas];
            // Positions are looked up once per refill, not by name for each row.
            for (int c = 0; c < kNumColunas; ++c)
                campos[c] = query_.fieldByName(QString::fromLatin1(kColunas[c].campo)).index();
            for (query_.first(); !query_.eof(); query_.next()) {
                QStringList linha;
                for (int c = 0; c < kNumColunas; ++c)
                    linha << query_.field(campos[c]).displayText();
                linhas_.push_back(linha);
            }
            // The loop ends past the last row; the query is shared with the report, so it is put
            // back on the first.
            query_.first();
        }
        endResetModel();
    }

    // A table has no child rows, so any valid parent answers 0; columnCount does the same.
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(linhas_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : kNumColunas;
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid())
            return {};
        // Not checked against the bounds: valid indexes come from rowCount and columnCount, which
        // agree with linhas_ after each reset.
        const QString& texto = linhas_[size_t(index.row())][index.column()];
        if (role == Qt::DisplayRole)
            return umaLinha(texto);
        if (role == Qt::ToolTipRole)
            return texto;
        if (role == Qt::TextAlignmentRole)
            return int((kColunas[index.column()].numero ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || section < 0 || section >= kNumColunas)
            return {};
        if (role == Qt::DisplayRole)
            return QString::fromUtf8(kColunas[section].titulo);
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        return {};
    }

private:
    // Owned by the form and read only in recarregar, so painting never moves its cursor.
    db::Query& query_;
    // One entry per row, with its texts in the order of kColunas.
    std::vector<QStringList> linhas_;
};

} // namespace

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget* parent)
    : TF_Single_Form5(parent), ui(std::make_unique<Ui::TF_ProcessarContabilizacaoInconsistencia>()) {
    // Has to come before the report loads its layout from the resource further down.
    iniciarRecursosInconsistencia();
    // The generated setupUi names the form only when its name is empty, so a name given by the
    // base class is cleared first.
    setObjectName(QString());
    ui->setupUi(this);
    ToolButton1 = ui->ToolButton1;
    B_Imprime = ui->B_Imprime;
    cxGrid1 = ui->cxGrid1;
    cxGrid1Rodape = ui->cxGrid1Rodape;
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    resize(885, 560);

    addToToolBar(ToolButton1, Panel_Separator_1);
    applyButtonLook(B_Imprime);
    B_Imprime->setIcon(style()->standardIcon(QStyle::SP_DriveFDIcon));
    addToToolBar(B_Imprime, Panel_Separator_1);
    // Besides paper, the report goes to a PDF file: to send to the accountant, or where no printer is.
    B_Pdf = new QToolButton(this);
    B_Pdf->setObjectName(QStringLiteral("B_Pdf"));
    B_Pdf->setText(QStringLiteral("&PDF"));
    B_Pdf->setToolTip(QStringLiteral("Gravar o relatório em um arquivo PDF"));
    // Style and font are copied from B_Imprime to keep the two buttons alike.
    B_Pdf->setToolButtonStyle(B_Imprime->toolButtonStyle());
    B_Pdf->setFont(B_Imprime->font());
    applyButtonLook(B_Pdf);
    B_Pdf->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    addToToolBar(B_Pdf, Panel_Separator_1);

    // Created before the model and the report's data source, since both are handed a reference to
    // it.
    Q_Inconsistencia = std::make_unique<db::Query>(QStringLiteral("Data_Base"));
    Q_Inconsistencia->setSql(kSqlInconsistencia);
    auto* modelo = new ModeloInconsistencias(*Q_Inconsistencia, this);
    DS_Inconsistencia = modelo;

    cxGrid1->setModel(DS_Inconsistencia);
    // One line a row, whatever the text: long and multi-line texts are cut and shown whole as tooltips.
    cxGrid1->setWordWrap(false);
    cxGrid1->setTextElideMode(Qt::ElideRight);
    // The view does not take ownership of a delegate; making the grid its parent is what frees it.
    cxGrid1->setItemDelegate(new DelegadoUmaLinha(cxGrid1));
    cxGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Lowered first because the default size is held to the minimum: a font height of 15 asks for
    // rows of 21, which a larger minimum would override.
    cxGrid1->verticalHeader()->setMinimumSectionSize(1);
    cxGrid1->verticalHeader()->setDefaultSectionSize(cxGrid1->fontMetrics().height() + 6);
    // The layout's widths are floors: a column widens to the texts it shows, within the window, and
    // the description takes the rest.
    for (int c = 0; c < kNumColunas; ++c)
        if (kColunas[c].largura > 0) {
            // The five set widths add up to 491, so at the initial 885 the description has at most
            // about 394. Its own width of 0 is skipped here.
            cxGrid1->setColumnWidth(c, kColunas[c].largura);
            cxGrid1->setColumnMinimumWidth(c, kColunas[c].largura);
        }
    auto* area = new QVBoxLayout(ClientArea);
    area->setContentsMargins(0, 0, 0, 0);
    area->setSpacing(0);
    area->addWidget(cxGrid1, 1);
    auto* rodape = new QHBoxLayout;
    rodape->setContentsMargins(0, 2, 0, 2);
    rodape->addWidget(cxGrid1Rodape);
    rodape->addStretch(1);
    area->addLayout(rodape);
    // The footer stays under the first column.
    cxGrid1Rodape->setFixedWidth(cxGrid1->columnWidth(0));
    // The signal reports only later changes, hence the width set once by hand just before.
    ui::connectGuarded(cxGrid1->horizontalHeader(), &QHeaderView::sectionResized, this,
                       [this](int section, int, int width) {
                           if (section == 0)
                               cxGrid1Rodape->setFixedWidth(width);
                       });

    Relatorio = std::make_unique<report::Report>();
    Relatorio->load(kLayoutRelatorio);
    // What the user sees of the report outside its pages: the print job, the PDF's title and file.
    Relatorio->setName(QStringLiteral("Relação Inconsistências Contabilização"));
    Q_Relatorio = std::make_unique<report::QueryDataSource>(*Q_Inconsistencia);
    // The report gets a bare pointer; the form stays the owner and must free the report first.
    Relatorio->setDataSource(Q_Relatorio.get());
    // Runs at print time, so it picks up the header texts that FormCreate sets only after this
    // constructor.
    Relatorio->beforePrint = [this] { RelatorioBeforePrint(this); };

    ui::connectGuarded(B_Imprime, &QToolButton::clicked, this, [this] { B_ImprimeClick(B_Imprime); });
    ui::connectGuarded(B_Pdf, &QToolButton::clicked, this, [this] { B_PdfClick(B_Pdf); });
    // The query is still closed, so this gives an empty grid and a count of zero.
    atualizarGrade();
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia() {
    // Only a reference to this very form is emptied; one to another instance stays.
    if (F_ProcessarContabilizacaoInconsistencia == this)
        F_ProcessarContabilizacaoInconsistencia = nullptr;
    // The report's pipeline reads the query: both go before it.
    Relatorio.reset();
    // Left to the members' own order, Q_Relatorio, declared last, would be destroyed first while
    // the report still pointed at it.
    Q_Relatorio.reset();
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate(QObject* Sender) {
    TF_Single_Form5::FormCreate(Sender);
    Q_Inconsistencia->open();
    // Needed again, as the constructor's refill found the query closed.
    atualizarGrade();
    // A current company of 0 gives "<Todas>" in the header.
    sEmpresaContabil = NomeEmpresa(EmpresaAtual().toDouble());
    const QString formato = core::formatSettings().shortDateFormat;
    // The server's date is read twice, as the period's start and end.
    const QString inicio = core::formatDateTime(formato, core::fromDayCount(DataHoraServidor()));
    // With a date-only format the two texts differ only when the day changes between the two
    // reads.
    const QString fim = core::formatDateTime(formato, core::fromDayCount(DataHoraServidor()));
    sPeriodoContabil = inicio + QStringLiteral(" a ") + fim;
}

void TF_ProcessarContabilizacaoInconsistencia::FormShow(QObject* Sender) {
    TF_Single_Form5::FormShow(Sender);
}

void TF_ProcessarContabilizacaoInconsistencia::atualizarGrade() {
    // DS_Inconsistencia is only ever given the model made in the constructor. That class has no
    // Q_OBJECT, so qobject_cast could not be used on it.
    auto* modelo = static_cast<ModeloInconsistencias*>(DS_Inconsistencia);
    modelo->recarregar();
    // Counts the model's rows, so it has to follow the refill.
    cxGrid1Rodape->setText(core::formatFloat(kFormatoRodape, modelo->rowCount()));
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick(QObject*) {
    // Set on every click, because B_PdfClick leaves the same report on the PDF device.
    Relatorio->setDeviceType(QStringLiteral("Printer"));
    Relatorio->print();
}

void TF_ProcessarContabilizacaoInconsistencia::B_PdfClick(QObject*) {
    // An empty answer ends the action before device or file name is touched.
    const QString arquivo = ui::askPdfFile(Relatorio->name(), this);
    if (arquivo.isEmpty())
        return;
    Relatorio->setDeviceType(QStringLiteral("PDFFile"));
    Relatorio->setTextFileName(arquivo);
    Relatorio->print();
}

void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint(QObject*) {
    // Both names must exist in the report layout; renaming a label there means changing it here as
    // well.
    Relatorio->component(QStringLiteral("pplbEmpresa"))->setCaption(sEmpresaContabil);
    Relatorio->component(QStringLiteral("pplbPeriodo"))->setCaption(sPeriodoContabil);
}

} // namespace corvanta::library
