#pragma once
// A file this process cannot write: its write bits cleared and, for root (whom
// mode bits do not stop), the file system's immutable flag set.
//
//   ReadOnlyFile ro(path);
//   if (!ro.holds()) GTEST_SKIP() << ro.why();   // the machine cannot make one
//   ...                                          // undone when ro goes
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

class ReadOnlyFile {
public:
    explicit ReadOnlyFile(std::string path) : m_path(std::move(path))
    {
        struct stat st {};
        if (stat(m_path.c_str(), &st) != 0) {
            m_why = "no file " + m_path;
            return;
        }
        m_mode = st.st_mode & 07777;
        chmod(m_path.c_str(), m_mode & ~0222);
        if (writable()) {
            m_immutable = setImmutable(true);
        }
        if (writable()) {
            m_why = "this machine lets the process write " + m_path + " whatever its mode and flags";
        }
    }
    ~ReadOnlyFile()
    {
        if (m_immutable) {
            setImmutable(false);
        }
        if (m_mode) {
            chmod(m_path.c_str(), m_mode);
        }
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    bool holds() const { return m_why.empty(); }
    const std::string& why() const { return m_why; }

private:
    bool writable() const
    {
        int fd = open(m_path.c_str(), O_WRONLY);
        if (fd >= 0) {
            close(fd);
            return true;
        }
        return false;
    }
    bool setImmutable(bool on) const
    {
        int fd = open(m_path.c_str(), O_RDONLY);
        if (fd < 0) {
            return false;
        }
        int flags = 0;
        bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (ok) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ok = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        close(fd);
        return ok;
    }

    std::string m_path;
    std::string m_why;
    mode_t m_mode = 0;
    bool m_immutable = false;
};
