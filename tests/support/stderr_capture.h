#pragma once

#include <QByteArray>

#include <cstdio>
#include <unistd.h>

// Collects what the process writes to its standard error stream while it lives.
class StderrCapture {
public:
    StderrCapture()
    {
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        ::dup2(::fileno(file_), STDERR_FILENO);
    }
    ~StderrCapture() { restore(); std::fclose(file_); }
    StderrCapture(const StderrCapture &) = delete;
    StderrCapture &operator=(const StderrCapture &) = delete;

    // Everything written so far.
    QByteArray text() const
    {
        std::fflush(stderr);
        QByteArray collected(static_cast<qsizetype>(::lseek(::fileno(file_), 0, SEEK_END)), '\0');
        ::pread(::fileno(file_), collected.data(), static_cast<size_t>(collected.size()), 0);
        return collected;
    }

private:
    void restore()
    {
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }

    std::FILE *file_ = std::tmpfile();
    int saved_ = -1;
};
