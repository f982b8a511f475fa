/*
 * Collects texts placed by line and column into the pages of one print job, then sends the
 * finished document to a device. Abrir checks the page settings and starts a document with one
 * page, Imp and ImpF add texts to its last page, NovaPagina starts the next, and Fechar ends the
 * job and outputs it. Outside an open job, these last four throw. The document stays readable
 * after the job ends, until the next Abrir replaces it.
 */
#include <corvanta/textprint/textprinter.h>

#include <corvanta/textprint/escp.h>
#include <corvanta/textprint/preview.h>

namespace corvanta::textprint {

namespace {
constexpr int kMaxLine = 999;
constexpr int kMaxColumns = 999;
} // namespace

struct TextPrinter::Private {
    Document doc;
    // While true, doc has at least one page, which is what makes pages.last() valid in place() and
    // NovaPagina().
    bool open = false;
    QString printerName;
    QString jobTitle = QStringLiteral("Corvanta");
    double carriageWidth = wideCarriageInches;
    std::shared_ptr<Device> printDevice;
    std::shared_ptr<Device> previewDevice;

    void requireOpen(const char* operation) const {
        if (!open)
            throw TextPrintError(QStringLiteral("%1: nenhum trabalho de impressão aberto.")
                                     .arg(QString::fromLatin1(operation)));
    }
    // A position out of range is dropped without an error. Only the starting column is checked:
    // with 80 columns, a text at column 81 is lost, but one of ten characters at column 80 is
    // stored whole. The line is checked against kMaxLine, not the page's own line count.
    void place(int linha, int coluna, quint32 cor, quint16 estilo, QString&& texto) {
        if (linha < 1 || linha > kMaxLine || coluna < 1 || coluna > doc.setup.TamanhoQteColunas)
            return;
        // A literal's characters are copied: they live in the caller's module, which may be unloaded while
        // the job is still kept (the library places texts, the host keeps the job). A text the caller
        // built is taken as it is.
        if (!texto.data_ptr().isMutable())
            texto = QString(texto.constData(), texto.size());
        doc.pages.last().texts.append(PlacedText{linha, coluna, std::move(texto), estilo, cor});
    }
};

TextPrinter::TextPrinter() : d(std::make_unique<Private>()) {}
// Defined here, where Private is complete, because unique_ptr needs the full type to delete it.
TextPrinter::~TextPrinter() = default;

bool TextPrinter::isOpen() const {
    return d->open;
}
const Document& TextPrinter::document() const {
    return d->doc;
}
QString TextPrinter::printerName() const {
    return d->printerName;
}
void TextPrinter::setPrinterName(const QString& name) {
    d->printerName = name;
}
double TextPrinter::carriageWidth() const {
    return d->carriageWidth;
}
// A width of 1 inch or less is ignored and the previous one stays.
void TextPrinter::setCarriageWidth(double inches) {
    if (inches > 1)
        d->carriageWidth = inches;
}
QString TextPrinter::jobTitle() const {
    return d->jobTitle;
}
void TextPrinter::setJobTitle(const QString& title) {
    d->jobTitle = title;
}
void TextPrinter::setPrintDevice(std::shared_ptr<Device> device) {
    d->printDevice = std::move(device);
}
void TextPrinter::setPreviewDevice(std::shared_ptr<Device> device) {
    d->previewDevice = std::move(device);
}

void TextPrinter::Abrir() {
    if (d->open)
        throw TextPrintError(
            QStringLiteral("Já existe um trabalho de impressão aberto; feche-o ou abandone-o "
                           "antes de abrir outro."));
    if (TamanhoQteLinhas < 1 || TamanhoQteLinhas > kMaxLine)
        throw TextPrintError(QStringLiteral("Número de linhas da página inválido: %1 (de 1 a %2).")
                                 .arg(TamanhoQteLinhas)
                                 .arg(kMaxLine));
    if (TamanhoQteColunas < 1 || TamanhoQteColunas > kMaxColumns)
        throw TextPrintError(QStringLiteral("Número de colunas da página inválido: %1 (de 1 a %2).")
                                 .arg(TamanhoQteColunas)
                                 .arg(kMaxColumns));
    if (NumerodeCopias < 1)
        throw TextPrintError(QStringLiteral("Número de cópias inválido: %1.").arg(NumerodeCopias));
    // Built aside and moved in only after the checks, so a refused Abrir leaves the previous
    // document intact. The settings are copied: changing them, or the job title, while the job is
    // open does not affect it.
    Document doc;
    doc.setup.TamanhoQteLinhas = TamanhoQteLinhas;
    doc.setup.TamanhoQteColunas = TamanhoQteColunas;
    doc.setup.TamanhoQteLPP = TamanhoQteLPP;
    doc.setup.FonteTamanhoPadrao = FonteTamanhoPadrao;
    doc.setup.FonteEstiloPadrao = FonteEstiloPadrao;
    doc.setup.Acentuacao = Acentuacao;
    doc.setup.NumerodeCopias = NumerodeCopias;
    doc.setup.jobTitle = d->jobTitle;
    doc.pages.append(Page{});
    d->doc = std::move(doc);
    d->open = true;
}

// By value: most texts are made for the call, and are moved into the page.
void TextPrinter::Imp(int linha, int coluna, quint32 cor, QString texto) {
    d->requireOpen("Imp");
    d->place(linha, coluna, cor, 0, std::move(texto));
}

void TextPrinter::ImpF(int linha, int coluna, quint32 cor, quint16 estilo, QString texto) {
    d->requireOpen("ImpF");
    d->place(linha, coluna, cor, estilo, std::move(texto));
}

void TextPrinter::NovaPagina() {
    d->requireOpen("NovaPagina");
    // The next page of a run of forms takes about as many texts as the last.
    const qsizetype antes = d->doc.pages.last().texts.size();
    d->doc.pages.append(Page{});
    d->doc.pages.last().texts.reserve(antes);
}

void TextPrinter::Fechar() {
    d->requireOpen("Fechar");
    // Cleared before any output, so a device that throws still leaves the job closed and Abrir can
    // be called again.
    d->open = false;
    if (OpcoesPreview.Preview) {
        if (d->previewDevice)
            d->previewDevice->output(d->doc);
        else
            PreviewDevice([this](const Document& doc) { print(doc); }).output(d->doc);
    } else {
        print(d->doc);
    }
}

// Ends the job without output; harmless when none is open.
void TextPrinter::abandon() {
    d->open = false;
}

// An installed print device wins over both built-in routes. The printer name, carriage width and
// UsaGerenciadorImpr are read now, not at Abrir, so changes made during the job count.
void TextPrinter::print(const Document& doc) {
    if (d->printDevice) {
        d->printDevice->output(doc);
    } else if (UsaGerenciadorImpr) {
        PrinterDevice(d->printerName).output(doc);
    } else {
        EscpDevice escp = EscpDevice::toQueue(d->printerName);
        escp.setCarriageWidth(d->carriageWidth);
        escp.output(doc);
    }
}

} // namespace corvanta::textprint
