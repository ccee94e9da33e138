#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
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
