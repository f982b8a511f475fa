#pragma once

#include <corvanta/textprint/device.h>

#include <memory>

namespace corvanta::textprint {

//! The text-page printer: a job of `TamanhoQteLinhas` lines by `TamanhoQteColunas` columns, filled with
//! `Imp` and `ImpF`, paged with `NovaPagina`, and ended with `Fechar`, which previews or prints it.
//! The set-up properties are read when the job is opened; changing them later affects the next job.
class TextPrinter {
public:
    //! The preview switch.
    struct PreviewOptions {
        bool Preview = false;
    };

    int TamanhoQteLinhas = 66;
    int TamanhoQteColunas = 80;
    LinesPerInch TamanhoQteLPP = LinesPerInch::Seis;
    FontPitch FonteTamanhoPadrao = FontPitch::S10cpp;
    //! Style bits used by `Imp` and by `ImpF` with style 0.
    quint16 FonteEstiloPadrao = 0;
    AccentMode Acentuacao = AccentMode::Transliterate;
    PreviewOptions OpcoesPreview;
    //! On: printing goes through the print manager (PrinterDevice); off: raw ESC/P to the printer's queue.
    bool UsaGerenciadorImpr = true;
    int NumerodeCopias = 1;

    TextPrinter();
    ~TextPrinter();
    TextPrinter(const TextPrinter&) = delete;
    TextPrinter& operator=(const TextPrinter&) = delete;

    //! Starts a job on page 1. Throws TextPrintError while a job is open or when the set-up is not valid
    //! (lines 1 to 999, columns 1 to 999, at least one copy).
    void Abrir();
    //! Places text with its first character at line and column of the current page, in the default style.
    //! A line outside 1 to 999 or a column outside 1 to `TamanhoQteColunas` drops the text; a long text
    //! may run past the last column. Throws TextPrintError when no job is open.
    void Imp(int linha, int coluna, quint32 cor, QString texto);
    //! As `Imp`, with the style bits of estilo (see StyleBit; 0 is the default style).
    void ImpF(int linha, int coluna, quint32 cor, quint16 estilo, QString texto);
    //! Ends the current page; later texts go to the next one. Throws TextPrintError when no job is open.
    void NovaPagina();
    //! Ends the job and hands it to the preview (when `OpcoesPreview.Preview` is on) or to the print
    //! device. The job is closed even when the device fails; its TextPrintError then propagates.
    void Fechar();
    //! Drops the open job, if any, without printing it, so that the next `Abrir` is accepted.
    void abandon();

    //! Whether a job is open.
    bool isOpen() const;
    //! The open job, or the last one ended or abandoned (empty before the first).
    const Document& document() const;

    //! The printer or CUPS queue to print to; empty: the default one.
    QString printerName() const;
    void setPrinterName(const QString& name);
    //! Width in inches of the dot-matrix printer's carriage, for raw ESC/P printing (default: a wide
    //! carriage, 13.6"); what a text would print beyond it is lost.
    double carriageWidth() const;
    void setCarriageWidth(double inches);
    //! The title the print jobs carry.
    QString jobTitle() const;
    void setJobTitle(const QString& title);
    //! Replaces where `Fechar` (and the preview's print button) prints; null restores the default,
    //! chosen by `UsaGerenciadorImpr`.
    void setPrintDevice(std::shared_ptr<Device> device);
    //! Replaces the preview; null restores the modal preview window.
    void setPreviewDevice(std::shared_ptr<Device> device);
    //! Prints a job through the print device (as the preview's print button does).
    void print(const Document& doc);

private:
    struct Private;
    const std::unique_ptr<Private> d;
};

} // namespace corvanta::textprint
