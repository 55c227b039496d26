#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** Files written so that a crash or a failure never leaves a half-written one in place of the
    old: the user's presets, exported presets and the renderer's output all go through here. */
namespace ferrovox
{

/** A new file written with plain system calls, every one of them checked: a failed or short
    write, the final sync to the disk and the close all count, and `finish` reports the first
    failure. Nothing is buffered, so nothing can fail silently later.
*/
class CheckedFileOutput : public juce::OutputStream
{
public:
    CheckedFileOutput() = default;
    ~CheckedFileOutput() override;

    /** Creates the file (it must not exist yet), readable and writable. */
    bool open (const juce::File& file, int permissions = 0644);

    /** Writes to a descriptor that is already open (standard output), which `finish` closes;
        a pipe or terminal there is not synced to a disk. */
    void adopt (int descriptor);

    /** Gives the file an existing file's permission bits (and, when allowed, its owner). */
    bool copyOwnership (int permissions, int owner, int group);

    /** Reads back what was written, from the current position; -1 on failure. */
    juce::int64 read (void* data, juce::int64 numBytes);

    /** The size the file has reached. */
    juce::int64 getSize() const noexcept { return size; }

    /** Syncs the file to the disk and closes it; true only if every write, the sync and the
        close succeeded. */
    bool finish();

    /** What went wrong first, in the system's words ("No space left on device"). */
    juce::String getError() const { return error; }

    /** A stream that forwards to this one, for a writer that insists on owning its stream. */
    std::unique_ptr<juce::OutputStream> makeForwarder();

    void flush() override {}
    bool setPosition (juce::int64 newPosition) override;
    juce::int64 getPosition() override { return position; }
    bool write (const void* data, size_t numBytes) override;

private:
    bool failWithErrno (const char* what);

    int fd = -1;
    bool regularFile = true;
    juce::int64 position = 0;
    juce::int64 size = 0;
    juce::String error;
};

/** Syncs a folder, so that a rename inside it survives a crash; false when that fails. */
bool syncFolder (const juce::File& folder);

/** Puts a finished, synced temporary file in the place of `target` in one step (a rename, so
    that `target` is either the old file or the new one), then syncs the folder. On failure the
    temporary is removed, `target` is as it was and `error` has the system's reason. A folder
    that cannot be synced is no failure; `folderSynced` (when given) tells. */
bool moveIntoPlace (const juce::File& temporary, const juce::File& target, juce::String& error,
                    bool* folderSynced = nullptr);

/** Replaces `file` with `text` as UTF-8 through a temporary file beside it, written with every
    write, the sync to the disk and the close checked, then moved into place. False, with
    `file` untouched and no temporary left, when anything fails or `file` is a folder. */
bool writeTextFileAtomically (const juce::File& file, const juce::String& text);

} // namespace ferrovox
