/*
 * Writes files through raw descriptors so that each failure is caught, and replaces a file in one
 * rename. CheckedFileOutput records only the first error, refuses further writes once one exists,
 * and reports it from finish, which syncs and closes. writeTextFileAtomically chains the pieces:
 * it creates a hidden temporary beside the target, writes and finishes it, then moveIntoPlace
 * renames it over the target and syncs the folder.
 */
#include "AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ferrovox
{

namespace
{
    // Lets a writer own and delete a stream without closing the descriptor; the CheckedFileOutput
    // it refers to must outlive it.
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
    // Reached with an open descriptor only when finish was not called: the file is closed without
    // a sync, and no error is reported.
    if (fd >= 0)
        ::close (fd);
}

bool CheckedFileOutput::failWithErrno (const char* what)
{
    // Keeps the first error's text and returns false, so a check can end in "|| failWithErrno".
    if (error.isEmpty())
        error = juce::String (what) + ": " + juce::String (std::strerror (errno));
    return false;
}

bool CheckedFileOutput::open (const juce::File& file, int permissions)
{
    // O_EXCL makes creation fail if anything already has the name, so an existing file is never
    // overwritten here.
    fd = ::open (file.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, (mode_t) permissions);
    return fd >= 0 || failWithErrno ("cannot create the file");
}

void CheckedFileOutput::adopt (int descriptor)
{
    fd = descriptor;
    struct stat info {};
    // fsync fails on a pipe or a terminal, so finish syncs only regular files.
    regularFile = ::fstat (fd, &info) == 0 && S_ISREG (info.st_mode);
}

bool CheckedFileOutput::copyOwnership (int permissions, int owner, int group)
{
    if (fd < 0)
        return false;
    // Only the superuser may give a file away; for anyone else the owner is already right.
    if (::geteuid() == 0)
        (void) ::fchown (fd, (uid_t) owner, (gid_t) group);
    // The mask keeps a mode's permission and special bits and drops its file-type bits.
    return ::fchmod (fd, (mode_t) (permissions & 07777)) == 0 || failWithErrno ("cannot set the permissions");
}

juce::int64 CheckedFileOutput::read (void* data, juce::int64 numBytes)
{
    if (fd < 0 || numBytes < 0)
        return -1;
    // pread reads at the tracked position without moving the descriptor's offset, which the writes
    // use.
    const auto got = ::pread (fd, data, (size_t) numBytes, (off_t) position);
    if (got > 0)
        position += got;
    return got;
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
    if (fd < 0 || error.isNotEmpty())
        return false;

    const auto* bytes = static_cast<const char*> (data);
    while (numBytes > 0)
    {
        const auto written = ::write (fd, bytes, numBytes);
        // A write interrupted by a signal is retried.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
        {
            // A write that makes no progress is counted as a full disk instead of looping.
            if (written == 0)
                errno = ENOSPC;
            return failWithErrno ("write failed");
        }

        bytes += written;
        numBytes -= (size_t) written;
        position += written;
    }
    // After a seek back and a shorter rewrite, the size keeps the furthest point reached.
    size = std::max (size, position);
    return true;
}

bool CheckedFileOutput::finish()
{
    if (fd < 0)
        return false;

    if (regularFile && ::fsync (fd) != 0)
        failWithErrno ("cannot sync to the disk");

    // The close is attempted even after a failed sync. Setting fd to -1 keeps the destructor from
    // closing it again, and a second finish returns false.
    const int result = ::close (fd);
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
    const int fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync (fd) == 0;
    return ::close (fd) == 0 && synced;
}

bool moveIntoPlace (const juce::File& temporary, const juce::File& target, juce::String& error, bool* folderSynced)
{
    // The temporary sits in the target's folder, which keeps the rename a replacement within one
    // file system.
    if (std::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
    {
        error = std::strerror (errno);
        ::unlink (temporary.getFullPathName().toRawUTF8());
        return false;
    }

    const auto synced = syncFolder (target.getParentDirectory());
    if (folderSynced != nullptr)
        *folderSynced = synced;
    return true;
}

bool writeTextFileAtomically (const juce::File& file, const juce::String& text)
{
    if (file.isDirectory())
        return false;

    // A hidden name beside the file. When that name is taken, another free sibling name is used,
    // and O_EXCL still refuses one that appears in between.
    const auto temporary = file.getSiblingFile ("." + file.getFileName() + ".tmp").getNonexistentSibling (false);
    CheckedFileOutput output;
    if (! output.open (temporary))
        return false;

    const auto written = output.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    // finish runs first in any case, so the descriptor is closed even after a failed write.
    if (! output.finish() || ! written)
    {
        temporary.deleteFile();
        return false;
    }

    juce::String error;
    return moveIntoPlace (temporary, file, error);
}

} // namespace ferrovox
