#include "probe/public_ip_query.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPromise>
#include <QStringDecoder>
#include <QTimer>

namespace {

constexpr qsizetype maxAnswerLength = 63;

std::optional<QString> acceptedAnswer(QNetworkReply *reply)
{
    if (reply->error() != QNetworkReply::NoError
        || reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString body = decoder.decode(reply->readAll());
    if (decoder.hasError())
        return std::nullopt;
    const QString answer = body.trimmed();
    if (answer.isEmpty() || answer.size() > maxAnswerLength)
        return std::nullopt;
    return answer;
}

// One query: the attempts run one after the other and the object deletes
// itself once it has an answer.
class PublicIpQuery : public QObject {
public:
    PublicIpQuery(QList<QUrl> urls, int timeoutMs) : urls_(std::move(urls)), timeoutMs_(std::max(0, timeoutMs))
    {
        waitLimit_.setSingleShot(true);
        connect(&waitLimit_, &QTimer::timeout, this, [this] { endAttempt(std::nullopt); });
    }

    QFuture<std::optional<QString>> start()
    {
        promise_.start();
        tryNext();
        return promise_.future();
    }

private:
    void tryNext()
    {
        if (next_ == urls_.size()) {
            settle(std::nullopt);
            return;
        }
        QNetworkRequest request(urls_.at(next_++));
        request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Quorvix/1.0.1"));
        client_ = new QNetworkAccessManager(this);
        reply_ = client_->get(request);
        // Each stage gets the full limit again: sending, the response, the body.
        auto nextStage = [this] { waitLimit_.start(timeoutMs_); };
        connect(reply_, &QNetworkReply::requestSent, this, nextStage);
        connect(reply_, &QNetworkReply::metaDataChanged, this, nextStage);
        connect(reply_, &QNetworkReply::finished, this, [this] { endAttempt(acceptedAnswer(reply_)); });
        waitLimit_.start(timeoutMs_);
    }

    void endAttempt(const std::optional<QString> &answer)
    {
        waitLimit_.stop();
        reply_->disconnect(this);
        reply_->abort();
        reply_ = nullptr;
        // Dropping the client closes its connections rather than keeping them for reuse.
        client_->deleteLater();
        client_ = nullptr;
        if (answer)
            settle(answer);
        else
            tryNext();
    }

    void settle(const std::optional<QString> &answer)
    {
        promise_.addResult(answer);
        promise_.finish();
        deleteLater();
    }

    const QList<QUrl> urls_;
    const int timeoutMs_;
    qsizetype next_ = 0;
    QNetworkAccessManager *client_ = nullptr;
    QNetworkReply *reply_ = nullptr;
    QTimer waitLimit_;
    QPromise<std::optional<QString>> promise_;
};

} // namespace

QFuture<std::optional<QString>> queryPublicIp(const QList<QUrl> &urls, int timeoutMs)
{
    return (new PublicIpQuery(urls, timeoutMs))->start();
}
