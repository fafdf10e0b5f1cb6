#include "session/app_state.h"

#include "session/config_file.h"

#include <QFile>

void AppState::touch()
{
    dirty = true;
    // The wait runs from the first unsaved change: a burst of edits is saved
    // once, and a steady stream of them (a fast timed send) cannot put the
    // save off for ever.
    if (autoSave && !disposed && !autoSaveTimer.isActive())
        autoSaveTimer.start();
    notifyListeners();
}

void AppState::saveIfPending()
{
    if (dirty && autoSave && !disposed)
        saveConfig();
}

void AppState::saveConfig()
{
    autoSaveTimer.stop();
    if (configLoadFault && !keepUnreadConfig()) {
        notifyListeners();
        return;
    }
    std::optional<QString> failure;
    if (runOnly_) {
        // The file gets the stored value of every setting still as this run
        // set it; the session is put back at once, before anything sees it.
        const StoredSettings now = StoredSettings::of(*this);
        now.keepingStored(runOnly_->stored, runOnly_->applied).restoreInto(*this);
        failure = ConfigStore::saveFrom(*this);
        now.restoreInto(*this);
    } else {
        failure = ConfigStore::saveFrom(*this);
    }
    // A failed save leaves the settings unsaved, so the next change or an
    // explicit save tries again; the user is told why once, not at every try.
    if (failure) {
        if (failure != lastSaveFailure_)
            addErr(tr("配置保存失败：") + *failure);
        lastSaveFailure_ = failure;
    } else {
        lastSaveFailure_.reset();
        dirty = false;
        lastSaved = clock().toString(QStringLiteral("HH:mm:ss"));
    }
    notifyListeners();
}

// The user's hand-edited file may hold settings that were never read; it is
// copied aside before the first save replaces it, and nothing is saved while
// that copy cannot be made.
bool AppState::keepUnreadConfig()
{
    if (!QFile::exists(configPath)) {
        configLoadFault.reset();
        return true;
    }
    QString error;
    const auto kept = ConfigStore::keepCopy(configPath, clock(), &error);
    if (!kept) {
        addErr(tr("配置保存失败：无法保留读取失败的配置文件 %1：%2").arg(configPath, error));
        return false;
    }
    addErr(tr("配置文件读取失败（%1），原文件已保留为 %2").arg(*configLoadFault, *kept));
    configLoadFault.reset();
    return true;
}

void AppState::setDark(bool value)
{
    if (value == dark)
        return;
    dark = value;
    bumpThemeRevision();
    touch();
}

void AppState::bumpThemeRevision()
{
    ++themeRevision;
    if (!disposed)
        Q_EMIT themeRevisionChanged(themeRevision);
}

void AppState::resetConfig()
{
    const bool wasDark = dark;
    const ChannelKind previousChannel = channel;
    startSettings_.restoreInto(*this);
    runOnly_.reset();
    if (dark != wasDark)
        bumpThemeRevision();
    // Timed sending is off again, so its timer must not keep sending.
    if (!timedSend)
        timedSendTimer.stop();
    if (channel != previousChannel) {
        // Leave the old channel the way setChannel does.
        const ChannelKind startChannel = channel;
        channel = previousChannel;
        switchChannel(startChannel);
    }
    logs.clear();
    addSys(tr("配置已恢复默认"));
    touch();
}

void AppState::applyForThisRun(const std::function<void(AppState &)> &change)
{
    const StoredSettings stored = runOnly_ ? runOnly_->stored : StoredSettings::of(*this);
    const bool wasDirty = dirty;
    const bool saveWaiting = autoSaveTimer.isActive();
    change(*this);
    dirty = wasDirty;
    if (!saveWaiting)
        autoSaveTimer.stop();
    runOnly_ = RunOnly{stored, StoredSettings::of(*this)};
    notifyListeners();
}
