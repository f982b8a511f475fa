/*
 * Sends one SOAP request as an HTTP POST through libcurl and hands back status, content type and
 * body. Each post() call builds its own handle, header list and Sink, so calls share only
 * libcurl's global setup, which the constructor runs once. Curl pushes the reply through writeBody
 * into the Sink; post() then moves the body into the response or throws a TransportError. An HTTP
 * error status is no exception here: it comes back in the response like any other status.
 */
#include <corvanta/soap/transport.h>

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace corvanta::soap {

namespace {

QString kindText(TransportError::Kind kind) {
    switch (kind) {
    case TransportError::Kind::Timeout:
        return QStringLiteral("tempo esgotado");
    case TransportError::Kind::Connect:
        return QStringLiteral("falha de conexão");
    case TransportError::Kind::Tls:
        return QStringLiteral("falha de TLS");
    case TransportError::Kind::Proxy:
        return QStringLiteral("falha no proxy");
    case TransportError::Kind::TooLarge:
        return QStringLiteral("resposta grande demais");
    case TransportError::Kind::HttpStatus:
        return QStringLiteral("erro HTTP");
    case TransportError::Kind::Other:
        break;
    }
    return QStringLiteral("falha de transporte");
}

// Collects the reply. overflow lets post() tell a refusal by writeBody from any other write error.
struct Sink {
    QByteArray body;
    qint64 cap = 0;
    bool overflow = false;
};

// Curl calls this once per chunk. The check comes before the append, so body never grows past cap:
// with cap 10 and 8 bytes held, a chunk of 2 is taken and one of 3 refused.
size_t writeBody(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const size_t bytes = size * count;
    if (sink->body.size() + qint64(bytes) > sink->cap) {
        sink->overflow = true;
        return 0; // makes curl stop with a write error
    }
    sink->body.append(data, qsizetype(bytes));
    return bytes;
}

// Connect also covers an empty reply and a broken send or receive, so it does not prove that the
// request never reached the server.
TransportError::Kind kindOf(CURLcode code) {
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        return TransportError::Kind::Timeout;
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
        return TransportError::Kind::Connect;
    case CURLE_COULDNT_RESOLVE_PROXY:
        return TransportError::Kind::Proxy;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return TransportError::Kind::Tls;
    case CURLE_FILESIZE_EXCEEDED:
        return TransportError::Kind::TooLarge;
    default:
        return TransportError::Kind::Other;
    }
}

} // namespace

// The four-argument arg() fills all places in one pass, so a "%20" in the URL is not taken for a
// place marker.
TransportError::TransportError(Kind kind, const QString& reason, const HttpRequest& request, int httpStatus,
                               const QByteArray& bodyStart)
    : SoapError(QStringLiteral("%1 ao chamar %2 em %3: %4")
                    .arg(kindText(kind), request.operation, request.url, reason)),
      m_kind(kind), m_reason(reason), m_url(request.url), m_operation(request.operation),
      m_status(httpStatus), m_bodyStart(bodyStart) {}

Transport::~Transport() = default;

CurlTransport::CurlTransport() {
    static std::once_flag init;
    // Global setup must come before the first easy handle; call_once makes concurrent constructors
    // wait for it.
    std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CurlTransport::~CurlTransport() = default;

HttpResponse CurlTransport::post(const HttpRequest& request, const TransportOptions& options) {
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl)
        throw TransportError(TransportError::Kind::Other, QStringLiteral("libcurl não iniciou"), request);
    CURL* h = curl.get();
    const QByteArray url = request.url.toUtf8();
    curl_slist* headers = nullptr;
    // curl_slist_append copies the text, so the temporary string may go at once.
    for (const auto& [name, value] : request.headers)
        headers = curl_slist_append(headers, (name + ": " + value).constData());
    // "Expect: 100-continue" would cost a round trip on every larger request.
    headers = curl_slist_append(headers, "Expect:");
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headerList(headers, &curl_slist_free_all);
    Sink sink;
    sink.cap = options.maxResponseBytes;
    char errorText[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    // Other schemes are refused by curl, and a redirect is not followed: its 3xx status is
    // returned to the caller.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    // Curl does not copy the body, so request must stay alive until the transfer ends. The
    // explicit size lets zero bytes through.
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.constData());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(options.connectTimeoutMs));
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, long(options.totalTimeoutMs));
    // This can stop a reply by its announced length; the cap in writeBody also holds when no
    // length is announced.
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(options.maxResponseBytes));
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &writeBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");

    const CURLcode code = curl_easy_perform(h);
    // Tested before the general error, because a refused write arrives as a write error, which
    // kindOf would report as Other.
    if (sink.overflow || code == CURLE_FILESIZE_EXCEEDED) {
        throw TransportError(TransportError::Kind::TooLarge,
                             QStringLiteral("a resposta passa de %1 bytes").arg(options.maxResponseBytes),
                             request);
    }
    if (code != CURLE_OK) {
        const QString reason =
            errorText[0] ? QString::fromUtf8(errorText) : QString::fromUtf8(curl_easy_strerror(code));
        throw TransportError(kindOf(code), reason, request);
    }
    HttpResponse response;
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    response.status = int(status);
    char* contentType = nullptr;
    // The string belongs to the handle and is null when the reply names no content type.
    curl_easy_getinfo(h, CURLINFO_CONTENT_TYPE, &contentType);
    if (contentType)
        response.contentType = contentType;
    response.body = std::move(sink.body);
    return response;
}

} // namespace corvanta::soap
