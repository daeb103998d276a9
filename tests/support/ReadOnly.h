#pragma once
// A file this process cannot write (ReadOnlyFile), or a folder in which it
// can create, rename or delete nothing (ReadOnlyFolder; files already in it
// stay writable): write bits cleared and, for root (whom mode bits do not
// stop), the file system's immutable flag set.
//
//   ReadOnlyFile ro(path);                       // or ReadOnlyFolder ro(dir)
//   ASSERT_TRUE(ro.holds()) << ro.why();         // what kept it writable
//   ...                                          // undone when ro goes
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

class ReadOnlyPath {
public:
    ~ReadOnlyPath()
    {
        if (m_immutable) {
            setImmutable(false);
        }
        if (m_mode) {
            chmod(m_path.c_str(), m_mode);
        }
    }
    ReadOnlyPath(const ReadOnlyPath&) = delete;
    ReadOnlyPath& operator=(const ReadOnlyPath&) = delete;

    bool holds() const { return m_why.empty(); }
    const std::string& why() const { return m_why; }

protected:
    enum class Kind { File, Folder };

    ReadOnlyPath(std::string path, Kind kind) : m_path(std::move(path)), m_kind(kind)
    {
        const bool folder = m_kind == Kind::Folder;
        struct stat st {};
        if (stat(m_path.c_str(), &st) != 0 || (folder && !S_ISDIR(st.st_mode))) {
            m_why = (folder ? "no folder " : "no file ") + m_path;
            return;
        }
        m_mode = st.st_mode & 07777;
        chmod(m_path.c_str(), m_mode & ~0222);
        if (writable()) {
            m_immutable = setImmutable(true);
        }
        if (writable()) {
            m_why = folder ? "this machine lets the process create files in " + m_path + " whatever its mode and flags"
                           : "this machine lets the process write " + m_path + " whatever its mode and flags";
        }
    }

private:
    // A file: it opens for writing. A folder: a new file can be made in it.
    bool writable() const
    {
        if (m_kind == Kind::File) {
            int fd = open(m_path.c_str(), O_WRONLY);
            if (fd < 0) {
                return false;
            }
            close(fd);
            return true;
        }
        const std::string probe = m_path + "/.probe";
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
        int fd = open(m_path.c_str(), m_kind == Kind::Folder ? O_RDONLY | O_DIRECTORY : O_RDONLY);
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
    Kind m_kind;
    std::string m_why;
    mode_t m_mode = 0;
    bool m_immutable = false;
};

class ReadOnlyFile : public ReadOnlyPath {
public:
    explicit ReadOnlyFile(std::string path) : ReadOnlyPath(std::move(path), Kind::File) {}
};

class ReadOnlyFolder : public ReadOnlyPath {
public:
    explicit ReadOnlyFolder(std::string dir) : ReadOnlyPath(std::move(dir), Kind::Folder) {}
};
