#include "settings/IniFile.h"

#include <functional>

#include "core/Exception.h"

namespace quorvelle {

IniFile::Stamp IniFile::Stamp::Of(FileRead::Result status, std::string_view bytes) {
    return {status, bytes.size(), std::hash<std::string_view>{}(bytes)};
}

IniFile IniFile::Load(std::string path, const std::string& newline) {
    FileRead read = ReadWholeFile(path);
    const Stamp stamp = Stamp::Of(read.Status, read.Bytes);
    IniDocument document = read.Status == FileRead::Result::Read ? IniDocument::Parse(std::move(read.Bytes), newline)
                                                                 : IniDocument(newline);
    return IniFile(std::move(path), std::move(document), stamp, newline);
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
    FileRead now = ReadWholeFile(path_);
    if (Stamp::Of(now.Status, now.Bytes) != read_) {
        if (now.Status == FileRead::Result::Unreadable) fail();
        IniDocument current = now.Status == FileRead::Result::Read ? IniDocument::Parse(std::move(now.Bytes), newline_)
                                                                   : IniDocument(newline_);
        changes(current);
        document_ = std::move(current);
    }
    const std::string bytes = document_.Serialize();
    if (!ReplaceFileAtomically(path_, bytes)) fail();
    read_ = Stamp::Of(FileRead::Result::Read, bytes);
}

}  // namespace quorvelle
