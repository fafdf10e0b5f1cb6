#include "session/app_state.h"

#include "config/config_file.h"
#include "model/futures.h"
#include "session/log_text.h"
#include "session/sequence_runner.h"
#include "transport/base_link.h"

AppState::AppState(QObject *parent) : QObject(parent)
{
    init();
    configPath = ConfigStore::defaultPath();
    startSettings_ = settings;
    loadedWindow_.sessions = {{{}, settings}};
    const ConfigStore::LoadResult loaded = ConfigStore::load(configPath, loadedWindow_);
    settings = loadedWindow_.sessions.first().settings;
    configLoadFault = loaded.fault;

    addReadyLine();
    if (configLoadFault)
        addErr(tr("配置文件读取失败：") + *configLoadFault + tr("；其余设置为默认值"));
    for (const QString &refused : loaded.refused)
        addErr(refused);
    startProbes();
}

AppState::AppState(const Settings &start, QObject *parent) : QObject(parent), ownsConfig_(false)
{
    init();
    // The log folder follows config.xml's place, as the first session's does.
    configPath = ConfigStore::defaultPath();
    settings = start;
    addReadyLine();
    startProbes();
}

void AppState::init()
{
    sequenceRunner_ = std::make_unique<SequenceRunner>(*this);

    rxFlushTimer_.setSingleShot(true);
    // A coarse timer may fire a millisecond or more early and split a frame
    // whose chunks came just under the idle gap apart.
    rxFlushTimer_.setTimerType(Qt::PreciseTimer);
    autoSaveTimer_.setSingleShot(true);
    autoSaveTimer_.setInterval(autoSaveDelayMs);
    bleScanTimer.setSingleShot(true);
    connect(&rxFlushTimer_, &QTimer::timeout, this, &AppState::flushRx);
    connect(&autoSaveTimer_, &QTimer::timeout, this, &AppState::saveConfig);
    connect(&statsTimer_, &QTimer::timeout, this, [this] {
        rxRate = static_cast<double>(rxBytes - statRxMark_);
        statRxMark_ = rxBytes;
        statTxMark_ = txBytes;
        notifyListeners();
    });
    connect(&heartbeatTimer_, &QTimer::timeout, this, [this] { sendNow(std::nullopt, true); });
    connect(&timedSendTimer_, &QTimer::timeout, this, &AppState::onTimedSendTick);
    connect(&fileSender, &FileSender::chunkHandedOn, this, [this](qint64 size) { txBytes += size; });
    connect(&fileSender, &FileSender::finished, this, &AppState::onFileSendFinished);
    connect(&logFile, &LogFileWriter::failed, this, &AppState::onLogFileFailed);
    connect(&reconnect_, &ReconnectSchedule::due, this, &AppState::tryReconnect);
    connect(&exchangeTiming_, &ExchangeTiming::timedOut, this, &AppState::onExchangeTimedOut);
    // The port list follows devices that come and go; a port waited for is tried at once.
    connect(&portWatcher_, &PortWatcher::portsChanged, this, [this] {
        reconnect_.tryNow();
        refreshPorts(true);
    });
    initBle();
}

void AppState::addReadyLine()
{
    logs.push_back({clock(), LogDir::sys, std::nullopt, std::nullopt,
                    tr("就绪 · 选择端口后点击「打开端口」，或切到 BLE / 网络通道")});
    logs.back().stamp = Stamp::now();
    ++appendedLines;
}

void AppState::startProbes()
{
    // Started from the event loop so that even an answer that is ready at once
    // reaches whoever built the session and connected to it.
    QTimer::singleShot(0, this, [this] {
        refreshPorts(true);
        refreshNetInfo();
    });
}

AppState::~AppState()
{
    dispose();
}

const Sequence *AppState::findSequence(const QString &name) const
{
    for (const Sequence &sequence : settings.sequences) {
        if (sequence.name == name)
            return &sequence;
    }
    return nullptr;
}

void AppState::notifyListeners()
{
    if (!disposed_)
        Q_EMIT changed();
}

void AppState::appendLog(LogLine line)
{
    // A received row brings the stamp of its read; the session's own rows
    // happen as they are logged.
    if (line.dir != LogDir::rx)
        line.stamp = Stamp::now();
    logs.push_back(std::move(line));
    ++appendedLines;
    // Written before the cut, which may take this very line.
    if (settings.app.logToFile || !logFile.fixedFile().isEmpty()) {
        // Named as it opens, after the channel it logs.
        if (!logFile.isOpen())
            logFile.setName(nameInWindow ? nameInWindow() : QString());
        logFile.append(logFolder(), logs.back().time, LogText::exportLine(logs.back(), LogText::BodyFormat::of(settings.receive)));
    } else if (logFile.isOpen())
        logFile.close();
    trim();
}

QString AppState::logFolder() const
{
    if (!settings.app.logDir.isEmpty())
        return settings.app.logDir;
    return ConfigStore::defaultLogDir(configPath);
}

void AppState::onLogFileFailed(const QString &reason)
{
    // Given up rather than failing on every line; the user sees why once. A
    // file named for this run is not a stored setting.
    const bool runFile = !logFile.fixedFile().isEmpty();
    if (runFile)
        logFile.setFixedFile({});
    else
        settings.app.logToFile = false;
    addErr(tr("日志文件写入失败：") + reason);
    if (runFile)
        notifyListeners();
    else
        touch();
}

void AppState::addSys(const QString &text)
{
    appendLog({clock(), LogDir::sys, std::nullopt, std::nullopt, text});
}

void AppState::addErr(const QString &text)
{
    appendLog({clock(), LogDir::err, std::nullopt, std::nullopt, text});
}

void AppState::trim()
{
    const auto limit = static_cast<std::size_t>(std::max(0, settings.app.maxLines));
    while (logs.size() > limit)
        logs.pop_front();
}

void AppState::stopTimers()
{
    timedSendTimer_.stop();
    heartbeatTimer_.stop();
    statsTimer_.stop();
    exchangeTiming_.forgetWaiting();
}

void AppState::dispose()
{
    if (disposed_)
        return;
    sequenceRunner_->stop();
    disposed_ = true;
    stopReconnect();
    // An open or close still under way ends without touching the session.
    ++linkGeneration_;
    fileSender.cancel();
    disposeBle();
    stopQuickLoops();
    for (QTimer *timer : {&timedSendTimer_, &heartbeatTimer_, &statsTimer_, &autoSaveTimer_, &rxFlushTimer_,
                          &bleScanTimer, &advPumpTimer})
        timer->stop();
    unbindLink();
    logFile.close();
    if (BaseLink *old = std::exchange(link_, nullptr))
        // The link may go with the session before its close ends.
        whenFinished(old->close(), old, [old](QFuture<void>) { old->deleteLater(); });
    Q_EMIT disposed();
}
