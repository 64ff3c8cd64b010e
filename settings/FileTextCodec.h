// How the settings file's bytes become the program's text and back.
#pragma once

#include <optional>
#include <string>

#include "settings/IniDocument.h"

namespace quorvelle {

// Portable strings are UTF-8; an 8-bit file may keep another encoding (the
// ANSI code page on Windows). A UTF-16 file's values are UTF-8 already.
class FileTextCodec {
public:
    virtual ~FileTextCodec() = default;
    virtual std::string ToFile(const std::string& utf8) = 0;
    virtual std::string FromFile(const std::string& bytes) = 0;
    // The file's bytes for `utf8`, or nullopt when they would read back as
    // other text (a character the code page lacks, written as "?").
    std::optional<std::string> ToFileExactly(const std::string& utf8) {
        std::string bytes = ToFile(utf8);
        if (FromFile(bytes) != utf8) return std::nullopt;
        return bytes;
    }
};

class Utf8FileCodec final : public FileTextCodec {
public:
    std::string ToFile(const std::string& utf8) override { return utf8; }
    std::string FromFile(const std::string& bytes) override { return bytes; }
};

// The codec of a document's values: the file's own for an 8-bit file, none
// (UTF-8 as it is) for a UTF-16 file, whose values the document gives as
// UTF-8.
FileTextCodec& CodecFor(const IniDocument& document, FileTextCodec& fileCodec);

}  // namespace quorvelle
