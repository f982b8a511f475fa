#pragma once

#include <corvanta/soap/types.h>

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace corvanta::soap {

//! One HTTP POST of a SOAP request.
struct HttpRequest {
    QString url;
    QString operation; //!< "ICTe.BuscarCTes", named in errors
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
};

//! What the server answered.
struct HttpResponse {
    int status = 0;
    QByteArray contentType;
    QByteArray body;
};

//! How long a call may take and how much it may bring back.
struct TransportOptions {
    int connectTimeoutMs = 10'000;
    int totalTimeoutMs = 60'000;
    qint64 maxResponseBytes = qint64(64) << 20;
};

//! A failed exchange; the message names the URL and the operation.
class TransportError : public SoapError {
public:
    enum class Kind { Timeout, Connect, Tls, Proxy, TooLarge, HttpStatus, Other };
    TransportError(Kind kind, const QString& reason, const HttpRequest& request, int httpStatus = 0,
                   const QByteArray& bodyStart = {});
    Kind kind() const { return m_kind; }
    QString reason() const { return m_reason; }
    QString url() const { return m_url; }
    QString operation() const { return m_operation; }
    //! The HTTP status of a HttpStatus error.
    int httpStatus() const { return m_status; }
    //! The first bytes of the body of a HttpStatus error.
    QByteArray bodyStart() const { return m_bodyStart; }

private:
    Kind m_kind;
    QString m_reason;
    QString m_url;
    QString m_operation;
    int m_status;
    QByteArray m_bodyStart;
};

//! Carries a request to a server and brings its answer back, blocking the calling thread.
class Transport {
public:
    virtual ~Transport();
    //! Posts the request; any HTTP status comes back as a response. Throws TransportError when no answer
    //! (or one past the size cap) came.
    virtual HttpResponse post(const HttpRequest& request, const TransportOptions& options) = 0;
};

//! HTTP and HTTPS over libcurl: no event loop needed, proxy from the environment (http_proxy, https_proxy,
//! no_proxy), certificates verified against the system's authorities, no redirects followed.
class CurlTransport : public Transport {
public:
    CurlTransport();
    ~CurlTransport() override;
    HttpResponse post(const HttpRequest& request, const TransportOptions& options) override;
};

} // namespace corvanta::soap
