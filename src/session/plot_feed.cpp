#include "session/plot_feed.h"

#include "codec/text_codec.h"
#include "session/app_state.h"

#include <algorithm>
#include <utility>

PlotFeed::PlotFeed(AppState &state, QObject *parent) : QObject(parent), state_(state)
{
    store_.setWindow(state_.settings.receive.plotWindow);
    wasConnected_ = state_.connected;
    connect(&state_, &AppState::rxArrived, this, &PlotFeed::onBytes);
    connect(&state_, &AppState::rxDropped, this,
            [this](const QByteArray &bytes, const QString &sender) { missed(sources_[sender], bytes); });
    connect(&state_, &AppState::logsCleared, this, &PlotFeed::clear);
    connect(&state_, &AppState::rxValues, this, [this](const QList<PlotLine::Value> &values, const QDateTime &time) {
        if (state_.settings.receive.plotShown) {
            addValues(values, time.toMSecsSinceEpoch());
            Q_EMIT pointsAdded();
        }
    });
    connect(&state_, &AppState::changed, this, &PlotFeed::followSession);
}

void PlotFeed::onBytes(const QByteArray &bytes, const QString &sender, const QDateTime &time)
{
    Source &source = sources_[sender];
    // A hidden plot reads nothing; cut messages are binary and give their
    // values by their fields, not as printed lines.
    if (!state_.settings.receive.plotShown || state_.cutsMessages()) {
        missed(source, bytes);
        return;
    }
    const qint64 timeMs = time.toMSecsSinceEpoch();
    const QByteArrayView view(bytes);
    qsizetype lineStart = 0;
    for (qsizetype at = 0; at < view.size(); ++at) {
        // CR, LF and CR LF all end a line; the empty line between CR and LF adds nothing.
        if (view[at] != '\n' && view[at] != '\r')
            continue;
        const QByteArrayView piece = view.sliced(lineStart, at - lineStart);
        if (std::exchange(source.skipping, false)) {
            source.partial.clear();
        } else if (source.partial.isEmpty()) {
            addLine(source, piece, timeMs);
        } else {
            source.partial.append(piece);
            addLine(source, source.partial, timeMs);
            source.partial.clear();
        }
        lineStart = at + 1;
    }
    if (!source.skipping)
        source.partial.append(view.sliced(lineStart));
    if (source.partial.size() > maxLineBytes)
        skipRestOfLine(source);
    Q_EMIT pointsAdded();
}

void PlotFeed::missed(Source &source, QByteArrayView bytes)
{
    skipRestOfLine(source);
    if (bytes.endsWith('\n') || bytes.endsWith('\r'))
        source.skipping = false;
}

void PlotFeed::skipRestOfLine(Source &source)
{
    source.partial.clear();
    source.skipping = true;
}

void PlotFeed::addLine(Source &source, QByteArrayView line, qint64 timeMs)
{
    const QString text = TextCodec::decode(line, state_.settings.receive.encoding);
    addValues(source.reader.read(text), timeMs);
}

void PlotFeed::addValues(const QList<PlotLine::Value> &values, qint64 timeMs)
{
    if (values.isEmpty())
        return;
    const PlotSeriesStore::Refused refused = store_.addLine(values, timeMs);
    if (refused.full && !std::exchange(fullLogged_, true))
        state_.addSys(tr("波形最多 %1 条曲线，“%2”及之后出现的新曲线不再绘制")
                          .arg(PlotSeriesStore::maxSeries)
                          .arg(*refused.full));
    if (refused.tooLong && !std::exchange(tooLongLogged_, true))
        state_.addSys(tr("曲线名长于 %1 个字符，不绘制：“%2…”")
                          .arg(PlotSeriesStore::maxNameLength)
                          .arg(refused.tooLong->left(PlotSeriesStore::maxNameLength)));
}

void PlotFeed::removeSeries(const QString &name)
{
    store_.remove(name);
    Q_EMIT cleared();
}

void PlotFeed::followSession()
{
    // A channel opened or closed: its next bytes owe nothing to the last ones.
    // A serial device kept printing while the port was closed, so the first
    // line read after opening it is most likely its second half.
    if (std::exchange(wasConnected_, state_.connected) != state_.connected) {
        sources_.clear();
        if (state_.connected && state_.settings.channel == ChannelKind::serial)
            sources_[QString()].skipping = true;
    }
    if (std::clamp(state_.settings.receive.plotWindow, PlotSeriesStore::minWindow, PlotSeriesStore::maxWindow) == store_.window())
        return;
    store_.setWindow(state_.settings.receive.plotWindow);
    Q_EMIT pointsAdded();
}

void PlotFeed::clear()
{
    store_.clear();
    // What arrives next of a line cut by the clear is no line of its own.
    for (Source &source : sources_) {
        if (!source.partial.isEmpty())
            skipRestOfLine(source);
    }
    fullLogged_ = tooLongLogged_ = false;
    Q_EMIT cleared();
}
