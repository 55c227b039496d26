/*
 * An output stream on a POSIX file descriptor that keeps the first error message and makes finish
 * report any failure of write, fsync or close. open creates a new file exclusively, write loops
 * until every byte is out, and finish syncs and closes. The destructor closes the descriptor only
 * if finish has not. makeForwarder hands out a separate stream that writes through this object,
 * and syncFolder syncs a directory.
 */
#include "CheckedFileOutput.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace ferrovox::render
{

namespace
{
    // Lets another owner hold a stream that writes through a CheckedFileOutput without owning it;
    // the target must outlive the forwarder.
    class Forwarder : public juce::OutputStream
    {
    public:
        explicit Forwarder (juce::OutputStream& targetStream) : target (targetStream) {}

        void flush() override { target.flush(); }
        bool setPosition (juce::int64 newPosition) override { return target.setPosition (newPosition); }
        juce::int64 getPosition() override { return target.getPosition(); }
        bool write (const void* data, size_t numBytes) override { return target.write (data, numBytes); }

    private:
        juce::OutputStream& target;
    };
} // namespace

CheckedFileOutput::~CheckedFileOutput()
{
    if (fd >= 0)
        ::close (fd);
}

bool CheckedFileOutput::failWithErrno (const char* what)
{
    // Only the first failure is kept, so later errors caused by it do not replace the original
    // cause; errno is read before any other call.
    if (error.isEmpty())
        error = juce::String (what) + ": " + juce::String (std::strerror (errno));
    return false;
}

bool CheckedFileOutput::open (const juce::File& file)
{
    // O_EXCL makes the call fail if the file already exists, so an existing file is never
    // overwritten; the 0644 mode is still reduced by the umask.
    fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    return fd >= 0 || failWithErrno ("cannot create the file");
}

bool CheckedFileOutput::setPosition (juce::int64 newPosition)
{
    if (fd < 0 || ::lseek (fd, (off_t) newPosition, SEEK_SET) < 0)
        return failWithErrno ("cannot seek");
    position = newPosition;
    return true;
}

bool CheckedFileOutput::write (const void* data, size_t numBytes)
{
    // Once any error is recorded, further writes are refused, so the file is never continued after
    // a gap.
    if (fd < 0 || error.isNotEmpty())
        return false;

    const auto* bytes = static_cast<const char*> (data);
    while (numBytes > 0)
    {
        const auto written = ::write (fd, bytes, numBytes);
        // A signal that interrupts the call before any byte is written leads to a retry.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
        {
            // A write that accepts no bytes is reported as out of space, so the message has a
            // reason.
            if (written == 0)
                errno = ENOSPC;
            return failWithErrno ("write failed");
        }

        bytes += written;
        numBytes -= (size_t) written;
        // The position is tracked as bytes go out, so getPosition needs no lseek.
        position += written;
    }
    return true;
}

bool CheckedFileOutput::finish()
{
    if (fd < 0)
        return false;

    if (::fsync (fd) != 0)
        failWithErrno ("cannot sync to the disk");

    const int result = ::close (fd);
    // Reset before the result is checked, so neither the destructor nor a second finish touches
    // the closed descriptor.
    fd = -1;
    if (result != 0)
        failWithErrno ("closing failed");

    return error.isEmpty();
}

std::unique_ptr<juce::OutputStream> CheckedFileOutput::makeForwarder()
{
    return std::make_unique<Forwarder> (*this);
}

bool syncFolder (const juce::File& folder)
{
    // O_DIRECTORY makes the open fail for anything but a folder; syncing the folder makes entries
    // changed in it, such as a rename, durable.
    const int fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync (fd) == 0;
    // Close is attempted even after a failed sync; both must succeed.
    return ::close (fd) == 0 && synced;
}

} // namespace ferrovox::render
