// The settings file on disk: read and parsed once into an IniDocument, and
// replaced once, atomically, with what the document holds then.
#pragma once

#include <string>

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

    // Throws Exception("Unable to write to <path>") and leaves the file as it
    // was when it cannot be written.
    void Save() const;

private:
    IniFile(std::string path, IniDocument document, bool unreadable)
        : path_(std::move(path)), document_(std::move(document)), unreadable_(unreadable) {}

    std::string path_;
    IniDocument document_;
    bool unreadable_ = false;
};

}  // namespace quorvelle
