#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

// File handling shared by the stages and the carried tools. Their callers
// judge success by the files they leave, so each output is written under a
// temporary name beside its final place and renamed only once it is complete:
// a reader sees the old file or the whole new one, never a part.

// The whole file; false with a reason ("cannot open ...: No such file").
bool ReadWholeFile(const std::filesystem::path& path, std::string& bytes, std::string& error);

// Opens `path` for reading as bytes only when it is a regular file (symbolic
// links followed); false for anything else, as for a file that is missing. A
// folder would read as an empty file, a device might never end, and merely
// opening a named pipe waits for a writer, possibly forever.
bool OpenRegularFile(const std::filesystem::path& path, std::ifstream& in);

// One output file being written under a temporary name in the target's folder.
// Destroying it without Commit removes the temporary file.
class StagedFile {
  public:
    explicit StagedFile(std::filesystem::path target);
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // Writes all bytes to the temporary file and flushes them to the disk. The
    // file gets the permissions of the file it replaces, or the usual ones. A
    // failure names the target ("cannot write TRAFFIC.BGL: File too large"),
    // as the temporary file goes with the StagedFile.
    bool Write(const std::string& bytes, std::string& error);

    // The same in steps, for a file too large to hold in memory first: Open
    // creates the temporary file, Append adds to it as often as needed, and
    // Finish flushes it to the disk as Write does. After a failure the
    // temporary file is only good for removing.
    bool Open(std::string& error);
    bool Append(std::string_view bytes, std::string& error);
    bool Finish(std::string& error);

    // Renames the temporary file over the target.
    bool Commit(std::string& error);

    // Gives the temporary file the target's name only when no file (nor a
    // symbolic link, even a dangling one) holds that name; the check and the
    // naming are one step of the file system, so nothing is ever replaced.
    bool CommitWithoutReplacing(std::string& error);

    const std::filesystem::path& target() const { return target_; }
    // Empty until Open has created it.
    const std::filesystem::path& temporary() const { return temporary_; }

  private:
    // Marks the file as in place under its name, and makes the name durable.
    void Committed();

    std::filesystem::path target_;
    std::filesystem::path temporary_;
    int lock_ = -1;            // holds the temporary file's lock
    std::intptr_t file_ = -1;  // open between Open and Finish (a descriptor or a handle)
    bool committed_ = false;
};

// Removes what runs killed while writing `target` through a StagedFile left
// beside it: its hidden temporary files (".TRAFFIC.BGL.a1B2c3", the name in
// any letter case), regular files only, and none that a writer still holds.
// Nothing else in the folder is touched.
void RemoveStaleTemporaryFiles(const std::filesystem::path& target);

// Whether `target` may be replaced, as opening it for writing would tell: the
// folder it is in (through links) may be written to, which a read-only mount
// or the immutable attribute forbids even the superuser, and a file already
// there is a regular file that opens for writing. Opening to append changes
// nothing in it.
bool CanReplaceFile(const std::filesystem::path& target);

// Whether `target` (through links) is a file without its owner's write
// permission: what Wine shows a Windows program as the read-only attribute.
// A user who set it meant the file to stay, and the superuser, whom the mode
// does not stop, must respect it too.
bool IsReadOnlyFile(const std::filesystem::path& target);

// Renames `from` over `to`, and makes the change durable (the folders are
// flushed). False with a reason.
bool RenameDurably(const std::filesystem::path& from, const std::filesystem::path& to,
                   std::string& error);

// Gives `first` the name `second` and `second` the name `first` in one step
// of the file system, so that neither is ever lost, and makes the change
// durable; false when the file system cannot (nothing was changed then).
bool ExchangeNamesDurably(const std::filesystem::path& first, const std::filesystem::path& second);

// Removes `file` when it is there, durably; true when it is gone.
bool RemoveDurably(const std::filesystem::path& file, std::string& error);

// Writes `bytes` to `target` through a StagedFile.
bool WriteFileAtomically(const std::filesystem::path& target, const std::string& bytes,
                         std::string& error);

// Copies `from` to `to` unless something already holds the name `to`: a
// first backup that a later run must never replace. The copy is complete on
// the disk before it takes the name, so a failed copy leaves nothing under
// `to`. False with a reason when nothing was copied.
bool CopyFileWithoutOverwriting(const std::filesystem::path& from, const std::filesystem::path& to,
                                std::string& error);

// The entries of `folder` whose names equal `name` without regard to ASCII
// case, as a Windows tool would open them; the exact name first when present.
std::vector<std::filesystem::path> FindIgnoringCase(const std::filesystem::path& folder,
                                                    const std::string& name);
