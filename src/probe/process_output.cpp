#include "probe/process_output.h"

#include <QProcess>
#include <QPromise>
#include <QTimer>

#include <memory>

QFuture<std::optional<QByteArray>> readProcessOutput(const QString &program, const QStringList &arguments,
                                                     int timeoutMs)
{
    auto promise = std::make_shared<QPromise<std::optional<QByteArray>>>();
    promise->start();

    auto *process = new QProcess;
    auto *deadline = new QTimer(process);
    deadline->setSingleShot(true);
    // The first of exit, failed start and time-out settles the result. The
    // process object lives until the process has really gone, so that
    // deleting it never has to wait for a kill.
    auto settle = [deadline, promise](const std::optional<QByteArray> &output) {
        deadline->stop();
        if (promise->future().isFinished())
            return;
        promise->addResult(output);
        promise->finish();
    };

    QObject::connect(process, &QProcess::finished, process, [process, settle](int, QProcess::ExitStatus status) {
        settle(status == QProcess::NormalExit ? std::optional(process->readAllStandardOutput()) : std::nullopt);
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, settle](QProcess::ProcessError error) {
        // Other errors are followed by `finished`; a failed start is not.
        if (error == QProcess::FailedToStart) {
            settle(std::nullopt);
            process->deleteLater();
        }
    });
    QObject::connect(deadline, &QTimer::timeout, process, [process, settle] {
        settle(std::nullopt);
        process->kill();
    });

    process->setStandardInputFile(QProcess::nullDevice());
    deadline->start(std::max(0, timeoutMs));
    process->start(program, arguments);
    return promise->future();
}
