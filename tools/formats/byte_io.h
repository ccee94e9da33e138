#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

// Little-endian reading and writing for the tools' binary files. Every read
// checks the bytes left first, so a damaged file can only make a read fail,
// never reach past its end.

class ByteReader {
  public:
    explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}

    size_t offset() const { return offset_; }
    size_t remaining() const { return bytes_.size() - offset_; }
    bool AtEnd() const { return offset_ == bytes_.size(); }

    bool ReadU8(uint8_t& value) {
        uint64_t raw = 0;
        if (!ReadLittleEndian(1, raw)) {
            return false;
        }
        value = static_cast<uint8_t>(raw);
        return true;
    }

    bool ReadU16(uint16_t& value) {
        uint64_t raw = 0;
        if (!ReadLittleEndian(2, raw)) {
            return false;
        }
        value = static_cast<uint16_t>(raw);
        return true;
    }

    bool ReadU32(uint32_t& value) {
        uint64_t raw = 0;
        if (!ReadLittleEndian(4, raw)) {
            return false;
        }
        value = static_cast<uint32_t>(raw);
        return true;
    }

    bool ReadI32(int32_t& value) {
        uint32_t raw = 0;
        if (!ReadU32(raw)) {
            return false;
        }
        value = std::bit_cast<int32_t>(raw);
        return true;
    }

    bool ReadF64(double& value) {
        uint64_t raw = 0;
        if (!ReadLittleEndian(8, raw)) {
            return false;
        }
        value = std::bit_cast<double>(raw);
        return true;
    }

    // `count` raw bytes; fails without moving when fewer are left.
    bool ReadBytes(size_t count, std::string& value) {
        if (count > remaining()) {
            return false;
        }
        value.assign(bytes_.substr(offset_, count));
        offset_ += count;
        return true;
    }

  private:
    bool ReadLittleEndian(size_t width, uint64_t& value) {
        if (width > remaining()) {
            return false;
        }
        value = 0;
        for (size_t i = 0; i < width; ++i) {
            value |= static_cast<uint64_t>(static_cast<unsigned char>(bytes_[offset_ + i]))
                     << (8 * i);
        }
        offset_ += width;
        return true;
    }

    std::string_view bytes_;
    size_t offset_ = 0;
};

class ByteWriter {
  public:
    void WriteU8(uint8_t value) { WriteLittleEndian(1, value); }
    void WriteU16(uint16_t value) { WriteLittleEndian(2, value); }
    void WriteU32(uint32_t value) { WriteLittleEndian(4, value); }
    void WriteI32(int32_t value) { WriteLittleEndian(4, std::bit_cast<uint32_t>(value)); }
    void WriteF64(double value) { WriteLittleEndian(8, std::bit_cast<uint64_t>(value)); }
    void WriteBytes(std::string_view bytes) { bytes_.append(bytes); }

    // Overwrites four bytes already written, for sizes known only at the end.
    void PatchU32(size_t offset, uint32_t value) {
        for (size_t i = 0; i < 4; ++i) {
            bytes_[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
        }
    }

    size_t size() const { return bytes_.size(); }
    std::string Take() { return std::move(bytes_); }

  private:
    void WriteLittleEndian(size_t width, uint64_t value) {
        for (size_t i = 0; i < width; ++i) {
            bytes_.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
        }
    }

    std::string bytes_;
};

// Names a record in a reader's message: "plan 3 of 40 (offset 1200)".
inline std::string RecordPlace(const char* what, size_t index, size_t count, size_t offset) {
    return std::string(what) + " " + std::to_string(index + 1) + " of " + std::to_string(count) +
           " (offset " + std::to_string(offset) + ")";
}

// Texts of the binary files end up on one line of a text file.
inline bool HasLineBreakOrNul(std::string_view text) {
    return text.find_first_of(std::string_view("\0\r\n", 3)) != std::string_view::npos;
}

// Both binary files open alike: a four-letter mark, the format version, a
// reserved zero and the size of the whole file, then their record counts.
struct FileHeaderLayout {
    std::string_view mark;
    uint16_t version;
    size_t size;       // header bytes, record counts included
    const char* what;  // "a traffic file", for messages
};

// Writes the mark, version, reserved field and a size to be patched by
// FinishFile; the caller writes its counts next.
inline void WriteFileHeaderStart(ByteWriter& out, const FileHeaderLayout& layout) {
    out.WriteBytes(layout.mark);
    out.WriteU16(layout.version);
    out.WriteU16(0);
    out.WriteU32(0);
}

// Patches the file size into the header and hands over the bytes.
inline std::string FinishFile(ByteWriter& out) {
    if (out.size() > UINT32_MAX) {
        throw std::invalid_argument("file larger than 4 GiB");
    }
    out.PatchU32(8, static_cast<uint32_t>(out.size()));
    return out.Take();
}

// Checks the common start of the header and leaves `in` at the first count.
inline bool ReadFileHeaderStart(std::string_view bytes, ByteReader& in,
                                const FileHeaderLayout& layout, std::string& error) {
    const std::string mark(layout.mark);
    if (bytes.substr(0, layout.mark.size()) != layout.mark) {
        error = "not " + std::string(layout.what) + " (no " + mark + " mark at the start)";
        return false;
    }
    if (bytes.size() < layout.size) {
        error = "file ends inside its " + std::to_string(layout.size) + "-byte header (" +
                std::to_string(bytes.size()) + " bytes)";
        return false;
    }
    std::string readMark;
    uint16_t version = 0;
    uint16_t reserved = 0;
    uint32_t fileSize = 0;
    in.ReadBytes(layout.mark.size(), readMark);
    in.ReadU16(version);
    in.ReadU16(reserved);
    in.ReadU32(fileSize);
    if (version != layout.version) {
        error = "format version " + std::to_string(version) + " is not supported (expected " +
                std::to_string(layout.version) + ")";
        return false;
    }
    if (reserved != 0) {
        error = "reserved header field is " + std::to_string(reserved) + ", expected 0";
        return false;
    }
    if (fileSize != bytes.size()) {
        error = "header gives a size of " + std::to_string(fileSize) + " bytes, the file has " +
                std::to_string(bytes.size());
        return false;
    }
    return true;
}
