#pragma once
// A folder in which this process can create, rename or delete nothing: its
// write bits cleared and, for root (whom mode bits do not stop), the file
// system's immutable flag set. Files already in it stay writable.
//
//   ReadOnlyFolder ro(dir);
//   if (!ro.holds()) GTEST_SKIP() << ro.why();   // the machine cannot make one
//   ...                                          // undone when ro goes
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(std::string dir) : m_dir(std::move(dir))
    {
        struct stat st {};
        if (stat(m_dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            m_why = "no folder " + m_dir;
            return;
        }
        m_mode = st.st_mode & 07777;
        chmod(m_dir.c_str(), m_mode & ~0222);
        if (takesNewFiles()) {
            m_immutable = setImmutable(true);
        }
        if (takesNewFiles()) {
            m_why = "this machine lets the process create files in " + m_dir + " whatever its mode and flags";
        }
    }
    ~ReadOnlyFolder()
    {
        if (m_immutable) {
            setImmutable(false);
        }
        if (m_mode) {
            chmod(m_dir.c_str(), m_mode);
        }
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    bool holds() const { return m_why.empty(); }
    const std::string& why() const { return m_why; }

private:
    bool takesNewFiles() const
    {
        const std::string probe = m_dir + "/.probe";
        int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0) {
            return false;
        }
        close(fd);
        unlink(probe.c_str());
        return true;
    }
    bool setImmutable(bool on) const
    {
        int fd = open(m_dir.c_str(), O_RDONLY | O_DIRECTORY);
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

    std::string m_dir;
    std::string m_why;
    mode_t m_mode = 0;
    bool m_immutable = false;
};
