#include <corvanta/textprint/device.h>

#include <QSaveFile>

namespace corvanta::textprint {

Device::~Device() = default;

TextDevice::TextDevice(QString path) : path_(std::move(path)) {}

QString TextDevice::render(const Document& doc) {
    QString out;
    for (int p = 0; p < doc.pages.size(); ++p) {
        if (p > 0)
            out += QLatin1Char('\f');
        for (const QString& line : pageLines(doc, p)) {
            out += line;
            out += QLatin1Char('\n');
        }
    }
    return out;
}

void TextDevice::output(const Document& doc) {
    const QByteArray data = render(doc).toUtf8();
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw TextPrintError(
            QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(path_, file.errorString()));
}

} // namespace corvanta::textprint
