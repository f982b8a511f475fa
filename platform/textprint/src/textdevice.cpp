#include <corvanta/textprint/device.h>

#include "runs_p.h"

#include <corvanta/core/outputfile.h>

namespace corvanta::textprint {

Device::~Device() = default;

TextDevice::TextDevice(QString path) : path_(std::move(path)) {}

QString TextDevice::render(const Document& doc) {
    QString out;
    for (int p = 0; p < doc.pages.size(); ++p) {
        if (p > 0)
            out += QLatin1Char('\f');
        appendPageText(doc, p, out);
    }
    return out;
}

void TextDevice::output(const Document& doc) {
    // Page by page into UTF-8: the whole job is never held twice.
    QByteArray data;
    for (int p = 0; p < doc.pages.size(); ++p) {
        // The pages of a run are alike: room for all of them, as the first took, is made once.
        if (p == 1)
            data.reserve(qsizetype(double(data.size() + 1) * double(doc.pages.size()) * 1.1));
        if (p > 0)
            data += '\f';
        appendPageUtf8(doc, p, data);
    }
    try {
        core::OutputFile::write(path_, data);
    } catch (const core::FileError& e) {
        throw TextPrintError(QString::fromUtf8(e.what()));
    }
}

} // namespace corvanta::textprint
