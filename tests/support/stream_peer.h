#pragma once

#include "support/pattern_stream.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

// The far end of a link driven by threads of its own, as a device or a
// remote program would be: one writes `total` bytes of a pattern to a
// descriptor as fast as it takes them, one reads what comes and checks it
// against the pattern expected, while the event loop under test runs on the
// main thread. The descriptor stays the caller's.
class StreamPeer {
public:
    using Clock = std::chrono::steady_clock;

    explicit StreamPeer(int fd) : fd_(fd) { ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK); }
    ~StreamPeer()
    {
        stopping_ = true;
        for (std::thread &thread : threads_)
            thread.join();
    }
    StreamPeer(const StreamPeer &) = delete;
    StreamPeer &operator=(const StreamPeer &) = delete;

    // With a `reader` (the peer at the other end of the stream), the writer
    // stays at most `window` bytes ahead of what it has read, as a protocol
    // with its own flow control would.
    void startWriting(const PatternStream &pattern, qint64 total, const StreamPeer *reader = nullptr,
                      qint64 window = 0)
    {
        threads_.emplace_back([this, &pattern, total, reader, window] {
            writeStart_ = Clock::now();
            std::vector<char> chunk(chunkBytes);
            for (qint64 done = 0; done < total && !stopping_;) {
                const qint64 room = reader ? window - (done - reader->received()) : chunkBytes;
                if (room <= 0) {
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                    continue;
                }
                if (!ready(POLLOUT))
                    continue;
                const qint64 n = std::min({chunkBytes, room, total - done});
                pattern.fill(done, chunk.data(), n);
                const ssize_t taken = ::write(fd_, chunk.data(), static_cast<size_t>(n));
                if (taken < 0 && errno != EAGAIN && errno != EINTR)
                    return;
                done += std::max<ssize_t>(taken, 0);
                written_ = done;
            }
        });
    }

    // Reads until `total` bytes came, the far side closed or a byte differs
    // from the pattern.
    void startReading(const PatternStream &pattern, qint64 total)
    {
        threads_.emplace_back([this, &pattern, total] {
            std::vector<char> chunk(chunkBytes);
            while (received_ < total && !stopping_) {
                if (!ready(POLLIN))
                    continue;
                const ssize_t n = ::read(fd_, chunk.data(), chunk.size());
                if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
                    break;
                if (n < 0)
                    continue;
                if (!pattern.matches(received_, chunk.data(), n)) {
                    intact_ = false;
                    break;
                }
                received_ += n;
                lastArrival_ = Clock::now();
            }
            readEnded_ = true;
        });
    }

    qint64 written() const { return written_; }
    qint64 received() const { return received_; }
    // No byte read so far differed from the pattern.
    bool intact() const { return intact_; }
    // The reader stopped: all came, the far side closed, or a byte differed.
    bool readEnded() const { return readEnded_; }
    // From the first write to the last byte read, of the one peer or of two.
    static double seconds(const StreamPeer &writer, const StreamPeer &reader)
    {
        return std::chrono::duration<double>(reader.lastArrival_.load() - writer.writeStart_.load()).count();
    }

    // A blocking loopback TCP connection to `port`, or -1.
    static int connectLoopback(quint16 port)
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
            ::close(fd);
            return -1;
        }
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        return fd;
    }

private:
    static constexpr qint64 chunkBytes = 64 * 1024;

    // Waits a moment for the descriptor; false when it did not become ready.
    bool ready(short events) const
    {
        pollfd watched{fd_, events, 0};
        return ::poll(&watched, 1, 50) > 0;
    }

    const int fd_;
    std::atomic<bool> stopping_ = false;
    std::atomic<qint64> written_ = 0;
    std::atomic<qint64> received_ = 0;
    std::atomic<bool> intact_ = true;
    std::atomic<bool> readEnded_ = false;
    std::atomic<Clock::time_point> writeStart_{};
    std::atomic<Clock::time_point> lastArrival_{};
    std::vector<std::thread> threads_;
};
