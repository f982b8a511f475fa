#pragma once

#include <corvanta/textprint/device.h>

namespace corvanta::textprint {

//! Raw ESC/P for dot-matrix printers: reset, line spacing, page length, then each text at its absolute
//! position with its pitch and attributes, a form feed after every page. Letters are transliterated to
//! printable ASCII; no character of the data can reach the printer as a control code. A text may run
//! past the page's last column up to the printer's carriage width; lines below the page's last line are
//! left out, so that every page starts at its own top of form.
class EscpDevice : public Device {
public:
    //! Writes the bytes to the file at path.
    static EscpDevice toFile(const QString& path);
    //! Sends the bytes to a CUPS queue as a raw job (`lp -d queue -o raw`); queue empty: the default
    //! destination. lpProgram is the lp command to run.
    static EscpDevice toQueue(const QString& queue, const QString& lpProgram = QStringLiteral("lp"));

    void output(const Document& doc) override;

    //! Width in inches of the printer's carriage (default: a wide carriage, 13.6"); a character that
    //! would end beyond it is left out. Values of 1" or less are not taken.
    double carriageWidth() const { return carriage_; }
    void setCarriageWidth(double inches);

    //! The bytes of a whole job for a printer whose carriage is carriageWidth inches wide.
    static QByteArray encode(const Document& doc, double carriageWidth = wideCarriageInches);
    //! The commands that select a text format (pitch, condensed, double width, bold, italic, underline).
    static QByteArray formatCommands(const TextFormat& format);
    //! A character as the printer gets it: one printable ASCII byte.
    static char transliterate(QChar c);

private:
    EscpDevice() = default;
    bool toQueue_ = false;
    double carriage_ = wideCarriageInches;
    QString target_;
    QString lpProgram_;
};

//! Submits raw data to a CUPS queue with lp, given an argument list (never a shell).
//! Throws TextPrintError when lp is missing, fails or does not answer.
void submitRawJob(const QString& lpProgram, const QString& queue, const QByteArray& data, int copies,
                  const QString& title);

} // namespace corvanta::textprint
