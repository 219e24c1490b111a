#include "Files/SceneFileInput.h"

#include "Base/FormatString.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

SceneInputFile::~SceneInputFile()
{
    input.reset();
    buffer.reset(); // closes the descriptor
}

bool openSceneFileForReading(const GrowString& path, qint64 maxBytes, SceneInputFile& file, GrowString* reason)
{
    // Without O_NONBLOCK, opening a FIFO would wait for a writer.
    const int fd = ::open(path.cStr(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (reason)
            *reason = formatString("Could not open %s: %s", path.cStr(), std::strerror(errno));
        return false;
    }
    struct stat info;
    const char* refusal = nullptr;
    if (::fstat(fd, &info) != 0)
        refusal = "cannot be examined";
    else if (!S_ISREG(info.st_mode))
        refusal = "is not a regular file";
    else if (qint64(info.st_size) > maxBytes)
        refusal = "is too large";
    if (refusal) {
        ::close(fd);
        if (reason)
            *reason = formatString("Could not open %s: it %s", path.cStr(), refusal);
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    file.buffer.reset(new __gnu_cxx::stdio_filebuf<char>(fd, std::ios::in, 1 << 16));
    file.input.reset(new std::istream(file.buffer.get()));
    file.bytes = qint64(info.st_size);
    return true;
}
