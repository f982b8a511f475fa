/*
 * Drives the SOAP browser window with simulated mouse and keyboard input against a real HTTP
 * exchange on the loopback interface. The test picks an operation in the tree, fills in the URL
 * and one parameter, presses the call button, then checks both the result pane and the raw request
 * the server recorded. The server answers from its own thread, so its socket must be listening
 * before the window calls it. Bindings are registered once, before a window is built.
 */
#include "soap_browser.h"
#include "webservices/registrations.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

using corvanta::host::NavegadorServicos;

namespace {

// A one-shot HTTP server on 127.0.0.1 (a test double of the service): keeps the request, sends the answer.
class OneShotServer {
public:
    // The socket is bound and listening before the thread starts, so a client can connect even if
    // serve() has not reached accept yet.
    explicit OneShotServer(std::string answer) : m_answer(std::move(answer)) {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The zeroed address leaves the port at 0, so the kernel picks a free one; getsockname
        // then reads it back for port().
        socklen_t length = sizeof address;
        ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_socket, 1);
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    // A failed QVERIFY returns from the test early, perhaps before any client has connected. On
    // Linux the shutdown wakes a pending accept, so the join can finish; the descriptor is closed
    // only once the thread no longer uses it.
    ~OneShotServer() {
        ::shutdown(m_socket, SHUT_RDWR);
        m_thread.join();
        ::close(m_socket);
    }
    int port() const { return m_port; }
    // Filled by the server thread without a lock. Read it only after the answer has arrived, since
    // the recording ends before the answer is sent.
    const std::string& request() const { return m_request; }

private:
    void serve() {
        const int client = ::accept(m_socket, nullptr, nullptr);
        if (client < 0)
            return;
        char buffer[65536];
        // Headers and body: read until the body announced has come.
        for (;;) {
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            m_request.append(buffer, size_t(n));
            // Both searches restart from the beginning because a header may be split between two
            // reads. The body starts 4 bytes after the blank line is found, and 16 is the length
            // of "Content-Length: ". With the blank line at 200 and a length of 300, reading stops
            // at 504 bytes. The match is case-sensitive.
            const size_t end = m_request.find("\r\n\r\n");
            const size_t lengthAt = m_request.find("Content-Length: ");
            if (end != std::string::npos && lengthAt != std::string::npos &&
                m_request.size() >= end + 4 + std::stoul(m_request.substr(lengthAt + 16)))
                break;
        }
        const std::string response =
            "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: " +
            std::to_string(m_answer.size()) + "\r\nConnection: close\r\n\r\n" + m_answer;
        ::send(client, response.data(), response.size(), 0);
        ::close(client);
    }

    std::string m_answer;
    std::string m_request;
    int m_socket = -1;
    int m_port = 0;
    std::thread m_thread;
};

// Looks two levels below the first top-level item, which must exist: interface, then operation,
// both by the text of column 0. Gives the first match, or null if there is none.
QTreeWidgetItem* operationItem(QTreeWidget* tree, const QString& iface, const QString& operation) {
    QTreeWidgetItem* interfaces = tree->topLevelItem(0);
    for (int i = 0; i < interfaces->childCount(); ++i) {
        QTreeWidgetItem* item = interfaces->child(i);
        if (item->text(0) != iface)
            continue;
        for (int j = 0; j < item->childCount(); ++j) {
            if (item->child(j)->text(0) == operation)
                return item->child(j);
        }
    }
    return nullptr;
}

} // namespace

class TestSoapBrowser : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // With a proxy set in the environment, an HTTP client that honours it would not connect
        // directly to the loopback server.
        qunsetenv("http_proxy");
        qunsetenv("HTTP_PROXY");
        corvanta::webservices::registerBindings();
    }
    void callsAnOperationWithItsSimpleParameters();
};

void TestSoapBrowser::callsAnOperationWithItsSimpleParameters() {
    // Declared before the window, so it is destroyed after it. The answer mixes plain values with
    // two nil elements to check that both kinds reach the result pane.
    OneShotServer server(
        "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
        "<BuscarCTePorProtocoloResponse xmlns=\"http://tempuri.org/\"><BuscarCTePorProtocoloResult "
        "xmlns:a=\"http://schemas.datacontract.org/2004/07/RUV.WebService\" "
        "xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\"><a:CodigoMensagem>200</a:CodigoMensagem>"
        "<a:DataRetorno>01/03/2024</a:DataRetorno><a:Mensagem i:nil=\"true\"/><a:Objeto i:nil=\"true\"/>"
        "<a:Status>true</a:Status></BuscarCTePorProtocoloResult></BuscarCTePorProtocoloResponse></s:Body>"
        "</s:Envelope>");
    NavegadorServicos window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTreeWidgetItem* item =
        operationItem(window.arvore(), QStringLiteral("ICTe"), QStringLiteral("BuscarCTePorProtocolo"));
    QVERIFY(item);
    // Scrolling also expands the parents; an item under a collapsed parent has no visible
    // rectangle to click. That rectangle is in viewport coordinates, hence the click on the
    // viewport.
    window.arvore()->scrollToItem(item);
    QTest::mouseClick(window.arvore()->viewport(), Qt::LeftButton, {},
                      window.arvore()->visualItemRect(item).center());
    QCOMPARE(window.arvore()->currentItem(), item);
    QTest::mouseClick(window.abas()->tabBar(), Qt::LeftButton, {},
                      window.abas()->tabBar()->tabRect(1).center());
    QCOMPARE(window.abas()->currentIndex(), 1);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    QVERIFY(window.botaoChamar()->isEnabled());
    auto* protocol = qobject_cast<QLineEdit*>(window.campo(QStringLiteral("protocoloCTe")));
    QVERIFY(protocol);
    QVERIFY(window.campo(QStringLiteral("tipoDocumentoRetorno")));
    QTest::keyClicks(window.url(), QStringLiteral("http://127.0.0.1:%1/CTe.svc").arg(server.port()));
    QTest::keyClicks(protocol, QStringLiteral("77"));
    QTest::mouseClick(window.botaoChamar(), Qt::LeftButton);
    // Read straight after the click with no waiting, so the call has to finish inside the button's
    // handler.
    const QString result = window.resultado();
    QVERIFY2(result.contains(QStringLiteral("CodigoMensagem>200<")), qPrintable(result));
    QVERIFY2(result.contains(QStringLiteral("Status>true<")), qPrintable(result));
    QVERIFY(result.contains(QStringLiteral("nil=\"true\"")));
    // The request carried the parameter typed and left the untouched enumeration out.
    QVERIFY(server.request().find("SOAPAction: \"http://tempuri.org/ICTe/BuscarCTePorProtocolo\"") !=
            std::string::npos);
    QVERIFY(server.request().find("<protocoloCTe>77</protocoloCTe>") != std::string::npos);
    QVERIFY(server.request().find("tipoDocumentoRetorno") == std::string::npos);

    // A typing error is told in the result pane, without a call.
    protocol->clear();
    // The server accepts one connection only, so this second click relies on the value being
    // rejected before anything is sent. The expected message names the parameter, its type and the
    // text typed.
    QTest::keyClicks(protocol, QStringLiteral("sete"));
    QTest::mouseClick(window.botaoChamar(), Qt::LeftButton);
    QVERIFY2(window.resultado().contains(QStringLiteral("Valor inválido para protocoloCTe (int): sete")),
             qPrintable(window.resultado()));
}

QTEST_MAIN(TestSoapBrowser)
#include "tst_soapbrowser.moc"
