// A result page of 10,000 contracts (RetornoOfPaginacaoOfCTe...: the CT-e service's BuscarCTes answer)
// written and read by our runtime, against zeep doing the same on the same XML and against a bare
// QXmlStreamReader pass over the same bytes (the limit a decoder is held to), and a bare pass of the
// runtime's own reader. Prints time, bytes per second and the peak memory each decode adds. Times are the
// best of several runs, in CPU time of the process (so that other work on the machine does not change the
// ratios) and, beside it, in wall time; the ratios are of CPU times.
//   bench_soap_page [COUNT]
//   bench_soap_page --only serialise|decode [COUNT]   ours alone, ten times over (for a profiler)
#include "webservices/registrations.h"
#include "xmlreader_p.h"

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
#include <ctime>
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

double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct Times {
    double cpu = 1e300;
    double wall = 1e300;
};

template <typename F> Times best(int runs, F f) {
    Times out;
    for (int i = 0; i < runs; ++i) {
        const double cpu = cpuMs();
        const auto start = Clock::now();
        f();
        out.wall =
            std::min(out.wall, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        out.cpu = std::min(out.cpu, cpuMs() - cpu);
    }
    return out;
}

void printTimes(const char* what, Times t, double mb) {
    std::printf("%-30s %9.1f ms CPU %9.1f ms wall  %8.1f MB/s\n", what, t.cpu, t.wall, mb / t.cpu * 1e3);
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
    std::string only;
    if (argc >= 3 && std::string(argv[1]) == "--only") {
        only = argv[2];
        argv += 2;
        argc -= 2;
    }
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10'000;
    corvanta::webservices::registerBindings();
    const InterfaceEntry* cte = invokableRegistry().findInterface(u"ICTe");
    const MethodType* method = cte->type->method(u"BuscarCTes");
    const auto* envelopeClass = static_cast<const RemotableClass*>(method->resultType);
    const QString ns = xmlNamespaceOf(envelopeClass);
    const QString name = xmlNameOf(envelopeClass);

    auto page = makePage(envelopeClass, count);
    QByteArray xml;
    const Times write = best(5, [&] { xml = objectToXml(page.get(), ns, name); });
    const double mb = double(xml.size()) / 1e6;
    if (!only.empty()) {
        XmlLimits limits;
        limits.maxBytes = qint64(1) << 30;
        const Times t = only == "serialise" ? best(10, [&] { xml = objectToXml(page.get(), ns, name); })
                                            : best(10, [&] { objectFromXml(xml, envelopeClass, limits); });
        printTimes(only.c_str(), t, mb);
        return 0;
    }
    page.reset();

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
    const Times bareArray = best(5, [&] { bare(false); });
    const Times bareDevice = best(5, [&] { bare(true); });
    const double bareMs = std::min(bareArray.cpu, bareDevice.cpu);
    // The runtime's own reader with nothing done on its tokens but taking the texts.
    const Times ownBare = best(5, [&] {
        wire::XmlPullReader reader(std::string_view(xml.constData(), size_t(xml.size())), 1 << 20);
        size_t texts = 0;
        try {
            for (;;) {
                const auto token = reader.next();
                if (token == wire::XmlPullReader::Token::EndDocument)
                    break;
                if (token == wire::XmlPullReader::Token::Characters)
                    texts += reader.text().size();
            }
        } catch (const wire::XmlSyntaxError& e) {
            std::fprintf(stderr, "own bare pass: %s\n", qPrintable(e.reason));
        }
        if (texts == 0)
            std::fprintf(stderr, "own bare pass: no text\n");
    });

    XmlLimits limits;
    limits.maxBytes = qint64(1) << 30;
    std::unique_ptr<Remotable> decoded;
    const Times read = best(5, [&] {
        decoded.reset();
        decoded = objectFromXml(xml, envelopeClass, limits);
    });
    const bool same = objectToXml(decoded.get(), ns, name) == xml;
    decoded.reset();

    std::printf("page of %d contracts (%s): %.2f MB of XML; decoded again identical: %s\n", count,
                qPrintable(name), mb, same ? "yes" : "NO");
    printTimes("ours, serialise:", write, mb);
    printTimes("ours, decode:", read, mb);
    printTimes("bare pass, bytes given:", bareArray, mb);
    printTimes("bare pass, through a device:", bareDevice, mb);
    printTimes("our reader's bare pass:", ownBare, mb);
    std::printf(
        "decode at %.0f%% of the bare pass's speed (goal 50%%); at %.0f%% of our reader's bare pass\n",
        bareMs / read.cpu * 100, ownBare.cpu / read.cpu * 100);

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
    // CPU and wall times of decoding, then of serialising.
    const QList<QByteArray> figures = zeep.readAllStandardOutput().trimmed().split(' ');
    const Times zeepRead{figures.value(0).toDouble(), figures.value(1).toDouble()};
    const Times zeepWrite{figures.value(2).toDouble(), figures.value(3).toDouble()};
    printTimes("zeep, decode:", zeepRead, mb);
    printTimes("zeep, serialise:", zeepWrite, mb);
    std::printf(
        "ours against zeep: decode %.1fx, serialise %.1fx faster (goal 20x); in wall time %.1fx, %.1fx\n",
        zeepRead.cpu / read.cpu, zeepWrite.cpu / write.cpu, zeepRead.wall / read.wall,
        zeepWrite.wall / write.wall);
    return 0;
}
