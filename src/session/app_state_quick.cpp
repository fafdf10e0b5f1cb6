#include "session/app_state.h"

#include "codec/escapes.h"

#include <QPointer>

#include <algorithm>

std::optional<QFuture<void>> AppState::sendQuickCommand(int index)
{
    if (index < 0 || index >= settings.quickCommands.size())
        return std::nullopt;
    const QuickCommand &command = settings.quickCommands.at(index);
    return transmit(command.hex ? command.data : expandEscapes(command.data), false);
}

void AppState::addQuickCommand(const QuickCommand &command)
{
    settings.quickCommands.append(command);
    touch();
}

void AppState::replaceQuickCommand(int index, const QuickCommand &command)
{
    if (index < 0 || index >= settings.quickCommands.size())
        return;
    settings.quickCommands[index] = command;
    if (isQuickLoopRunning(index)) {
        if (command.loop)
            startQuickLoop(index);
        else
            stopQuickLoop(index);
    }
    touch();
}

void AppState::removeQuickCommand(int index)
{
    if (index < 0 || index >= settings.quickCommands.size())
        return;
    settings.quickCommands.removeAt(index);
    // Loops of the commands after it move down with them.
    stopQuickLoop(index);
    std::map<int, QuickLoop> kept;
    for (const auto &[at, loop] : quickLoops_)
        kept.emplace(at > index ? at - 1 : at, loop);
    quickLoops_ = std::move(kept);
    touch();
}

void AppState::toggleQuickLoop(int index)
{
    if (isQuickLoopRunning(index)) {
        stopQuickLoop(index);
    } else if (index >= 0 && index < settings.quickCommands.size()) {
        if (!connected) {
            addSys(tr("未连接，无法发送"));
            notifyListeners();
            return;
        }
        startQuickLoop(index);
    }
    notifyListeners();
}

bool AppState::isQuickLoopRunning(int index) const
{
    return quickLoops_.contains(index);
}

QList<int> AppState::runningQuickLoops() const
{
    QList<int> running;
    for (const auto &entry : quickLoops_)
        running << entry.first;
    return running;
}

std::map<int, AppState::QuickLoop>::iterator AppState::quickLoopOf(const QTimer *timer)
{
    return std::find_if(quickLoops_.begin(), quickLoops_.end(),
                        [timer](const auto &entry) { return entry.second.timer == timer; });
}

void AppState::stopQuickLoops()
{
    if (quickLoops_.empty())
        return;
    while (!quickLoops_.empty())
        stopQuickLoop(quickLoops_.begin()->first);
    notifyListeners();
}

void AppState::startQuickLoop(int index)
{
    QuickLoop &loop = quickLoops_[index];
    if (!loop.timer) {
        loop.timer = new QTimer(this);
        QTimer *timer = loop.timer;
        connect(timer, &QTimer::timeout, this, [this, timer] { onQuickLoopTick(timer); });
    }
    loop.failuresInARow = 0;
    loop.timer->start(std::clamp(settings.quickCommands.at(index).intervalMs, minSendIntervalMs, maxSendIntervalMs));
}

void AppState::stopQuickLoop(int index)
{
    const auto found = quickLoops_.find(index);
    if (found == quickLoops_.end())
        return;
    // Later: a tick may be stopping its own timer.
    found->second.timer->stop();
    found->second.timer->deleteLater();
    quickLoops_.erase(found);
}

void AppState::onQuickLoopTick(QTimer *timer)
{
    const auto found = quickLoopOf(timer);
    if (found == quickLoops_.end())
        return;
    const int index = found->first;
    // The list may have been replaced as a whole (a reset, a reload).
    const bool stillLoops = index < settings.quickCommands.size() && settings.quickCommands.at(index).loop;
    if (!stillLoops) {
        stopQuickLoop(index);
        notifyListeners();
        return;
    }
    if (!connected) {
        addSys(tr("循环发送「%1」已停止：通道未连接").arg(settings.quickCommands.at(index).name));
        stopQuickLoop(index);
        notifyListeners();
        return;
    }
    std::optional<QFuture<void>> sent = sendQuickCommand(index);
    if (!sent) {
        onQuickLoopSent(timer, tr("没有可发送的内容"));
        return;
    }
    const QPointer<QTimer> alive(timer);
    sent->then(this, [this, alive] {
            if (alive)
                onQuickLoopSent(alive, std::nullopt);
        }).onFailed(this, [this, alive](const std::exception &error) {
            if (alive)
                onQuickLoopSent(alive, QString::fromUtf8(error.what()));
        });
}

// Counts failures in a row; a loop that only fails stops, saying why once.
void AppState::onQuickLoopSent(QTimer *timer, const std::optional<QString> &failure)
{
    const auto found = quickLoopOf(timer);
    if (found == quickLoops_.end())
        return;
    QuickLoop &loop = found->second;
    if (!failure) {
        loop.failuresInARow = 0;
        return;
    }
    if (++loop.failuresInARow < maxQuickLoopFailures)
        return;
    const int index = found->first;
    addSys(tr("循环发送「%1」连续 %2 次失败，已停止：%3")
               .arg(settings.quickCommands.value(index).name)
               .arg(maxQuickLoopFailures)
               .arg(*failure));
    stopQuickLoop(index);
    notifyListeners();
}
