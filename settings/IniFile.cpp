#include "settings/IniFile.h"

#include "core/Exception.h"

namespace quorvelle {

IniFile IniFile::Load(std::string path, const std::string& newline) {
    FileRead read = ReadWholeFile(path);
    IniDocument document =
        read.Status == FileRead::Result::Read ? IniDocument::Parse(read.Bytes, newline) : IniDocument(newline);
    return IniFile(std::move(path), std::move(document), std::move(read), newline);
}

void IniFile::Save() const {
    // A file that is there but could not be read must not be replaced by
    // one that holds only our values.
    if (read_.Status == FileRead::Result::Unreadable || !ReplaceFileAtomically(path_, document_.Serialize())) {
        throw Exception("Unable to write to " + path_);
    }
}

void IniFile::SaveChanges(const std::function<void(IniDocument&)>& changes) {
    const auto fail = [this] { throw Exception("Unable to write to " + path_); };
    if (read_.Status == FileRead::Result::Unreadable) fail();
    changes(document_);
    const FileRead now = ReadWholeFile(path_);
    if (now.Status != read_.Status || now.Bytes != read_.Bytes) {
        if (now.Status == FileRead::Result::Unreadable) fail();
        IniDocument current =
            now.Status == FileRead::Result::Read ? IniDocument::Parse(now.Bytes, newline_) : IniDocument(newline_);
        changes(current);
        document_ = std::move(current);
    }
    std::string bytes = document_.Serialize();
    if (!ReplaceFileAtomically(path_, bytes)) fail();
    read_ = FileRead{FileRead::Result::Read, std::move(bytes)};
}

}  // namespace quorvelle
