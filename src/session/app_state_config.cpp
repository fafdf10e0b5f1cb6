#include "session/app_state.h"

#include "config/config_file.h"
#include "config/settings_schema.h"

#include <QFile>

void AppState::touch()
{
    dirty = true;
    Q_EMIT touched();
    if (!ownsConfig_) {
        notifyListeners();
        return;
    }
    // The wait runs from the first unsaved change: a burst of edits is saved
    // once, and a steady stream of them (a fast timed send) cannot put the
    // save off for ever.
    if (settings.app.autoSave && !disposed_ && !autoSaveTimer_.isActive())
        autoSaveTimer_.start();
    notifyListeners();
}

namespace {

// Each setting of `part` still equal to its value in `applied` takes its value
// from `stored`.
template <typename Part>
void keepStored(Part &part, const Part &stored, const Part &applied, std::type_identity_t<ConfigSchema::Table<Part>> table)
{
    for (const ConfigSchema::Attribute<Part> &attribute : table) {
        std::visit(
            [&](auto member) {
                if (part.*member == applied.*member)
                    part.*member = stored.*member;
            },
            attribute.member);
    }
}

template <typename Value> void keepStored(Value &value, const Value &stored, const Value &applied)
{
    if (value == applied)
        value = stored;
}

} // namespace

Settings AppState::settingsToSave() const
{
    Settings saved = settings;
    if (selectedDevice)
        saved.ble.lastDevice = selectedDevice->id;
    if (txChar)
        saved.ble.txChar = txChar->uuid;
    if (rxChar)
        saved.ble.rxChar = rxChar->uuid;
    if (!runOnly_)
        return saved;
    // The file gets the stored value of every setting still as this run set it.
    const Settings &stored = runOnly_->stored;
    const Settings &applied = runOnly_->applied;
    keepStored(saved.app.dark, stored.app.dark, applied.app.dark);
    keepStored(saved.app, stored.app, applied.app, ConfigSchema::app);
    keepStored(saved, stored, applied, ConfigSchema::session);
    keepStored(saved.serial, stored.serial, applied.serial);
    keepStored(saved.serialChoice, stored.serialChoice, applied.serialChoice, ConfigSchema::serialChoice);
    keepStored(saved.network, stored.network, applied.network, ConfigSchema::tcp);
    keepStored(saved.ble, stored.ble, applied.ble, ConfigSchema::ble);
    keepStored(saved.receive, stored.receive, applied.receive, ConfigSchema::receive);
    keepStored(saved.receive.frameDefinition, stored.receive.frameDefinition, applied.receive.frameDefinition);
    keepStored(saved.send, stored.send, applied.send, ConfigSchema::send);
    keepStored(saved.quickCommands, stored.quickCommands, applied.quickCommands);
    keepStored(saved.autoReplies, stored.autoReplies, applied.autoReplies);
    return saved;
}

void AppState::saveIfPending()
{
    if (ownsConfig_ && dirty && settings.app.autoSave && !disposed_)
        saveConfig();
}

void AppState::saveConfig()
{
    autoSaveTimer_.stop();
    if (!ownsConfig_) {
        Q_EMIT saveRequested();
        return;
    }
    if (configLoadFault && !keepUnreadConfig()) {
        notifyListeners();
        return;
    }
    const StoredWindow window = windowToSave ? windowToSave() : StoredWindow{{{{}, settingsToSave()}}, {}};
    const std::optional<QString> failure = ConfigStore::save(configPath, window, clock());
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
        Q_EMIT configSaved();
    }
    notifyListeners();
}

void AppState::takeConfigFrom(AppState &previous)
{
    ownsConfig_ = true;
    configPath = previous.configPath;
    configLoadFault = std::exchange(previous.configLoadFault, std::nullopt);
    lastSaveFailure_ = previous.lastSaveFailure_;
    previous.ownsConfig_ = false;
    previous.windowToSave = nullptr;
    previous.autoSaveTimer_.stop();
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
    if (value == settings.app.dark)
        return;
    settings.app.dark = value;
    bumpThemeRevision();
    touch();
}

void AppState::bumpThemeRevision()
{
    ++themeRevision;
    if (!disposed_)
        Q_EMIT themeRevisionChanged(themeRevision);
}

void AppState::resetConfig()
{
    const bool wasDark = settings.app.dark;
    const ChannelKind previousChannel = settings.channel;
    // The BLE choices are the user's last ones, not settings a reset undoes.
    Settings start = startSettings_;
    start.ble.lastDevice = settings.ble.lastDevice;
    start.ble.txChar = settings.ble.txChar;
    start.ble.rxChar = settings.ble.rxChar;
    settings = std::move(start);
    runOnly_.reset();
    if (settings.app.dark != wasDark)
        bumpThemeRevision();
    // Timed sending is off again, so its timer must not keep sending.
    if (!settings.send.timedSend)
        timedSendTimer_.stop();
    if (settings.channel != previousChannel) {
        // Leave the old channel the way setChannel does.
        const ChannelKind startChannel = settings.channel;
        settings.channel = previousChannel;
        switchChannel(startChannel);
    }
    logs.clear();
    addSys(tr("配置已恢复默认"));
    touch();
}

void AppState::applyForThisRun(const std::function<void(AppState &)> &change)
{
    const Settings stored = runOnly_ ? runOnly_->stored : settings;
    const bool wasDirty = dirty;
    const bool saveWaiting = autoSaveTimer_.isActive();
    change(*this);
    dirty = wasDirty;
    if (!saveWaiting)
        autoSaveTimer_.stop();
    runOnly_ = RunOnly{stored, settings};
    notifyListeners();
}
