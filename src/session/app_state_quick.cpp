#include "session/app_state.h"

#include "codec/escapes.h"

#include <algorithm>

void AppState::sendQuickCommand(int index)
{
    if (index < 0 || index >= quickCommands.size())
        return;
    const QuickCommand &command = quickCommands.at(index);
    sendNow(command.hex ? command.data : expandEscapes(command.data));
}

void AppState::addQuickCommand(const QuickCommand &command)
{
    quickCommands.append(command);
    touch();
}

void AppState::replaceQuickCommand(int index, const QuickCommand &command)
{
    if (index < 0 || index >= quickCommands.size())
        return;
    quickCommands[index] = command;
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
    if (index < 0 || index >= quickCommands.size())
        return;
    quickCommands.removeAt(index);
    // Loops of the commands after it move down with them.
    stopQuickLoop(index);
    std::map<int, QTimer *> kept;
    for (auto [at, timer] : quickLoops_) {
        const int newIndex = at > index ? at - 1 : at;
        timer->disconnect(this);
        connect(timer, &QTimer::timeout, this, [this, newIndex] { onQuickLoopTick(newIndex); });
        kept.emplace(newIndex, timer);
    }
    quickLoops_ = std::move(kept);
    touch();
}

void AppState::toggleQuickLoop(int index)
{
    if (isQuickLoopRunning(index)) {
        stopQuickLoop(index);
    } else if (index >= 0 && index < quickCommands.size()) {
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
    QTimer *&timer = quickLoops_[index];
    if (!timer) {
        timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this, index] { onQuickLoopTick(index); });
    }
    timer->start(std::clamp(quickCommands.at(index).intervalMs, minSendIntervalMs, maxSendIntervalMs));
}

void AppState::stopQuickLoop(int index)
{
    const auto found = quickLoops_.find(index);
    if (found == quickLoops_.end())
        return;
    // Later: a tick may be stopping its own timer.
    found->second->stop();
    found->second->deleteLater();
    quickLoops_.erase(found);
}

void AppState::onQuickLoopTick(int index)
{
    // The list may have been replaced as a whole (a reset, a reload).
    const bool stillLoops = index < quickCommands.size() && quickCommands.at(index).loop;
    if (!connected || !stillLoops) {
        stopQuickLoop(index);
        notifyListeners();
        return;
    }
    sendQuickCommand(index);
}
