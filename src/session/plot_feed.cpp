#include "session/plot_feed.h"

#include "session/app_state.h"

#include <algorithm>
#include <utility>

PlotFeed::PlotFeed(AppState &state, QObject *parent) : QObject(parent), state_(state)
{
    store_.setWindow(state_.settings.receive.plotWindow);
    connect(&state_, &AppState::rxFrame, this, &PlotFeed::onFrame);
    connect(&state_, &AppState::logsCleared, this, &PlotFeed::clear);
    connect(&state_, &AppState::changed, this, &PlotFeed::followWindow);
}

void PlotFeed::onFrame(const QByteArray &bytes, const QString &source, const QDateTime &time)
{
    // A hidden plot reads nothing; a line it saw only the start of is skipped
    // to its end once the plot shows again.
    if (!state_.settings.receive.plotShown) {
        if (bytes.endsWith('\n') || bytes.endsWith('\r'))
            partial_.remove(source);
        else
            partial_[source] = {QByteArray(), true};
        return;
    }
    const qint64 timeMs = time.toMSecsSinceEpoch();
    Partial &partial = partial_[source];
    const QByteArrayView view(bytes);
    qsizetype lineStart = 0;
    for (qsizetype at = 0; at < view.size(); ++at) {
        // CR, LF and CR LF all end a line; the empty line between CR and LF adds nothing.
        if (view[at] != '\n' && view[at] != '\r')
            continue;
        const QByteArrayView piece = view.sliced(lineStart, at - lineStart);
        if (partial.overlong) {
            partial = {};
        } else if (partial.text.isEmpty()) {
            addLine(piece, timeMs);
        } else {
            partial.text.append(piece);
            addLine(partial.text, timeMs);
            partial.text.clear();
        }
        lineStart = at + 1;
    }
    if (!partial.overlong)
        partial.text.append(view.sliced(lineStart));
    if (partial.text.size() > maxLineBytes)
        partial = {QByteArray(), true};
    if (partial.text.isEmpty() && !partial.overlong)
        partial_.remove(source);
    Q_EMIT pointsAdded();
}

void PlotFeed::addLine(QByteArrayView line, qint64 timeMs)
{
    const QList<PlotLine::Value> values = PlotLine::parse(line);
    if (values.isEmpty())
        return;
    const std::optional<QString> refused = store_.addLine(values, timeMs);
    if (refused && !std::exchange(refusalLogged_, true))
        state_.addSys(tr("波形最多 %1 条曲线，“%2”及之后出现的新曲线不再绘制")
                          .arg(PlotSeriesStore::maxSeries)
                          .arg(*refused));
}

void PlotFeed::followWindow()
{
    if (std::clamp(state_.settings.receive.plotWindow, PlotSeriesStore::minWindow, PlotSeriesStore::maxWindow) == store_.window())
        return;
    store_.setWindow(state_.settings.receive.plotWindow);
    Q_EMIT pointsAdded();
}

void PlotFeed::clear()
{
    store_.clear();
    partial_.clear();
    refusalLogged_ = false;
    Q_EMIT cleared();
}
