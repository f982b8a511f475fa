// A result page of 10,000 contracts (RetornoOfPaginacaoOfCTe...: the CT-e service's BuscarCTes answer)
// written and read by our runtime, against zeep doing the same on the same XML and against a bare
// QXmlStreamReader pass over the same bytes, the limit of any decoder built on it. Prints time, bytes per
// second and the peak memory each decode adds.
//   bench_soap_page [COUNT]
#include "webservices/registrations.h"

#include <corvanta/soap/client.h>
#include <corvanta/soap/wsdl.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

using namespace corvanta::soap;

namespace {

using Clock = std::chrono::steady_clock;

// Kilobytes of a line of /proc/self/status ("VmRSS", "VmHWM").
long statusKb(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0)
            return std::stol(line.substr(prefix.size()));
    }
    return -1;
}

// Resets the peak resident size to the current one (Linux 4.0 and later).
void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

template <typename F> double bestMs(int runs, F f) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        f();
        best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return best;
}

std::unique_ptr<Remotable> makePage(const RemotableClass* envelopeClass, int count) {
    auto envelope = envelopeClass->createInstance();
    envelope->setInteger(envelope->field(u"CodigoMensagem"), 0);
    envelope->setText(envelope->field(u"DataRetorno"), QStringLiteral("01/03/2024 08:30:00"));
    envelope->setText(envelope->field(u"Mensagem"), QString());
    envelope->setBoolean(envelope->field(u"Status"), true);
    const int objeto = envelope->field(u"Objeto");
    const auto* pageClass = static_cast<const RemotableClass*>(envelopeClass->field(objeto).type());
    auto page = pageClass->createInstance();
    const int itens = page->field(u"Itens");
    const auto* arrayType = static_cast<const ArrayType*>(pageClass->field(itens).type());
    const auto* cteClass = static_cast<const RemotableClass*>(arrayType->itemType());
    RemotableArrayPtr items = RemotableArray::create(arrayType, count);
    for (int i = 0; i < count; ++i) {
        auto cte = cteClass->createInstance();
        // The simple fields a freight bill carries; its nested contracts nil, as the service sends them
        // when not asked for the documents.
        for (int f = 0; f < cteClass->fieldCount(); ++f) {
            const FieldInfo& info = cteClass->field(f);
            switch (info.valueKind()) {
            case ValueKind::Text:
                cte->setText(f, QStringLiteral("%1-%2").arg(info.name()).arg(i));
                break;
            case ValueKind::Int:
                cte->setInteger(f, i * 31 + f);
                break;
            case ValueKind::Boolean:
                cte->setBoolean(f, (i + f) % 2);
                break;
            case ValueKind::Enumeration:
                cte->setEnumeration(f, (i + f) % static_cast<const EnumType*>(info.type())->memberCount());
                break;
            case ValueKind::Object:
                if (info.type() == XSDecimal::staticClass())
                    cte->setObject(f, std::make_unique<XSDecimal>(QStringLiteral("%1.%2").arg(i).arg(f)));
                else if (info.type() == XSDateTime::staticClass())
                    cte->setObject(f,
                                   std::make_unique<XSDateTime>(QDateTime(QDate(2024, 3, 1), QTime(8, 30))));
                else if (info.flags() & FlagNillable)
                    cte->setNil(f);
                break;
            default:
                if (info.flags() & FlagNillable)
                    cte->setNil(f);
                break;
            }
        }
        items->setObject(i, std::move(cte));
    }
    page->setArray(itens, items);
    page->setInteger(page->field(u"NumeroTotalDeRegistro"), count);
    envelope->setObject(objeto, std::move(page));
    return envelope;
}

} // namespace

// The memory one decode of the page in FILE adds to a process that holds the XML bytes (the transport's
// answer): prints the peak and what stays (the decoded objects), in kB.
int decodePeak(const QString& path) {
    corvanta::webservices::registerBindings();
    const MethodType* method = invokableRegistry().findInterface(u"ICTe")->type->method(u"BuscarCTes");
    const auto* envelopeClass = static_cast<const RemotableClass*>(method->resultType);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray xml = f.readAll();
    XmlLimits limits;
    limits.maxBytes = qint64(1) << 30;
    const long before = statusKb("VmRSS");
    resetPeak();
    const std::unique_ptr<Remotable> decoded = objectFromXml(xml, envelopeClass, limits);
    std::printf("%ld %ld\n", statusKb("VmHWM") - before, statusKb("VmRSS") - before);
    return decoded ? 0 : 1;
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::string(argv[1]) == "--decode-peak")
        return decodePeak(QString::fromLocal8Bit(argv[2]));
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10'000;
    corvanta::webservices::registerBindings();
    const InterfaceEntry* cte = invokableRegistry().findInterface(u"ICTe");
    const MethodType* method = cte->type->method(u"BuscarCTes");
    const auto* envelopeClass = static_cast<const RemotableClass*>(method->resultType);
    const QString ns = xmlNamespaceOf(envelopeClass);
    const QString name = xmlNameOf(envelopeClass);

    auto page = makePage(envelopeClass, count);
    QByteArray xml;
    const double writeMs = bestMs(5, [&] { xml = objectToXml(page.get(), ns, name); });
    page.reset();
    const double mb = double(xml.size()) / 1e6;

    // The bare pass both ways the reader takes bytes: the faster is the limit a decoder is held to.
    const auto bare = [&](bool device) {
        QBuffer buffer;
        buffer.setData(xml);
        buffer.open(QIODevice::ReadOnly);
        QXmlStreamReader reader;
        if (device)
            reader.setDevice(&buffer);
        else
            reader.addData(xml);
        while (!reader.atEnd())
            reader.readNext();
        if (reader.hasError())
            std::fprintf(stderr, "bare pass: %s\n", qPrintable(reader.errorString()));
    };
    const double bareArrayMs = bestMs(5, [&] { bare(false); });
    const double bareDeviceMs = bestMs(5, [&] { bare(true); });
    const double bareMs = std::min(bareArrayMs, bareDeviceMs);

    XmlLimits limits;
    limits.maxBytes = qint64(1) << 30;
    std::unique_ptr<Remotable> decoded;
    const double readMs = bestMs(5, [&] {
        decoded.reset();
        decoded = objectFromXml(xml, envelopeClass, limits);
    });
    const bool same = objectToXml(decoded.get(), ns, name) == xml;
    decoded.reset();

    std::printf("page of %d contracts (%s): %.2f MB of XML; decoded again identical: %s\n", count,
                qPrintable(name), mb, same ? "yes" : "NO");
    std::printf("%-30s %9.1f ms  %8.1f MB/s\n", "ours, serialise:", writeMs, mb / writeMs * 1e3);
    std::printf("%-30s %9.1f ms  %8.1f MB/s\n", "ours, decode:", readMs, mb / readMs * 1e3);
    std::printf("%-30s %9.1f ms  %8.1f MB/s\n", "bare pass, bytes given:", bareArrayMs,
                mb / bareArrayMs * 1e3);
    std::printf("%-30s %9.1f ms  %8.1f MB/s\n", "bare pass, through a device:", bareDeviceMs,
                mb / bareDeviceMs * 1e3);
    std::printf("decode at %.0f%% of the bare pass's speed (goal 50%%)\n", bareMs / readMs * 100);

    QTemporaryDir dir;
    const QString xmlPath = dir.filePath(QStringLiteral("page.xml"));
    const QString wsdlPath = dir.filePath(QStringLiteral("ICTe.wsdl"));
    QFile f(xmlPath);
    QFile w(wsdlPath);
    if (!f.open(QIODevice::WriteOnly) || !w.open(QIODevice::WriteOnly))
        return 1;
    f.write(xml);
    w.write(exportWsdl(*cte, QStringLiteral("http://127.0.0.1:9/ICTe")));
    f.close();
    w.close();

    // Memory is measured in a fresh process: in this one, the heap freed by the timed runs would be reused
    // without showing in the resident size.
    QProcess fresh;
    fresh.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    fresh.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--decode-peak"), xmlPath});
    fresh.waitForFinished(-1);
    const QList<QByteArray> kb = fresh.readAllStandardOutput().trimmed().split(' ');
    const double peakBytes = kb.value(0).toDouble() * 1024, heldBytes = kb.value(1).toDouble() * 1024;
    const double size = double(xml.size());
    std::printf("decode memory (fresh process): peak +%.1f MB over the XML bytes = %.2fx the XML (goal 2x), "
                "%.2fx counting the XML bytes too; the decoded objects keep %.1f MB\n",
                peakBytes / 1e6, peakBytes / size, (peakBytes + size) / size, heldBytes / 1e6);
    QProcess zeep;
    zeep.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    zeep.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral(CORVANTA_BENCH_ZEEP), wsdlPath, xmlPath, ns, name});
    if (!zeep.waitForFinished(-1) || zeep.exitCode() != 0) {
        std::printf("zeep: not measured (python3-zeep missing?)\n");
        return 0;
    }
    const QList<QByteArray> figures = zeep.readAllStandardOutput().trimmed().split(' ');
    const double zeepRead = figures.value(0).toDouble(), zeepWrite = figures.value(1).toDouble();
    std::printf("%-30s %9.1f ms  %8.1f MB/s\n", "zeep, decode:", zeepRead, mb / zeepRead * 1e3);
    std::printf("%-30s %9.1f ms  %8.1f MB/s\n", "zeep, serialise:", zeepWrite, mb / zeepWrite * 1e3);
    std::printf("ours against zeep: decode %.1fx, serialise %.1fx faster (goal 20x)\n", zeepRead / readMs,
                zeepWrite / writeMs);
    return 0;
}
