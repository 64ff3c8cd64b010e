// The settings file on disk: read and parsed once into an IniDocument, and
// replaced once, atomically, with what the document holds then.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/Error.h"
#include "settings/FileReplace.h"
#include "settings/IniDocument.h"

namespace quorvelle {

class IniFile {
public:
    // Reads the file; a missing one gives an empty document (a new file
    // ends its lines with `newline`). Reading never fails.
    static IniFile Load(std::string path, const std::string& newline = "\r\n");

    IniDocument& Document() { return document_; }
    const IniDocument& Document() const { return document_; }
    const std::string& Path() const { return path_; }

    // Fails with Error("Unable to write to <path>") and leaves the file as it
    // was when it cannot be written.
    [[nodiscard]] Failure Save() const;
    // Makes `changes` in the document and saves it. When the file is not
    // what was read any more (another program, or another instance on
    // another display, wrote it meanwhile), `changes` are made in its bytes
    // of now instead, so that what they do not change stays as the file has
    // it. The same failure as Save.
    [[nodiscard]] Failure SaveChanges(const std::function<void(IniDocument&)>& changes);

private:
    // What a read found, to tell a change made meanwhile: the bytes' size and
    // hash, not a second copy of them.
    struct Stamp {
        FileRead::Result Status = FileRead::Result::Missing;
        std::size_t Size = 0;
        std::uint64_t Hash = 0;
        static Stamp Of(FileRead::Result status, std::string_view bytes);
        bool operator==(const Stamp&) const = default;
    };

    IniFile(std::string path, IniDocument document, Stamp read, std::string newline)
        : path_(std::move(path)), document_(std::move(document)), read_(read), newline_(std::move(newline)) {}
    Error WriteFailure() const;

    std::string path_;
    IniDocument document_;
    Stamp read_;
    std::string newline_;
};

}  // namespace quorvelle
