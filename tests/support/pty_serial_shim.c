/*
 * Test-only LD_PRELOAD shim that lets libserialport open pseudo-terminals, so
 * that the serial link's library path runs against real pty pairs:
 *  - the library's sysfs lookup of /sys/class/tty/pts/N finds a native tty;
 *  - the modem-line ioctls, which pseudo-terminals lack, act on a simulated
 *    set of lines that tests read with quorvix_shim_modem_lines().
 * Whichever path configures a pty, the settings it asked for are kept for
 * quorvix_shim_requested_settings(): the kernel forces 8 data bits and drops
 * parity and hardware flow control on ptys, so reading them back shows less.
 * QUORVIX_SHIM_PTS=off turns both off (the library then refuses ptys again).
 * QUORVIX_SHIM_DENY=<path> makes every open of that path fail with EACCES.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

static const char ptsClass[] = "/sys/class/tty/pts/";
static const char ptsTarget[] = "../../devices/virtual/tty/pts";
static int modemLines = TIOCM_DSR | TIOCM_CTS | TIOCM_CD;

static struct termios requestedSettings;

int quorvix_shim_modem_lines(void)
{
    return modemLines;
}

struct termios quorvix_shim_requested_settings(void)
{
    return requestedSettings;
}

static int active(void)
{
    const char *mode = getenv("QUORVIX_SHIM_PTS");
    return !mode || strcmp(mode, "off") != 0;
}

static int isPtsClass(const char *path)
{
    return active() && path && strncmp(path, ptsClass, sizeof ptsClass - 1) == 0;
}

static int denied(const char *path)
{
    const char *deny = getenv("QUORVIX_SHIM_DENY");
    return deny && path && strcmp(deny, path) == 0;
}

static int fakeLink(struct stat *info)
{
    memset(info, 0, sizeof *info);
    info->st_mode = S_IFLNK | 0777;
    return 0;
}

int __lxstat(int version, const char *path, struct stat *info)
{
    static int (*real)(int, const char *, struct stat *);
    if (isPtsClass(path))
        return fakeLink(info);
    if (!real)
        real = (int (*)(int, const char *, struct stat *))dlsym(RTLD_NEXT, "__lxstat");
    return real(version, path, info);
}

int lstat(const char *path, struct stat *info)
{
    static int (*real)(const char *, struct stat *);
    if (isPtsClass(path))
        return fakeLink(info);
    if (!real)
        real = (int (*)(const char *, struct stat *))dlsym(RTLD_NEXT, "lstat");
    return real(path, info);
}

ssize_t readlink(const char *path, char *buffer, size_t size)
{
    static ssize_t (*real)(const char *, char *, size_t);
    if (isPtsClass(path)) {
        size_t length = strlen(ptsTarget);
        if (length > size)
            length = size;
        memcpy(buffer, ptsTarget, length);
        return (ssize_t)length;
    }
    if (!real)
        real = (ssize_t (*)(const char *, char *, size_t))dlsym(RTLD_NEXT, "readlink");
    return real(path, buffer, size);
}

static int isPtySlave(int fd)
{
    struct stat info;
    return fstat(fd, &info) == 0 && S_ISCHR(info.st_mode) && major(info.st_rdev) >= 136
           && major(info.st_rdev) <= 143;
}

int tcsetattr(int fd, int action, const struct termios *settings)
{
    static int (*real)(int, int, const struct termios *);
    if (isPtySlave(fd))
        requestedSettings = *settings;
    if (!real)
        real = (int (*)(int, int, const struct termios *))dlsym(RTLD_NEXT, "tcsetattr");
    return real(fd, action, settings);
}

int ioctl(int fd, unsigned long request, ...)
{
    static int (*real)(int, unsigned long, ...);
    va_list args;
    va_start(args, request);
    void *argument = va_arg(args, void *);
    va_end(args);
    if (active() && (request == TIOCMGET || request == TIOCMSET || request == TIOCMBIS || request == TIOCMBIC)
        && isPtySlave(fd)) {
        int *lines = argument;
        if (request == TIOCMGET)
            *lines = modemLines;
        else if (request == TIOCMSET)
            modemLines = *lines;
        else if (request == TIOCMBIS)
            modemLines |= *lines;
        else
            modemLines &= ~*lines;
        return 0;
    }
    if (!real)
        real = (int (*)(int, unsigned long, ...))dlsym(RTLD_NEXT, "ioctl");
    return real(fd, request, argument);
}

#define OPEN_WRAPPER(name)                                                                                   \
    int name(const char *path, int flags, ...)                                                               \
    {                                                                                                        \
        static int (*real)(const char *, int, ...);                                                          \
        mode_t mode = 0;                                                                                     \
        if (flags & (O_CREAT | __O_TMPFILE)) {                                                               \
            va_list args;                                                                                    \
            va_start(args, flags);                                                                           \
            mode = va_arg(args, mode_t);                                                                     \
            va_end(args);                                                                                    \
        }                                                                                                    \
        if (denied(path)) {                                                                                  \
            errno = EACCES;                                                                                  \
            return -1;                                                                                       \
        }                                                                                                    \
        if (!real)                                                                                           \
            real = (int (*)(const char *, int, ...))dlsym(RTLD_NEXT, #name);                                 \
        return real(path, flags, mode);                                                                      \
    }
OPEN_WRAPPER(open)
OPEN_WRAPPER(open64)

int __open_2(const char *path, int flags)
{
    return open(path, flags);
}
