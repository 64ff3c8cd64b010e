#include "settings/IniFile.h"

#include "core/Exception.h"
#include "settings/FileReplace.h"

namespace quorvelle {

IniFile IniFile::Load(std::string path, const std::string& newline) {
    FileRead read = ReadWholeFile(path);
    const bool unreadable = read.Status == FileRead::Result::Unreadable;
    IniDocument document = read.Status == FileRead::Result::Read ? IniDocument::Parse(std::move(read.Bytes), newline)
                                                                 : IniDocument(newline);
    return IniFile(std::move(path), std::move(document), unreadable);
}

void IniFile::Save() const {
    // A file that is there but could not be read must not be replaced by
    // one that holds only our values.
    if (unreadable_ || !ReplaceFileAtomically(path_, document_.Serialize())) {
        throw Exception("Unable to write to " + path_);
    }
}

}  // namespace quorvelle
