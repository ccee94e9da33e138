#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>

// What may stand where a loader expects its file, none of which is a file it
// can read: nothing at all, a folder (which Linux would read as an empty
// file), or a named pipe (whose mere opening would wait for a writer).
enum class InPlaceOfFile { Nothing, Folder, NamedPipe };

inline constexpr InPlaceOfFile kNotAFile[] = {InPlaceOfFile::Nothing, InPlaceOfFile::Folder,
                                              InPlaceOfFile::NamedPipe};

inline const char* Describe(InPlaceOfFile what) {
    switch (what) {
        case InPlaceOfFile::Folder:
            return "a folder";
        case InPlaceOfFile::NamedPipe:
            return "a named pipe";
        default:
            return "nothing";
    }
}

inline void PutInPlaceOfFile(InPlaceOfFile what, const std::filesystem::path& path) {
    if (what == InPlaceOfFile::Folder) {
        std::filesystem::create_directory(path);
    } else if (what == InPlaceOfFile::NamedPipe && mkfifo(path.c_str(), 0600) != 0) {
        throw std::runtime_error("cannot make a named pipe " + path.string());
    }
}
